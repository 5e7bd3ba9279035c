/*
 * Pins the HTML the chat formatting helpers build for a message, the cleared-chat notice, badges,
 * colours, scroll-bar colours and asset paths, mostly against byte-exact strings. Every message
 * snippet goes through the style helper, which always sets the shared kPaths base, so avatar,
 * badge and emoticon URLs are predictable. The codec and escaping tests pin the order of
 * replacements, so a changed order shows up as a failure rather than as quietly different output.
 */
#include "room/chatformat.h"

#include <gtest/gtest.h>
#include <string>

using namespace tarnelo::chat;

namespace {

// Every expected URL in this file begins with this base, which is given as written rather than
// through ChatPaths::fromFolder.
const ChatPaths kPaths{QStringLiteral("file:///opt/tarnelo")};

// Only the layout flag, point size and time vary between tests. The default time never shows,
// because the plain layout expected below carries no time at all.
SnippetStyle style(const QString &flag, int size = 10, const QString &time = QStringLiteral("10:11:12"))
{
    SnippetStyle s;
    s.styleFlag = flag;
    s.fontSize = size;
    s.time = time;
    s.paths = kPaths;
    return s;
}

// Badge type "1" selects the check picture r.png (see BadgeByType), so the badge comes from the
// first of the two number arguments, and "17" names the avatar file. The message text goes in
// exactly as given, markup included.
TEST(ChatType, PlainLayoutIsByteExact)
{
    const QString snippet = ChatType(QStringLiteral("Ali"), QStringLiteral("#FF0000"), QStringLiteral("Ali"),
                                     QStringLiteral("<B>hello</B>"), QStringLiteral("1"), QStringLiteral("2"),
                                     QStringLiteral("17"), style(kPlainStyle, 12));
    EXPECT_EQ(snippet,
              QStringLiteral(
                  "<div class=\"e2\" style=\"color: #FF0000; font-size: 12pt;\"><span "
                  "onclick=\"document.title=('Ali');\"><img class=\"pe\" "
                  "src=\"file:///opt/tarnelo/ua/17.png\"/> Ali <img src=\"file:///opt/tarnelo/ua/r.png\" "
                  "alt=\"\" /></span><a style=\"font-size: 1pt; color: #ffffff;\">i</a><p><B>hello</B></p></div>"));
}

// The bubble layout orders avatar, time string as supplied, name with one trailing space, then
// text. Colour and size sit on the text block, not on the outer div, and Arabic names pass
// unchanged.
TEST(ChatType, BubbleLayoutIsByteExact)
{
    const QString snippet = ChatType(QStringLiteral("سارة"), QStringLiteral("#000"), QStringLiteral("سارة"),
                                     QStringLiteral("مرحبا"), QStringLiteral("0"), QStringLiteral("0"),
                                     QStringLiteral("3"), style(kBubbleStyle, 10, QStringLiteral("9:05:01 PM")));
    EXPECT_EQ(snippet, QStringLiteral("<div class=\"Q0\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/3.png\"/><div "
                                      "class=\"ti\">9:05:01 PM</div><div class=\"n2\"><span "
                                      "onclick=\"document.title=('سارة');\">سارة </span></div><div class=\"t2\" "
                                      "style=\"color: #000; font-size: 10pt;\">مرحبا</div></div>"));
}

// Only "1" selects the bubble layout. Any other flag, including empty, padded and multi-character
// ones, falls back to the plain layout, and chatStyle reports the flag actually used.
TEST(ChatType, EmptyAndUnknownStyleFlagsGiveThePlainLayout)
{
    auto snippet = [](const char *flag) {
        return ChatType(QStringLiteral("a"), QStringLiteral("#000"), QStringLiteral("a"), QStringLiteral("x"),
                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                        style(QString::fromLatin1(flag)));
    };
    const QString plain = snippet("0");
    ASSERT_TRUE(plain.startsWith(QStringLiteral("<div class=\"e0\"")));
    struct Case {
        const char *flag;
        const char *layout; // the flag whose layout it gets
    };
    const Case cases[] = {{"", "0"}, {"2", "0"}, {"01", "0"}, {" 0", "0"}, {"Classic", "0"}, {"0", "0"}, {"1", "1"}};
    for (const Case &c : cases) {
        // Only the plain reference is kept, so a case whose layout is "1" is compared with a
        // freshly built bubble snippet.
        EXPECT_EQ(snippet(c.flag), c.layout == std::string("0") ? plain : snippet("1")) << c.flag;
        EXPECT_EQ(chatStyle(QString::fromLatin1(c.flag)), QString::fromLatin1(c.layout)) << c.flag;
    }
    // If both layouts produced the same string, every comparison above would pass trivially.
    EXPECT_NE(snippet("1"), plain);
}

// Types 1, 3, 6 and 7 give the check, and 2, 4 and 5 give the crown. Anything else, including 0,
// 8, empty and the two-digit 11, gives an empty string, not a tag.
TEST(ChatType, BadgeByType)
{
    const QString check = QStringLiteral("<img src=\"file:///opt/tarnelo/ua/r.png\" alt=\"\" />");
    const QString crown = QStringLiteral("<img src=\"file:///opt/tarnelo/ua/p.png\" alt=\"\" />");
    const std::pair<const char *, QString> cases[] = {{"0", QString()}, {"1", check},    {"2", crown},     {"3", check},
                                                      {"4", crown},     {"5", crown},    {"6", check},     {"7", check},
                                                      {"8", QString()}, {"", QString()}, {"11", QString()}};
    for (const auto &[type, expected] : cases)
        EXPECT_EQ(badgeTag(QString::fromLatin1(type), kPaths), expected) << type;
}

// Values another client sends that land in an attribute or a path are checked
// and replaced by a safe default.
TEST(ChatType, HostileAttributeValuesFallBack)
{
    // Each number argument carries a quote that would close its attribute, and the colour tries to
    // append style rules. The expected fallbacks are #000000, class number 0 and avatar 0.png.
    const QString snippet =
        ChatType(QStringLiteral("x"), QStringLiteral("red;position:fixed;top:0"), QStringLiteral("x"),
                 QStringLiteral("t"), QStringLiteral("1\" onload=\"x"), QStringLiteral("1 e2\" onmouseover=\"alert(1)"),
                 QStringLiteral("../../etc/passwd#"), style(kPlainStyle));
    EXPECT_TRUE(snippet.startsWith(QStringLiteral("<div class=\"e0\" style=\"color: #000000; font-size: 10pt;\">")))
        << snippet.toStdString();
    EXPECT_TRUE(snippet.contains(QStringLiteral("src=\"file:///opt/tarnelo/ua/0.png\"")));
    EXPECT_FALSE(snippet.contains(QStringLiteral("onload")));
    EXPECT_FALSE(snippet.contains(QStringLiteral("onmouseover")));
    EXPECT_FALSE(snippet.contains(QStringLiteral("passwd")));
}

// Sizes are capped at 20 points: 9 and 20 pass as given, and 400 becomes 20.
TEST(ChatType, FontSizeStaysInItsRange)
{
    const auto sized = [](int size) {
        return ChatType(QStringLiteral("a"), QStringLiteral("#000"), QStringLiteral("a"), QStringLiteral("x"),
                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), style(kPlainStyle, size));
    };
    EXPECT_TRUE(sized(20).contains(QStringLiteral("font-size: 20pt;")));
    EXPECT_TRUE(sized(9).contains(QStringLiteral("font-size: 9pt;")));
    EXPECT_TRUE(sized(400).contains(QStringLiteral("font-size: 20pt;")));
}

