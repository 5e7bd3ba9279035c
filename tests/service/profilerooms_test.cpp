// Whose profile and talk time a page shows when two rooms have accounts of the same
// name: each room its own account's, a registered name the same everywhere; and how a
// database from before (one profile per name for every room) is shared out.
#include "servicetest.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

QString profileLine(const QString &own, const QString &realName)
{
    LineBuilder b("**change(account)**", wire::sfile2);
    b.add(realName).add("gender").add("birth").add("place").add("town").add("single").add("work");
    b.add("").add("about").add(own).add("mood");
    return b.build();
}

QString fieldOf(const QString &page, int n)
{
    const QString open = QStringLiteral("*En(%1)*").arg(n, 2, 10, QLatin1Char('0'));
    const QString close = QStringLiteral("*En(%1)*").arg(n + 1, 2, 10, QLatin1Char('0'));
    return page.section(open, 1).section(close, 0, 0);
}

// Field 05, the talk time, in seconds ("N Secs"); -1 when it is not a number of seconds.
int talkSecondsOf(const QString &page)
{
    static const QRegularExpression secs(QStringLiteral("^(\\d+) Secs$"));
    const auto m = secs.match(fieldOf(page, 5));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

class ProfileRoomsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // A second room on the same service, with the same web pages.
        other = service.room() + 1;
        service.stop();
        ASSERT_TRUE(service.start({"--room", QString::number(other) + ":0"})) << service.output().toStdString();
        const QRegularExpression re(QStringLiteral("room %1 control (\\d+) ").arg(other));
        const auto m = re.match(service.output());
        ASSERT_TRUE(m.hasMatch()) << service.output().toStdString();
        otherPort = quint16(m.captured(1).toUInt());
    }
    QString roomA() const { return service.roomText(); }
    QString roomB() const { return QString::number(other); }
    // A user of room A or B on a loopback address of their own.
    std::unique_ptr<LineClient> enterRoom(const QString &room, const QString &from, const QString &name,
                                          const QString &roomPassword = {}, const QString &namePassword = {})
    {
        auto c = std::make_unique<LineClient>();
        EXPECT_TRUE(c->connectFrom(from, room == roomA() ? service.controlPort() : otherPort));
        LoginFields f = as(name);
        f.room = room;
        f.roomPassword = roomPassword;
        f.namePassword = namePassword;
        EXPECT_TRUE(c->enter(f)) << name.toStdString() << ": " << c->lines().join('\n').toStdString();
        return c;
    }
    // The profile page of `name` as a browser at `from` gets it.
    QString pageFrom(const QString &from, const QString &name)
    {
        return QString::fromUtf8(
            fetchPageFrom(from, service.webBase() + "get-setting-colorNo.php?name=" + name + "&time=101010").body);
    }
    // Saves a profile and waits until the page at `from` shows it.
    void save(LineClient &c, const QString &own, const QString &realName, const QString &from)
    {
        c.send(profileLine(own, realName));
        EXPECT_TRUE(waitUntil([&] { return fieldOf(pageFrom(from, own), 7) == realName; })) << realName.toStdString();
    }

    int other = 0;
    quint16 otherPort = 0;
};

