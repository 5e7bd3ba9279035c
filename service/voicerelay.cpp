/*
 * Accepts TCP connections on a voice port and forwards the bytes of the connection tied to a
 * current speaker to the listening connections. The relay owns a record for each connection in a
 * list; each socket is taken out of the server's ownership and freed by the relay. Speakers are
 * read fresh from the supplied source on every write and in speakersChanged. Removal is deferred:
 * handlers only mark a record as closing and call reap, which erases marked records on a later
 * event-loop turn, so no entry disappears while a loop or a signal is using it.
 */
#include "voicerelay.h"

#include <QTcpSocket>
#include <QTimer>

namespace tarnelo::service {

QHostAddress plainAddress(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

VoiceRelay::VoiceRelay(SpeakerSource speakers, qint64 writeLimit, QObject *parent)
    : QObject(parent), m_speakers(std::move(speakers)), m_writeLimit(writeLimit)
{
    connect(&m_server, &QTcpServer::newConnection, this, &VoiceRelay::onNewConnection);
}

VoiceRelay::~VoiceRelay()
{
    // Signals are cut before abort so that the disconnected handler cannot call reap on a relay
    // that is being destroyed.
    for (auto &c : m_connections) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool VoiceRelay::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (m_server.listen(address, port))
        return true;
    if (error)
        *error = QStringLiteral("voice port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void VoiceRelay::speakersChanged()
{
    const QList<Speaker> speakers = m_speakers();
    for (auto &c : m_connections) {
        if (c->speaker.isEmpty())
            continue;
        const bool still =
            std::any_of(speakers.begin(), speakers.end(), [&](const Speaker &s) { return s.name == c->speaker; });
        if (!still)
            c->speaker.clear();
    }
}

void VoiceRelay::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        // The socket is taken out of the server's ownership; reap or the destructor frees it.
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Connection *raw = c.get();
        m_connections.push_back(std::move(c));
        // raw stays valid while the record is listed, and reap disconnects the socket before
        // erasing the record.
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            raw->closing = true;
            reap();
        });
    }
}

void VoiceRelay::onReadyRead(Connection *c)
{
    // The socket is read even when closing so that its buffer is drained.
    const QByteArray bytes = c->socket->readAll();
    if (bytes.isEmpty() || c->closing)
        return;
    // A connection is marked as a sender on its first bytes, whether tied or not, so it is never
    // written to afterwards.
    c->sender = true;
    const QList<Speaker> speakers = m_speakers();
    const Speaker *speaker = nullptr;
    if (!c->speaker.isEmpty()) {
        for (const Speaker &s : speakers)
            if (s.name == c->speaker)
                speaker = &s;
        if (!speaker)
            c->speaker.clear();
    }
    if (!speaker) {
        // Tie the connection to the speaker at its address who got the microphone last
        // and has no send connection yet.
        const QHostAddress from = plainAddress(c->socket->peerAddress());
        // For example, with two untied speakers at this address whose micSinceMs are 1000 and
        // 2000, the one at 2000 is chosen.
        for (const Speaker &s : speakers) {
            if (plainAddress(s.address) != from)
                continue;
            const bool taken = std::any_of(m_connections.begin(), m_connections.end(), [&](const auto &o) {
                return o.get() != c && !o->closing && o->speaker == s.name;
            });
            if (!taken && (!speaker || s.micSinceMs > speaker->micSinceMs))
                speaker = &s;
        }
        if (!speaker)
            return; // not a speaker: nobody hears it
        c->speaker = speaker->name;
    }
    const QHostAddress speakerAddress = plainAddress(speaker->address);
    for (auto &o : m_connections) {
        if (o.get() == c || o->sender || o->closing)
            continue;
        if (!speaker->addressShared && plainAddress(o->socket->peerAddress()) == speakerAddress)
            continue;
        o->socket->write(bytes);
        m_relayedBytes += bytes.size();
        // flush tries to write at once; the receiver is closed only if its backlog is still over
        // the limit afterwards.
        if (o->socket->bytesToWrite() > m_writeLimit)
            o->socket->flush();
        if (o->socket->bytesToWrite() > m_writeLimit) {
            o->closing = true;
            o->socket->abort();
            reap();
        }
    }
}

// Requests are coalesced into one pass per event-loop turn, however many connections were marked.
void VoiceRelay::reap()
{
    if (m_reapQueued)
        return;
    m_reapQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reapQueued = false;
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->closing) {
                QTcpSocket *socket = (*it)->socket;
                socket->disconnect(this);
                socket->abort();
                socket->deleteLater();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    });
}

} // namespace tarnelo::service
