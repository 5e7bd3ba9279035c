#include "session/connectionform.h"

#include "fakes.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// A control port that records what arrives and can speak back.
class FakeServer {
public:
    FakeServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = server.nextPendingConnection()) {
                peers.push_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { received += s->readAll(); });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QTcpSocket *last() const { return peers.empty() ? nullptr : peers.back(); }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> out = received.split('\n');
        out.removeLast();
        return out;
    }
    QTcpServer server;
    std::vector<QTcpSocket *> peers;
    QByteArray received;
};

struct Rig {
    // The machine identity a login computes is kept in the user's settings: in a home
    // of the test's own, never the tester's.
    test::IsolatedHome home;
    explicit Rig(Deployment d = {}) : soc(d, QStringLiteral("/opt/tarnelo"))
    {
        HardwareInfo hw;
        hw.diskSerial = QStringLiteral("DISK1");
        hw.computerName = QStringLiteral("desk\r\none");
        soc.computeIdentity(hw);
        soc.readBios(QStringLiteral("BIOS-9"));
        soc.attach(&login, &room, &alerts);
        soc.setLineHandler([this](const QString &line) {
            handled << line;
            if (onLine)
                onLine(line);
        });
        login.onLoginButton = [this] { soc.loginAttempt(); };
    }
    FakeLogin login;
    FakeRoom room;
    FakeAlerts alerts;
    TfrmSoc soc;
    QStringList handled;
    std::function<void(const QString &)> onLine;
};

TEST(LoginLine, CarriesTheThirteenFieldsAndFoldsBreaks)
{
    MachineIdentity id;
    id.HinfD = QStringLiteral("HD");
    id.UUID = QStringLiteral("UU");
    id.MD5HACH = QStringLiteral("MD");
    id.computerName = QStringLiteral("pc\n\rname\r\nx") + QString(300, QLatin1Char('z'));
    const LoginFields f{QStringLiteral("Ali"), QStringLiteral("rp"), QStringLiteral("np"), QStringLiteral("7"), 12};
    const QString line = TfrmSoc::loginLine(f, id, QStringLiteral("VER"));
    const QString name = QStringLiteral("pc\rname\rx") + QString(256 - 11, QLatin1Char('z'));
    EXPECT_EQ(line, QStringLiteral("*كسامموريونايككسبسمة*(2)<Mv(@)Mv><EnT(0)>Ali<EnT(1)>HD<EnT(2)>rp<EnT(3)>7<EnT(4)>np"
                                   "<EnT(5)>VER<EnT(6)>UU<EnT(7)>1<EnT(8)>TARNELO<EnT(9)>12<EnT(A)>") +
                        name + QStringLiteral("<EnT(B)>MD<EnT(C)>"));
    EXPECT_EQ(TfrmSoc::muteLine(QStringLiteral("1"), QStringLiteral("Ali"), QStringLiteral("7")),
              QStringLiteral("**Mute(Btn)**<Mv(@)Mv>*Sfile*01*Sfile*1Ali*Sfile*27*Sfile*3"));
    EXPECT_EQ(TfrmSoc::keepAliveLine(), QStringLiteral("**ChAck**<Mv(@)Mv>"));
}

TEST(Connection, LogsInAndHandsLinesOverInOrder)
{
    FakeServer server;
    Rig rig;
    rig.login.portText = QString::number(server.port());
    rig.login.name = QStringLiteral("علي");
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.lines().size() == 1; }));
    const QString line = QString::fromUtf8(server.lines().first());
    EXPECT_TRUE(line.endsWith(QLatin1Char('\r')));
    EXPECT_TRUE(line.startsWith(QStringLiteral("*كسامموريونايككسبسمة*(2)<Mv(@)Mv><EnT(0)>علي<EnT(1)>DISK1<EnT(2)>")));
    EXPECT_TRUE(line.contains(QStringLiteral("<EnT(A)>desk\rone<EnT(B)>")));
    EXPECT_TRUE(rig.soc.ActCon);

    server.last()->write("one<Mv(@)Mv>\r\ntwo<Mv(@)Mv>\n\nth");
    server.last()->write("ree<Mv(@)Mv>\n");
    ASSERT_TRUE(waitUntil([&] { return rig.handled.size() == 3; }));
    EXPECT_EQ(rig.handled, (QStringList{QStringLiteral("one<Mv(@)Mv>"), QStringLiteral("two<Mv(@)Mv>"),
                                        QStringLiteral("three<Mv(@)Mv>")}));
}

