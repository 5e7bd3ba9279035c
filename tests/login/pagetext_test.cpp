/*
 * Tests turning fetched pages into text and then into settings. htmlBodyText reads HTML the way a
 * browser's body text would, pageBodyText chooses plain or HTML handling and the decoding from the
 * content type, and trimPageText trims the result. SettingsStore cuts out the block between
 * GET1GET and GET2GET and stores its lines in a fixed slot order. LoginPages takes a loaded page
 * only while its marker is set, and pageUrl and pageStamp build the request addresses.
 */
#include "session/loginpages.h"
#include "session/pagetext.h"
#include "session/settingsstore.h"
#include "room/roomsettings.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// br gives a newline, div and li end lines, p leaves a blank line, td adds a tab, and whitespace
// collapses outside pre. Entities are decoded, script and comments are dropped, and a '<' that
// opens no tag is kept.
TEST(PageText, ReadsLikeABrowsersBodyText)
{
    struct Case {
        const char *html;
        const char *text;
    } cases[] = {
        {"plain", "plain"},
        {"<html><head><title>T</title><style>p{}</style></head><body>a<br>b</body></html>", "a\nb"},
        {"a<br/>\n b<BR>c", "a\nb\nc"},
        {"a<br><br>b", "a\n\nb"},
        {"<div>one</div><div>two</div>", "one\ntwo"},
        {"<div>a<br></div><div>b</div>", "a\nb"},
        {"<p>one</p><p>two</p>", "one\n\ntwo"},
        {"  lots   of \n\t space  ", "lots of space"},
        {"x &lt;b&gt; &amp; &quot;q&quot; &#1593;&#x644;&#1610;", "x <b> & \"q\" علي"},
        {"a&nbsp;&nbsp;b", "a\u00A0\u00A0b"},
        {"<script>var x = '<br>';</script>seen<!-- hidden<br> -->", "seen"},
        {"<pre>a  b\n c</pre>", "a  b\n c"},
        {"<body><pre>\nGET1GETx\n\nyGET2GET</pre></body>", "GET1GETx\n\nyGET2GET"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1\t2\n3"},
        {"<ul><li>x</li><li>y</li></ul>", "x\ny"},
        {"5 < 6 and a <b>bold</b> word", "5 < 6 and a bold word"},
        {"Sf(00)leAliSf(01)le<br>Sf(00)leSaraSf(01)le", "Sf(00)leAliSf(01)le\nSf(00)leSaraSf(01)le"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(htmlBodyText(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

TEST(PageText, PlainTextPagesStayAsTheyAre)
{
    // The same bytes stay verbatim as text/plain, but as HTML the newline collapses to a space and
    // the br becomes a newline.
    const QByteArray body = "GET1GETa\r\nb\n<br>GET2GET";
    EXPECT_EQ(pageBodyText(body, "text/plain; charset=utf-8"), QString::fromUtf8(body));
    EXPECT_EQ(pageBodyText(body, "text/html"), QStringLiteral("GET1GETa b\nGET2GET"));
    // The charset parameter picks the decoding, here Latin-1.
    EXPECT_EQ(pageBodyText(QByteArray("\xe9t\xe9"), "text/plain; charset=ISO-8859-1"), QStringLiteral("été"));
    EXPECT_EQ(trimPageText(QStringLiteral(" \r\n x \t\n")), QStringLiteral("x"));
}

TEST(SettingsBlock, TakesTheTextBetweenTheMarkers)
{
    // Only the text between the first GET1GET and the first GET2GET after it is taken, and a
    // missing or earlier end marker gives an empty string.
    EXPECT_EQ(SettingsStore::blockOf(QStringLiteral("xxGET1GETa\nbGET2GETyyGET2GET")), QStringLiteral("a\nb"));
    EXPECT_EQ(SettingsStore::blockOf(QStringLiteral("GET1GET only")), QString());
    EXPECT_EQ(SettingsStore::blockOf(QStringLiteral("GET2GET then GET1GET")), QString());
    // Splits on either line ending and keeps empty lines, so slot positions stay aligned.
    EXPECT_EQ(SettingsStore::blockLines(QStringLiteral("a\r\nb\n\nc")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")}));
}

TEST(SettingsBlock, StoresTheSlotsInTheirOrder)
{
    SettingsStore store;
    QStringList lines;
    // 53 lines, each given a value that room::boxCanUse accepts for its index, so no slot is
    // refused.
    for (int i = 0; i < 53; ++i) {
        // A value each box can use: text, else a number, else a colour.
        QString value = QStringLiteral("v%1").arg(i);
        if (!room::boxCanUse(i, value))
            value = room::boxCanUse(i, QString::number(i)) ? QString::number(i) : QStringLiteral("clRed");
        lines << value;
    }
    QList<int> order;
    QObject::connect(&store, &SettingsStore::slotStored, [&](int index, const QString &) { order << index; });
    store.AddSetting(lines.join(QLatin1Char('\n')));
    // Slots 0 to 11 come first, then 44, 19 and 20, then 14 to 18, then 21 to 43. Slots 12 and 13
    // never appear, and lines after index 44 are not stored.
    QList<int> expected;
    for (int i = 0; i <= 11; ++i)
        expected << i;
    expected << 44 << 19 << 20;
    for (int i = 14; i <= 18; ++i)
        expected << i;
    for (int i = 21; i <= 43; ++i)
        expected << i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(store.slot(0), QStringLiteral("v0"));
    EXPECT_EQ(store.slot(44), lines[44]);
    EXPECT_TRUE(store.slot(12).isEmpty()); // not used
    EXPECT_TRUE(store.slot(53).isEmpty());

    // A page without the block empties every slot it stores.
    store.AddSetting(SettingsStore::blockOf(QStringLiteral("no block here")));
    EXPECT_TRUE(store.slot(0).isEmpty());
    EXPECT_TRUE(store.slot(44).isEmpty());
}

TEST(LoginPages, CompletionsCountOnlyForTheirMarker)
{
    SettingsStore store;
    LoginPages pages(&store);
    QStringList users;
    pages.setUsersHook([&](const QString &text) { users << text; });

    // The page is ignored until VAAAL equals kGetSetting, and the surrounding whitespace does not
    // stop the block from being found.
    pages.settingsPageLoaded(QStringLiteral("GET1GETName\nEnglishGET2GET"));
    EXPECT_TRUE(store.slot(0).isEmpty()); // no request made: ignored
    pages.VAAAL = kGetSetting;
    pages.settingsPageLoaded(QStringLiteral("  \nGET1GETName\nEnglishGET2GET\n"));
    EXPECT_EQ(store.slot(0), QStringLiteral("Name"));
    EXPECT_EQ(store.slot(1), QStringLiteral("English"));

    pages.usersPageLoaded(QStringLiteral("row"));
    EXPECT_TRUE(users.isEmpty());
    pages.adminVAAAL = kGetUsers;
    // The users text is trimmed as a whole before the hook, so inner line breaks stay, and it is
    // passed only once adminVAAAL equals kGetUsers.
    pages.usersPageLoaded(QStringLiteral("\n row1\nrow2 \n"));
    EXPECT_EQ(users, QStringList{QStringLiteral("row1\nrow2")});
}

TEST(LoginPages, AddressesCarryRoomStampAndNameEncoded)
{
    const QUrl url = pageUrl(QStringLiteral("http://h:1/base/"), QStringLiteral("/getsetting.php"),
                             {{QStringLiteral("room"), QStringLiteral("7")},
                              {QStringLiteral("time"), QStringLiteral("121226 15:01:02")},
                              {QStringLiteral("name"), QStringLiteral("A&B#علي")}});
    // The path is appended to the base without merging slashes, which gives the double slash.
    EXPECT_EQ(url.path(), QStringLiteral("/base//getsetting.php"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("room")), QStringLiteral("7"));
    // The & and # in the name are encoded, so they neither split the query nor start a fragment.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), QStringLiteral("A&B#علي"));
    EXPECT_TRUE(url.fragment().isEmpty());
    const QString stamp = pageStamp(QDateTime(QDate(2026, 12, 5), QTime(9, 8, 7)));
    // The stamp starts with day, month and two-digit year: 5 December 2026 gives "051226".
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("051226"))) << stamp.toStdString();
}

} // namespace
