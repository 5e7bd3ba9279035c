// Rows of the two directory pages: how the directory reads them, and that what the
// service writes reads back field for field whatever the names hold.
#include "directory/directorypage.h"
#include "service/web/directorypages.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::directory;

namespace {

QStringList linesOfPage(const QString &html)
{
    return pageLines(html.toUtf8(), "text/html; charset=utf-8");
}

TEST(DirectoryRows, FieldsAreBetweenFirstOccurrences)
{
    // The test expects field n to run from the first "<n>" to the first "<n+1>". So field 2 here
    // is "c<0>d", because a later "<0>" is only text inside it. When "<n+1>" comes before "<n>",
    // or is missing, the result is a null string.
    const QString line = QStringLiteral("x<0>a<1>b<2>c<0>d<3>e<4>f<5>g<6>h<7>tail");
    EXPECT_EQ(rowField(line, 0), QStringLiteral("a"));
    EXPECT_EQ(rowField(line, 1), QStringLiteral("b"));
    EXPECT_EQ(rowField(line, 2), QStringLiteral("c<0>d"));
    EXPECT_EQ(rowField(line, 6), QStringLiteral("h"));
    EXPECT_EQ(rowField(QStringLiteral("<1>b<0>a"), 0), QString()); // wrong order gives nothing
    EXPECT_EQ(rowField(QStringLiteral("<0>a"), 0), QString());
}

// One row to parse, a label printed when the expectation fails, and whether the row should be
// accepted.
struct RoomCase {
    const char *what;
    QString line;
    bool used;
};

TEST(DirectoryRows, RoomRowsNeedTheirFieldsAndAUsableAddress)
{
    // A row is accepted only if the count, Arabic name, number, port and size are all non-empty
    // and each has its closing marker. So a row cut off after the size is refused. The count must
    // be numeric. The port must fit in 16 bits, so 70000 is refused. The number may hold neither a
    // space nor "Room_3", the text that ends a room link.
    const RoomCase cases[] = {
        {"complete", QStringLiteral("<0>12<1>مقهى<2>101<3>15101<4>150<5>Cafe<6>2<7>"), true},
        {"English name and network may be empty", QStringLiteral("<0>0<1>مقهى<2>101<3>15101<4>50<5><6><7>"), true},
        {"empty count", QStringLiteral("<0><1>مقهى<2>101<3>15101<4>150<5>Cafe<6>2<7>"), false},
        {"empty Arabic name", QStringLiteral("<0>1<1><2>101<3>15101<4>150<5>Cafe<6>2<7>"), false},
        {"empty number", QStringLiteral("<0>1<1>مقهى<2><3>15101<4>150<5>Cafe<6>2<7>"), false},
        {"empty port", QStringLiteral("<0>1<1>مقهى<2>101<3><4>150<5>Cafe<6>2<7>"), false},
        {"empty size", QStringLiteral("<0>1<1>مقهى<2>101<3>15101<4><5>Cafe<6>2<7>"), false},
        {"count is no number", QStringLiteral("<0>many<1>مقهى<2>101<3>15101<4>150<5>Cafe<6>2<7>"), false},
        {"number the client refuses", QStringLiteral("<0>1<1>مقهى<2>1 01<3>15101<4>150<5>Cafe<6>2<7>"), false},
        {"number that would carry a marker", QStringLiteral("<0>1<1>مقهى<2>1Room_35<3>15101<4>150<5>Cafe<6>2<7>"),
         false},
        {"port out of range", QStringLiteral("<0>1<1>مقهى<2>101<3>70000<4>150<5>Cafe<6>2<7>"), false},
        {"missing closing marker of the last used field", QStringLiteral("<0>1<1>مقهى<2>101<3>15101<4>150"), false},
        {"no markers", QStringLiteral("just text"), false},
    };
    for (const RoomCase &c : cases) {
        const auto row = parseRoomRow(c.line);
        EXPECT_EQ(row.has_value(), c.used) << c.what;
    }
    // The complete row, field by field: <0> count, <1> Arabic name, <2> number, <3> port, <4>
    // size, <5> English name, <6> network.
    const auto row = parseRoomRow(cases[0].line);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->count, QStringLiteral("12"));
    EXPECT_EQ(row->nameAr, QStringLiteral("مقهى"));
    EXPECT_EQ(row->number, QStringLiteral("101"));
    EXPECT_EQ(row->port, QStringLiteral("15101"));
    EXPECT_EQ(row->size, QStringLiteral("150"));
    EXPECT_EQ(row->nameEn, QStringLiteral("Cafe"));
    EXPECT_EQ(row->network, QStringLiteral("2"));
}