TEST(Connection, LinesWaitWhileAHandlerRunsOrLinesAreHeld)
{
    FakeServer server;
    Rig rig;
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.last() && server.lines().size() == 1; }));

    // A handler that waits in its own event loop (as a modal alert does) sees no
    // second line until it returns.
    QStringList order;
    rig.onLine = [&](const QString &line) {
        order << QStringLiteral("start ") + line;
        if (line == QLatin1String("first<Mv(@)Mv>")) {
            server.last()->write("second<Mv(@)Mv>\n");
            waitUntil([] { return false; }, 300);
        }
        order << QStringLiteral("end ") + line;
    };
    server.last()->write("first<Mv(@)Mv>\n");
    ASSERT_TRUE(waitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (QStringList{QStringLiteral("start first<Mv(@)Mv>"), QStringLiteral("end first<Mv(@)Mv>"),
                                  QStringLiteral("start second<Mv(@)Mv>"), QStringLiteral("end second<Mv(@)Mv>")}));

    rig.soc.holdLines();
    server.last()->write("third<Mv(@)Mv>\n");
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(rig.handled.size(), 2);
    EXPECT_TRUE(rig.soc.hasQueuedLines());
    rig.soc.releaseLines();
    ASSERT_TRUE(waitUntil([&] { return rig.handled.size() == 3; }));
}

TEST(Connection, SendingFromAHandlerLetsNoEventsRun)
{
    // A handler that answers a line must not let waiting events (timers, the next
    // received lines and their handlers) run in the middle of it.
    FakeServer server;
    Rig rig;
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.last() && server.lines().size() == 1; }));
    rig.room.enter();
    rig.soc.roomEntered();
    bool timerRan = false;
    bool ranDuringSend = true;
    rig.onLine = [&](const QString &line) {
        if (line != QLatin1String("ask<Mv(@)Mv>"))
            return;
        QTimer::singleShot(0, [&] { timerRan = true; });
        const bool sent = rig.soc.SendString(QStringLiteral("answer<Mv(@)Mv>")) &&
                          rig.soc.sendFromRoom(QStringLiteral("answer2<Mv(@)Mv>"));
        ranDuringSend = timerRan || !sent;
    };
    server.last()->write("ask<Mv(@)Mv>\n");
    ASSERT_TRUE(waitUntil([&] { return server.lines().size() == 3; }));
    EXPECT_FALSE(ranDuringSend);
    EXPECT_EQ(server.lines().mid(1), (QList<QByteArray>{"answer<Mv(@)Mv>\r", "answer2<Mv(@)Mv>\r"}));
    EXPECT_TRUE(waitUntil([&] { return timerRan; }));
}

