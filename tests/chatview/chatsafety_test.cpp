/*
 * Tests the sanitiser for message HTML from other clients and the validators for colours, numbers,
 * ranks, badges and picture URLs, against one asset base and two allowed origins. Output the local
 * side composes, emoticon tags included, must pass byte for byte. Hostile input must come out with
 * each remaining < opening an allowed tag, and rejected tags must stay visible as escaped text.
 * Picture URLs are judged by origin: scheme, host and port all count, and the path is free.
 */
#include "room/chatsafety.h"

#include "room/chatformat.h"
#include "room/emoticons.h"
#include "session/deployment.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tarnelo::chat;

namespace {

const ChatPaths kPaths{QStringLiteral("file:///opt/tarnelo")};
// Both origins carry explicit ports, and a URL without a port is expected to match through its
// scheme's default port.
const QStringList kHosts{QStringLiteral("https://web.tarnelo.test:443"), QStringLiteral("http://up.tarnelo.test:80")};

QString clean(const QString &text)
{
    return sanitiseMessageHtml(text, kPaths, kHosts);
}

// Every "<" left in the output must open one of the tags we allow, written the
// way we write them; nothing else can reach the document as markup.
void expectOnlyAllowedMarkup(const QString &html, const std::string &input)
{
    // Allows single-letter b, u, i and s and the listed strong, em and br spellings, optionally
    // closing or self-closing. It also allows font with colour attributes only, and img with a
    // fixed attribute set whose quoted values hold no quote or angle bracket. It is matched
    // against one tag at a time.
    static const QRegularExpression allowed(QStringLiteral(
        R"(^<(?:/?(?:[bBuUiIsS]|strong|STRONG|em|EM|br|BR|Br|bR)\s*/?>|/?font(?: color="[#A-Za-z0-9]+")*>|/font>|)"
        R"(img(?: (?:src|border|align|alt|title|width|height)="[^"<>]*")*>))"));
    // Walks from each < to the next >. An unclosed < fails at once, since the rest could not be
    // checked.
    qsizetype at = html.indexOf(QLatin1Char('<'));
    while (at >= 0) {
        const qsizetype end = html.indexOf(QLatin1Char('>'), at);
        ASSERT_GE(end, 0) << input;
        const QString tag = html.mid(at, end - at + 1);
        EXPECT_TRUE(allowed.match(tag).hasMatch()) << "tag " << tag.toStdString() << " from " << input;
        // Checked apart from the pattern, because an allowed attribute value may still hold any
        // other text.
        EXPECT_FALSE(tag.contains(QStringLiteral("javascript"), Qt::CaseInsensitive)) << input;
        // A second < before this tag's > stays inside the tag text, where the pattern rejects it.
        at = html.indexOf(QLatin1Char('<'), end);
    }
}

// These are forms the local side produces: closings out of order, entity text, bare > and &,
// emoticon codes as plain text, a font colour, emoticon tags and an allowed picture written
// without a port.
TEST(Sanitiser, ComposerOutputPassesUnchanged)
{
    const QString cases[] = {
        QStringLiteral("hello"),
        QStringLiteral("<B><U><I>styled</B></U></I>"),
        QStringLiteral("a&lt;b &amp;amp;gt; c"),
        QStringLiteral("line<br>next<br>"),
        QStringLiteral("code :\"> and :>) stay"),
        QStringLiteral("مرحبا بالجميع"),
        QStringLiteral("x > y & z"),
        QStringLiteral("<font color=\"#FF0000\">red</font>"),
        emoticonTag(12, kPaths) + QStringLiteral(" and ") + emoticonTag(338, kPaths),
        QStringLiteral("<img src=\"https://web.tarnelo.test/mndkasda/pics/1.jpg\">"),
    };
    for (const QString &text : cases)
        EXPECT_EQ(clean(text), text) << text.toStdString();
}

// The cases cover handlers, script URLs including an entity-encoded one, foreign origins,
// credentials, file paths, an emoticon path climbing out of its folder, the number one past 338,
// comments, stray closing tags, unclosed and doubled brackets, and a quote hidden in a query
// string.
TEST(Sanitiser, HostileInputIsNeutralised)
{
    const QString cases[] = {
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("<SCRIPT SRC=//evil/x.js></SCRIPT>"),
        QStringLiteral("<img src=x onerror=alert(1)>"),
        QStringLiteral("<img src=\"https://web.tarnelo.test/a.png\" onerror=\"alert(1)\">"),
        QStringLiteral("<img src=\"javascript:alert(1)\">"),
        QStringLiteral("<img src=\"https://evil.example/track.png\">"),
        QStringLiteral("<img src=\"http://user:pw@web.tarnelo.test/a.png\">"),
        QStringLiteral("<img src=\"file:///etc/passwd\">"),
        QStringLiteral("<img src=\"file:///opt/tarnelo/Smily/../../../etc/x.gif\">"),
        QStringLiteral("<img src=\"file:///opt/tarnelo/Smily/339.gif\">"),
        QStringLiteral("<img src=\"jav&#x61;script:alert(1)\">"),
        QStringLiteral("<iframe src=\"https://web.tarnelo.test/\"></iframe>"),
        QStringLiteral("<frameset><frame src=x></frameset>"),
        QStringLiteral("<form action=x><input name=p><button>go</button></form>"),
        QStringLiteral("<div style=\"position:fixed;top:0;left:0;width:100%;height:100%\">x</div>"),
        QStringLiteral("<b style=\"display:none\" onclick=\"x()\">b</b>"),
        QStringLiteral("<font color=\"red;background:url(x)\" style=\"x\" face=\"y\">f</font>"),
        QStringLiteral("<a href=\"javascript:alert(1)\">click</a>"),
        QStringLiteral("<svg onload=alert(1)>"),
        QStringLiteral("<style>body{display:none}</style>"),
        QStringLiteral("<link rel=stylesheet href=//evil/x.css>"),
        QStringLiteral("<meta http-equiv=refresh content=0;url=//evil>"),
        QStringLiteral("<object data=x></object><embed src=x>"),
        QStringLiteral("<!--><img src=x onerror=alert(1)>-->"),
        QStringLiteral("</p></div><div onclick=x>"),
        QStringLiteral("<img src=\"https://web.tarnelo.test/a.png\"<script>"),
        QStringLiteral("<img\nsrc=x\nonerror=alert(1)\n>"),
        QStringLiteral("<b"),
        QStringLiteral("<<b>>"),
        QStringLiteral("<img src=\"https://web.tarnelo.test/a.png?x=\" onerror=\"alert(1)\" \">"),
    };
    for (const QString &text : cases) {
        const QString out = clean(text);
        expectOnlyAllowedMarkup(out, text.toStdString());
        // "</p" and "</div" are listed because a stray closing tag could end the entry's own
        // container built by ChatType.
        for (const char *opening : {"<script", "<iframe", "<frame", "<form", "<input", "<style", "<svg", "<a ", "<div",
                                    "<link", "<meta", "<object", "<embed", "<!--", "</p", "</div"})
            EXPECT_FALSE(out.contains(QString::fromLatin1(opening), Qt::CaseInsensitive))
                << opening << " in " << out.toStdString();
    }
}

// Only the opening < of a rejected tag becomes &lt;. Its > is left as it is, which is harmless
// once no tag is open.
TEST(Sanitiser, RejectedTagsShowAsText)
{
    EXPECT_EQ(clean(QStringLiteral("<script>alert(1)</script>")), QStringLiteral("&lt;script>alert(1)&lt;/script>"));
    EXPECT_EQ(clean(QStringLiteral("<img src=\"javascript:alert(1)\">")),
              QStringLiteral("&lt;img src=\"javascript:alert(1)\">"));
    EXPECT_EQ(clean(QStringLiteral("a<b")), QStringLiteral("a&lt;b"));
}

// An allowed tag is rebuilt with its allowed attributes only. Style and handlers go, a font colour
// that is not a plain colour is dropped, and on img the src and width keep their order.
TEST(Sanitiser, AllowedTagsLoseForeignAttributes)
{
    EXPECT_EQ(clean(QStringLiteral("<b style=\"display:none\" onclick=\"x()\">b</b>")), QStringLiteral("<b>b</b>"));
    EXPECT_EQ(clean(QStringLiteral("<font color=\"red;x\" face=\"y\">f</font>")), QStringLiteral("<font>f</font>"));
    EXPECT_EQ(clean(QStringLiteral(
                  "<img src=\"https://web.tarnelo.test/mndkasda/pics/a.png\" onerror=\"alert(1)\" width=\"20\">")),
              QStringLiteral("<img src=\"https://web.tarnelo.test/mndkasda/pics/a.png\" width=\"20\">"));
}

// An emoticon code inside an attribute value must not let the inserted picture
// tag close the attribute: substitution first, then the sanitiser sees it all.
TEST(Sanitiser, EmoticonInsideAttributeCannotOpenMarkup)
{
    // The code :) sits inside two attribute values. Substitution inserts picture tags there, which
    // breaks the img, and the sanitiser then shows it as text.
    const QString text = QStringLiteral("<img src=\"https://web.tarnelo.test/a:)b\" title=\":) onerror=alert(1) x\">");
    const QString out = clean(ChkSml(text, EmoticonSettings::allOn(), kPaths));
    expectOnlyAllowedMarkup(out, text.toStdString());
    // Only our own two picture tags are markup; the rest is text.
    EXPECT_EQ(out.count(QLatin1Char('<')), 2) << out.toStdString();
    // Both codes became emoticon 1, so the two < counted above belong to exactly these inserted
    // tags.
    EXPECT_EQ(out.count(emoticonTag(1, kPaths)), 2);
}

// safeColour keeps # with three or six hex digits and bare letter names, and gives #000000
// otherwise, empty included. safeNumber refuses spaces, signs, Arabic-Indic digits and 12345.
// safeRank refuses 10 and letters, and safeBadge refuses 8, past the badge types 0 to 7.
TEST(Validators, ColourNumbersRankBadge)
{
    EXPECT_EQ(safeColour(QStringLiteral("#FFAA00")), QStringLiteral("#FFAA00"));
    EXPECT_EQ(safeColour(QStringLiteral("#fa0")), QStringLiteral("#fa0"));
    EXPECT_EQ(safeColour(QStringLiteral("navy")), QStringLiteral("navy"));
    EXPECT_EQ(safeColour(QStringLiteral("#GGGGGG")), QStringLiteral("#000000"));
    EXPECT_EQ(safeColour(QStringLiteral("red;display:none")), QStringLiteral("#000000"));
    EXPECT_EQ(safeColour(QStringLiteral("")), QStringLiteral("#000000"));
    EXPECT_EQ(safeColour(QStringLiteral("#12345")), QStringLiteral("#000000"));
    EXPECT_EQ(safeNumber(QStringLiteral("42")), QStringLiteral("42"));
    EXPECT_EQ(safeNumber(QStringLiteral("4 2")), QStringLiteral("0"));
    EXPECT_EQ(safeNumber(QStringLiteral("-1")), QStringLiteral("0"));
    EXPECT_EQ(safeNumber(QStringLiteral("١٢")), QStringLiteral("0"));
    EXPECT_EQ(safeNumber(QStringLiteral("12345")), QStringLiteral("0"));
    EXPECT_EQ(safeRank(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(safeRank(QStringLiteral("10")), QStringLiteral("0"));
    EXPECT_EQ(safeRank(QStringLiteral("e")), QStringLiteral("0"));
    EXPECT_EQ(safeBadge(QStringLiteral("5")), QStringLiteral("5"));
    EXPECT_EQ(safeBadge(QStringLiteral("8")), QStringLiteral("0"));
}

TEST(Validators, PictureUrlsOnlyFromTheServicesOrigins)
{
    // Accepted URLs come back with the host lower-cased and & written as &amp; for use inside an
    // attribute.
    EXPECT_EQ(
        safePictureUrl(QStringLiteral("https://WEB.tarnelo.test/mndkasda/pics/1.png"), kHosts).value_or(QString()),
        QStringLiteral("https://web.tarnelo.test/mndkasda/pics/1.png"));
    EXPECT_EQ(safePictureUrl(QStringLiteral("http://up.tarnelo.test/mndkasda/pics/a.jpg?x=1&y=2"), kHosts)
                  .value_or(QString()),
              QStringLiteral("http://up.tarnelo.test/mndkasda/pics/a.jpg?x=1&amp;y=2"));
    // Refused: other hosts, a host that only begins with an allowed one, non-HTTP schemes, data
    // and script URLs, scheme-relative and relative paths, user info, a quote in the path and
    // empty text.
    for (const char *bad :
         {"https://evil.test/mndkasda/pics/a.png", "javascript:alert(1)", "data:image/png;base64,AAAA",
          "//web.tarnelo.test/mndkasda/pics/a.png", "/mndkasda/pics/a.png",
          "ftp://web.tarnelo.test/mndkasda/pics/a.png", "https://web.tarnelo.test.evil.test/mndkasda/pics/a.png",
          "https://x@web.tarnelo.test/mndkasda/pics/a.png", "https://web.tarnelo.test/mndkasda/pics/a\".png", ""})
        EXPECT_FALSE(safePictureUrl(QString::fromLatin1(bad), kHosts).has_value()) << bad;
}

// The same host is not the same server: scheme and port count. The path on an
// allowed origin is the installation's to choose.
TEST(Validators, PicturePolicyByOriginWithPort)
{
    // Worked cases: no port on http means 80, which is not 8380, while https with no port means
    // 443, which is listed.
    const QStringList origins{QStringLiteral("http://127.0.0.1:8380"), QStringLiteral("https://web.example:443")};
    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8380/mndkasda/pics/0123.png", true},
        {"http://127.0.0.1:8380/mndkasda/pics/sub/x.gif", true},
        {"http://127.0.0.1:8380/PCUPC/pics/0123.jpg", true}, // profile pictures
        {"http://127.0.0.1:8380/photos/2026/a.jpg", true},    // any folder of the installation
        {"http://127.0.0.1:8380/img.php?id=7&s=1", true},
        {"http://127.0.0.1/mndkasda/pics/0123.png", false},    // port 80 is another server
        {"http://127.0.0.1:22/mndkasda/pics/0123.png", false}, // so is any other port
        {"http://127.0.0.1:6379/mndkasda/pics/0123.png", false},
        {"https://127.0.0.1:8380/mndkasda/pics/0123.png", false}, // and the other scheme
        {"http://other.example:8380/photos/a.jpg", false},      // another host
        {"http://user:pw@127.0.0.1:8380/photos/a.jpg", false}, // credentials
        {"https://web.example/mndkasda/pics/a.png", true}, // the default port is the listed one
        {"https://web.example:443/mndkasda/pics/a.png", true},
        {"https://web.example:8443/mndkasda/pics/a.png", false},
        {"http://web.example/mndkasda/pics/a.png", false},
        {"https://WEB.EXAMPLE/mndkasda/pics/a.png", true},
    };
    for (const Case &c : cases) {
        // Parsed strictly so that isAllowedPicture sees the URL as written. The string check must
        // reach the same answer in every case.
        const QUrl url(QString::fromLatin1(c.url), QUrl::StrictMode);
        EXPECT_EQ(isAllowedPicture(url, origins), c.allowed) << c.url;
        EXPECT_EQ(safePictureUrl(QString::fromLatin1(c.url), origins).has_value(), c.allowed) << c.url;
    }
}

// Each base is reduced to a lower-case scheme, host and explicit port, with the path dropped. The
// site, which has the same origin as webBase here, adds no third entry.
TEST(Validators, ServiceOriginsFromDeployment)
{
    tarnelo::Deployment d;
    d.webBase = QStringLiteral("https://Web.Example/root/");
    d.uploadBase = QStringLiteral("http://up.example:8080");
    d.site = QStringLiteral("https://web.example");
    EXPECT_EQ(servicePictureOrigins(d),
              (QStringList{QStringLiteral("https://web.example:443"), QStringLiteral("http://up.example:8080")}));
}

} // namespace
