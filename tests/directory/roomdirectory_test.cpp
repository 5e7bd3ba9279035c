// The directory's behaviour over served pages: requests, validity rules, totals,
// networks, tabs, search, favourites and failed requests.
#include "directory/roomdirectory.h"
#include "directorysample.h"
#include "pageserver.h"
#include "session/keystore.h"
#include "session/usersettings.h"
#include "testenv.h"
#include "tileids.h"

#include <QFile>
#include <QTcpServer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::directory;
using tarnelo::test::idsOf;
using tarnelo::test::numbersOf;
using tarnelo::test::PageReply;

namespace {

// Fixture whose page server answers through answer(), built from the networks, rooms and
// extraRoomText fields. A test edits those fields and the timing fields first, then calls
// startDirectory().
class DirectoryFlow : public ::testing::Test {
protected:
    // The lambda captures this, so every reply reads the fixture's fields as they are at request
    // time, including changes made after construction. Tests that assign server.handler bypass
    // answer() until they put it back.
    DirectoryFlow() : server([this](const QUrl &url) { return answer(url); }) {}

    PageReply answer(const QUrl &url)
    {
        // failAll turns every path into a 500 page, which is how tests make a refresh or a first
        // load fail.
        if (failAll)
            return {500, "<html><body>oops</body></html>"};
        if (url.path() == QLatin1String("/Rooms/getnetwork.php"))
            return {200, service::directoryNetworkPage(networks, rooms).toUtf8()};
        // extraRoomText is spliced in just before the closing pre tag, so tests can add raw room
        // lines to the generated page.
        if (url.path() == QLatin1String("/Rooms/getAllRooms.php"))
            return {200, service::directoryRoomsPage(rooms)
                             .replace(QStringLiteral("</pre>"), extraRoomText + QStringLiteral("</pre>"))
                             .toUtf8()};
        // Any other path gets 404.
        return {404, "not found"};
    }

    // Writes LANG into the isolated settings file before any directory starts, so the first-start
    // language question is skipped. If sync fails, the test stops here.
    void setLanguage(const QString &code)
    {
        KeyStore store(settingsKeyPath());
        store.setValue(QStringLiteral("LANG"), code);
        ASSERT_TRUE(store.sync());
    }

    // Each call builds a new RoomDirectory, replacing and destroying any previous one. An empty
    // directoryBase falls back to the page server; a test can point it elsewhere, such as at a
    // closed port.
    RoomDirectory &startDirectory()
    {
        RoomDirectory::Options options;
        options.directoryBase = directoryBase.isEmpty() ? server.base() : directoryBase;
        options.site = QStringLiteral("http://site.example/");
        options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
        options.startDelayMs = startDelayMs;
        options.requestTimeoutMs = requestTimeoutMs;
        options.retryFirstMs = retryFirstMs;
        options.retryMaxMs = retryMaxMs;
        dir = std::make_unique<RoomDirectory>(options);
        // The opener only records each URL and reports success, so tests can check what would have
        // been opened.
        dir->setOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        dir->start();
        return *dir;
    }

    // Waits up to 15 s for no pending request and no loading overlay. Loading stays visible while
    // the language question is shown, so this needs a known language to return true.
    bool settled()
    {
        return test::waitUntil([this] { return !dir->requestPending() && !dir->loadingVisible(); }, 15000);
    }

