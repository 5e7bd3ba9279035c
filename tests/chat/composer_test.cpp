/*
 * Tests the chat composer's standalone helpers and ComposerState. The helpers cover text cleaning,
 * style wrapping, the outbound line layouts, marker neutralising, picture permission and reply
 * parsing, and the composer mode and mute hint. ComposerState is driven the way a send goes:
 * decide() judges a typed text, and only sent() with that decision records it, so the repeat rule
 * depends on the call order. keyPressed(), the font calls and setColour() change counters and
 * fields that the tests then read back directly.
 */
#include "room/composer.h"
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo::chat;
namespace wire = tarnelo::wire;

namespace {

// One typed input and the exact text cleanComposerText must return for it.
struct CleanCase {
    const char *typed;
    const char *sent;
};

// Parameterised fixture: each CleanCase in the instantiation below runs as its own test.
class Cleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Cleaning, StepsRunInTheirOrder)
{
    // Both sides go through UTF-8 so that the no-break-space and Arabic cases compare as real
    // characters, not bytes.
    EXPECT_EQ(cleanComposerText(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().sent));
}

// The ampersand cases show that a bare "&" between spaces stays as typed while "&amp;" becomes
// "&amp;amp;", and that "&LT;" comes out in lower case as "&amp;amp;lt;".
INSTANTIATE_TEST_SUITE_P(
    Composer, Cleaning,
    ::testing::Values(CleanCase{"a<b", "a&lt;b"}, CleanCase{"x>y", "x&gt;y"},
                      // The emoticon codes the escaping broke are given back.
                      CleanCase{":>)", ":>)"}, CleanCase{":\">", ":\">"}, CleanCase{"\">F", "\">F"},
                      // One replacement after the other: "&gt;" is escaped twice.
                      CleanCase{"&gt;", "&amp;amp;gt;"}, CleanCase{"&LT;", "&amp;amp;lt;"},
                      CleanCase{"&amp;", "&amp;amp;"}, CleanCase{"a & b", "a & b"},
                      // Line breaks: LF gone, CR as <br>, runs of breaks collapse.
                      CleanCase{"a\r\nb", "a<br>b"}, CleanCase{"a\r\r\r\rb", "a<br>b"}, CleanCase{"a\nb", "ab"},
                      // Spaces: no-break spaces and runs collapse to one.
                      CleanCase{"a\u00A0\u00A0b", "a b"}, CleanCase{"a      b", "a b"},
                      CleanCase{"<script>", "&lt;script&gt;"}, CleanCase{"مرحبا :1.", "مرحبا :1."}));

// The limit counts the typed text: 300 characters send and 301 give AntiFlood.
TEST(ComposerSend, LengthRuleCountsTheTypedText)
{
    ComposerState s;
    const QString exact(300, QLatin1Char('a'));
    EXPECT_EQ(s.decide(exact, true).kind, SendDecision::Send);
    EXPECT_EQ(s.decide(exact + QLatin1Char('a'), true).kind, SendDecision::AntiFlood);
    // An empty text gives Nothing, and so does any text when the second argument is false, as with
    // "hi" below.
    EXPECT_EQ(s.decide(QString(), true).kind, SendDecision::Nothing);
    EXPECT_EQ(s.decide(QStringLiteral("hi"), false).kind, SendDecision::Nothing);
}

// Each input cleans down to nothing, and the result is Dropped, unlike the empty input above,
// which gives Nothing.
TEST(ComposerSend, BlankTextsAreDroppedWithoutNotice)
{
    ComposerState s;
    for (const QString &t :
         {QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("\r\n"), QStringLiteral(" \r\n "),
          QStringLiteral("\n\n"), QStringLiteral("\r \r \r"), QStringLiteral("\u00A0")})
        EXPECT_EQ(s.decide(t, true).kind, SendDecision::Dropped) << t.toStdString();
}

// decide() alone records nothing; only sent() stores the cleaned text in Mas1, and the next
// decide() compares against it.
TEST(ComposerSend, RepeatRuleComparesWithWhatWentOut)
{
    ComposerState s;
    auto first = s.decide(QStringLiteral("hello"), true);
    ASSERT_EQ(first.kind, SendDecision::Send);
    // Not written yet (offline): the same text may still go once the connection is back.
    EXPECT_EQ(s.decide(QStringLiteral("hello"), true).kind, SendDecision::Send);
    s.sent(first);
    EXPECT_EQ(s.Mas1, QStringLiteral("hello"));
    EXPECT_EQ(s.decide(QStringLiteral("hello"), true).kind, SendDecision::AntiFlood);
    // Cleaning happens before the comparison.
    EXPECT_EQ(s.decide(QStringLiteral("hello  "), true).kind, SendDecision::Send);
    // Sending another text replaces the stored one, so only the last text that went out blocks a
    // repeat.
    s.sent(s.decide(QStringLiteral("other"), true));
    EXPECT_EQ(s.decide(QStringLiteral("hello"), true).kind, SendDecision::Send);
}

