// What one address may cost the service before and around logging in: a login storm
// waits and is then refused (owners and other addresses are not held up), the records a
// loop leaves are bounded, connections that never log in (or never finish a web request)
// are few per address and have a deadline that trickled bytes do not extend, voice
// connections go with their sessions, and every port accepts again after the process
// ran out of descriptors. Clients come from different loopback addresses (127.0.0.x),
// as from different machines.
#include "servicetest.h"

#include "loginguard.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <unistd.h>

namespace tarnelo::test {
namespace {

// Whether the service's log says `text` within `ms` (its output comes through a pipe).
bool logged(ServiceFixture &service, const QString &text, int ms = 5000)
{
    return waitUntil([&] { return service.output().contains(text); }, ms);
}

// A connection to `port` from `address` that writes nothing yet.
std::unique_ptr<QTcpSocket> rawFrom(const QString &address, quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(address));
    s->connectToHost(QStringLiteral("127.0.0.1"), port);
    return s;
}

// Whether the service closed the socket within `ms` (all it sent is read meanwhile).
bool closedByService(QTcpSocket &s, int ms)
{
    return waitUntil(
        [&] {
            s.readAll();
            return s.state() == QAbstractSocket::UnconnectedState;
        },
        ms);
}

// Rows of a table of the service's database whose column `column` is `value`.
int rowsWhere(const QString &dbPath, const QString &table, const QString &column, const QString &value)
{
    const QString name = QUuid::createUuid().toString();
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column));
            q.addBindValue(value);
            if (q.exec() && q.next())
                rows = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Login lines written at once on their own connections, then the first session reply
// of each (empty: none within the time).
QStringList loginsAtOnce(quint16 port, const QString &address, const QList<LoginFields> &logins, int waitMs)
{
    std::vector<std::unique_ptr<LineClient>> clients;
    for (const LoginFields &f : logins) {
        clients.push_back(std::make_unique<LineClient>());
        EXPECT_TRUE(clients.back()->connectFrom(address, port));
        clients.back()->send(loginLine(f));
    }
    waitUntil(
        [&] { return std::all_of(clients.begin(), clients.end(), [](auto &c) { return !c->lines().isEmpty(); }); },
        waitMs);
    QStringList replies;
    for (auto &c : clients)
        replies << (c->lines().isEmpty() ? QString() : wire::messageToken(c->lines().first()));
    return replies;
}

class LoginStormTest : public ServiceTest {
protected:
    // Five logins at once, then one every five seconds; none waits longer than six.
    QStringList serviceArgs() const override { return {"--login-rate", "5:0.2:6", "--prelogin", "30:60"}; }
};

TEST_F(LoginStormTest, AStormFromOneAddressWaitsThenIsRefusedButNotTheOwnerOrOthers)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Owner", "right", "6"});
    auto member = enterFrom("127.0.0.3", as("Huda"));
    const qsizetype seen = member->count();

    // Twelve logins from one address at once.
    std::vector<std::unique_ptr<LineClient>> storm;
    for (int i = 0; i < 12; ++i) {
        storm.push_back(std::make_unique<LineClient>());
        ASSERT_TRUE(storm.back()->connectFrom("127.0.0.2", service.controlPort()));
        storm.back()->send(loginLine(as("Bot" + QString::number(i))));
    }
    auto answered = [](LineClient &c) { return !c.lines().isEmpty(); };
    ASSERT_TRUE(waitUntil(
        [&] { return std::count_if(storm.begin(), storm.end(), [&](auto &c) { return answered(*c); }) >= 11; }, 20000));

    // While one of them waits for its turn, a guest from there is refused; the owner
    // (known by the checked password) and a guest elsewhere get in at once.
    EXPECT_EQ(loginsAtOnce(service.controlPort(), "127.0.0.2", {as("Late")}, 20000), QStringList{"*Mr4*"});
    auto owner = std::make_unique<LineClient>();
    ASSERT_TRUE(owner->connectFrom("127.0.0.2", service.controlPort()));
    LoginFields of = as("Owner");
    of.roomPassword = "right";
    EXPECT_TRUE(owner->enter(of)) << owner->lines().join('\n').toStdString();
    auto elsewhere = enterFrom("127.0.0.4", as("Sara"));

    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(storm.begin(), storm.end(), [&](auto &c) { return answered(*c); }); }, 20000));
    QStringList replies;
    for (auto &c : storm)
        replies << wire::messageToken(c->lines().first());
    // Five in the burst and one that waited for its turn; the six that would have
    // waited longer than the limit are told the room is full.
    EXPECT_EQ(replies.count("*MRoom*"), 6) << replies.join(' ').toStdString();
    EXPECT_EQ(replies.count("*Mr4*"), 6) << replies.join(' ').toStdString();
    EXPECT_TRUE(logged(service, "logins from 127.0.0.2 come too fast")) << service.output().toStdString();
    EXPECT_TRUE(logged(service, "room " + r +
                                    " logins: connection from 127.0.0.2 refused (logins from there come "
                                    "too fast)"))
        << service.output().toStdString();

    // The room saw those who got in come, and nothing of those refused.
    auto joinedNames = [&] {
        QStringList names;
        for (const QString &line : member->lines().mid(seen))
            if (wire::messageToken(line) == "**MeMo()**")
                names << wire::field(line, wire::sf, 0);
        return names;
    };
    EXPECT_TRUE(waitUntil([&] { return joinedNames().size() >= 8; }, 10000));
    const QStringList joined = joinedNames();
    EXPECT_EQ(joined.size(), 8) << joined.join(' ').toStdString();
    EXPECT_TRUE(joined.contains("Owner") && joined.contains("Sara")) << joined.join(' ').toStdString();
    EXPECT_FALSE(joined.contains("Late")) << joined.join(' ').toStdString();
}