// A nickname is shown escaped and put in the click handler as a script string.
TEST(ChatType, NamesCannotBreakOutOfTheClickHandler)
{
    const QString raw = QStringLiteral("a');alert(1);('\"><b>");
    // The display text is already escaped, but the handler receives the raw name. The expected
    // handler text shows single quotes backslashed and the double quote and angle brackets turned
    // into entities, so neither the script string nor the attribute can end early.
    const QString snippet = ChatType(escapeNickname(raw), QStringLiteral("#000"), raw, QStringLiteral("x"),
                                     QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), style(kPlainStyle));
    EXPECT_TRUE(
        snippet.contains(QStringLiteral("onclick=\"document.title=('a\\');alert(1);(\\'&quot;&gt;&lt;b&gt;');\"")))
        << snippet.toStdString();
    // The visible name is escapeNickname's output: the angle brackets become entities while both
    // quote kinds stay, since text between tags cannot end an attribute.
    EXPECT_TRUE(snippet.contains(QStringLiteral("> a');alert(1);('\"&gt;&lt;b&gt; </span>")));
}

// The name must fit a single-quoted script string inside a double-quoted attribute. Backslash and
// single quote get a backslash, a newline becomes \n, and & and the double quote become entities;
// letters of any script pass through.
TEST(ClickHandlerName, PlainNamesUnchangedSpecialOnesEscaped)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Ali"), QStringLiteral("Ali")},
        {QStringLiteral("نور_الهدى"), QStringLiteral("نور_الهدى")},
        {QStringLiteral("O'Neil"), QStringLiteral("O\\'Neil")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\\\b")},
        {QStringLiteral("x&y\"z"), QStringLiteral("x&amp;y&quot;z")},
        {QStringLiteral("l\nm"), QStringLiteral("l\\nm")},
    };
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(nameForClickHandler(raw), expected) << raw.toStdString();
}