TEST(DirectoryRows, NetworkRowsNeedArabicNameAndUserCount)
{
    // Only the Arabic name (<0>) and the user count (<1>) must be present, since this row with
    // every other field empty is accepted. The rest map <2> room count, <3> image, <4> id, <5>
    // English name and <6> type.
    EXPECT_TRUE(parseNetworkRow(QStringLiteral("<0>عامة<1>5<2><3><4><5><6><7>")));
    EXPECT_FALSE(parseNetworkRow(QStringLiteral("<0><1>5<2>1<3>0<4>2<5>General<6>0<7>")));
    EXPECT_FALSE(parseNetworkRow(QStringLiteral("<0>عامة<1><2>1<3>0<4>2<5>General<6>0<7>")));
    const auto row = parseNetworkRow(QStringLiteral("<0>عامة<1>5<2>3<3>7<4>2<5>General<6>1<7>"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->roomCount, QStringLiteral("3"));
    EXPECT_EQ(row->image, QStringLiteral("7"));
    EXPECT_EQ(row->id, QStringLiteral("2"));
    EXPECT_EQ(row->nameEn, QStringLiteral("General"));
    EXPECT_EQ(row->type, QStringLiteral("1"));
}

TEST(DirectoryPageText, ReadsLinesAsABrowserShowsTheBody)
{
    struct Case {
        const char *what;
        QByteArray body;
        QByteArray type;
        QStringList lines;
    };
    // Each case is a body with its content type and the lines expected when it is read as shown
    // text. Surrounding whitespace is trimmed, CR LF and LF both end a line, and blank lines are
    // dropped.
    const Case cases[] = {
        {"plain text", "  a\r\nb\nc\r\n\n", "text/plain", {"a", "b", "c"}},
        {"pre keeps line breaks, entities decoded",
         "<html><head><title>t</title></head><body><pre>&lt;0&gt;x&amp;y\n&lt;0&gt;z</pre></body></html>",
         "text/html",
         {"<0>x&y", "<0>z"}},
        {"br breaks, source breaks are spaces", "<body>a\nb<br>c<br/>d</body>", "text/html", {"a b", "c", "d"}},
        {"markers written raw are text, tags vanish",
         "<body><b><0>x</b><1><br>y</body>",
         "text/html",
         {"<0>x<1>", "y"}},
        {"html found without a content type", "<!DOCTYPE html><html><body>a<br>b</body></html>", "", {"a", "b"}},
        {"numeric entities", "<body>&#1605;&#x642;</body>", "text/html", {"مق"}},
        {"empty", "   ", "text/plain", {}},
    };
    // A raw "<0>" survives because an HTML tag name must begin with a letter, so the parser keeps
    // it as text while "<b>" is removed. Decimal and hexadecimal character references both decode.
    // A body of spaces alone gives an empty list.
    for (const Case &c : cases)
        EXPECT_EQ(pageLines(c.body, c.type), c.lines) << c.what;
}

TEST(DirectoryPages, RowsReadBackWhateverTheNamesHold)
{
    using service::DirectoryRoom;
    // The names are picked to break rows: markup, entities, quotes, row markers and a line break.
    const QList<DirectoryRoom> rooms = {
        {101, 15101, QStringLiteral("مقـهى <b>&amp;</b>"), QStringLiteral("Cafe & \"friends\""), 12,
         QStringLiteral("150"), QStringLiteral("2")},
        {102, 15102, QStringLiteral("a<1>b<2>c"), QStringLiteral("line\nbreak<<3>3>"), 0, QStringLiteral("50"),
         QStringLiteral("16")},
    };
    // The service's page is read back through pageLines, just as the directory reads it, so each
    // room must come out as exactly one line.
    const QStringList lines = linesOfPage(service::directoryRoomsPage(rooms));
    ASSERT_EQ(lines.size(), 2);
    const auto first = parseRoomRow(lines[0]);
    ASSERT_TRUE(first);
    // Markup and "&amp;" come back literally, so the page escapes names instead of passing them on
    // as HTML.
    EXPECT_EQ(first->nameAr, QStringLiteral("مقـهى <b>&amp;</b>"));
    EXPECT_EQ(first->nameEn, QStringLiteral("Cafe & \"friends\""));
    EXPECT_EQ(first->count, QStringLiteral("12"));
    EXPECT_EQ(first->port, QStringLiteral("15101"));
    const auto second = parseRoomRow(lines[1]);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->nameAr, QStringLiteral("abc")); // markers inside a name cannot shift the fields
    // The line break reads back as a space, and "<<3>3>" disappears entirely. Deleting "<3>" only
    // once would leave a new "<3>" behind, so no marker survives in the result.
    EXPECT_EQ(second->nameEn, QStringLiteral("line break"));
    EXPECT_EQ(second->number, QStringLiteral("102"));
    EXPECT_EQ(second->network, QStringLiteral("16"));
}