class LoginRecordsTest : public ServiceTest {
protected:
    // No waiting here: the loop runs at full speed, only its records are bounded.
    QStringList serviceArgs() const override { return {"--login-records", "10"}; }
};

TEST_F(LoginRecordsTest, ALoginLoopLeavesBoundedRecordsWhileOthersAreStillRecorded)
{
    const QString r = service.roomText();
    // In and out, again and again, some of them refused (a protected name).
    admin({"account", "add", r, "Kept", "pw", "1"});
    for (int i = 0; i < 30; ++i) {
        auto c = std::make_unique<LineClient>();
        ASSERT_TRUE(c->connectFrom("127.0.0.2", service.controlPort()));
        if (i % 3 == 2)
            EXPECT_EQ(c->login(as("Kept")), "*Mr1RR*") << i;
        else
            EXPECT_TRUE(c->enter(as("Loop" + QString::number(i % 2)))) << i;
        c->socket().disconnectFromHost();
        ASSERT_TRUE(c->waitDisconnected(10000));
    }
    auto other = enterFrom("127.0.0.3", as("Huda"));
    // Ten records of the loop's address, refusals included, and the room log keeps those
    // stays only whose login record was written; the other address is recorded as before.
    const QString db = service.dbPath();
    EXPECT_TRUE(waitUntil([&] { return rowsWhere(db, "login_history", "address", "127.0.0.3") == 1; }, 10000));
    EXPECT_EQ(rowsWhere(db, "login_history", "address", "127.0.0.2"), 10);
    const int stays = rowsWhere(db, "room_log", "address", "127.0.0.2");
    EXPECT_GE(stays, 1);
    EXPECT_LE(stays, 10);
    EXPECT_EQ(rowsWhere(db, "room_log", "address", "127.0.0.3"), 1);
    EXPECT_TRUE(logged(service, "10 login records from 127.0.0.2 this minute: the rest of the minute's are counted"))
        << service.output().toStdString();
    // Said once a minute, not once a login.
    EXPECT_EQ(service.output().count("login records from 127.0.0.2 this minute"), 1);
}

class TrickleAfterLoginTest : public ServiceTest {
protected:
    QStringList serviceArgs() const override { return {"--idle-timeout", "2"}; }
};

TEST_F(TrickleAfterLoginTest, BytesWithoutALineEndDoNotKeepAUserPresent)
{
    auto sami = enter("Sami");
    auto huda = enter("Huda");
    const qsizetype from = huda->count();
    // Huda's keep-alives are whole lines; Sami writes a byte now and then but never a line.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        sami->sendRaw("x");
        huda->send("**ChAck**" + sep());
        gone = huda->waitForLine("**MrM**()" + sep() + "*Sfile*0Sami*Sfile*1", from, 200);
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(sami->waitDisconnected());
    EXPECT_TRUE(huda->connected());
}

class PreloginTest : public ServiceTest {
protected:
    QStringList serviceArgs() const override { return {"--prelogin", "3:60", "--web-requests", "3:60"}; }
};