TEST(Connection, ABurstOfLinesLeavesTheEventLoopItsTurns)
{
    // Forty lines in one piece, each a few milliseconds of work: they are handled in
    // order and one at a time, and the event loop gets its turn before the burst is
    // over (a timer started by the first line fires in between).
    FakeServer server;
    Rig rig;
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.last() && server.lines().size() == 1; }));
    int depth = 0, deepest = 0;
    qsizetype handledWhenTimerRan = -1;
    rig.onLine = [&](const QString &line) {
        deepest = std::max(deepest, ++depth);
        if (line == QLatin1String("line0<Mv(@)Mv>"))
            QTimer::singleShot(0, [&] { handledWhenTimerRan = rig.handled.size(); });
        QElapsedTimer work;
        work.start();
        while (work.elapsed() < 3) {
        }
        --depth;
    };
    QByteArray burst;
    QStringList expected;
    for (int i = 0; i < 40; ++i) {
        burst += QStringLiteral("line%1<Mv(@)Mv>\n").arg(i).toUtf8();
        expected << QStringLiteral("line%1<Mv(@)Mv>").arg(i);
    }
    server.last()->write(burst);
    ASSERT_TRUE(waitUntil([&] { return rig.handled.size() == 40; }));
    EXPECT_EQ(rig.handled, expected);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(handledWhenTimerRan, 1);
    EXPECT_LT(handledWhenTimerRan, 40);
}

TEST(Connection, PortZeroMeansServerClosed)
{
    for (const char *lang : {"1", "2"}) {
        Rig rig;
        rig.login.langCode = QString::fromUtf8(lang);
        rig.login.portText = QStringLiteral("0");
        rig.soc.loginAttempt();
        EXPECT_FALSE(rig.soc.ActCon);
        EXPECT_EQ(rig.soc.CL1(), nullptr);
        EXPECT_EQ(rig.login.calls, QStringList{QStringLiteral("TmrTrue")});
        EXPECT_EQ(rig.login.errorTitle, QString::fromUtf8(*lang == '1' ? "الخادم مغلق" : "SERVER CLOSED"));
    }
}

TEST(Connection, AConnectThatFailsGivesTheLoginWindowBack)
{
    // Nothing listens on this port any more.
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        deadPort = probe.serverPort();
    }
    Deployment quick;
    quick.connectTimeoutMs = 2000;
    Rig rig(quick);
    rig.login.portText = QString::number(deadPort);
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return rig.login.calls.contains(QStringLiteral("TmrTrue")); }));
    EXPECT_EQ(rig.login.errorTitle, QStringLiteral("Connection failed"));
    EXPECT_FALSE(rig.soc.ActCon);
    EXPECT_FALSE(rig.soc.ReConnect);
}

TEST(Connection, AConnectThatNeverCompletesTimesOut)
{
    Deployment quick;
    quick.connectTimeoutMs = 300;
    Rig rig(quick);
    // A documentation-only address: packets to it go nowhere (or fail at once where
    // there is no route); either way the window must come back.
    rig.soc.cbb1 = QStringLiteral("192.0.2.1");
    rig.login.langCode = QStringLiteral("1");
    rig.login.portText = QStringLiteral("9");
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return rig.login.calls.contains(QStringLiteral("TmrTrue")); }, 5000));
    EXPECT_EQ(rig.login.errorTitle, QStringLiteral("تعذر الاتصال"));
    EXPECT_EQ(rig.soc.CL1(), nullptr);
}