TEST(DirectoryPages, NetworkCountsComeFromTheirRooms)
{
    using service::DirectoryRoom;
    // Three rooms: 101 and 102 in network 2, and 103 in network 16.
    const QList<DirectoryRoom> rooms = {
        {101, 15101, QStringLiteral("أ"), {}, 12, QStringLiteral("150"), QStringLiteral("2")},
        {102, 15102, QStringLiteral("ب"), {}, 3, QStringLiteral("50"), QStringLiteral("2")},
        {103, 15103, QStringLiteral("ج"), {}, 4, QStringLiteral("150"), QStringLiteral("16")},
    };
    // The network entries come from defaultDirectoryNetworks. The page must list three of them,
    // each parsing as a network row; they are keyed here by id.
    const QStringList lines = linesOfPage(service::directoryNetworkPage(service::defaultDirectoryNetworks(), rooms));
    ASSERT_EQ(lines.size(), 3);
    QMap<QString, NetworkRow> byId;
    for (const QString &line : lines) {
        const auto row = parseNetworkRow(line);
        ASSERT_TRUE(row) << line.toStdString();
        byId.insert(row->id, *row);
    }
    EXPECT_EQ(byId.value(QStringLiteral("1")).userCount, QStringLiteral("16")); // the featured rooms 101 and 103
    EXPECT_EQ(byId.value(QStringLiteral("1")).roomCount, QStringLiteral("2"));
    // Network 1's 16 is 12 + 4 from its two rooms. Network 2's 15 is 12 + 3 from rooms 101 and
    // 102, which both belong to it.
    EXPECT_EQ(byId.value(QStringLiteral("2")).userCount, QStringLiteral("15"));
    EXPECT_EQ(byId.value(QStringLiteral("2")).roomCount, QStringLiteral("2"));
    // Network 16 holds only room 103, and its type reads back as "1".
    EXPECT_EQ(byId.value(QStringLiteral("16")).roomCount, QStringLiteral("1"));
    EXPECT_EQ(byId.value(QStringLiteral("16")).type, QStringLiteral("1"));
}

TEST(DirectoryRequests, AddressesCarryStampAndLanguage)
{
    // A fixed moment makes the stamp predictable. With the C locale, the stamp starts with the
    // day, month and two-digit year, and it carries the time as hh:mm:ss.
    const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 4));
    const QString stamp = cacheStamp(now, QLocale::c());
    EXPECT_TRUE(stamp.startsWith(QStringLiteral("070326"))) << stamp.toStdString();
    EXPECT_TRUE(stamp.contains(QStringLiteral("09:05:04"))) << stamp.toStdString();

    // The base is given once with a trailing slash and once without; both must give a path with a
    // single slash.
    const QUrl net = networkListUrl(QStringLiteral("http://h:1/"), true, now);
    EXPECT_EQ(net.path(), QStringLiteral("/Rooms/getnetwork.php"));
    QUrlQuery q(net);
    // The network list takes "1" for Arabic and "2" for English. The room list below takes net=1
    // with "AR" or "EN" instead.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("lang")), QStringLiteral("1"));
    // The value is compared fully decoded, so any percent-encoding the query applies to the stamp
    // does not matter. Here the stamp is built with the default locale.
    EXPECT_EQ(q.queryItemValue(QStringLiteral("time"), QUrl::FullyDecoded), cacheStamp(now));
    EXPECT_EQ(
        QUrlQuery(networkListUrl(QStringLiteral("http://h:1"), false, now)).queryItemValue(QStringLiteral("lang")),
        QStringLiteral("2"));

    const QUrl rooms = roomListUrl(QStringLiteral("http://h:1"), false, now);
    EXPECT_EQ(rooms.path(), QStringLiteral("/Rooms/getAllRooms.php"));
    EXPECT_EQ(QUrlQuery(rooms).queryItemValue(QStringLiteral("net")), QStringLiteral("1"));
    EXPECT_EQ(QUrlQuery(rooms).queryItemValue(QStringLiteral("lang")), QStringLiteral("EN"));
    EXPECT_EQ(QUrlQuery(roomListUrl(QStringLiteral("http://h:1"), true, now)).queryItemValue(QStringLiteral("lang")),
              QStringLiteral("AR"));
}

} // namespace