TEST_F(PreloginTest, AnAddressGetsAFewConnectionsBeforeLoggingInAndNoMore)
{
    const quint16 port = service.controlPort();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(rawFrom("127.0.0.2", port));
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    // More from there are closed at once (and said once in the log); the three stay
    // until their deadline.
    for (int i = 0; i < 5; ++i) {
        auto more = rawFrom("127.0.0.2", port);
        EXPECT_TRUE(closedByService(*more, 10000)) << i;
    }
    for (auto &s : idle)
        EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);
    // Another address gets in meanwhile, as does a user from there once one of the
    // three has gone.
    auto other = enterFrom("127.0.0.3", as("Huda"));
    idle.front()->abort();
    std::unique_ptr<LineClient> next;
    EXPECT_TRUE(waitUntil(
        [&] {
            next = std::make_unique<LineClient>();
            return next->connectFrom("127.0.0.2", port) && next->login(as("Sami"), 1000) == "*MRoom*";
        },
        10000));
    // Logged in, it no longer counts: a further one from there is taken.
    auto after = rawFrom("127.0.0.2", port);
    ASSERT_TRUE(after->waitForConnected(5000));
    EXPECT_TRUE(logged(service, QString("room %1 control port: connection from 127.0.0.2 refused (3 of its "
                                        "connections have not logged in yet); more from there are counted")
                                    .arg(service.roomText())))
        << service.output().toStdString();
    EXPECT_EQ(service.output().count("control port: connection from 127.0.0.2 refused"), 1);
}

class DeadlineTest : public ServiceTest {
protected:
    QStringList serviceArgs() const override { return {"--prelogin", "4:3", "--web-requests", "4:3"}; }
};

TEST_F(DeadlineTest, TrickledBytesDoNotKeepAConnectionThatNeverLogsIn)
{
    struct Case {
        const char *what;
        quint16 port;
        QByteArray trickle; // written a byte at a time, never complete
    };
    const Case cases[] = {
        {"control port", service.controlPort(), loginLine(as("Slow")).toUtf8()},
        {"web port", service.webPort(), "GET /tarnelochatwebroot/getsetting.php?room=1 HTTP/1.1\r\nHost: x\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto s = rawFrom("127.0.0.2", c.port);
        ASSERT_TRUE(s->waitForConnected(5000));
        // A byte every 200 ms goes on well past the three seconds it has.
        bool closed = false;
        for (qsizetype i = 0; i < c.trickle.size() && !closed; ++i) {
            s->write(c.trickle.mid(i, 1));
            s->flush();
            closed = closedByService(*s, 200);
        }
        EXPECT_TRUE(closed || closedByService(*s, 10000));
    }
    EXPECT_TRUE(logged(service, "control port: connection from 127.0.0.2 closed (no login within 3 s)"))
        << service.output().toStdString();
    EXPECT_TRUE(logged(service, "web port " + QString::number(service.webPort()) +
                                    ": connection from 127.0.0.2 closed (no complete request within 3 s)"))
        << service.output().toStdString();
    // Once the burst is over its count is said.
    EXPECT_TRUE(logged(service, "control port: 1 connections from 127.0.0.2 closed in all", 20000))
        << service.output().toStdString();
}

TEST_F(PreloginTest, AnAddressGetsAFewUnfinishedWebRequestsAndOthersStillGetPages)
{
    const quint16 web = service.webPort();
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(rawFrom("127.0.0.2", web));
        ASSERT_TRUE(held.back()->waitForConnected(5000));
        held.back()->write("GET / HTTP/1.1\r\n");
    }
    for (int i = 0; i < 5; ++i) {
        auto more = rawFrom("127.0.0.2", web);
        EXPECT_TRUE(closedByService(*more, 10000)) << i;
    }
    const QString page = service.webBase() + "getsetting.php?room=" + service.roomText();
    EXPECT_EQ(fetchPageFrom("127.0.0.3", page).status, 200);
    EXPECT_TRUE(logged(service, "connection from 127.0.0.2 refused (3 of its requests are not complete yet)"))
        << service.output().toStdString();
    EXPECT_EQ(service.output().count("web port " + QString::number(web) + ": connection from 127.0.0.2 refused"), 1);
    // A request completed gives its place back.
    held.front()->write("Host: x\r\n\r\n");
    EXPECT_TRUE(closedByService(*held.front(), 10000));
    EXPECT_TRUE(waitUntil([&] { return fetchPageFrom("127.0.0.2", page).status == 200; }, 10000));
}