TEST(Connection, LostRoomRetriesThenGivesUpAfterTheLastAttempt)
{
    FakeServer server;
    Deployment quick;
    quick.reconnectMs = 3600000; // ticks are driven by hand below
    quick.connectTimeoutMs = 1000;
    Rig rig(quick);
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.lines().size() == 1; }));
    rig.room.enter();
    rig.soc.roomEntered();

    // The server goes away: the room is lost at once, without waiting for a write.
    server.server.close();
    delete server.last();
    server.peers.clear();
    ASSERT_TRUE(waitUntil([&] { return rig.room.panel; }));
    EXPECT_FALSE(rig.soc.isConnected());
    EXPECT_EQ(rig.room.attempts, QStringLiteral("0"));
    EXPECT_FALSE(rig.room.areaEnabled);
    EXPECT_EQ(rig.room.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("panel"), QStringLiteral("voiceOff"),
                                           QStringLiteral("talkReset")}));
    EXPECT_TRUE(rig.soc.ReConnect);

    // Each tick logs in again; each attempt fails and re-arms the flag.
    int logins = 0;
    rig.login.onLoginButton = [&] {
        ++logins;
        rig.soc.loginAttempt();
    };
    for (int attempt = 1; attempt <= 50; ++attempt) {
        ASSERT_TRUE(waitUntil([&] { return rig.soc.ReConnect; }, 5000)) << attempt;
        rig.soc.tmr7Timer();
        EXPECT_EQ(rig.room.attempts, QString::number(attempt));
    }
    ASSERT_TRUE(waitUntil([&] { return rig.soc.ReConnect; }, 5000));
    EXPECT_TRUE(rig.alerts.shown.isEmpty());
    rig.soc.tmr7Timer();
    EXPECT_EQ(logins, 50); // no 51st attempt
    ASSERT_EQ(rig.alerts.shown.size(), 1);
    EXPECT_EQ(rig.alerts.shown[0].title, QStringLiteral("تعذر الاتصال .."));
    EXPECT_EQ(rig.alerts.shown[0].message, QStringLiteral("انتهت محاولات اعادة الاتصال سيتم اغلاق البرنامج"));
    EXPECT_EQ(rig.alerts.shown[0].icon, 5);
    EXPECT_TRUE(rig.alerts.shown[0].modal);
    rig.soc.tmr7Timer();
    EXPECT_EQ(rig.alerts.shown.size(), 1);
}

TEST(Connection, KickedOrBannedUsersAreNotReconnected)
{
    struct Case {
        RemovedBy removed;
        bool viaRoomSend;
        bool expectLost;
    } cases[] = {
        {RemovedBy::Kick, false, false}, {RemovedBy::Ban, false, false}, {RemovedBy::Kick, true, false},
        {RemovedBy::Ban, true, true},    {RemovedBy::None, false, true},
    };
    for (const Case &c : cases) {
        Rig rig;
        rig.room.enter();
        // The alert's title plays no part: an English alert has none.
        rig.alerts.title = c.removed == RemovedBy::None ? kKickedTitle : QString();
        rig.soc.markRemoved(c.removed);
        const bool ok = c.viaRoomSend ? rig.soc.sendFromRoom(QStringLiteral("x<Mv(@)Mv>"))
                                      : rig.soc.SendString(QStringLiteral("x<Mv(@)Mv>"));
        EXPECT_FALSE(ok);
        EXPECT_EQ(rig.room.panel, c.expectLost) << int(c.removed) << c.viaRoomSend;
        EXPECT_EQ(rig.soc.ReConnect, c.expectLost);
    }
}

// Logs the rig in on `server`, as far as the room: the login line is out and the room
// entry has shown the room on this connection.
void enterRoom(Rig &rig, FakeServer &server)
{
    const auto before = server.lines().size();
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.lines().size() == before + 1 && rig.soc.isConnected(); }));
    rig.room.enter();
    rig.soc.roomEntered();
}

Deployment handDriven()
{
    Deployment d;
    d.keepAliveMs = 3600000; // no keep-alive write can be what notices the loss
    d.reconnectMs = 3600000; // reconnect ticks are driven by hand
    return d;
}

