// The directory against the real tarnelo-service: its two pages built from the
// service's rooms, live user counts and the network entries kept in its database.
#include "directory/roomdirectory.h"
#include "directorypages.h"
#include "servicefixture.h"
#include "session/keystore.h"
#include "session/roomaddress.h"
#include "session/usersettings.h"
#include "testenv.h"
#include "tileids.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTextStream>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::directory;
using tarnelo::test::idsOf;
using tarnelo::test::numbersOf;

namespace {

// A running service with two bots, three added rooms, and directory entries written to its
// database. Each test builds its own RoomDirectory against the service's web port, and it records
// opened links instead of launching them.
class DirectoryOverService : public ::testing::Test {
protected:
    // A room number whose voice port (room + 2500) nobody holds right now.
    static bool voicePortFree(int room)
    {
        QTcpServer probe;
        // Binding the port on localhost succeeds only while nothing holds it. The probe closes
        // when it leaves scope, so the port is free again for the service. For example, room 40001
        // probes port 42501.
        return probe.listen(QHostAddress::LocalHost, quint16(room + 2500));
    }

    // Three more rooms, away from the fixture's range, added to the running service's
    // database; a restart brings them up. A clash with another test's ports picks new ones.
    bool addRooms()
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            // Bases run from 40000 to 59990 in steps of 10, so the rooms base + 1 to base + 3 have
            // voice ports between 42501 and 62493.
            const int base = 40000 + int(QRandomGenerator::global()->bounded(2000)) * 10;
            if (!voicePortFree(base + 1) || !voicePortFree(base + 2) || !voicePortFree(base + 3))
                continue;
            sports = base + 1;
            world = base + 2;
            plain = base + 3;
            const bool added =
                service
                    .admin({"room", "add", QString::number(sports), "--name-ar", "رياضـة", "--name-en", "Sports talk"})
                    .ok() &&
                service.admin({"room", "add", QString::number(world), "--name-ar", "عالم", "--name-en", "World"})
                    .ok() &&
                service.admin({"room", "add", QString::number(plain)}).ok(); // no names at all
            // Only the third room's control line is looked for in the restart output. It is taken
            // as the sign that the added rooms came up.
            if (added && service.restart() && service.output().contains(QStringLiteral("room %1 control").arg(plain)))
                return true;
            // After any failure, all three numbers are deleted before another base is tried,
            // whichever of them were actually added.
            for (int room : {sports, world, plain})
                service.admin({"room", "del", QString::number(room)});
        }
        return false;
    }

    void SetUp() override
    {
        // The service must be running before addRooms, because addRooms restarts it with the new
        // rooms. botsCounted later waits for a user count of 2.
        ASSERT_TRUE(service.start({"--bots", "2", "--rate", "0"})) << service.output().toStdString();
        ASSERT_TRUE(addRooms()) << service.output().toStdString();

        // The directory's entries, written into the running service's database.
        ASSERT_EQ(directoryCommand({"network", "add", "1", "المميزة", "Featured"}), 0);
        // Networks 1 and 7 keep the default type and appear on the first tab. 16 has type 1 and
        // appears on the second. Network 7 also gets image 3, which the sports tile reports.
        ASSERT_EQ(directoryCommand({"network", "add", "7", "رياضة", "Sports", "--image", "3"}), 0);
        ASSERT_EQ(directoryCommand({"network", "add", "16", "دولية", "International", "--type", "1"}), 0);
        // The fixture's room and the sports room go to network 7, and world goes to 16. Plain gets
        // no entry, so it stays a room with no place. The fixture's room keeps the default size;
        // the others get 50 and 60.
        ASSERT_EQ(directoryCommand({"network", "room", service.roomText(), "7"}), 0);
        ASSERT_EQ(directoryCommand({"network", "room", QString::number(sports), "7", "--size", "50"}), 0);
        ASSERT_EQ(directoryCommand({"network", "room", QString::number(world), "16", "--size", "60"}), 0);
    }

    int directoryCommand(const QStringList &args)
    {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // Runs the directory command in process against the running service's database file.
        // stdout and stderr are kept together in lastOutput for the list checks, and the exit code
        // is returned, zero on success.
        const int code = service::runDirectoryCommand(service.dbPath(), args, out, err);
        lastOutput = outText + errText;
        return code;
    }

    RoomDirectory &startDirectory(const QString &lang)
    {
        // The language is stored and synced before RoomDirectory is built, so the directory starts
        // in that language.
        KeyStore store(settingsKeyPath());
        store.setValue(QStringLiteral("LANG"), lang);
        store.sync();
        RoomDirectory::Options options;
        options.directoryBase = QStringLiteral("http://127.0.0.1:%1").arg(service.webPort());
        options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
        options.startDelayMs = 0;
        dir = std::make_unique<RoomDirectory>(options);
        // The opener records each link and reports success, so rooms "open" without starting a
        // client.
        dir->setOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
        dir->start();
        return *dir;
    }

    bool settled()
    {
        // Settled means no request is outstanding and the loading view is hidden, within 20 s.
        return test::waitUntil([this] { return !dir->requestPending() && !dir->loadingVisible(); }, 20000);
    }

    // Refreshes until both bots are counted in the fixture's room.
    bool botsCounted()
    {
        return test::waitUntil(
            [this] {
                // A refresh is issued only while idle, so requests never overlap. The bots may
                // join after the first list was served, which is why it refreshes repeatedly for
                // up to 30 s.
                if (dir->requestPending() || dir->loadingVisible())
                    return false;
                if (dir->totalUsers() == 2)
                    return true;
                dir->refresh();
                return false;
            },
            30000);
    }

    test::IsolatedHome home;
    test::ServiceFixture service;
    // Room numbers picked by addRooms; zero until then.
    int sports = 0, world = 0, plain = 0;
    QString lastOutput;
    // Declared after service, so the directory is destroyed before the service it talks to.
    std::unique_ptr<RoomDirectory> dir;
    QList<QUrl> opened;
};