// The closing tags keep the opening order instead of mirroring it: bold then italic gives
// "<B><I>x</B></I>", and underline takes the middle place in both runs.
TEST(ComposerSend, StyleTagsCloseInTheOrderTheyOpened)
{
    ComposerState s;
    s.bold = true;
    s.italic = true;
    EXPECT_EQ(s.decide(QStringLiteral("x"), true).styled, QStringLiteral("<B><I>x</B></I>"));
    s.underline = true;
    EXPECT_EQ(s.decide(QStringLiteral("x"), true).styled, QStringLiteral("<B><U><I>x</B></U></I>"));
    // With no style set, wrapStyles returns the text unchanged.
    EXPECT_EQ(wrapStyles(QStringLiteral("x"), false, false, false), QStringLiteral("x"));
}

// While connected, keys 6, 12 and 18 return true. Offline, no key returns true and TextLen stops
// at 5, so the first connected key after ten offline ones makes six and sends at once.
TEST(ComposerTyping, EverySixthKeySendsWhileConnected)
{
    ComposerState s;
    QList<int> sends;
    for (int key = 1; key <= 18; ++key)
        if (s.keyPressed(true))
            sends << key;
    EXPECT_EQ(sends, (QList<int>{6, 12, 18}));
    ComposerState offline;
    for (int key = 0; key < 10; ++key)
        EXPECT_FALSE(offline.keyPressed(false));
    EXPECT_EQ(offline.TextLen, 5);
    EXPECT_TRUE(offline.keyPressed(true));
}

TEST(ComposerTyping, AReadOnlyComposerSendsNoTypingNotice)
{
    // Banned from the text or the partner gone: keys type nothing, so nobody is told
    // that this user is writing, and the count goes on from where it stood.
    ComposerState s;
    for (int key = 0; key < 3; ++key)
        EXPECT_FALSE(s.keyPressed(true));
    for (int key = 0; key < 20; ++key)
        EXPECT_FALSE(s.keyPressed(true, false));
    // Three connected keys count to 3, and twenty keys with the second argument false leave
    // TextLen there. The count then resumes: keys four and five return false, and the sixth
    // returns true.
    EXPECT_EQ(s.TextLen, 3);
    EXPECT_FALSE(s.keyPressed(true, true));
    EXPECT_FALSE(s.keyPressed(true, true));
    EXPECT_TRUE(s.keyPressed(true, true));
}

// enlarge() stops at 20, shrink() stops at 9, and resetSize() gives 10.
TEST(ComposerFont, SizeStaysBetweenNineAndTwenty)
{
    ComposerState s;
    for (int i = 0; i < 20; ++i)
        s.enlarge();
    EXPECT_EQ(s.FontSize, 20);
    for (int i = 0; i < 20; ++i)
        s.shrink();
    EXPECT_EQ(s.FontSize, 9);
    s.resetSize();
    EXPECT_EQ(s.FontSize, 10);
    s.setColour(255, 8, 171);
    EXPECT_EQ(s.ColorHtml, QStringLiteral("#FF08AB"));
    // ColorHtml is written red, green, blue, while ColorStr is the decimal of blue<<16 | green<<8
    // | red. For (255, 8, 171) that is 171*65536 + 8*256 + 255 = 11208959.
    EXPECT_EQ(s.ColorStr, QString::number((171 << 16) | (8 << 8) | 255));
}