TEST(Connection, AServiceThatClosesInTheRoomLosesTheRoomAtOnce)
{
    // Lines sent before the close are handled first (a close order or the own leave
    // ends the program there); a kick or ban alert means no reconnecting.
    struct Case {
        const char *what;
        RemovedBy removed;
        bool held; // a modal alert holds the lines when the close comes
        bool lost;
    } cases[] = {
        {"plain close", RemovedBy::None, false, true},
        {"close behind a modal alert", RemovedBy::None, true, true},
        {"after a kick", RemovedBy::Kick, false, false},
        {"after a ban", RemovedBy::Ban, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FakeServer server;
        Rig rig(handDriven());
        ASSERT_NO_FATAL_FAILURE(enterRoom(rig, server));
        rig.soc.markRemoved(c.removed);
        QStringList order;
        rig.onLine = [&](const QString &line) { order << line; };
        QObject::connect(&rig.soc, &TfrmSoc::connectionLostRan, [&] { order << QStringLiteral("lost"); });
        if (c.held)
            rig.soc.holdLines();

        server.last()->write("last<Mv(@)Mv>\n");
        server.last()->disconnectFromHost();
        ASSERT_TRUE(waitUntil([&] { return rig.soc.CL1() == nullptr; }));
        if (c.held) {
            EXPECT_TRUE(order.isEmpty());
            EXPECT_FALSE(rig.room.panel);
            rig.soc.releaseLines();
        }
        ASSERT_TRUE(waitUntil([&] { return !order.isEmpty(); }));
        if (c.lost) {
            ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
            EXPECT_EQ(order, (QStringList{QStringLiteral("last<Mv(@)Mv>"), QStringLiteral("lost")}));
        } else {
            EXPECT_EQ(order, QStringList{QStringLiteral("last<Mv(@)Mv>")});
        }
        EXPECT_EQ(rig.room.panel, c.lost);
        EXPECT_EQ(rig.soc.ReConnect, c.lost);
        EXPECT_EQ(rig.room.attempts, QStringLiteral("0"));
        EXPECT_FALSE(rig.soc.ActCon);
    }
}

TEST(Connection, ALoginLineLeftUnansweredTimesOutLikeAConnect)
{
    // The service takes the connection and then says nothing: it stays silent, or it
    // closes without a word. At login the window comes back with the connect failure;
    // while reconnecting it counts as a failed attempt.
    for (const bool closes : {false, true}) {
        for (const bool reconnecting : {false, true}) {
            SCOPED_TRACE(std::string(closes ? "closes" : "silent") + (reconnecting ? ", reconnecting" : ", login"));
            QTcpServer silent;
            ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
            std::vector<QTcpSocket *> accepted;
            QObject::connect(&silent, &QTcpServer::newConnection, [&] {
                while (QTcpSocket *s = silent.nextPendingConnection()) {
                    accepted.push_back(s);
                    if (closes)
                        QObject::connect(s, &QTcpSocket::readyRead, s, [s] { s->disconnectFromHost(); });
                }
            });
            Deployment quick = handDriven();
            quick.connectTimeoutMs = 300;
            Rig rig(quick);
            rig.login.portText = QString::number(silent.serverPort());
            if (reconnecting) {
                rig.room.enter();
                rig.room.panel = true;
                rig.room.attempts = QStringLiteral("3");
            }
            rig.soc.loginAttempt();
            ASSERT_TRUE(waitUntil([&] { return !accepted.empty(); }));
            if (reconnecting) {
                ASSERT_TRUE(waitUntil([&] { return rig.soc.ReConnect; }, 5000));
                EXPECT_TRUE(rig.room.panel);
                EXPECT_EQ(rig.room.attempts, QStringLiteral("3"));
                EXPECT_TRUE(rig.login.calls.isEmpty());
            } else {
                ASSERT_TRUE(waitUntil([&] { return rig.login.calls.contains(QStringLiteral("TmrTrue")); }, 5000));
                EXPECT_EQ(rig.login.errorTitle, QStringLiteral("Connection failed"));
                // The general advice, then the room and the address that did not answer.
                EXPECT_EQ(rig.login.errorDetail,
                          QStringLiteral("The server did not answer the connection request. Check your network and "
                                         "try again\nRoom %1 did not answer at 127.0.0.1:%2.")
                              .arg(rig.login.room)
                              .arg(silent.serverPort()));
                EXPECT_FALSE(rig.soc.ActCon);
            }
            EXPECT_EQ(rig.soc.CL1(), nullptr);
            qDeleteAll(accepted);
        }
    }
}

TEST(Connection, AnswersStopTheLoginTimeout)
{
    FakeServer server;
    Deployment quick = handDriven();
    quick.connectTimeoutMs = 300;
    Rig rig(quick);
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.last() && server.lines().size() == 1; }));
    server.last()->write("*MRoom*<Mv(@)Mv><EnT(0)>000<EnT(1)>2<EnT(2)>\n");
    ASSERT_TRUE(waitUntil([&] { return rig.handled.size() == 1; }));
    // Well past the timeout the connection is still up.
    waitUntil([] { return false; }, 900);
    EXPECT_TRUE(rig.soc.isConnected());
    EXPECT_TRUE(rig.login.calls.isEmpty());
}