TEST_F(PreloginTest, VoiceConnectionsGoWithTheSessionThatHeldThem)
{
    auto sami = enterFrom("127.0.0.2", as("Sami"));
    auto huda = enterFrom("127.0.0.3", as("Huda"));
    auto samiVoice = rawFrom("127.0.0.2", service.voicePort());
    auto hudaVoice = rawFrom("127.0.0.3", service.voicePort());
    ASSERT_TRUE(samiVoice->waitForConnected(5000));
    ASSERT_TRUE(hudaVoice->waitForConnected(5000));
    // Nobody logged in at .4: refused at once.
    auto stranger = rawFrom("127.0.0.4", service.voicePort());
    EXPECT_TRUE(closedByService(*stranger, 10000));
    sami->socket().disconnectFromHost();
    EXPECT_TRUE(closedByService(*samiVoice, 10000));
    EXPECT_TRUE(logged(service, "connection from 127.0.0.4 refused (no session from there)"))
        << service.output().toStdString();
    // Huda's stays while her session does.
    EXPECT_FALSE(closedByService(*hudaVoice, 500));
}

TEST(DescriptorShortageTest, EveryPortAcceptsAgainAfterTheServiceRanOutOfDescriptors)
{
    ServiceFixture service;
    // A few dozen descriptors: the service needs about twenty of its own.
    service.setFileLimit(48);
    ASSERT_TRUE(service.start({"--prelogin", "6:300", "--web-requests", "6:300"})) << service.output().toStdString();
    const QString voice = "voice port " + QString::number(service.voicePort());
    const QString web = "web port " + QString::number(service.webPort());
    const QString control = "room " + service.roomText() + " control port";

    // Connections that never log in, from so many addresses that the share of each is
    // no help, until the service has no descriptor left; then one more at each port.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    int host = 2;
    auto more = [&](quint16 port, int count) {
        for (int i = 0; i < count; ++i)
            held.push_back(rawFrom(QString("127.0.0.%1").arg(host + i / 6), port));
        host += (count + 5) / 6;
    };
    more(service.controlPort(), 72);
    ASSERT_TRUE(logged(service, control + " cannot accept connections", 20000)) << service.output().toStdString();
    more(service.voicePort(), 6);
    more(service.webPort(), 6);
    ASSERT_TRUE(logged(service, voice + " cannot accept connections", 20000)) << service.output().toStdString();
    ASSERT_TRUE(logged(service, web + " cannot accept connections", 20000)) << service.output().toStdString();
    // Said once for the shortage, not once a retry.
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(service.output().count(control + " cannot accept connections"), 1) << service.output().toStdString();

    held.clear(); // all of them closed
    // Every port answers again: a login, a page, and the voice port's refusal of an
    // address without a session.
    auto user = std::make_unique<LineClient>();
    ASSERT_TRUE(user->connectFrom("127.0.0.200", service.controlPort()));
    LoginFields f;
    f.name = "Huda";
    f.room = service.roomText();
    EXPECT_TRUE(user->enter(f, 30000)) << service.output().toStdString();
    const QString page = service.webBase() + "getsetting.php?room=" + service.roomText();
    EXPECT_TRUE(waitUntil([&] { return fetchPageFrom("127.0.0.201", page).status == 200; }, 30000));
    auto listener = rawFrom("127.0.0.202", service.voicePort());
    EXPECT_TRUE(closedByService(*listener, 30000));
    for (const QString &port : {control, voice, web})
        EXPECT_TRUE(logged(service, port + " accepts connections again", 30000)) << port.toStdString() << "\n"
                                                                                 << service.output().toStdString();
}

// The processor time (user and system) the process `pid` has used so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // After "(name) ": the state is the first field; utime and stime the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