TEST_F(ProfileRoomsTest, AnotherRoomsAccountOfTheSameNameNeitherOverwritesNorShowsItsProfile)
{
    admin({"account", "add", roomA(), "Owner", "apw", "6"});
    admin({"account", "add", roomB(), "Owner", "bpw", "6"});
    admin({"name", "add", "Nour", "nourpw"});
    auto ownerA = enterRoom(roomA(), "127.0.0.2", "Owner", "apw");
    auto ownerB = enterRoom(roomB(), "127.0.0.3", "Owner", "bpw");
    auto viewerA = enterRoom(roomA(), "127.0.0.4", "Sami");
    auto viewerB = enterRoom(roomB(), "127.0.0.5", "Huda");
    auto nour = enterRoom(roomA(), "127.0.0.6", "Nour", {}, "nourpw");

    save(*ownerA, "Owner", "Real Owner", "127.0.0.4");
    save(*ownerB, "Owner", "Evil Owner", "127.0.0.5");
    save(*nour, "Nour", "Nour Everywhere", "127.0.0.4");

    struct Case {
        const char *from, *name, *realName;
    };
    const Case cases[] = {
        {"127.0.0.4", "Owner", "Real Owner"},     // room A's viewer: A's own account
        {"127.0.0.2", "Owner", "Real Owner"},     // A's owner opening his own profile
        {"127.0.0.5", "Owner", "Evil Owner"},     // room B's viewer: B's account
        {"127.0.0.3", "Owner", "Evil Owner"},     // B's owner opening his own
        {"127.0.0.4", "Nour", "Nour Everywhere"}, // a registered name: the same in every room
        {"127.0.0.5", "Nour", "Nour Everywhere"},
        {"127.0.0.9", "Owner", ""}, // no room at that address: no room's account
        {"127.0.0.9", "Nour", "Nour Everywhere"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fieldOf(pageFrom(c.from, c.name), 7), QString::fromUtf8(c.realName)) << c.from << " " << c.name;

    // A's profile survives B's save after a restart too (it is stored by room, not
    // merely shown so).
    ownerA.reset();
    ownerB.reset();
    viewerA.reset();
    viewerB.reset();
    nour.reset();
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    auto again = enterRoom(roomA(), "127.0.0.4", "Sami");
    EXPECT_EQ(fieldOf(pageFrom("127.0.0.4", "Owner"), 7), "Real Owner");
}

TEST_F(ProfileRoomsTest, TalkTimeCountsInTheRoomWhereTheAccountTalked)
{
    admin({"account", "add", roomA(), "Owner", "apw", "6"});
    admin({"account", "add", roomB(), "Owner", "bpw", "6"});
    auto ownerB = enterRoom(roomB(), "127.0.0.3", "Owner", "bpw");
    auto viewerA = enterRoom(roomA(), "127.0.0.4", "Sami");
    auto viewerB = enterRoom(roomB(), "127.0.0.5", "Huda");

    ownerB->send(LineBuilder("**Ma(1)**", wire::sfile).add("Owner").add(roomB()).build());
    ASSERT_TRUE(viewerB->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Owner").add("1").build()));
    settle(2100);
    const QString release = LineBuilder("**Ma(0)**", wire::sfile).add("Owner").add(roomB()).build();
    ownerB->send(release);
    ASSERT_TRUE(viewerB->waitForLine(release));

    EXPECT_TRUE(waitUntil([&] { return talkSecondsOf(pageFrom("127.0.0.5", "Owner")) >= 2; }))
        << pageFrom("127.0.0.5", "Owner").toStdString();
    EXPECT_EQ(talkSecondsOf(pageFrom("127.0.0.4", "Owner")), 0) << pageFrom("127.0.0.4", "Owner").toStdString();
}

TEST_F(ProfileRoomsTest, AnAddressInBothRoomsGetsTheRoomOfTheViewItAnnounced)
{
    admin({"account", "add", roomA(), "Owner", "apw", "6"});
    admin({"account", "add", roomB(), "Owner", "bpw", "6"});
    auto ownerA = enterRoom(roomA(), "127.0.0.2", "Owner", "apw");
    auto ownerB = enterRoom(roomB(), "127.0.0.3", "Owner", "bpw");
    save(*ownerA, "Owner", "Real Owner", "127.0.0.2");
    save(*ownerB, "Owner", "Evil Owner", "127.0.0.3");
    // One machine in both rooms (two client windows, or people behind one router).
    auto inA = enterRoom(roomA(), "127.0.0.7", "Wafa");
    auto inB = enterRoom(roomB(), "127.0.0.7", "Wafa");

    struct Case {
        LineClient *from;
        QString room, realName;
    };
    const Case cases[] = {
        {inB.get(), roomB(), "Evil Owner"}, {inA.get(), roomA(), "Real Owner"}, {inB.get(), roomB(), "Evil Owner"}};
    for (const Case &c : cases) {
        const QString view = LineBuilder("**ViewdProfile**", wire::sfile2).add("Owner").add(c.room).add("Wafa").build();
        // Once the view has reached the owner of that room, the service has taken it in.
        LineClient *owner = c.room == roomA() ? ownerA.get() : ownerB.get();
        const qsizetype before = owner->count();
        c.from->send(view);
        ASSERT_TRUE(owner->waitFor("**ViewdProfile**", before).has_value());
        EXPECT_EQ(fieldOf(pageFrom("127.0.0.7", "Owner"), 7), c.realName) << c.room.toStdString();
    }
}

// A database written before profiles belonged to rooms: one "profiles" and one
// "talk_time" table, by name only.
class OldProfilesTest : public ServiceTest {};

TEST_F(OldProfilesTest, EachOldRowGoesToItsOwnerAndNoneIsLost)
{
    const int other = service.room() + 1;
    service.stop();
    ASSERT_TRUE(service.start({"--room", QString::number(other) + ":0"})) << service.output().toStdString();
    const QString r = service.roomText();
    admin({"account", "add", r, "Owner", "apw", "6"});
    admin({"account", "add", r, "Twice", "tpw", "2"});
    admin({"account", "add", QString::number(other), "Twice", "tpw2", "2"});
    admin({"name", "add", "Nour", "nourpw"});
    service.stop();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "old-layout");
        db.setDatabaseName(service.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        const char *const steps[] = {
            "DROP TABLE room_profiles",
            "DROP TABLE room_talk_time",
            "CREATE TABLE profiles (name TEXT PRIMARY KEY COLLATE NOCASE, fields TEXT NOT NULL,"
            " visits INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE talk_time (name TEXT PRIMARY KEY COLLATE NOCASE, seconds INTEGER NOT NULL)",
        };
        for (const char *sql : steps)
            ASSERT_TRUE(q.exec(sql)) << sql;
        const QChar sep(0x1F);
        auto fields = [&](const QString &realName) {
            QStringList f(16);
            f[7] = realName;
            return f.join(sep);
        };
        for (const auto &[name, real] : {std::pair{"Owner", "Old Owner"}, {"nour", "Old Nour"}, {"Twice", "Old Twice"}})
            ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO profiles (name, fields, visits) VALUES ('%1', '%2', 3)")
                                   .arg(QString::fromUtf8(name), fields(QString::fromUtf8(real)))));
        ASSERT_TRUE(q.exec("INSERT INTO talk_time (name, seconds) VALUES ('Owner', 50), ('Sami', 40), ('Twice', 9)"));
        // Sami, a guest, was only ever in room r.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO room_log (room, name, address, machine, uuid, country, rank,"
                                          " login_at, logout_at) VALUES (%1, 'Sami', 'a', 'm', 'u', 0, 0, 1, 2)")
                               .arg(r)));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("old-layout");
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    EXPECT_TRUE(service.output().contains("1 kept by registered names, 1 given to the one room of their account, "
                                          "1 kept unclaimed"))
        << service.output().toStdString();

    // The other room's port of this run: the last one printed.
    const QRegularExpression re(QStringLiteral("room %1 control (\\d+) ").arg(other));
    quint16 otherPort = 0;
    for (auto it = re.globalMatch(service.output()); it.hasNext();)
        otherPort = quint16(it.next().captured(1).toUInt());
    LineClient inA, inB;
    ASSERT_TRUE(inA.connectFrom("127.0.0.4", service.controlPort()));
    ASSERT_TRUE(inA.enter(as("Huda")));
    ASSERT_TRUE(inB.connectFrom("127.0.0.5", otherPort));
    LoginFields fb = as("Hala");
    fb.room = QString::number(other);
    ASSERT_TRUE(inB.enter(fb));
    auto page = [&](const QString &from, const QString &name) {
        return QString::fromUtf8(
            fetchPageFrom(from, service.webBase() + "get-setting-colorNo.php?name=" + name + "&time=1").body);
    };
    struct Case {
        const char *from, *name, *realName;
        int talk;
    };
    const Case cases[] = {
        {"127.0.0.4", "Owner", "Old Owner", 50}, // the one room with an account of the name
        {"127.0.0.5", "Owner", "", 0},           // not in the other room
        {"127.0.0.4", "Nour", "Old Nour", 0},    // registered: everywhere
        {"127.0.0.5", "Nour", "Old Nour", 0},
        {"127.0.0.4", "Twice", "", 0}, // accounts in both rooms: neither gets it
        {"127.0.0.5", "Twice", "", 0},
        {"127.0.0.4", "Sami", "", 40}, // a guest's talk time: the only room it was in
        {"127.0.0.5", "Sami", "", 0},
    };
    for (const Case &c : cases) {
        const QString p = page(c.from, c.name);
        EXPECT_EQ(fieldOf(p, 7), QString::fromUtf8(c.realName)) << c.from << " " << c.name;
        EXPECT_EQ(talkSecondsOf(p), c.talk) << c.from << " " << c.name << ": " << p.toStdString();
    }
    EXPECT_EQ(fieldOf(page("127.0.0.4", "Owner"), 3), "3"); // the visits came along

    // Nothing was lost: the unclaimed rows are still in the file.
    service.stop();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "after");
        db.setDatabaseName(service.dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT (SELECT COUNT(*) FROM room_profiles WHERE scope = -1 AND name = 'Twice'),"
                           " (SELECT seconds FROM room_talk_time WHERE scope = -1 AND name = 'Twice')"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toInt(), 9);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("after");
}

} // namespace
} // namespace tarnelo::test
