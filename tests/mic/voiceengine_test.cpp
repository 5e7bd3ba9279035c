// The voice switch and direction, the voice connections and the send connection's
// retries, against local sockets (no audio device is needed).

#include "media/voiceengine.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace tarnelo;
using namespace tarnelo::media;
using Direction = VoiceEngine::Direction;

namespace {

// A port on which nothing listens: taken and given back.
quint16 deadPort()
{
    // Port 0 lets the system pick a free port; the listener closes when `server` goes out of
    // scope, so connections to the returned port are refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

TEST(VoiceEngine, AServiceThatIsNotThereIsAskedAgainAfterGrowingPauses)
{
    const quint16 port = deadPort();
    // The engine adds 2500 to the room it is given, so port − 2500 reaches this port; the assert
    // keeps that room from going negative.
    ASSERT_GT(port, 2500);
    VoiceEngine engine;
    engine.setEndpoint("127.0.0.1", QString::number(port - 2500));
    engine.setDirection(Direction::Send);
    engine.setSwitch(true);
    QList<int> pauses;
    test::waitUntil(
        [&] {
            // A pause is recorded only when it changes, so a pause seen over several polls counts
            // once; 0, which holds while a connection is being tried, is skipped.
            if (pauses.isEmpty() || pauses.last() != engine.retryPauseMs())
                if (engine.retryPauseMs() > 0)
                    pauses << engine.retryPauseMs();
            return pauses.size() >= 4;
        },
        10000);
    // Each pause doubles the last; the first three add up to 1750 ms before 2000 shows, well
    // inside the 10 s wait.
    EXPECT_EQ(pauses, (QList<int>{250, 500, 1000, 2000}));
    EXPECT_FALSE(engine.isSendConnected());
    engine.setSwitch(false);
}

TEST(VoiceEngine, TheSwitchRunsOnlyOnChangesAndOnlyWithADirection)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    // Every pending connection is drained and counted; the sockets stay children of the server.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (server.nextPendingConnection())
            ++accepted;
    });
    VoiceEngine engine;
    engine.setEndpoint("127.0.0.1", QString::number(server.serverPort() - 2500));

    // No direction has been set, so switching on has nothing to open.
    engine.setSwitch(true); // neither direction: nothing opens
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(accepted, 0);
    engine.setSwitch(false);

    engine.setDirection(Direction::Receive);
    engine.setSwitch(true);
    engine.setSwitch(true); // already on: runs nothing
    EXPECT_TRUE(test::waitUntil([&] { return engine.isReceiveConnected(); }));
    test::waitUntil([] { return false; }, 300);
    // After the extra wait there is still only one connection, so the second setSwitch(true)
    // opened nothing more.
    EXPECT_EQ(accepted, 1);
    engine.setSwitch(false);
    // Checked at once, without a wait, so switching off closes the receive connection immediately.
    EXPECT_FALSE(engine.isReceiveConnected());
}

TEST(VoiceEngine, BothVoiceConnectionsSendWithoutWaitingToFillAPacket)
{
    // Small writes of sound must leave at once, not wait for more to join them.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        // The accepted sockets stay open until the server is destroyed, so the engine's side stays
        // connected while it is inspected.
        while (QTcpSocket *s = server.nextPendingConnection())
            s->setParent(&server);
    });
    for (Direction direction : {Direction::Send, Direction::Receive}) {
        SCOPED_TRACE(direction == Direction::Send ? "send" : "receive");
        VoiceEngine engine;
        engine.setEndpoint("127.0.0.1", QString::number(server.serverPort() - 2500));
        engine.setDirection(direction);
        engine.setSwitch(true);
        ASSERT_TRUE(test::waitUntil([&] {
            return direction == Direction::Send ? engine.isSendConnected() : engine.isReceiveConnected();
        }));
        int connected = 0;
        // Only the engine's connected child sockets are checked; exactly one must exist for the
        // chosen direction.
        for (QTcpSocket *socket : engine.findChildren<QTcpSocket *>()) {
            if (socket->state() != QAbstractSocket::ConnectedState)
                continue;
            ++connected;
            int noDelay = 0;
            socklen_t length = sizeof noDelay;
            // TCP_NODELAY is read from the native descriptor; a nonzero value means small writes
            // are not held back to be joined.
            ASSERT_EQ(getsockopt(int(socket->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
            EXPECT_NE(noDelay, 0);
        }
        EXPECT_EQ(connected, 1);
        engine.setSwitch(false);
    }
}

TEST(VoiceEngine, MutedSpeakersKeepAReceiveStartOff)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    int accepted = 0;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (server.nextPendingConnection())
            ++accepted;
    });
    VoiceEngine engine;
    engine.setEndpoint("127.0.0.1", QString::number(server.serverPort() - 2500));
    engine.setSpeakerMutedSource([] { return true; });
    engine.setDirection(Direction::Receive);
    engine.setSwitch(true);
    // With speakers muted, a receive direction and the switch on still leave the engine off, and
    // no connection is made.
    EXPECT_FALSE(engine.isOn());
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(accepted, 0);
}

TEST(VoiceEngine, WithoutAMicrophoneTheSendStreamStillConnectsAndRecordsNothing)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> accepted;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            accepted << s;
    });
    VoiceEngine engine;
    int changes = 0;
    QObject::connect(&engine, &VoiceEngine::devicesChanged, [&] { ++changes; });
    engine.setDevices(std::make_shared<WithoutInputDevices>());
    // Each setDevices call emits devicesChanged once: 1 here, then 2 after the reset below.
    EXPECT_EQ(changes, 1); // the lists are shown again
    EXPECT_FALSE(engine.devices().hasInput());
    EXPECT_TRUE(engine.inputNames().isEmpty());
    EXPECT_EQ(engine.outputNames(), SystemAudioDevices().outputNames()); // the speakers are untouched

    engine.setEndpoint("127.0.0.1", QString::number(server.serverPort() - 2500));
    engine.setDirection(Direction::Send);
    engine.setSwitch(true);
    // The send connection does not depend on having an input: it connects, but nothing is
    // recorded.
    ASSERT_TRUE(test::waitUntil([&] { return engine.isSendConnected(); }));
    EXPECT_FALSE(engine.isRecording());
    // Choosing a device by number finds none either, and nothing is sent.
    engine.setInputDevice(0);
    EXPECT_FALSE(engine.isRecording());
    test::waitUntil([] { return false; }, 300);
    // With no recording, 0 bytes reach the connection even after 300 ms.
    EXPECT_EQ(engine.sentBytes(), 0);
    engine.setSwitch(false);

    // Back to the system's devices.
    engine.setDevices(nullptr);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(engine.inputNames(), SystemAudioDevices().inputNames());
}

TEST(VoiceEngine, ARoomWhosePortWouldPass65535OpensNothing)
{
    VoiceEngine engine;
    engine.setEndpoint("127.0.0.1", "63036");
    engine.setDirection(Direction::Send);
    engine.setSwitch(true);
    test::waitUntil([] { return false; }, 300);
    EXPECT_FALSE(engine.isSendConnected());
    // The room maps to no port, so no connection is tried and no retry pause is set, unlike the
    // refused port in the first test.
    EXPECT_EQ(engine.retryPauseMs(), 0);
}

} // namespace