TEST(DescriptorShortageTest, AFullServiceRefusesAtOnceStaysIdleAndServesThoseIn)
{
    ServiceFixture service;
    // Started as a system service is: a small soft limit under a larger hard one.
    service.setFileLimit(40, 64);
    ASSERT_TRUE(service.start({"--prelogin", "6:300"})) << service.output().toStdString();
    EXPECT_TRUE(logged(service, "open files: 64 allowed (soft limit was 40, hard limit 64)"))
        << service.output().toStdString();
    const QString control = "room " + service.roomText() + " control port";

    std::unique_ptr<LineClient> users[2];
    const char *names[2] = {"Sami", "Huda"};
    for (int i = 0; i < 2; ++i) {
        users[i] = std::make_unique<LineClient>();
        ASSERT_TRUE(users[i]->connectFrom(QString("127.0.1.%1").arg(i + 1), service.controlPort()));
        LoginFields f;
        f.name = names[i];
        f.room = service.roomText();
        ASSERT_TRUE(users[i]->enter(f, 30000)) << service.output().toStdString();
    }

    // More connections than the service has descriptors, from enough addresses that the
    // share of each is no help.
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < 72; ++i)
        held.push_back(rawFrom(QString("127.0.2.%1").arg(2 + i / 6), service.controlPort()));
    ASSERT_TRUE(logged(service, control + " cannot accept connections", 20000)) << service.output().toStdString();

    // Full now: later ones are closed at once, not left waiting for an answer.
    const double before = cpuSeconds(service.pid());
    ASSERT_GE(before, 0);
    std::vector<std::unique_ptr<QTcpSocket>> late;
    for (int i = 0; i < 12; ++i)
        late.push_back(rawFrom(QString("127.0.3.%1").arg(2 + i), service.controlPort()));
    for (size_t i = 0; i < late.size(); ++i)
        EXPECT_TRUE(closedByService(*late[i], 5000)) << i;
    // Whatever is still waiting in the queue is refused too: every held connection is
    // either taken (open) or closed by now.
    waitUntil([] { return false; }, 3000);
    const double used = cpuSeconds(service.pid()) - before;
    // A listener that spins on a queue it cannot take from uses a whole core; refusing
    // a dozen connections and waiting uses next to nothing.
    EXPECT_LT(used, 0.6) << "seconds of processor time while full";
    EXPECT_EQ(service.output().count(control + " cannot accept connections"), 1) << service.output().toStdString();

    // Those in are still served.
    const QString body = wire::LineBuilder(QString(), wire::fi)
                             .add("Sami")
                             .add("#FF0000")
                             .add("still here")
                             .add("4")
                             .add("0")
                             .add("0")
                             .fields();
    const QString line = wire::LineBuilder("**Msg(All)**", wire::se).add(body).add(service.roomText()).build();
    const qsizetype from = users[1]->count();
    users[0]->send(line);
    EXPECT_TRUE(users[1]->waitForLine(line, from, 10000)) << service.output().toStdString();
}

// The turns of one address, login by login: when each comes (ms) and how long it
// waits (-1: refused).
TEST(LoginGuardTest, TurnsAreHandedOutInAdvanceUpToTheLongestWait)
{
    struct Step {
        qint64 atMs;
        qint64 wait;
    };
    struct Case {
        const char *what;
        service::LoginLimits limits;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"burst, then one a second, then refused beyond two seconds",
         {3, 1, 2000, 0},
         {{0, 0}, {0, 0}, {0, 0}, {0, 1000}, {0, 2000}, {0, -1}, {500, -1}, {1000, 2000}, {1000, -1}}},
        {"a quiet address has its burst again", {2, 0.5, 5000, 0}, {{0, 0}, {0, 0}, {0, 2000}, {6000, 0}, {6000, 0}}},
        {"turned off", {0, 0, 0, 0}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        service::LoginGuard guard(c.limits);
        int refused = 0;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto wait = guard.admit("10.0.0.1", c.steps[i].atMs);
            EXPECT_EQ(wait.value_or(-1), c.steps[i].wait) << "login " << i;
            refused += !wait;
            // Another address is never affected.
            EXPECT_EQ(guard.admit("10.0.0." + QString::number(100 + i), c.steps[i].atMs).value_or(-1), 0);
        }
        EXPECT_EQ(guard.refusedLogins(), refused);
    }
}

TEST(LoginGuardTest, RecordsAreBoundedPerAddressAndMinute)
{
    service::LoginGuard guard({10, 1, 1000, 3});
    int kept = 0;
    for (int i = 0; i < 10; ++i)
        kept += guard.keepRecord("10.0.0.1", i * 100);
    EXPECT_EQ(kept, 3);
    EXPECT_TRUE(guard.keepRecord("10.0.0.2", 1000)) << "another address has its own bound";
    EXPECT_EQ(guard.droppedRecords(), 7);
    // A new minute, a new bound.
    EXPECT_TRUE(guard.keepRecord("10.0.0.1", 60000));
    guard.sweep(200000);
    EXPECT_TRUE(guard.keepRecord("10.0.0.1", 200000));
    EXPECT_TRUE(service::LoginGuard({10, 1, 1000, 0}).keepRecord("10.0.0.1", 0)) << "no bound";
}

} // namespace
} // namespace tarnelo::test