TEST(ComposerLines, OutboundLayouts)
{
    // Positional fields: name, colour, then "7", "2" and "1", which land in order after the text,
    // and "100", which comes after Se(01)nD.
    SenderFields f{QStringLiteral("Ali"), QStringLiteral("#800000"), QStringLiteral("7"),
                   QStringLiteral("2"),   QStringLiteral("1"),       QStringLiteral("100")};
    EXPECT_EQ(publicMessageLine(f, QStringLiteral("<B>hi</B>")),
              QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#800000fi(02)le<B>hi</B>fi(03)le7"
                             "fi(04)le2fi(05)le1fi(06)leSe(01)nD100Se(02)nD"));
    // The private layout adds the partner's name after the public fields, so the same text still
    // sits between fi(02)le and fi(03)le.
    EXPECT_EQ(privateMessageLine(f, QStringLiteral("yo"), QStringLiteral("Sara")),
              QStringLiteral("**Msg(Pri)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#800000fi(02)leyofi(03)le7"
                             "fi(04)le2fi(05)le1fi(06)leSarafi(07)leSe(01)nD100Se(02)nD"));
    EXPECT_EQ(publicTypingLine(QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("**Writing(Pub)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1100*Sfile*2"));
    EXPECT_EQ(privateTypingLine(QStringLiteral("Ali"), QStringLiteral("Sara"), QStringLiteral("100")),
              QStringLiteral("**Writing(Pri)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1Sara*Sfile*2100*Sfile*3"));
    // true builds the *CancelPrv line and false the *IgorPrv line, with the same three fields.
    EXPECT_EQ(refusalLine(true, QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("*CancelPrv(XX)*<Mv(@)Mv>Se(00)nDSaraSe(01)nDAliSe(02)nD100Se(03)nD"));
    EXPECT_EQ(refusalLine(false, QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("*IgorPrv(XX)*<Mv(@)Mv>Se(00)nDSaraSe(01)nDAliSe(02)nD100Se(03)nD"));
    EXPECT_EQ(sharedPictureLine(QStringLiteral("Ali"), QStringLiteral("http://h/p.png"), QStringLiteral("100")),
              QStringLiteral("**Pupmsg(Pho)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1http://h/p.png*Sfile*2100*Sfile*3"));
}

TEST(ComposerLines, TypedMarkersCannotSplitTheLine)
{
    // Every marker family of the line format, the separator, markers that overlap or
    // hide inside each other: each field of the built line reads back as intended,
    // and the text shows as typed (the joiner inside a marker is invisible).
    const char *const markers[] = {
        "fi(00)le", "fi(02)le",  "fi(03)le",       "fi(06)le",         "fi(07)le",         "fi(99)le",
        "Se(00)nD", "Se(01)nD",  "Se(02)nD",       "Se(03)nD",         "Sf(00)le",         "Sf(26)le",
        "*Sfile*0", "*Sfile*9",  "*Sfile*A",       "*Sfile00",         "*Sfile13",         "<EnT(0)>",
        "<EnT(C)>", "<Mv(@)Mv>", "*Sfile*Sfile01", "fi(fi(03)le03)le", "Se(0Se(01)nD1)nD", "fi(03)lefi(03)le",
    };
    const SenderFields from{QStringLiteral("Ali"), QStringLiteral("#800000"), QStringLiteral("7"),
                            QStringLiteral("2"),   QStringLiteral("1"),       QStringLiteral("100")};
    // Each marker is typed between "a " and " b" and built into both a public and a private line,
    // so every field position is checked for both layouts.
    for (const char *marker : markers) {
        SCOPED_TRACE(marker);
        const QString text = QStringLiteral("a ") + QString::fromLatin1(marker) + QStringLiteral(" b");
        for (bool isPrivate : {false, true}) {
            const QString line =
                isPrivate ? privateMessageLine(from, text, QStringLiteral("Sara")) : publicMessageLine(from, text);
            EXPECT_EQ(wire::messageToken(line),
                      isPrivate ? QStringLiteral("**Msg(Pri)**") : QStringLiteral("**Msg(All)**"));
            EXPECT_EQ(wire::field(line, wire::fi, 0), QStringLiteral("Ali"));
            EXPECT_EQ(wire::field(line, wire::fi, 1), QStringLiteral("#800000"));
            const QString shown = wire::field(line, wire::fi, 2);
            // Once the kMarkerBreak characters are removed, the shown text equals the typed text,
            // so neutralising only inserts that character.
            EXPECT_EQ(QString(shown).remove(wire::kMarkerBreak), text);
            EXPECT_EQ(wire::field(line, wire::fi, 3), QStringLiteral("7"));
            EXPECT_EQ(wire::field(line, wire::fi, 4), QStringLiteral("2"));
            EXPECT_EQ(wire::field(line, wire::fi, 5), QStringLiteral("1"));
            if (isPrivate) {
                EXPECT_EQ(wire::field(line, wire::fi, 6), QStringLiteral("Sara"));
            }
            EXPECT_EQ(wire::field(line, wire::se, 1), QStringLiteral("100"));
            // No marker of any family is left in the text.
            for (int i = 0; i < 100; ++i) {
                for (const QString &m : {wire::fi(i), wire::se(i), wire::sf(i), wire::sfile2(i)})
                    EXPECT_FALSE(shown.contains(m)) << m.toStdString();
            }
            for (int i = 0; i <= 12; ++i) {
                EXPECT_FALSE(shown.contains(wire::ent(i)));
                if (i <= 10) {
                    EXPECT_FALSE(shown.contains(wire::sfile(i)));
                }
            }
            EXPECT_FALSE(shown.contains(wire::kSeparator));
        }
    }
    // Text without markers goes out as typed.
    EXPECT_EQ(wire::neutraliseMarkers(QStringLiteral("wifi (home) se(01)nd")), QStringLiteral("wifi (home) se(01)nd"));
}

TEST(ComposerPictures, OnlyRegisteredNamesAndTheReplyMarkers)
{
    // Only the badges "1", "4" and "7" are checked as allowed. "0", "8", the empty badge, "11" and
    // "x" are refused.
    for (const char *badge : {"1", "4", "7"})
        EXPECT_TRUE(maySharePictures(QString::fromLatin1(badge)));
    for (const char *badge : {"0", "8", "", "11", "x"})
        EXPECT_FALSE(maySharePictures(QString::fromLatin1(badge)));

    struct Case {
        const char *reply;
        std::optional<QString> reference;
    };
    // The reference is the text between the first SFILE00 and the SFILE01 after it, and a later
    // pair is ignored. Reversed markers, a missing closer or nothing between them give no
    // reference.
    const Case cases[] = {
        {"SFILE00http://h/a.pngSFILE01", QStringLiteral("http://h/a.png")},
        {"<html>SFILE00ref1SFILE01 SFILE00ref2SFILE01</html>", QStringLiteral("ref1")},
        {"SFILE01xSFILE00", std::nullopt},
        {"SFILE00x", std::nullopt},
        {"ERROR", std::nullopt},
        {"SFILE00SFILE01", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pictureReference(QString::fromLatin1(c.reply)), c.reference) << c.reply;
}

TEST(ComposerMode, TabsPolicyAndBans)
{
    // The three modes as the expectations use them: a default mode, {true, true} and {true,
    // false}.
    const ComposerMode white{}, grey{true, true}, readOnly{true, false};
    // On the public tab, with every flag "0", the result is the default mode whatever the previous
    // mode was.
    EXPECT_EQ(composerModeFor(true, {}, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), grey), white);
    // On the public tab, the fourth argument "1" alone is enough for the read-only mode.
    EXPECT_EQ(composerModeFor(true, {}, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), white),
              readOnly);
    // The partner name "Sara " with a trailing space gives grey where "Sara" gives white, so the
    // string is matched exactly as given.
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara "), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"), white),
              grey);
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"), grey),
              white);
    // On a private tab, with both flags "1", the result is read-only.
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("0"), QStringLiteral("1"),
                              QStringLiteral("1"), white),
              readOnly);
    // A room without private chat leaves the composer as it was.
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("1"), QStringLiteral("0"),
                              QStringLiteral("0"), readOnly),
              readOnly);
}