    test::IsolatedHome home;
    QList<service::DirectoryNetwork> networks = test::sampleNetworks();
    QList<service::DirectoryRoom> rooms = test::sampleRooms();
    QString extraRoomText;
    bool failAll = false;
    int startDelayMs = 0;
    QString directoryBase; // the page server's unless set
    int requestTimeoutMs = 10000;
    // A 60 s first pause keeps automatic retries out of any test that does not lower it.
    int retryFirstMs = 60000; // no try of its own unless a test asks for one
    int retryMaxMs = 60000;
    // Declared after the fields answer() reads and before dir, so dir is destroyed first and the
    // server outlives the directory's connections.
    test::PageServer server;
    std::unique_ptr<RoomDirectory> dir;
    QList<QUrl> opened;
};

TEST_F(DirectoryFlow, FirstStartAsksForTheLanguageAndRemembersIt)
{
    RoomDirectory &d = startDirectory();
    // With no LANG saved, the directory shows the choice, keeps loading visible and sends nothing.
    ASSERT_TRUE(test::waitUntil([&] { return d.languageChoiceVisible(); }));
    EXPECT_TRUE(d.loadingVisible());
    EXPECT_TRUE(d.arabic()); // Arabic captions while asking
    EXPECT_TRUE(server.requests().isEmpty());
    // A refresh before a language is chosen must not send a request either.
    d.refresh(); // nothing to refresh before the answer
    EXPECT_TRUE(server.requests().isEmpty());

    // chooseLanguage saves the code at once, before any page arrives.
    d.chooseLanguage(QStringLiteral("2"));
    EXPECT_FALSE(d.languageChoiceVisible());
    EXPECT_EQ(KeyStore(settingsKeyPath()).value(QStringLiteral("LANG")), QStringLiteral("2"));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(d.arabic());
    // The networks request carries the code as saved, while the rooms request maps code 2 to EN.
    EXPECT_EQ(QUrlQuery(server.requests().first()).queryItemValue(QStringLiteral("lang")), QStringLiteral("2"));
    EXPECT_EQ(QUrlQuery(server.requests().last()).queryItemValue(QStringLiteral("lang")), QStringLiteral("EN"));

    // The next start skips the question.
    dir.reset();
    // The second start reads the saved LANG, so it loads straight away with English captions.
    RoomDirectory &again = startDirectory();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(again.languageChoiceVisible());
    EXPECT_FALSE(again.arabic());
}

TEST_F(DirectoryFlow, AnEarlyRefreshDoesNotAnswerTheLanguageQuestion)
{
    // A 300 ms start delay leaves room for a refresh to come in before the start-up timer fires.
    startDelayMs = 300;
    RoomDirectory &d = startDirectory();
    d.refresh(); // from the menu, before the start-up timer
    ASSERT_TRUE(test::waitUntil([&] { return d.languageChoiceVisible(); }));
    (void)test::waitUntil([] { return false; }, 500); // time for a reply, were one still coming
    EXPECT_TRUE(d.languageChoiceVisible());
    EXPECT_TRUE(d.loadingVisible());
    // Still no request pending: the refresh neither chose a language nor fetched.
    EXPECT_FALSE(d.requestPending());
}

TEST_F(DirectoryFlow, ListsNetworksFeaturedRoomsAndTotals)
{
    setLanguage(QStringLiteral("1"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    // With LANG 1, exactly two requests go out: networks with lang=1, then rooms with net=1 and
    // lang=AR.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].path(), QStringLiteral("/Rooms/getnetwork.php"));
    EXPECT_EQ(QUrlQuery(server.requests()[0]).queryItemValue(QStringLiteral("lang")), QStringLiteral("1"));
    EXPECT_EQ(server.requests()[1].path(), QStringLiteral("/Rooms/getAllRooms.php"));
    EXPECT_EQ(QUrlQuery(server.requests()[1]).queryItemValue(QStringLiteral("net")), QStringLiteral("1"));
    EXPECT_EQ(QUrlQuery(server.requests()[1]).queryItemValue(QStringLiteral("lang")), QStringLiteral("AR"));

    // Networks of the first tab, each new tile above the earlier ones.
    EXPECT_EQ(idsOf(*d.networkTiles()), (QStringList{"5", "2", "1"}));
    // Five network rows are kept across all tabs, though only three are tiles on the first tab;
    // the other two appear on the second tab.
    EXPECT_EQ(d.networkRows().size(), 5);
    // Network 1, the last tile in display order, starts selected both in NetTEXT and in the tile
    // model.
    EXPECT_EQ(d.NetTEXT(), QStringLiteral("1"));
    EXPECT_EQ(d.networkTiles()->selected(), QStringLiteral("1"));
    EXPECT_EQ(d.VAAAL(), QStringLiteral("Room"));

    // Featured rooms in page order; totals over every valid room.
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "103"}));
    // Totals cover every valid room on all networks: 23 users in 5 rooms, although only two rooms
    // are featured tiles here.
    EXPECT_EQ(d.totalUsers(), 23);
    EXPECT_EQ(d.totalRooms(), 5);
    EXPECT_EQ(d.usersTotalText(), QStringLiteral("23 مستخدم "));
    EXPECT_EQ(d.roomsTotalText(), QStringLiteral("5 غرفة "));

