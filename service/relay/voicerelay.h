#pragma once
// The voice port of a room (room number + 2500).
//
// The stream carries no identification, so the service admits and tells connections
// apart by what it knows of the control sessions:
// - a connection is accepted only from an address that holds a logged-in control
//   session in the room, and at most two per such session (a client's send and
//   receive connection); others are closed at once;
// - a connection that writes bytes is a send connection, one that never writes is a
//   receive connection;
// - a send connection is tied to a speaker (the holder of the microphone or the duplex
//   partner) when it first writes, comes from the speaker's address and was opened
//   after the speaker got the microphone: a connection kept open from before the turn,
//   or one that writes without a turn, is not heard. When several speakers share that
//   address, the one who got the microphone last wins.
// - when a session ends, connections of its address beyond what the sessions still
//   there may hold are closed (the newest first), so that none outlives its session;
// - refusals are said in the log once per burst.
// The sound of the tied connections goes, in order, to every receive connection of the
// room. One speaker's bytes pass unchanged; two speakers at once are mixed sample by
// sample (sum with clipping), never interleaved. A connection that has sent audio never
// receives any, and when a speaker's address is not shared with another user of the
// room, receive connections from that address (the speaker's own player) are left out
// as well. A receive connection that falls more than the write limit behind is closed.
#include "connectionguard.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <list>
#include <memory>

class QTcpSocket;

namespace tarnelo::service {

struct Speaker {
    QString name;
    QHostAddress address;
    qint64 micSinceMs = 0;
    bool addressShared = false; // another user of the room connects from the same address
};

class VoiceRelay : public QObject {
    Q_OBJECT
public:
    using SpeakerSource = std::function<QList<Speaker>()>;
    // Logged-in control sessions of the room at an address.
    using SessionCount = std::function<int(const QHostAddress &)>;
    static constexpr int kConnectionsPerSession = 2;
    // While one of two speakers is silent the other is not held back longer than this.
    static constexpr qsizetype kMixWaitBytes = 3200; // 200 ms

    VoiceRelay(SpeakerSource speakers, SessionCount sessions, qint64 writeLimit, QObject *parent = nullptr);
    ~VoiceRelay() override;

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }
    // The microphone changed hands: send connections of former speakers stop counting.
    void speakersChanged();
    // A control session ended: connections that no session holds any more are closed.
    void sessionsChanged();
    // Says in the log how many connections were refused in bursts that are over.
    void sweep(qint64 nowMs) { m_refusals.sweep(nowMs); }

    qint64 relayedBytes() const { return m_relayedBytes; }
    qint64 refusedConnections() const { return m_refused; }
    int openConnections() const { return int(m_connections.size()); }

private:
    struct Connection {
        QTcpSocket *socket = nullptr;
        QHostAddress address;
        qint64 openedMs = 0;
        bool sender = false;
        QString speaker;    // the speaker a send connection is tied to
        QByteArray pending; // sound of a tied connection not relayed yet
        bool closing = false;
    };
    void onNewConnection();
    void onReadyRead(Connection *c);
    const Speaker *tie(Connection *c, const QList<Speaker> &speakers);
    void pump(const QList<Speaker> &speakers);
    void broadcast(const QByteArray &bytes, const QList<const Speaker *> &from);
    void reap();

    SpeakerSource m_speakers;
    SessionCount m_sessions;
    qint64 m_writeLimit;
    GuardedTcpServer m_server{QStringLiteral("voice port")};
    std::list<std::unique_ptr<Connection>> m_connections;
    bool m_reapQueued = false;
    qint64 m_relayedBytes = 0;
    qint64 m_refused = 0;
    RefusalLog m_refusals{QStringLiteral("voice port")};
};

// Peer addresses compared without the IPv4-mapped IPv6 prefix.
QHostAddress plainAddress(const QHostAddress &address);

// Two 16-bit little-endian streams of equal length summed sample by sample, clipped.
QByteArray mixPcm16(const QByteArray &a, const QByteArray &b);

} // namespace tarnelo::service