TEST(Connection, FailedRoomEntriesWhileReconnectingKeepCounting)
{
    FakeServer server;
    Rig rig(handDriven());
    ASSERT_NO_FATAL_FAILURE(enterRoom(rig, server));
    rig.soc.connectionLost();
    EXPECT_EQ(rig.room.attempts, QStringLiteral("0"));

    int logins = 0;
    rig.login.onLoginButton = [&] { ++logins; };
    rig.soc.tmr7Timer();
    EXPECT_EQ(rig.room.attempts, QStringLiteral("1"));
    // That attempt's room entry hid the reconnect panel and then failed; the session
    // runs the loss again.
    rig.room.panel = false;
    rig.soc.connectionLost();
    EXPECT_EQ(rig.room.attempts, QStringLiteral("1"));
    EXPECT_TRUE(rig.room.panel);

    // A count past the last attempt (as an older run could leave) still ends.
    rig.room.attempts = QStringLiteral("51");
    rig.soc.tmr7Timer();
    EXPECT_EQ(logins, 1);
    ASSERT_EQ(rig.alerts.shown.size(), 1);
    EXPECT_EQ(rig.alerts.shown[0].title, QStringLiteral("تعذر الاتصال .."));

    // Once the room has been entered again, the next loss counts from zero.
    rig.login.onLoginButton = {};
    ASSERT_NO_FATAL_FAILURE(enterRoom(rig, server));
    rig.soc.connectionLost();
    EXPECT_EQ(rig.room.attempts, QStringLiteral("0"));
}

TEST(Connection, ReconnectWithSpeakersMutedSendsTheMuteLineAfterTheLogin)
{
    FakeServer server;
    Deployment slow;
    slow.reconnectMs = 3600000; // the tick is driven by hand
    Rig rig(slow);
    rig.login.portText = QString::number(server.port());
    rig.room.enter();
    rig.room.muted = true;
    rig.room.panel = true;
    rig.soc.ReConnect = true;
    rig.soc.tmr7Timer();
    EXPECT_EQ(rig.room.attempts, QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return server.lines().size() == 2; }));
    EXPECT_TRUE(server.lines()[0].startsWith("*"));
    EXPECT_EQ(server.lines()[1], QByteArray("**Mute(Btn)**<Mv(@)Mv>*Sfile*01*Sfile*1Ali*Sfile*27*Sfile*3\r"));
}

TEST(Connection, LoggingInAgainClosesTheOldConnectionFirst)
{
    FakeServer server;
    Rig rig;
    rig.login.portText = QString::number(server.port());
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.peers.size() == 1 && server.lines().size() == 1; }));
    QTcpSocket *first = server.last();
    rig.soc.loginAttempt();
    ASSERT_TRUE(waitUntil([&] { return server.peers.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return first->state() != QAbstractSocket::ConnectedState; }));
    // Lines on the old connection no longer reach the dispatcher.
    ASSERT_TRUE(waitUntil([&] { return rig.soc.isConnected(); }));
    server.last()->write("new<Mv(@)Mv>\n");
    ASSERT_TRUE(waitUntil([&] { return rig.handled.size() == 1; }));
    EXPECT_EQ(rig.handled.first(), QStringLiteral("new<Mv(@)Mv>"));
}

} // namespace
