/*
 * Relays raw 16-bit PCM voice over its own TCP port. A connection is admitted only from an address
 * that the room reports logged-in sessions for, and only up to a per-session cap. A connection
 * that writes becomes a sender and is tied to a speaker who holds the microphone; its bytes wait
 * in a pending buffer until pump plays them alone or mixes two speakers sample by sample.
 * broadcast writes the result to every connection that does not send. Connections marked closing
 * are erased later by reap, so no entry is freed while a loop or a socket handler still uses it.
 */
#include "voicerelay.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace tarnelo::service {

QHostAddress plainAddress(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

// Samples are native-endian signed 16-bit. The output length is the shorter input cut to whole
// samples: 7 and 10 bytes give 3 samples (6 bytes).
QByteArray mixPcm16(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size()) / 2;
    QByteArray out(n * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i) {
        qint16 x, y;
        // memcpy reads samples without assuming the byte array is aligned for qint16.
        std::memcpy(&x, a.constData() + 2 * i, 2);
        std::memcpy(&y, b.constData() + 2 * i, 2);
        // Clamping keeps loud sums from wrapping: 30000 + 10000 gives 32767, not a negative value.
        const qint16 sum = qint16(std::clamp(int(x) + int(y), -32768, 32767));
        std::memcpy(out.data() + 2 * i, &sum, 2);
    }
    return out;
}

VoiceRelay::VoiceRelay(SpeakerSource speakers, SessionCount sessions, qint64 writeLimit, QObject *parent)
    : QObject(parent), m_speakers(std::move(speakers)), m_sessions(std::move(sessions)), m_writeLimit(writeLimit)
{
    connect(&m_server, &QTcpServer::newConnection, this, &VoiceRelay::onNewConnection);
}

// The sockets have no parent, so the relay deletes them itself. Disconnecting first keeps the
// disconnected signal raised by abort from reaching the reap lambda during destruction.
VoiceRelay::~VoiceRelay()
{
    for (auto &c : m_connections) {
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool VoiceRelay::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // The refusal log and the label use the port actually bound, which differs from the argument
    // when it is 0.
    if (m_server.listen(address, port)) {
        m_refusals = RefusalLog(QStringLiteral("voice port %1").arg(m_server.serverPort()));
        m_server.setPort(QStringLiteral("voice port %1").arg(m_server.serverPort()));
        return true;
    }
    if (error)
        *error = QStringLiteral("voice port %1: %2").arg(port).arg(m_server.errorString());
    return false;
}

void VoiceRelay::speakersChanged()
{
    // A tie whose speaker no longer holds the microphone is dropped, and its unplayed sound is
    // dropped with it so that it never plays late.
    const QList<Speaker> speakers = m_speakers();
    for (auto &c : m_connections) {
        if (c->speaker.isEmpty())
            continue;
        const bool still =
            std::any_of(speakers.begin(), speakers.end(), [&](const Speaker &s) { return s.name == c->speaker; });
        if (!still) {
            c->speaker.clear();
            c->pending.clear();
        }
    }
    pump(speakers);
}

void VoiceRelay::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const QHostAddress from = plainAddress(socket->peerAddress());
        // Without a sessions callback the count is 0, so every connection is refused. With 2
        // sessions, an address may hold 2 × kConnectionsPerSession connections that are not
        // closing.
        const int sessions = m_sessions ? m_sessions(from) : 0;
        const auto open = std::count_if(m_connections.begin(), m_connections.end(),
                                        [&](const auto &o) { return !o->closing && o->address == from; });
        if (sessions <= 0 || open >= qint64(sessions) * kConnectionsPerSession) {
            // Nobody logged in there, or more than the clients there need: not a listener.
            ++m_refused;
            m_refusals.refused(from.toString(),
                               sessions <= 0
                                   ? QStringLiteral("no session from there")
                                   : QStringLiteral("%1 already open for %2 sessions").arg(open).arg(sessions),
                               steadyMs());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->socket = socket;
        c->address = from;
        c->openedMs = QDateTime::currentMSecsSinceEpoch();
        // The socket leaves the server's ownership; from here its lifetime follows the Connection
        // entry and reap. LowDelay sends small voice chunks without waiting to batch them.
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Connection *raw = c.get();
        m_connections.push_back(std::move(c));
        // raw stays valid until reap erases the entry, and reap disconnects the socket from this
        // first, so these lambdas never see a freed Connection.
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            raw->closing = true;
            reap();
        });
    }
}

void VoiceRelay::sessionsChanged()
{
    if (!m_sessions)
        return;
    QHash<QString, qint64> allowed;
    bool any = false;
    // Newest first: the connections a client opened last go, those in use longest stay.
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it) {
        Connection &c = **it;
        if (c.closing)
            continue;
        const QString key = c.address.toString();
        if (!allowed.contains(key))
            allowed.insert(key, qint64(m_sessions(c.address)) * kConnectionsPerSession);
        // The count is taken again on each pass, so connections closed earlier in this loop no
        // longer count. With 3 open and 2 allowed, the newest closes and the next one sees 2.
        qint64 open = 0;
        for (const auto &o : m_connections)
            if (!o->closing && o->address == c.address)
                ++open;
        if (open > allowed.value(key)) {
            c.closing = true;
            c.socket->abort();
            any = true;
        }
    }
    if (any) {
        reap();
        // A closed connection may have been one of the talkers, so the sound waiting is pumped
        // again.
        speakersChanged();
    }
}