TEST_F(DirectoryOverService, ListsTheServiceRoomsByNetwork)
{
    // "2" selects English, as the captions checked below show.
    RoomDirectory &d = startDirectory(QStringLiteral("2"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(botsCounted()) << service.output().toStdString();

    EXPECT_EQ(idsOf(*d.networkTiles()), (QStringList{"7", "1"})); // first-tab networks, the last on top
    // Four rooms: the fixture's room, sports, world and plain.
    ASSERT_EQ(d.totalRooms(), 4) << service.output().toStdString();
    EXPECT_EQ(d.usersTotalText(), QStringLiteral("2 Users "));
    const QModelIndex sportsTile = d.networkTiles()->index(0);
    EXPECT_EQ(sportsTile.data(NameRole).toString(), QStringLiteral("Sports"));
    // Both users are the bots in the fixture's room, counted under network 7 because that room is
    // placed there. The two rooms are the fixture's room and sports.
    EXPECT_EQ(sportsTile.data(CountTextRole).toString(), QStringLiteral("2 Users"));
    EXPECT_EQ(sportsTile.data(RoomsTextRole).toString(), QStringLiteral("2 Rooms"));
    EXPECT_EQ(sportsTile.data(ImageRole).toInt(), 3);

    // Featured: the fixture's room (placed with the default size) first, as the fullest,
    // then the room that has no place yet.
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{service.roomText(), QString::number(plain)}));
    const QModelIndex unnamed = d.roomTiles()->index(1);
    // A room without names is shown as "Room " followed by its number.
    EXPECT_EQ(unnamed.data(NameRole).toString(), QStringLiteral("Room %1").arg(plain));

    d.clickNetwork(QStringLiteral("7"));
    EXPECT_EQ(numbersOf(*d.roomTiles()), (QStringList{service.roomText(), QString::number(sports)}));
    // The fixture's room leads network 7 with both bots.
    EXPECT_EQ(d.roomTiles()->index(0).data(CountTextRole).toString(), QStringLiteral("2"));

    d.showTab(RoomDirectory::Tab::Second);
    EXPECT_EQ(idsOf(*d.networkTiles()), QStringList{"16"});
    EXPECT_EQ(numbersOf(*d.roomTiles()), QStringList{QString::number(world)});

    // A room opens with the port the service really listens on.
    const QModelIndex worldTile = d.roomTiles()->index(0);
    // Opens with the id and port the tile carries. The address parsed back from the recorded link
    // must name the world room and a non-zero port.
    d.openRoom(worldTile.data(IdRole).toString(), worldTile.data(PortRole).toString());
    ASSERT_EQ(opened.size(), 1);
    const auto address = parseRoomAddress(opened[0].toString());
    ASSERT_TRUE(address);
    EXPECT_EQ(address->room, QString::number(world));
    EXPECT_NE(address->port.toInt(), 0);
}

