#pragma once
// The voice port of a room (room number + 2500).
//
// The stream carries no identification, so the service tells connections apart by
// what they do: a connection that writes bytes is a send connection, one that never
// writes is a receive connection. A send connection is tied to a speaker (the holder
// of the microphone, or the duplex partner) when it first writes while that speaker
// has the microphone and comes from the address of the speaker's control connection;
// when several speakers share that address, the one who got the microphone last wins.
// Bytes of a send connection that is not tied to a current speaker are dropped, so
// nobody but the speakers is heard. The bytes of a tied send connection are written,
// unchanged and in order, to every receive connection of the room; a connection that
// has sent audio never receives any, and when the speaker's address is not shared with
// another user of the room, receive connections from that address (the speaker's own
// player) are left out as well. A receive connection that falls more than the write
// limit behind is closed.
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
    VoiceRelay(SpeakerSource speakers, qint64 writeLimit, QObject *parent = nullptr);
    ~VoiceRelay() override;

    bool listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }
    // The microphone changed hands: send connections of former speakers stop counting.
    void speakersChanged();

    qint64 relayedBytes() const { return m_relayedBytes; }

private:
    struct Connection {
        QTcpSocket *socket = nullptr;
        bool sender = false;
        QString speaker; // the speaker a send connection is tied to
        bool closing = false;
    };
    void onNewConnection();
    void onReadyRead(Connection *c);
    void reap();

    SpeakerSource m_speakers;
    qint64 m_writeLimit;
    QTcpServer m_server;
    std::list<std::unique_ptr<Connection>> m_connections;
    bool m_reapQueued = false;
    qint64 m_relayedBytes = 0;
};

// Peer addresses compared without the IPv4-mapped IPv6 prefix.
QHostAddress plainAddress(const QHostAddress &address);

} // namespace tarnelo::service