const Speaker *VoiceRelay::tie(Connection *c, const QList<Speaker> &speakers)
{
    if (!c->speaker.isEmpty()) {
        for (const Speaker &s : speakers)
            if (s.name == c->speaker)
                return &s;
        c->speaker.clear();
        c->pending.clear();
    }
    // The speaker at this address who got the microphone last, before this connection
    // opened, and has no send connection yet.
    const Speaker *speaker = nullptr;
    for (const Speaker &s : speakers) {
        // A connection opened before the speaker got the microphone is not that speaker's. With
        // speakers at micSince 1000 and 2000 and a connection opened at 2500, it ties to the one
        // at 2000, unless another connection already sends for them.
        if (plainAddress(s.address) != c->address || c->openedMs < s.micSinceMs)
            continue;
        const bool taken = std::any_of(m_connections.begin(), m_connections.end(), [&](const auto &o) {
            return o.get() != c && !o->closing && o->speaker == s.name;
        });
        if (!taken && (!speaker || s.micSinceMs > speaker->micSinceMs))
            speaker = &s;
    }
    if (speaker)
        c->speaker = speaker->name;
    return speaker;
}

void VoiceRelay::onReadyRead(Connection *c)
{
    const QByteArray bytes = c->socket->readAll();
    if (bytes.isEmpty() || c->closing)
        return;
    // A connection that has written is a sender for good, even when no speaker gets tied to it,
    // and receives no broadcast sound.
    c->sender = true;
    const QList<Speaker> speakers = m_speakers();
    if (!tie(c, speakers))
        return; // not a speaker's connection: nobody hears it
    c->pending += bytes;
    pump(speakers);
}

void VoiceRelay::pump(const QList<Speaker> &speakers)
{
    QList<Connection *> talking;
    for (auto &o : m_connections)
        if (!o->closing && !o->speaker.isEmpty())
            talking << o.get();
    auto speakerOf = [&speakers](const Connection *c) -> const Speaker * {
        for (const Speaker &s : speakers)
            if (s.name == c->speaker)
                return &s;
        return nullptr;
    };
    // With two speakers listed, one talker's sound is held until it grows past kMixWaitBytes.
    if (talking.size() == 1) {
        Connection *c = talking.first();
        // With a second speaker whose sound has not come yet, wait a little for it, so
        // that the two are mixed rather than played one after the other.
        const bool partnerDue = speakers.size() >= 2 && c->pending.size() <= kMixWaitBytes;
        if (!c->pending.isEmpty() && !partnerDue) {
            broadcast(c->pending, {speakerOf(c)});
            c->pending.clear();
        }
        return;
    }
    if (talking.size() < 2)
        return;
    // Two speakers: their sound is summed where both have some; a speaker the other has
    // kept waiting too long goes on alone.
    Connection *a = talking.at(0);
    Connection *b = talking.at(1);
    // Only whole samples are mixed: 301 and 500 pending bytes mix 300 and leave 1 and 200. Only
    // the first two talkers, in connection order, are taken.
    const qsizetype both = std::min(a->pending.size(), b->pending.size()) / 2 * 2;
    if (both > 0) {
        broadcast(mixPcm16(a->pending.left(both), b->pending.left(both)), {speakerOf(a), speakerOf(b)});
        a->pending.remove(0, both);
        b->pending.remove(0, both);
    }
    for (Connection *c : {a, b}) {
        if (c->pending.size() > kMixWaitBytes) {
            // The odd trailing byte, if any, stays pending and completes its sample with the next
            // chunk.
            const qsizetype alone = c->pending.size() / 2 * 2;
            broadcast(c->pending.left(alone), {speakerOf(c)});
            c->pending.remove(0, alone);
        }
    }
}

void VoiceRelay::broadcast(const QByteArray &bytes, const QList<const Speaker *> &from)
{
    // The speakers' own players (their address is nobody else's) are left out; worked
    // out once, not for every receiver.
    QList<QHostAddress> ownPlayers;
    for (const Speaker *s : from)
        if (s && !s->addressShared)
            ownPlayers << plainAddress(s->address);
    for (auto &o : m_connections) {
        if (o->sender || o->closing)
            continue;
        // A speaker whose address is shared is not left out, since that would silence the others
        // at that address.
        if (ownPlayers.contains(o->address))
            continue;
        // Out at once rather than at the event loop's next turn.
        writeNow(*o->socket, bytes);
        m_relayedBytes += bytes.size();
        // A receiver holding more than m_writeLimit unsent bytes is aborted. Erasing it is
        // deferred, so this loop's iterator stays valid.
        if (o->socket->bytesToWrite() > m_writeLimit) {
            o->closing = true;
            o->socket->abort();
            reap();
        }
    }
}

void VoiceRelay::reap()
{
    // Many calls within one turn of the event loop queue a single sweep.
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
                // deleteLater lets signal handlers already running for this socket finish before
                // it is freed.
                socket->deleteLater();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    });
}

} // namespace tarnelo::service