    // Index 1 is network 2 because the tiles run 5, 2, 1.
    const QModelIndex cafe = d.networkTiles()->index(1); // network "2"
    EXPECT_EQ(cafe.data(CountTextRole).toString(), QStringLiteral("15 مستخدم"));
    EXPECT_EQ(cafe.data(RoomsTextRole).toString(), QStringLiteral("2 غرفة"));
    // The sample network with IMAGE "x" gives ImageRole -1.
    EXPECT_EQ(d.networkTiles()->index(0).data(ImageRole).toInt(), -1); // IMAGE "x"
    EXPECT_EQ(d.networkTiles()->index(2).data(BackgroundRole).toString(), QStringLiteral("#A4D9E3"));
    // Network 2 gets #FFFFFF, while network 1 at index 2 gets #A4D9E3.
    EXPECT_EQ(cafe.data(BackgroundRole).toString(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(d.roomTiles()->index(0).data(BackgroundRole).toString(), QStringLiteral("#E3F0FF"));
    EXPECT_EQ(d.roomTiles()->index(0).data(NameRole).toString(), QStringLiteral("مقـهى"));
}

TEST_F(DirectoryFlow, InvalidRoomLinesAreNeitherCountedNorShown)
{
    setLanguage(QStringLiteral("2"));
    // Keeps a single valid, non-featured room, so any extra count must come from the lines added
    // below.
    rooms = {test::sampleRooms()[1]}; // one valid room, not featured
    // The first added line leaves the field after <3> empty, the second leaves the field after <0>
    // empty, and the last line has no fields at all. None of them may change the totals of 1 room
    // and 3 users.
    extraRoomText = QStringLiteral(
        "\n&lt;0&gt;40&lt;1&gt;بلا منفذ&lt;2&gt;200&lt;3&gt;&lt;4&gt;150&lt;5&gt;No port&lt;6&gt;2&lt;7&gt;"
        "\n&lt;0&gt;&lt;1&gt;بلا عدد&lt;2&gt;201&lt;3&gt;1&lt;4&gt;150&lt;5&gt;x&lt;6&gt;2&lt;7&gt;"
        "\ngarbage");
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    EXPECT_EQ(d.totalRooms(), 1);
    EXPECT_EQ(d.totalUsers(), 3);
    // The room column stays empty while the totals still count the valid room.
    EXPECT_EQ(d.roomTiles()->rowCount(), 0); // no featured room: an empty column with right totals
    EXPECT_EQ(d.usersTotalText(), QStringLiteral("3 Users "));
    EXPECT_EQ(d.roomsTotalText(), QStringLiteral("1 Rooms "));
}

TEST_F(DirectoryFlow, NetworkClicksAndTabsRebuildFromKeptRows)
{
    setLanguage(QStringLiteral("2"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    // Baseline count, used later to prove that clicks and tab changes fetch nothing.
    const qsizetype requests = server.requests().size();

    // Clicking network 2 selects it and shows its rooms 101 and 102. Only the tile at index 1 is
    // marked selected.
    d.clickNetwork(QStringLiteral("2"));
    EXPECT_EQ(d.NetTEXT(), QStringLiteral("2"));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "102"}));
    EXPECT_TRUE(d.networkTiles()->index(1).data(SelectedRole).toBool());
    EXPECT_FALSE(d.networkTiles()->index(2).data(SelectedRole).toBool());

    // The selected tile again: nothing happens.
    int changes = 0;
    // Counts viewChanged from here on; a click on the already selected network must emit none.
    QObject::connect(&d, &RoomDirectory::viewChanged, [&] { ++changes; });
    d.clickNetwork(QStringLiteral("2"));
    EXPECT_EQ(changes, 0);

    d.clickNetwork(QStringLiteral("1"));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "103"}));

    // The second tab shows networks 17 and 16 and selects 16, the last tile, with rooms 104 and
    // 105 built from kept rows.
    d.showTab(RoomDirectory::Tab::Second);
    EXPECT_EQ(d.activeTab(), RoomDirectory::Tab::Second);
    EXPECT_EQ(idsOf(*d.networkTiles()), (QStringList{"17", "16"}));
    EXPECT_EQ(d.NetTEXT(), QStringLiteral("16"));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"104", "105"}));
    EXPECT_FALSE(d.loadingVisible());

    d.showTab(RoomDirectory::Tab::Home);
    EXPECT_EQ(idsOf(*d.networkTiles()), (QStringList{"5", "2", "1"}));
    EXPECT_EQ(d.NetTEXT(), QStringLiteral("1"));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "103"}));
    // Every view since the baseline came from kept rows, so the server saw no new request.
    EXPECT_EQ(server.requests().size(), requests); // all from kept rows

    // Home while home is active is ignored.
    d.clickNetwork(QStringLiteral("5"));
    d.showTab(RoomDirectory::Tab::Home);
    EXPECT_EQ(d.NetTEXT(), QStringLiteral("5"));
}