TEST_F(DirectoryOverService, SearchFindsArabicNamesWithoutTatweel)
{
    // "1" is Arabic, as the room total text below confirms.
    RoomDirectory &d = startDirectory(QStringLiteral("1"));
    ASSERT_TRUE(settled());
    d.search(QStringLiteral("رياضة")); // the room is named "رياضـة"
    EXPECT_TRUE(d.resultsVisible());
    ASSERT_EQ(numbersOf(*d.resultTiles()), QStringList{QString::number(sports)});
    EXPECT_EQ(d.resultTiles()->index(0).data(NameRole).toString(), QStringLiteral("رياضـة"));
    // The total counts every room, not only the one that matched.
    EXPECT_EQ(d.roomsTotalText(), QStringLiteral("4 غرفة "));
}

TEST_F(DirectoryOverService, NamesCannotBreakTheRows)
{
    // The English name is changed before the directory starts. It now holds a row marker, an
    // ampersand and markup.
    ASSERT_TRUE(service.admin({"room", "set", QString::number(sports), "1", "Sports <1>& <b>more</b>"}).ok());
    RoomDirectory &d = startDirectory(QStringLiteral("2"));
    ASSERT_TRUE(settled());
    d.clickNetwork(QStringLiteral("7"));
    QStringList names;
    for (int i = 0; i < d.roomTiles()->rowCount(); ++i)
        names << d.roomTiles()->index(i).data(NameRole).toString();
    // The marker is gone and the rest, markup included, shows as plain text. A room count that
    // stays at 4 shows that no row was split or lost.
    EXPECT_TRUE(names.contains(QStringLiteral("Sports & <b>more</b>"))) << names.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d.totalRooms(), 4);
}

TEST_F(DirectoryOverService, ChangesToTheEntriesShowAtTheNextRefreshAndAStoppedServiceKeepsTheTiles)
{
    RoomDirectory &d = startDirectory(QStringLiteral("2"));
    ASSERT_TRUE(settled());
    // These commands write straight into the database while the directory runs; the directory
    // shows the changes only after the refresh below.
    ASSERT_EQ(directoryCommand({"network", "del", "7"}), 0);
    ASSERT_EQ(directoryCommand({"network", "unroom", QString::number(sports)}), 0); // back to a featured room
    // Each of these must fail: network 7 is already gone, "x" is not a number, and type 2 is
    // refused, while type 1 was accepted in SetUp.
    EXPECT_NE(directoryCommand({"network", "del", "7"}), 0);
    EXPECT_NE(directoryCommand({"network", "add", "x", "a", "b"}), 0);
    EXPECT_NE(directoryCommand({"network", "add", "9", "a", "b", "--type", "2"}), 0);
    // The list prints one line per network entry and one per placed room, in the forms matched
    // below.
    ASSERT_EQ(directoryCommand({"network", "list"}), 0);
    EXPECT_TRUE(lastOutput.contains(QStringLiteral("network 16 type 1 image 0 name \"دولية\" / \"International\"\n")))
        << lastOutput.toStdString();
    EXPECT_TRUE(lastOutput.contains(QStringLiteral("room %1 network 16 size 60\n").arg(world)))
        << lastOutput.toStdString();
    EXPECT_FALSE(lastOutput.contains(QStringLiteral("network 7 type"))); // its rooms keep their place
    d.refresh();
    ASSERT_TRUE(settled());
    // Only network 1 remains on the first tab; network 16 sits on the second.
    EXPECT_EQ(idsOf(*d.networkTiles()), QStringList{"1"});
    EXPECT_EQ(d.roomTiles()->rowCount(), 3); // the fixture's room, sports and the unnamed one

    // With the service stopped, the refresh must end unsuccessfully. The tiles and totals from the
    // last good list must stay as they were.
    service.stop();
    bool finished = false, ok = true;
    // Connected before the refresh, so the finished signal cannot be missed.
    QObject::connect(&d, &RoomDirectory::requestFinished, [&](bool good) {
        finished = true;
        ok = good;
    });
    d.refresh();
    ASSERT_TRUE(test::waitUntil([&] { return finished; }, 20000));
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.roomTiles()->rowCount(), 3);
    EXPECT_EQ(d.totalRooms(), 4);
}

} // namespace