// A lone & and quotes are never touched; only the entity forms are rewritten, case-insensitively
// and in sequence. So &lt; first becomes &amp;lt;, and its &amp; then becomes &amp;amp;, giving
// &amp;amp;lt;.
TEST(EscapeNickname, FixedOrderOfReplacements)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a<b>c"), QStringLiteral("a&lt;b&gt;c")},
        {QStringLiteral("&lt;"), QStringLiteral("&amp;amp;lt;")}, // "&lt;" then "&amp;" again
        {QStringLiteral("&GT;"), QStringLiteral("&amp;amp;gt;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {QStringLiteral("a&b"), QStringLiteral("a&b")},
        {QStringLiteral("\"q'"), QStringLiteral("\"q'")},
    };
    for (const auto &[raw, expected] : cases)
        EXPECT_EQ(escapeNickname(raw), expected) << raw.toStdString();
}

// Every character of the fixed punctuation set, including -, . and _, becomes % plus two
// upper-case hex digits. The apostrophe, letters and non-Latin text stay, and % itself is encoded,
// so %20 becomes %2520.
TEST(NameCodec, NameToUrlEncodesTheFixedSet)
{
    EXPECT_EQ(
        NameToUrl(QStringLiteral("a b!\"#$%&()*+,-./:;<=>?@[\\]^_`'z")),
        QStringLiteral("a%20b%21%22%23%24%25%26%28%29%2A%2B%2C%2D%2E%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%5F%60'z"));
    EXPECT_EQ(NameToUrl(QStringLiteral("علي")), QStringLiteral("علي"));
    EXPECT_EQ(NameToUrl(QStringLiteral("%20")), QStringLiteral("%2520"));
}

// Decoding goes one code after another in a fixed order. For example, %2526 gives % from %25, and
// the new %26 then gives &; %2520 keeps %20 because %20 was replaced before %25. A stray % and
// codes outside the set, such as %41, stay.
TEST(NameCodec, UrlToNameDecodesInItsOrder)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a%20b%27c"), QStringLiteral("a b'c")},
        {QStringLiteral("%2a%2B%5c"), QStringLiteral("*+\\")}, // case-insensitive
        {QStringLiteral("%2526"), QStringLiteral("&")},        // "%25" first, then "%26"
        {QStringLiteral("%2520"), QStringLiteral("%20")},      // "%20" came before "%25"
        {QStringLiteral("100%"), QStringLiteral("100%")},
        {QStringLiteral("%41"), QStringLiteral("%41")},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(UrlToName(text), expected) << text.toStdString();
}

// Names with % are left out: "%26" encodes to "%2526", which decodes to "&", not back to "%26".
TEST(NameCodec, RoundTripOfNamesWithoutPercent)
{
    for (const QString &name : {QStringLiteral("Ali Baba"), QStringLiteral("x_y-z.(1)"), QStringLiteral("<q>&'\"`"),
                                QStringLiteral("نور الهدى!"), QStringLiteral("a/b\\c:d;e=f?g@h[i]j^k")})
        EXPECT_EQ(UrlToName(NameToUrl(name)), name) << name.toStdString();
}

