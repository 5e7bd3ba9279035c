// What a screen reader says for a user of the list: the name with every state the
// row's icons show, the rank in the description, hidden staff not at all.

#include "room/userspeech.h"
#include "userfixtures.h"

#include <gtest/gtest.h>

using namespace tarnelo::room;
using tarnelo::test::user;

namespace {

// One row of the name table: what labels a failing row through SCOPED_TRACE, and the two
// expectations are UTF-8 text that the loop turns into QString before comparing.
struct SpeechCase {
    const char *what;
    UserRecord record;
    const char *english;
    const char *arabic;
};

// The rows fix the spoken order as microphone, webcam, then status, with bans in the order
// microphone, webcam, public text, private messages. A Mic value of -1 reads like 1, 2 and up
// become queue places, and a Mic value that is no number or an IcState of 7 adds nothing. Arabic
// joins the parts with the Arabic comma.
TEST(UserSpeech, TheNameSaysTheUserAndEveryStateTheRowShows)
{
    const SpeechCase cases[] = {
        {"nothing to say", user(QStringLiteral("Nour")), "Nour", "Nour"},
        {"holds the microphone", user(QStringLiteral("Omar"), {{UserColumn::Mic, QStringLiteral("1")}}),
         "Omar, has the microphone", "Omar، على المايك"},
        {"speaks with the holder", user(QStringLiteral("Omar"), {{UserColumn::Mic, QStringLiteral("-1")}}),
         "Omar, has the microphone", "Omar، على المايك"},
        {"second in the hand queue", user(QStringLiteral("Layla"), {{UserColumn::Mic, QStringLiteral("2")}}),
         "Layla, hand raised, second in the queue", "Layla، يد مرفوعة، رقم 2 في الدور"},
        {"twelfth in the queue", user(QStringLiteral("Layla"), {{UserColumn::Mic, QStringLiteral("12")}}),
         "Layla, hand raised, 12th in the queue", "Layla، يد مرفوعة، رقم 12 في الدور"},
        {"a mic value that is no place", user(QStringLiteral("Layla"), {{UserColumn::Mic, QStringLiteral("x")}}),
         "Layla", "Layla"},
        {"muted the room", user(QStringLiteral("Huda"), {{UserColumn::Mute, QStringLiteral("1")}}), "Huda, muted",
         "Huda، صوت الغرفة مكتوم"},
        {"away", user(QStringLiteral("Sara"), {{UserColumn::IcState, QStringLiteral("1")}}), "Sara, away",
         "Sara، بعيد"},
        {"driving (the code the menu does not offer)",
         user(QStringLiteral("Sara"), {{UserColumn::IcState, QStringLiteral("6")}}), "Sara, driving",
         "Sara، يقود السيارة"},
        {"a status code out of range", user(QStringLiteral("Sara"), {{UserColumn::IcState, QStringLiteral("7")}}),
         "Sara", "Sara"},
        {"webcam", user(QStringLiteral("Ali"), {{UserColumn::Cam, QStringLiteral("1")}}), "Ali, webcam on",
         "Ali، الكاميرا تعمل"},
        {"ignored", user(QStringLiteral("Ali"), {{UserColumn::IdUser, QStringLiteral("1")}}), "Ali, ignored",
         "Ali، متجاهل"},
        {"every ban",
         user(QStringLiteral("Ali"), {{UserColumn::MuteAu, QStringLiteral("1")},
                                      {UserColumn::MuteCa, QStringLiteral("1")},
                                      {UserColumn::MuteTx, QStringLiteral("1")},
                                      {UserColumn::MutePr, QStringLiteral("1")}}),
         "Ali, microphone muted, webcam muted, public text muted, private messages muted",
         "Ali، ممنوع من المايك، ممنوع من الكاميرا، ممنوع من الكتابة، ممنوع من الرسائل الخاصة"},
        {"several at once",
         user(QStringLiteral("Omar"), {{UserColumn::Mic, QStringLiteral("1")},
                                       {UserColumn::Cam, QStringLiteral("1")},
                                       {UserColumn::IcState, QStringLiteral("2")}}),
         "Omar, has the microphone, webcam on, busy", "Omar، على المايك، الكاميرا تعمل، مشغول"},
        {"typing is not announced", user(QStringLiteral("Ali"), {{UserColumn::Typing, QStringLiteral("1")}}), "Ali",
         "Ali"},
    };
    for (const SpeechCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument picks the language: false gives English, true gives Arabic.
        const auto english = speakUser(c.record, false);
        const auto arabic = speakUser(c.record, true);
        // Stops the test before the dereferences below when a visible user yields no speech, since
        // both results are used through the arrow operator.
        ASSERT_TRUE(english && arabic);
        EXPECT_EQ(english->name, QString::fromUtf8(c.english));
        EXPECT_EQ(arabic->name, QString::fromUtf8(c.arabic));
    }
}

// The description is the rank word, then a comma and the status text with its outer spaces
// trimmed: " back soon " becomes "back soon". An empty status adds nothing, so no trailing comma
// appears.
TEST(UserSpeech, TheDescriptionGivesTheRankAndTheStatusText)
{
    const struct {
        const char *rank;
        const char *status;
        const char *english;
        const char *arabic;
    } cases[] = {
        {"0", "", "Visitor", "زائر"},
        {"1", "", "Member", "ممبر"},
        {"2", "", "Administrator", "ادمن"},
        {"3", "", "Super Admin", "سوبر ادمن"},
        {"4", "", "Master", "ماستر"},
        {"5", "", "Master (Girl)", "ماستر بنت"},
        {"6", "", "Room owner", "صاحب الغرفة"},
        {"8", "", "Site staff", "ادارة الموقع"},
        {"1", " back soon ", "Member, back soon", "ممبر، back soon"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rank);
        // Ranks are plain ASCII and go through fromLatin1; the status may hold any text, so it
        // goes through fromUtf8.
        const UserRecord r = user(QStringLiteral("Omar"), {{UserColumn::Type, QString::fromLatin1(c.rank)},
                                                           {UserColumn::TxState, QString::fromUtf8(c.status)}});
        // Dereferenced without a check because every rank in this table is one that is spoken.
        EXPECT_EQ(speakUser(r, false)->description, QString::fromUtf8(c.english));
        EXPECT_EQ(speakUser(r, true)->description, QString::fromUtf8(c.arabic));
    }
}

// Rank 9 and every listed value that is not a single digit, including empty, "10" and "-1", are
// hidden from the reader, and speakUser returns nothing in both languages.
TEST(UserSpeech, RowsDrawnWithoutANameAreNotSpokenAtAll)
{
    // Staff of rank 9 keep out of sight; a rank that is no digit is drawn without a name too.
    for (const char *rank : {"9", "", "10", "a", "-1"}) {
        SCOPED_TRACE(rank);
        const UserRecord r = user(QStringLiteral("Staff9"), {{UserColumn::Type, QString::fromLatin1(rank)}});
        EXPECT_FALSE(readerVisible(r));
        EXPECT_FALSE(speakUser(r, false));
        EXPECT_FALSE(speakUser(r, true));
    }
    // Rank 8 stays visible, so hiding starts at 9 and does not reach site staff.
    EXPECT_TRUE(readerVisible(user(QStringLiteral("Omar"), {{UserColumn::Type, QStringLiteral("8")}})));
}

// English uses words for places 1 to 10 and digits with a suffix above that. The suffix follows
// the last digit, except that 11, 12, 13 and 111 all take "th". For example, 21 gives "21st" and
// 111 gives "111th".
TEST(UserSpeech, QueuePlacesReadAsOrdinals)
{
    const struct {
        int place;
        const char *english;
    } cases[] = {{1, "first"}, {2, "second"}, {3, "third"}, {10, "tenth"}, {11, "11th"},  {12, "12th"},
                 {13, "13th"}, {21, "21st"},  {22, "22nd"}, {23, "23rd"},  {111, "111th"}};
    // Each expected ordinal gets " in the queue" appended, so the table holds only the ordinal
    // itself.
    for (const auto &c : cases)
        EXPECT_EQ(queuePlaceSpoken(c.place, false), QString::fromLatin1(c.english) + QStringLiteral(" in the queue"));
    // Arabic gives no ordinal word; it says "رقم" followed by the place in digits.
    EXPECT_EQ(queuePlaceSpoken(3, true), QStringLiteral("رقم 3 في الدور"));
}

} // namespace
