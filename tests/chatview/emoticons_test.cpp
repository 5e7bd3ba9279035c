/*
 * Checks the emoticon substitution from room/emoticons.h: the exact image tag, each text code of
 * group one, which numeric codes each group enables, the disabled flag, and SmlAll. A seeded
 * random test then compares ChkSml and SmlAll with the replace-all versions in emoticon_reference
 * over thousands of generated messages, using both a fixed path base and one built by fromFolder.
 */
#include "room/emoticons.h"

#include "emoticon_reference.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tarnelo::chat;

namespace {

const ChatPaths kPaths{QStringLiteral("file:///opt/tarnelo")};

QString pic(int n)
{
    return emoticonTag(n, kPaths);
}

// Builds the settings through fromRoomSettings with the enable flag '0' and each group flag '1' or
// '0', so the tests go through the parser rather than setting fields directly.
EmoticonSettings groups(bool g1, bool g2, bool g3, bool g4, bool g5)
{
    return EmoticonSettings::fromRoomSettings(QStringLiteral("0"), {g1 ? QStringLiteral("1") : QStringLiteral("0"),
                                                                    g2 ? QStringLiteral("1") : QStringLiteral("0"),
                                                                    g3 ? QStringLiteral("1") : QStringLiteral("0"),
                                                                    g4 ? QStringLiteral("1") : QStringLiteral("0"),
                                                                    g5 ? QStringLiteral("1") : QStringLiteral("0")});
}

TEST(ChkSml, PictureTagFormat)
{
    EXPECT_EQ(pic(7), QStringLiteral("<img border=\"0\" align=\"middle\" src=\"file:///opt/tarnelo/Smily/7.gif\">"));
}

TEST(ChkSml, TextCodesOfGroupOne)
{
    const auto all = EmoticonSettings::allOn();
    // The ':)))' case shows the longer code winning: ':))' is taken first and the third ')' stays
    // as text. Case is ignored, so ':p' and ':xx' match too.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(":)"), pic(1)},
        {QStringLiteral(":))"), pic(2)},
        {QStringLiteral(":)))"), pic(2) + QStringLiteral(")")},
        {QStringLiteral(":p and :P"), pic(7) + QStringLiteral(" and ") + pic(7)},
        {QStringLiteral(":o"), pic(5)},
        {QStringLiteral(":>) :@"), pic(9) + QStringLiteral(" ") + pic(9)},
        {QStringLiteral(":\"> :$"), pic(12) + QStringLiteral(" ") + pic(12)},
        {QStringLiteral(":(( :("), pic(14) + QStringLiteral(" ") + pic(13)},
        {QStringLiteral(":!! :!"), pic(32) + QStringLiteral(" ") + pic(33)},
        {QStringLiteral(":xx :X"), pic(22) + QStringLiteral(" ") + pic(29)},
        {QStringLiteral(":4U :-* :MO ;)"),
         pic(28) + QStringLiteral(" ") + pic(26) + QStringLiteral(" ") + pic(30) + QStringLiteral(" ") + pic(4)},
        {QStringLiteral("I ♥ you"), QStringLiteral("I ") + pic(23) + QStringLiteral(" you")},
        {QStringLiteral("no codes: here"), QStringLiteral("no codes: here")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(ChkSml(text, all, kPaths), expected) << text.toStdString();
}

TEST(ChkSml, NumericCodesFollowTheGroups)
{
    const auto noGroupTwo = groups(true, false, true, true, true);
    EXPECT_EQ(ChkSml(QStringLiteral(":40."), noGroupTwo, kPaths), QStringLiteral(":40."));
    EXPECT_EQ(ChkSml(QStringLiteral(":20."), noGroupTwo, kPaths), pic(20));
    EXPECT_EQ(ChkSml(QStringLiteral(":338.:149."), groups(false, false, false, false, true), kPaths),
              pic(338) + pic(149));
    // Without group 1 its text codes stay too.
    EXPECT_EQ(ChkSml(QStringLiteral(":) :81."), groups(false, false, true, false, false), kPaths),
              QStringLiteral(":) ") + pic(81));
    const auto all = EmoticonSettings::allOn();
    // Each of these stays unchanged: 0 and 339 lie outside 1 to 338, ':01.' has a leading zero,
    // ':1000.' and ':12' have no dot right after a valid number, ': 12.' has a space, and
    // Arabic-Indic digits are not the ASCII digits QString::number produces.
    for (const char *kept : {":0.", ":01.", ":339.", ":1000.", ":12", ": 12.", ":١٢."})
        EXPECT_EQ(ChkSml(QString::fromUtf8(kept), all, kPaths), QString::fromUtf8(kept)) << kept;
    EXPECT_EQ(ChkSml(QStringLiteral(":4."), all, kPaths), pic(4));
    // In '::12..' only the inner ':12.' matches, so the outer colon and dot stay.
    EXPECT_EQ(ChkSml(QStringLiteral("::12.."), all, kPaths), QStringLiteral(":") + pic(12) + QStringLiteral("."));
}

TEST(ChkSml, DisabledEmoticonsLeaveTheText)
{
    const std::array<QString, 5> on{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                                    QStringLiteral("1")};
    // The flags '1', empty and '2' all leave the text unchanged even with every group flag on.
    for (const char *flag : {"1", "", "2"}) {
        const auto s = EmoticonSettings::fromRoomSettings(QString::fromLatin1(flag), on);
        EXPECT_EQ(ChkSml(QStringLiteral(":) :5."), s, kPaths), QStringLiteral(":) :5.")) << flag;
    }
    EXPECT_EQ(ChkSml(QStringLiteral(":)"), groups(false, false, false, false, false), kPaths), QStringLiteral(":)"));
}

TEST(SmlAll, AllNumericCodesNoTextCodes)
{
    EXPECT_EQ(SmlAll(QStringLiteral("hi :200. :) :3."), kPaths),
              QStringLiteral("hi ") + pic(200) + QStringLiteral(" :) ") + pic(3));
}

// The one-pass substitution must give exactly what the replace-all sequence
// gives. Messages are built from pieces that make codes, near-codes and
// overlaps likely.
TEST(ChkSml, SameAsReplaceAllSequenceOnRandomMessages)
{
    // Some pieces are repeated or pre-joined (':12.', ':))', ':339.') so that codes, range edges
    // and near-misses turn up often.
    static const char *const pieces[] = {
        ":",     ":",     ":",     ";",     ")",     ")",     "(",  "(",    "O",    "o",    "P",    "p",
        ">",     "\"",    "$",     "@",     "!",     "!",     "X",  "x",    "m",    "M",    "4",    "u",
        "U",     "-",     "*",     "♥",     ".",     ".",     "0",  "1",    "2",    "3",    "5",    "8",
        "9",     "a",     " ",     "ع",     "<B>",   "</B>",  ":1", ":12.", ":35.", ":36.", ":80.", ":81.",
        ":116.", ":117.", ":148.", ":149.", ":338.", ":339.", ":0", ":))",  ":((",  ":XX",  ":!!",  ":>",
        ":\"",   ":-",    ":4",    ":m",    "&gt;",  "<br>",  "١",
    };
    constexpr int pieceCount = sizeof(pieces) / sizeof(pieces[0]);
    // The fixed seed gives the same messages on every run, so a failure can be reproduced from its
    // logged text.
    QRandomGenerator random(20240607);
    const ChatPaths realPaths = ChatPaths::fromFolder(QStringLiteral("/usr/share/tarnelo"));
    int withPictures = 0;
    for (int round = 0; round < 8000; ++round) {
        QString text;
        const int length = random.bounded(0, 40);
        for (int i = 0; i < length; ++i)
            text += QString::fromUtf8(pieces[random.bounded(pieceCount)]);
        EmoticonSettings s;
        // About one round in ten is disabled, and each group is on with a chance of two in three.
        s.disabled = random.bounded(10) == 0;
        for (bool &g : s.groups)
            g = random.bounded(3) != 0;
        // Odd rounds use the fixed base and even rounds use the one from fromFolder.
        const ChatPaths &paths = round % 2 ? kPaths : realPaths;
        const QString expected = reference::ChkSml(text, s, paths);
        ASSERT_EQ(ChkSml(text, s, paths), expected) << "text: " << text.toStdString();
        if (round % 4 == 0) {
            // SmlAll is compared only every fourth round, 2000 messages in all.
            ASSERT_EQ(SmlAll(text, paths), reference::SmlAll(text, paths)) << "text: " << text.toStdString();
        }
        // Counts the rounds where the reference changed the text, so the check below can require
        // over 2000 of the 8000.
        withPictures += expected != text;
    }
    EXPECT_GT(withPictures, 2000); // the generator really exercised the codes
}

} // namespace