// The second argument picks the language (1 Arabic, 2 English, 3 French, 4 Turkish here) and keeps
// its padding spaces. The flag picks a centred table or an alert bubble. Unlike ChatType, flag "7"
// gives an empty string instead of the plain layout.
TEST(ClearedNotice, BothLayoutsAndLanguages)
{
    EXPECT_EQ(clearedNotice(kPlainStyle, QStringLiteral("2"), kPaths),
              QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th> Text chat cleared "
                             "</th></tr></tbody></table>"));
    EXPECT_EQ(clearedNotice(kBubbleStyle, QStringLiteral("1"), kPaths),
              QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/alert.png\"/><div "
                             "class=\"t3\"> تم مسح النص </div></div>"));
    EXPECT_EQ(clearedText(QStringLiteral("3")), QStringLiteral(" chat texte effacé "));
    EXPECT_EQ(clearedText(QStringLiteral("4")), QStringLiteral(" Metin sohbet temizlendi "));
    EXPECT_TRUE(clearedNotice(QStringLiteral("7"), QStringLiteral("2"), kPaths).isEmpty());
}

// Accepted: cl names in any case, $, 0x and decimal numbers read as blue-green-red, and #RRGGBB as
// written. For example, $00302010 has red 10, green 20 and blue 30, giving #102030, and 255 is
// red. Refused: empty text, names outside the table, a non-zero top byte, negatives and bare web
// names.
TEST(ColourText, NamesNumbersAndWebColours)
{
    const std::pair<const char *, const char *> cases[] = {
        {"clMoneyGreen", "#C0DCC0"},
        {"clRed", "#FF0000"},
        {"clnavy", "#000080"},
        {"$00302010", "#102030"},
        {"$0000FF", "#FF0000"},
        {"255", "#FF0000"},
        {"16711680", "#0000FF"},
        {"#0F87FF", "#0F87FF"},
        {"0x00302010", "#102030"},
        {"", nullptr},
        {"clBtnFace", nullptr},
        {"$FF00000F", nullptr},
        {"-5", nullptr},
        {"blue", nullptr},
    };
    for (const auto &[text, expected] : cases) {
        const auto html = colourTextToHtml(QString::fromLatin1(text));
        if (expected)
            EXPECT_EQ(html.value_or(QStringLiteral("none")), QString::fromLatin1(expected)) << text;
        else
            EXPECT_FALSE(html.has_value()) << text;
    }
}

// The second argument, $00FF0000, is blue once read with red in the low byte, and it gives both
// face and shadow. The first argument gives the arrow and the third the 3D light. Empty inputs
// leave face empty.
TEST(ScrollColours, FromTitleFrameAndBorder)
{
    const ScrollColours c =
        scrollColours(QStringLiteral("clRed"), QStringLiteral("$00FF0000"), QStringLiteral("clLime"));
    EXPECT_EQ(c.arrow, QStringLiteral("#FF0000"));
    EXPECT_EQ(c.light3d, QStringLiteral("#00FF00"));
    EXPECT_EQ(c.face, QStringLiteral("#0000FF"));
    EXPECT_EQ(c.shadow, QStringLiteral("#0000FF"));
    EXPECT_EQ(c.darkShadow, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(c.highlight, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(c.track, QStringLiteral("#E7E7E7"));
    EXPECT_TRUE(scrollColours(QString(), QString(), QString()).face.isEmpty());
}

// A trailing slash is dropped. Space, double quote, colon, semicolon, & and the apostrophe are
// percent-encoded, while ) stays. Avatars and emoticons are appended under /ua/…png and
// /Smily/…gif.
TEST(ChatPaths, FolderBecomesASafeFileUrl)
{
    EXPECT_EQ(ChatPaths::fromFolder(QStringLiteral("/opt/tarnelo/")).base, QStringLiteral("file:///opt/tarnelo"));
    const ChatPaths odd = ChatPaths::fromFolder(QStringLiteral("/tmp/a b\"c:)d;e&f'g"));
    EXPECT_EQ(odd.base, QStringLiteral("file:///tmp/a%20b%22c%3A)d%3Be%26f%27g"));
    EXPECT_EQ(odd.avatar(QStringLiteral("5")), odd.base + QStringLiteral("/ua/5.png"));
    EXPECT_EQ(odd.emoticon(12), odd.base + QStringLiteral("/Smily/12.gif"));
}

} // namespace
