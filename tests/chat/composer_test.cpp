#include "room/composer.h"

#include <gtest/gtest.h>

using namespace tarnelo::chat;

namespace {

struct CleanCase {
    const char *typed;
    const char *sent;
};

class Cleaning : public ::testing::TestWithParam<CleanCase> {};

TEST_P(Cleaning, StepsRunInTheirOrder)
{
    EXPECT_EQ(cleanComposerText(QString::fromUtf8(GetParam().typed)), QString::fromUtf8(GetParam().sent));
}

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

TEST(ComposerSend, LengthRuleCountsTheTypedText)
{
    ComposerState s;
    const QString exact(300, QLatin1Char('a'));
    EXPECT_EQ(s.decide(exact, true).kind, SendDecision::Send);
    EXPECT_EQ(s.decide(exact + QLatin1Char('a'), true).kind, SendDecision::AntiFlood);
    EXPECT_EQ(s.decide(QString(), true).kind, SendDecision::Nothing);
    EXPECT_EQ(s.decide(QStringLiteral("hi"), false).kind, SendDecision::Nothing);
}

TEST(ComposerSend, BlankTextsAreDroppedWithoutNotice)
{
    ComposerState s;
    for (const QString &t :
         {QStringLiteral(" "), QStringLiteral("   "), QStringLiteral("\r\n"), QStringLiteral(" \r\n "),
          QStringLiteral("\n\n"), QStringLiteral("\r \r \r"), QStringLiteral("\u00A0")})
        EXPECT_EQ(s.decide(t, true).kind, SendDecision::Dropped) << t.toStdString();
}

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
    s.sent(s.decide(QStringLiteral("other"), true));
    EXPECT_EQ(s.decide(QStringLiteral("hello"), true).kind, SendDecision::Send);
}

TEST(ComposerSend, StyleTagsCloseInTheOrderTheyOpened)
{
    ComposerState s;
    s.bold = true;
    s.italic = true;
    EXPECT_EQ(s.decide(QStringLiteral("x"), true).styled, QStringLiteral("<B><I>x</B></I>"));
    s.underline = true;
    EXPECT_EQ(s.decide(QStringLiteral("x"), true).styled, QStringLiteral("<B><U><I>x</B></U></I>"));
    EXPECT_EQ(wrapStyles(QStringLiteral("x"), false, false, false), QStringLiteral("x"));
}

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
    EXPECT_EQ(s.ColorStr, QString::number((171 << 16) | (8 << 8) | 255));
}

TEST(ComposerLines, OutboundLayouts)
{
    SenderFields f{QStringLiteral("Ali"), QStringLiteral("#800000"), QStringLiteral("7"),
                   QStringLiteral("2"),   QStringLiteral("1"),       QStringLiteral("100")};
    EXPECT_EQ(publicMessageLine(f, QStringLiteral("<B>hi</B>")),
              QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#800000fi(02)le<B>hi</B>fi(03)le7"
                             "fi(04)le2fi(05)le1fi(06)leSe(01)nD100Se(02)nD"));
    EXPECT_EQ(privateMessageLine(f, QStringLiteral("yo"), QStringLiteral("Sara")),
              QStringLiteral("**Msg(Pri)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#800000fi(02)leyofi(03)le7"
                             "fi(04)le2fi(05)le1fi(06)leSarafi(07)leSe(01)nD100Se(02)nD"));
    EXPECT_EQ(publicTypingLine(QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("**Writing(Pub)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1100*Sfile*2"));
    EXPECT_EQ(privateTypingLine(QStringLiteral("Ali"), QStringLiteral("Sara"), QStringLiteral("100")),
              QStringLiteral("**Writing(Pri)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1Sara*Sfile*2100*Sfile*3"));
    EXPECT_EQ(refusalLine(true, QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("*CancelPrv(XX)*<Mv(@)Mv>Se(00)nDSaraSe(01)nDAliSe(02)nD100Se(03)nD"));
    EXPECT_EQ(refusalLine(false, QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100")),
              QStringLiteral("*IgorPrv(XX)*<Mv(@)Mv>Se(00)nDSaraSe(01)nDAliSe(02)nD100Se(03)nD"));
    EXPECT_EQ(sharedPictureLine(QStringLiteral("Ali"), QStringLiteral("http://h/p.png"), QStringLiteral("100")),
              QStringLiteral("**Pupmsg(Pho)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1http://h/p.png*Sfile*2100*Sfile*3"));
}

TEST(ComposerPictures, OnlyRegisteredNamesAndTheReplyMarkers)
{
    for (const char *badge : {"1", "4", "7"})
        EXPECT_TRUE(maySharePictures(QString::fromLatin1(badge)));
    for (const char *badge : {"0", "8", "", "11", "x"})
        EXPECT_FALSE(maySharePictures(QString::fromLatin1(badge)));

    struct Case {
        const char *reply;
        std::optional<QString> reference;
    };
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
    const ComposerMode white{}, grey{true, true}, readOnly{true, false};
    EXPECT_EQ(composerModeFor(true, {}, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), grey), white);
    EXPECT_EQ(composerModeFor(true, {}, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), white),
              readOnly);
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara "), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"), white),
              grey);
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("0"), grey),
              white);
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("0"), QStringLiteral("1"),
                              QStringLiteral("1"), white),
              readOnly);
    // A room without private chat leaves the composer as it was.
    EXPECT_EQ(composerModeFor(false, QStringLiteral("Sara"), QStringLiteral("1"), QStringLiteral("0"),
                              QStringLiteral("0"), readOnly),
              readOnly);
}

} // namespace
