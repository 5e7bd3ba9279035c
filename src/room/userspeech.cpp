/*
 * Turns one user row into the two strings a screen reader speaks, in Arabic or English from paired
 * word tables. speakUser first filters the row with readerVisible. It then joins the nickname with
 * one phrase per icon state in a fixed order, and puts the rank name and the trimmed free status
 * text into the description. Ranks and statuses are looked up through digit, which accepts only a
 * single character from 0 to 9, so longer or non-digit text gives no word.
 */
#include "userspeech.h"

#include <QStringList>

namespace tarnelo::room {

namespace {

// One phrase in both languages; say picks the half that matches the flag.
struct Words {
    const char *arabic;
    const char *english;
};

QString say(const Words &w, bool arabic)
{
    return QString::fromUtf8(arabic ? w.arabic : w.english);
}

// Ranks "0" … "8", as the rank names of the administration panel give them where
// they have one.
const Words kRanks[] = {
    {"زائر", "Visitor"},
    {"ممبر", "Member"},
    {"ادمن", "Administrator"},
    {"سوبر ادمن", "Super Admin"},
    {"ماستر", "Master"},
    {"ماستر بنت", "Master (Girl)"},
    {"صاحب الغرفة", "Room owner"},
    {"ادارة الموقع", "Site staff"},
    {"ادارة الموقع", "Site staff"},
};

// Status codes "1" … "6" ("0", available, is the state nobody needs told).
const Words kStatuses[] = {
    {"بعيد", "away"},     {"مشغول", "busy"},           {"على الهاتف", "on the phone"}, {"يتناول الطعام", "eating"},
    {"نائم", "sleeping"}, {"يقود السيارة", "driving"},
};

const Words kHoldsMic = {"على المايك", "has the microphone"};
const Words kHandRaised = {"يد مرفوعة", "hand raised"};
const Words kMuted = {"صوت الغرفة مكتوم", "muted"};
const Words kWebcam = {"الكاميرا تعمل", "webcam on"};
const Words kIgnored = {"متجاهل", "ignored"};
const Words kTextBanned = {"ممنوع من الكتابة", "public text muted"};
const Words kPrivateBanned = {"ممنوع من الرسائل الخاصة", "private messages muted"};
const Words kMicBanned = {"ممنوع من المايك", "microphone muted"};
const Words kWebcamBanned = {"ممنوع من الكاميرا", "webcam muted"};

// English words for queue places 1 to 10; higher places get a number with a suffix.
const char *const kOrdinals[] = {"first", "second",  "third",  "fourth", "fifth",
                                 "sixth", "seventh", "eighth", "ninth",  "tenth"};

std::optional<int> digit(const QString &text)
{
    // Exactly one ASCII digit: "10" or " 3" give nullopt.
    if (text.size() != 1 || text[0] < u'0' || text[0] > u'9')
        return std::nullopt;
    return text[0].unicode() - u'0';
}

QString separator(bool arabic)
{
    return arabic ? QStringLiteral("، ") : QStringLiteral(", ");
}

} // namespace

bool readerVisible(const UserRecord &record)
{
    const auto rank = digit(record[UserColumn::Type]);
    // Ranks 0 to 8 are the nine indexes of kRanks, so a visible row always has a rank name.
    return rank && *rank <= 8;
}

QString rankSpoken(const QString &rank, bool arabic)
{
    const auto r = digit(rank);
    if (!r || *r > 8)
        return {};
    return say(kRanks[*r], arabic);
}

QString queuePlaceSpoken(int place, bool arabic)
{
    if (arabic)
        return QStringLiteral("رقم %1 في الدور").arg(place);
    // Arabic always uses the number; English spells out only places 1 to 10.
    if (place >= 1 && place <= 10)
        return QString::fromLatin1(kOrdinals[place - 1]) + QStringLiteral(" in the queue");
    // The suffix follows the last digit, except for 11, 12 and 13 in any hundred: 21 gives "21st",
    // 23 gives "23rd", 112 gives "112th".
    const int tens = place % 100;
    const char *suffix = "th";
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1)
            suffix = "st";
        else if (place % 10 == 2)
            suffix = "nd";
        else if (place % 10 == 3)
            suffix = "rd";
    }
    return QString::number(place) + QString::fromLatin1(suffix) + QStringLiteral(" in the queue");
}

std::optional<UserSpeech> speakUser(const UserRecord &r, bool arabic)
{
    if (!readerVisible(r))
        return std::nullopt;
    // In the order the eye meets the icons: microphone, webcam, mute, status, then
    // what a moderator has taken away. The typing mark is left out: it comes and goes
    // with every key someone presses, and a reader standing on that user would be
    // told each time.
    QStringList parts{r[UserColumn::Nickname]};
    // The mic column holds "1" or "-1" for the speaker and a queue place of 2 or more for a raised
    // hand. The exact text checks come first, so "-1" never reaches the place test.
    const QString &mic = r[UserColumn::Mic];
    bool placeOk = false;
    const int place = mic.toInt(&placeOk);
    if (mic == u"1" || mic == u"-1")
        parts << say(kHoldsMic, arabic);
    else if (placeOk && place >= 2)
        parts << say(kHandRaised, arabic) << queuePlaceSpoken(place, arabic);
    if (r[UserColumn::Cam] == u"1")
        parts << say(kWebcam, arabic);
    if (r[UserColumn::Mute] == u"1")
        parts << say(kMuted, arabic);
    // Status 0, and anything outside 1 to 6, adds nothing; status 1 maps to kStatuses[0].
    if (const auto status = digit(r[UserColumn::IcState]); status && *status >= 1 && *status <= 6)
        parts << say(kStatuses[*status - 1], arabic);
    // Any value other than "0" in this column counts as ignored.
    if (r[UserColumn::IdUser] != u"0")
        parts << say(kIgnored, arabic);
    if (r[UserColumn::MuteAu] == u"1")
        parts << say(kMicBanned, arabic);
    if (r[UserColumn::MuteCa] == u"1")
        parts << say(kWebcamBanned, arabic);
    if (r[UserColumn::MuteTx] == u"1")
        parts << say(kTextBanned, arabic);
    if (r[UserColumn::MutePr] == u"1")
        parts << say(kPrivateBanned, arabic);

    // Never empty for a row that passed readerVisible, so the rank always leads the description,
    // as in "Member, at work" for rank "1" with that status text.
    QStringList about{rankSpoken(r[UserColumn::Type], arabic)};
    if (const QString status = r[UserColumn::TxState].trimmed(); !status.isEmpty())
        about << status;
    return UserSpeech{parts.join(separator(arabic)), about.join(separator(arabic))};
}

} // namespace tarnelo::room