TEST_F(DirectoryFlow, SearchIgnoresTatweelAndFindsEitherName)
{
    setLanguage(QStringLiteral("1"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());

    // The query has no tatweel but still matches room 101, whose name has one. The tile shows the
    // name as the room has it.
    d.search(QStringLiteral("قه"));
    EXPECT_TRUE(d.resultsVisible());
    EXPECT_EQ(numbersOf(*d.resultTiles()), QStringList{"101"});
    EXPECT_EQ(d.resultTiles()->index(0).data(NameRole).toString(), QStringLiteral("مقـهى")); // shown as named
    EXPECT_TRUE(d.resultsTitleVisible());
    EXPECT_EQ(d.resultsTitle(), QStringLiteral("نتائج البحث : قه"));

    // A query typed with the tatweel matches too, so both sides are compared without it.
    d.search(QStringLiteral("مقـهى")); // typed as shown, tatweel and all
    EXPECT_EQ(numbersOf(*d.resultTiles()), QStringList{"101"});

    // Both names of a room are searched in either language; the tiles show the
    // interface's names.
    d.search(QStringLiteral("Cafe"));
    EXPECT_EQ(numbersOf(*d.resultTiles()), (QStringList{"101", "105"}));
    EXPECT_EQ(d.resultTiles()->index(0).data(NameRole).toString(), QStringLiteral("مقـهى"));
    EXPECT_EQ(d.resultsTitle(), QStringLiteral("نتائج البحث : Cafe"));

    // A query that matches nothing hides the results title and shows the no-results message
    // instead.
    d.search(QStringLiteral("zzz"));
    EXPECT_EQ(d.resultTiles()->rowCount(), 0);
    EXPECT_FALSE(d.resultsTitleVisible());
    EXPECT_TRUE(d.noResultsVisible());

    // An emptied search field hides the results panel.
    d.searchTextChanged(QString());
    EXPECT_FALSE(d.resultsVisible());

    // Switching to English refetches, so the test waits for that to settle before searching again.
    d.chooseLanguage(QStringLiteral("2"));
    ASSERT_TRUE(settled());
    d.search(QStringLiteral("Cafe"));
    EXPECT_EQ(numbersOf(*d.resultTiles()), (QStringList{"101", "105"}));
    EXPECT_EQ(d.resultsTitle(), QStringLiteral("Search Results : Cafe"));
    d.search(QStringLiteral("قه"));
    EXPECT_EQ(numbersOf(*d.resultTiles()), QStringList{"101"});
    // The Arabic query finds 101 under English, and its tile now shows the English name.
    EXPECT_EQ(d.resultTiles()->index(0).data(NameRole).toString(), QStringLiteral("Cafe"));
}

TEST_F(DirectoryFlow, SearchIgnoresCaseAndSaysWhenNothingMatches)
{
    struct Case {
        const char *lang;
        QString query;
        QStringList found; // empty: the panel says that nothing matches
        QString title;     // of the results, or the no-match message
    };
    // Each case gives the language, the query, the room numbers expected and the exact title or
    // no-match message. Cases are grouped by language so that the directory refetches only twice.
    const Case cases[] = {
        {"2", QStringLiteral("cafe"), {"101", "105"}, QStringLiteral("Search Results : cafe")},
        {"2", QStringLiteral("CAFE"), {"101", "105"}, QStringLiteral("Search Results : CAFE")},
        {"2", QStringLiteral("nIGHTS c"), {"105"}, QStringLiteral("Search Results : nIGHTS c")},
        {"2", QStringLiteral("mars"), {}, QStringLiteral("No room matches the search : mars")},
        {"2", QStringLiteral("قه"), {"101"}, QStringLiteral("Search Results : قه")}, // either name
        {"1", QStringLiteral("مقهى"), {"101"}, QStringLiteral("نتائج البحث : مقهى")},
        {"1", QStringLiteral("ليال"), {"105"}, QStringLiteral("نتائج البحث : ليال")},
        {"1", QStringLiteral("قهوة"), {}, QStringLiteral("لا توجد غرفة تطابق البحث : قهوة")},
        {"1", QStringLiteral("cafe"), {"101", "105"}, QStringLiteral("نتائج البحث : cafe")},
        {"1", QStringLiteral("mars"), {}, QStringLiteral("لا توجد غرفة تطابق البحث : mars")},
    };
    setLanguage(QStringLiteral("2"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        // The language changes only when a case needs a different one, and each change refetches
        // before the search runs.
        if (d.lang() != QLatin1String(c.lang)) {
            d.chooseLanguage(QLatin1String(c.lang));
            ASSERT_TRUE(settled());
        }
        d.search(c.query);
        EXPECT_TRUE(d.resultsVisible()); // never the tab's rooms under a search
        EXPECT_EQ(numbersOf(*d.resultTiles()), c.found);
        EXPECT_EQ(d.noResultsVisible(), c.found.isEmpty());
        EXPECT_EQ(d.resultsTitleVisible(), !c.found.isEmpty());
        // Compares whichever text the panel should show: the results title when rooms match, the
        // no-match message when none do.
        EXPECT_EQ(c.found.isEmpty() ? d.noResultsText() : d.resultsTitle(), c.title);
    }

    // A search that finds something again, and an emptied field, end the message.
    d.search(QStringLiteral("مقهى"));
    EXPECT_FALSE(d.noResultsVisible());
    d.search(QStringLiteral("xyz"));
    d.searchTextChanged(QString());
    EXPECT_FALSE(d.resultsVisible());
    EXPECT_FALSE(d.noResultsVisible());

    // Over the favourites tab the message goes when the favourites come back.
    d.showTab(RoomDirectory::Tab::Favourites);
    d.search(QStringLiteral("xyz"));
    EXPECT_TRUE(d.noResultsVisible());
    d.searchTextChanged(QString());
    EXPECT_TRUE(d.resultsVisible());
    EXPECT_FALSE(d.noResultsVisible());
}

TEST_F(DirectoryFlow, FavouritesKeepDuplicatesAndLoseThemTogether)
{
    setLanguage(QStringLiteral("2"));
    const QString path = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    QDir().mkpath(home.dataDir() + QStringLiteral("/Tarnelo"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file uses CRLF line ends, repeats 104 and lists 999, which no sample room has.
        file.write("104\r\n101\r\n104\r\n999\r\n");
    }
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());

    d.showTab(RoomDirectory::Tab::Favourites);
    EXPECT_TRUE(d.resultsVisible());
    EXPECT_FALSE(d.resultsTitleVisible());
    // Every kept room once per matching favourite line; room 999 is not listed.
    EXPECT_EQ(numbersOf(*d.resultTiles()), (QStringList{"101", "104", "104"}));
    EXPECT_TRUE(d.resultTiles()->index(0).data(FavouriteRole).toBool());
    // The favourite flag also marks tiles in the room column: 101 is flagged and 103 is not.
    EXPECT_TRUE(d.roomTiles()->index(0).data(FavouriteRole).toBool());  // 101 in the column
    EXPECT_FALSE(d.roomTiles()->index(1).data(FavouriteRole).toBool()); // 103

    // Toggling a favourite removes every line of it at once.
    d.toggleFavourite(QStringLiteral("104")); // a favourite: every line of it goes
    EXPECT_FALSE(d.favourites().contains(QStringLiteral("104")));
    EXPECT_FALSE(d.resultTiles()->index(1).data(FavouriteRole).toBool());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The rewritten file keeps 999, though no room matches it, and ends lines with LF only.
        EXPECT_EQ(file.readAll(), QByteArray("101\n999\n"));
    }
    // Toggling a room that is not a favourite adds it, and the column tile updates at once.
    d.toggleFavourite(QStringLiteral("103"));
    EXPECT_TRUE(d.roomTiles()->index(1).data(FavouriteRole).toBool());

    // A search shows over the favourites; emptying the field brings them back.
    d.search(QStringLiteral("World"));
    EXPECT_EQ(numbersOf(*d.resultTiles()), QStringList{"104"});
    d.searchTextChanged(QString());
    EXPECT_TRUE(d.resultsVisible());
    EXPECT_EQ(numbersOf(*d.resultTiles()), (QStringList{"101", "103"}));

    // The next start reads what was saved.
    dir.reset();
    RoomDirectory &again = startDirectory();
    // The reloaded list keeps the saved order: 103 was added last, so it comes after 999.
    EXPECT_EQ(again.favourites().numbers(), (QStringList{"101", "999", "103"}));
}

TEST_F(DirectoryFlow, AFailedRequestLeavesTheTiles)
{
    setLanguage(QStringLiteral("2"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    // Network 2 is selected before the failure, so the surviving tiles can be told apart from the
    // default view.
    d.clickNetwork(QStringLiteral("2"));

    failAll = true;
    bool failed = false;
    // requestFinished reports false when the refresh fails.
    QObject::connect(&d, &RoomDirectory::requestFinished, [&](bool ok) { failed = !ok; });
    d.refresh();
    // The refresh clears the network tiles right away, before any reply arrives.
    EXPECT_EQ(d.networkTiles()->rowCount(), 0); // the refresh clears the networks at once
    ASSERT_TRUE(test::waitUntil([&] { return failed; }, 15000));
    // After the failure, the room tiles for network 2, the five kept rows and the totals are those
    // from before the refresh. The loading overlay stays up.
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "102"}));
    EXPECT_EQ(d.roomRows().size(), 5);
    EXPECT_EQ(d.totalRooms(), 5);
    EXPECT_TRUE(d.loadingVisible());

    // Once the server answers again a refresh brings everything back.
    failAll = false;
    // With failAll off, one refresh restores the network tiles and the default selection's rooms.
    d.refresh();
    ASSERT_TRUE(settled());
    EXPECT_EQ(idsOf(*d.networkTiles()), (QStringList{"5", "2", "1"}));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{"101", "103"}));
}