// Under an hour the time is written as mm:ss, and above it as hh:mm:ss with no wrap at a day: 899
// gives 14:59, 61 gives 01:01, and 90061 = 25*3600 + 61 gives 25:01:01. "-1" means until it is
// lifted, and naming adds which tab the mute covers.
TEST(ComposerMode, AMutedComposerSaysWhyAndForHowLong)
{
    struct Case {
        const char *language;
        bool publicTab;
        const char *seconds;
        bool naming;
        const char *hint;
    };
    const Case cases[] = {
        {"2", true, "899", false, "You are muted: 14:59 left"},
        {"2", false, "-1", true, "You are muted in private chats until it is lifted"},
        {"1", true, "61", true, "تم ايقافك عن الكتابة العامة: متبقي 01:01"},
        {"1", false, "-1", false, "تم ايقافك حتى يلغى الايقاف"},
        {"2", true, "90061", false, "You are muted: 25:01:01 left"},
        {"2", true, "0", false, "You are muted"}, // the time is over, its end not yet confirmed
    };
    for (const Case &c : cases)
        EXPECT_EQ(mutedComposerHint(QString::fromLatin1(c.language), c.publicTab, QString::fromLatin1(c.seconds), c.naming),
                  QString::fromUtf8(c.hint))
            << c.hint;
}

} // namespace