TEST_F(DirectoryFlow, AServerThatIsGoneIsAFailureToo)
{
    setLanguage(QStringLiteral("2"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    // The fourth PageReply field is hangUp, so every request is aborted without a reply.
    server.handler = [](const QUrl &) { return PageReply{200, {}, {}, true}; };
    bool finished = false, ok = true;
    QObject::connect(&d, &RoomDirectory::requestFinished, [&](bool good) {
        finished = true;
        ok = good;
    });
    d.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }, 15000));
    EXPECT_FALSE(ok);
    // The failed refresh leaves both room tiles of the default network in place.
    EXPECT_EQ(d.roomTiles()->rowCount(), 2);
}

// A port on 127.0.0.1 that nothing listens on: taken, then given back.
quint16 closedPort()
{
    QTcpServer probe;
    // Port 0 gives a free port. Closing the probe leaves nothing listening there for the refused
    // cases.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TEST_F(DirectoryFlow, AListThatCannotBeFetchedSaysWhatAndWhereAndTriesAgain)
{
    struct Case {
        const char *name;
        QString lang;
        bool refuse;          // nothing listens; else a server that takes the request and never answers
        QString expectReason; // the sentence on why
    };
    const Case cases[] = {
        {"refused, English", QStringLiteral("2"), true, QStringLiteral("The connection was refused.")},
        {"refused, Arabic", QStringLiteral("1"), true, QStringLiteral("رُفض الاتصال.")},
        {"no answer, English", QStringLiteral("2"), false, QStringLiteral("No answer came within 1 s.")},
        {"no answer, Arabic", QStringLiteral("1"), false, QStringLiteral("لم يصل أي رد خلال 1 ثانية.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setLanguage(c.lang);
        // The fifth PageReply field is silent, so each request reaches the server and then waits
        // until requestTimeoutMs runs out.
        server.handler = [](const QUrl &) { return PageReply{200, {}, {}, false, true}; };
        // Refused cases point the directory at a closed port; the others leave it empty, so the
        // page server is used.
        directoryBase = c.refuse ? QStringLiteral("http://127.0.0.1:%1").arg(closedPort()) : QString();
        requestTimeoutMs = 600;
        retryFirstMs = 100;
        retryMaxMs = 400;
        // The old directory is destroyed before the baseline is read and the next one starts.
        dir.reset();
        const qsizetype served = server.requests().size();
        RoomDirectory &d = startDirectory();
        QList<int> pauses;
        // Records the pause the directory has set after each failed try.
        QObject::connect(&d, &RoomDirectory::requestFinished, [&](bool ok) {
            if (!ok)
                pauses << d.lastRetryPauseMs();
        });
        ASSERT_TRUE(test::waitUntil([&] { return d.failureVisible(); }, 15000));
        EXPECT_TRUE(d.loadingVisible());
        // The failure text must name the host and port actually tried, taken from whichever base
        // was used.
        const QString where = QStringLiteral("127.0.0.1:%1").arg(QUrl(c.refuse ? directoryBase : server.base()).port());
        EXPECT_TRUE(d.failureText().contains(where)) << d.failureText().toStdString();
        EXPECT_TRUE(d.failureText().contains(QStringLiteral("tarnelo.ini")));
        // For the silent server, the reason names 1 s while the timeout is 600 ms.
        EXPECT_EQ(d.failureReason(), c.expectReason);
        const QString check = c.lang == QLatin1String("1") ? QStringLiteral("تعذر الوصول إلى قائمة الغرف")
                                                           : QStringLiteral("Cannot reach the room list at");
        EXPECT_TRUE(d.failureText().startsWith(check)) << d.failureText().toStdString();
        EXPECT_EQ(d.retryCaption(),
                  c.lang == QLatin1String("1") ? QStringLiteral("إعادة المحاولة") : QStringLiteral("Retry"));
        EXPECT_TRUE(d.retryScheduled());

        // It keeps trying by itself, each pause twice the last, up to the cap.
        ASSERT_TRUE(test::waitUntil([&] { return pauses.size() >= 4; }, 20000));
        // Pauses start at retryFirstMs and double after each failure until they reach retryMaxMs:
        // 100, 200, 400, 400.
        EXPECT_EQ(pauses.mid(0, 4), (QList<int>{100, 200, 400, 400}));
        if (!c.refuse) {
            // In the silent cases every automatic try reached the server, at least four of them.
            EXPECT_GE(server.requests().size() - served, 4); // every try reached the server
        }

        if (c.refuse) {
            // The button tries at once, without waiting for the pause.
            const qsizetype failures = pauses.size();
            // retry() cancels the scheduled pause and tries at once. With nothing listening, that
            // try fails again and the failure stays shown.
            d.retry();
            EXPECT_FALSE(d.retryScheduled());
            ASSERT_TRUE(test::waitUntil([&] { return pauses.size() > failures; }, 15000));
            EXPECT_TRUE(d.failureVisible());
            continue;
        }
        // The page comes back: the list shows and the failure goes.
        server.handler = [this](const QUrl &url) { return answer(url); };
        d.retry();
        EXPECT_FALSE(d.retryScheduled());
        // Between retry() and the reply, the failure text stays and the status says a try is on
        // its way.
        EXPECT_TRUE(d.failureVisible()); // still said while the new try is on its way
        EXPECT_EQ(d.retryStatusText(), c.lang == QLatin1String("1") ? QStringLiteral("جارٍ إعادة المحاولة ...")
                                                                    : QStringLiteral("Trying again ..."));
        ASSERT_TRUE(test::waitUntil([&] { return !d.requestPending() && !d.loadingVisible(); }, 15000));
        EXPECT_FALSE(d.failure().has_value());
        EXPECT_FALSE(d.failureVisible());
        EXPECT_FALSE(d.retryScheduled());
        // Success clears the failure and loads every room the server lists.
        EXPECT_EQ(d.roomRows().size(), rooms.size());
    }
}

TEST_F(DirectoryFlow, AnErrorPageIsNamedByItsStatus)
{
    setLanguage(QStringLiteral("2"));
    // With failAll set from the start, the very first request, the networks page, gets the 500.
    failAll = true;
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(test::waitUntil([&] { return d.failureVisible(); }, 15000));
    EXPECT_EQ(d.failureReason(), QStringLiteral("The server answered with error 500."));
    // The failure records the URL that failed, here the networks page.
    EXPECT_EQ(d.failure()->url.path(), QStringLiteral("/Rooms/getnetwork.php"));
    EXPECT_EQ(d.loadingText(), QStringLiteral("Loading ..."));
}

TEST_F(DirectoryFlow, LoadingIsSaidInTheInterfaceLanguage)
{
    for (const auto &[lang, text] : {std::pair{QStringLiteral("1"), QStringLiteral("... تحميل")},
                                     std::pair{QStringLiteral("2"), QStringLiteral("Loading ...")}}) {
        setLanguage(lang);
        // Each pass replaces the directory. loadingText is read right after start, before any
        // reply.
        RoomDirectory &d = startDirectory();
        EXPECT_EQ(d.loadingText(), text);
        EXPECT_FALSE(d.failureVisible());
        ASSERT_TRUE(settled());
    }
}

TEST_F(DirectoryFlow, RoomsOpenThroughTheirAddress)
{
    setLanguage(QStringLiteral("2"));
    RoomDirectory &d = startDirectory();
    ASSERT_TRUE(settled());
    const QModelIndex tile = d.roomTiles()->index(0);
    // Opens the first featured room, 101, with the port its tile carries.
    d.openRoom(tile.data(IdRole).toString(), tile.data(PortRole).toString());
    d.openSalesRoom();
    d.openSite();
    ASSERT_EQ(opened.size(), 3);
    // The address joins the id and the port between the Room_1, Room_2 and Room_3 markers, as the
    // roomAddress check below shows for 7 and 80.
    EXPECT_EQ(opened[0].toString(), QStringLiteral("tarnelo:Room_1101Room_215101Room_3"));
    // The sales room uses 15003 in both places.
    EXPECT_EQ(opened[1].toString(), QStringLiteral("tarnelo:Room_115003Room_215003Room_3"));
    // openSite opens options.site unchanged.
    EXPECT_EQ(opened[2].toString(), QStringLiteral("http://site.example/"));
    EXPECT_EQ(RoomDirectory::roomAddress(QStringLiteral("7"), QStringLiteral("80")),
              QStringLiteral("tarnelo:Room_17Room_280Room_3"));
}

} // namespace
