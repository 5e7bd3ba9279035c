#include "roomserver.h"

#include "linerules.h"

#include "adminlines.h"
#include "logbook.h"
#include "login.h"
#include "banorders.h"
#include "opaqueids.h"
#include "voicerelay.h"
#include "webcamframes.h"

#include <session/connectionform.h>
#include <session/machineid.h>

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QTcpSocket>

#include <limits>

namespace tarnelo::service {

using wire::LineBuilder;

namespace {

QString withSeparator(const QString &token)
{
    return token + wire::kSeparator;
}

} // namespace

// ---------------------------------------------------------------------------------

RoomServer::RoomServer(Store &store, int room, RoomLimits limits, QObject *parent)
    : QObject(parent), m_refusedConnections(QStringLiteral("room %1 control port").arg(room)),
      m_overdueLogins(QStringLiteral("room %1 control port").arg(room), QStringLiteral("closed")),
      m_hurriedLogins(QStringLiteral("room %1 logins").arg(room)), m_store(store), m_room(room), m_limits(limits),
      m_control(QStringLiteral("room %1 control port").arg(room))
{
    m_voice = std::make_unique<VoiceRelay>(
        [this] {
            // Asked at every piece of sound a speaker sends: the addresses are compared as
            // stored (in their plain form), and only the speakers' are counted.
            QList<Speaker> speakers;
            for (const auto &c : m_clients) {
                if (!c->loggedIn || c->closing || (c->user.mic != 1 && c->user.mic != -1))
                    continue;
                const QString &at = c->user.address;
                const auto sessions = std::count_if(m_clients.begin(), m_clients.end(), [&at](const auto &o) {
                    return o->loggedIn && !o->closing && o->user.address == at;
                });
                speakers << Speaker{c->user.name, QHostAddress(at), c->user.micSinceMs, sessions > 1};
            }
            return speakers;
        },
        [this](const QHostAddress &address) {
            int sessions = 0;
            for (const auto &c : m_clients)
                if (c->loggedIn && !c->closing && plainAddress(QHostAddress(c->user.address)) == address)
                    ++sessions;
            return sessions;
        },
        limits.writeLimitBytes);
    m_clock.start();
    connect(&m_control, &QTcpServer::newConnection, this, &RoomServer::onNewConnection);
    const int shortest = limits.pending.deadlineMs > 0 ? std::min(limits.idleTimeoutMs, limits.pending.deadlineMs)
                                                       : limits.idleTimeoutMs;
    m_idleTimer.setInterval(std::clamp(shortest / 4, 100, 1000));
    connect(&m_idleTimer, &QTimer::timeout, this, &RoomServer::checkIdle);
}

RoomServer::~RoomServer()
{
    for (auto &c : m_clients) {
        if (!c->socket)
            continue; // handed over to close by itself
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool RoomServer::listen(const QHostAddress &address, quint16 controlPort, QString *error)
{
    const int voice = m_room + 2500;
    if (voice > 65535) {
        if (error)
            *error = QStringLiteral("room %1: its voice port %2 is not a port").arg(m_room).arg(voice);
        return false;
    }
    if (!m_control.listen(address, controlPort)) {
        if (error)
            *error = QStringLiteral("room %1: control port %2: %3")
                         .arg(m_room)
                         .arg(controlPort)
                         .arg(m_control.errorString());
        return false;
    }
    if (!m_voice->listen(address, quint16(voice), error)) {
        m_control.close();
        return false;
    }
    m_idleTimer.start();
    return true;
}

quint16 RoomServer::controlPort() const
{
    return m_control.serverPort();
}
quint16 RoomServer::voicePort() const
{
    return m_voice->port();
}

QList<const UserState *> RoomServer::users() const
{
    QList<const UserState *> result;
    for (const auto &c : m_clients)
        if (c->loggedIn && !c->closing)
            result << &c->user;
    return result;
}

const UserState *RoomServer::user(const QString &name) const
{
    for (const auto &c : m_clients)
        if (c->loggedIn && !c->closing && c->user.name == name)
            return &c->user;
    return nullptr;
}

bool RoomServer::hasSessionFrom(const QHostAddress &address) const
{
    const QString plain = plainAddress(address).toString();
    for (const UserState *u : users())
        if (u->address == plain)
            return true;
    return false;
}

QStringList RoomServer::pageRecords() const
{
    QStringList lines;
    const qint64 now = nowMs();
    for (const UserState *u : users())
        lines << pageRecord(shown(*u), now);
    return lines;
}

UserState RoomServer::shown(const UserState &user) const
{
    // Relaying plainly, orders travel with the values the senders' lists show; the
    // target's client only knows them for its own in their real form.
    return m_plainRelay ? user : opaqueIds().publicView(user);
}

QStringList RoomServer::settings() const
{
    if (auto info = m_store.room(m_room))
        return info->settings;
    return defaultSettings(m_room);
}

ClientConnection *RoomServer::findClient(const QString &name)
{
    for (auto &c : m_clients)
        if (c->loggedIn && !c->closing && c->user.name == name)
            return c.get();
    return nullptr;
}

QList<ClientConnection *> RoomServer::roomClients()
{
    QList<ClientConnection *> result;
    for (auto &c : m_clients)
        if (c->loggedIn && !c->closing)
            result << c.get();
    return result;
}

void RoomServer::onNewConnection()
{
    while (QTcpSocket *socket = m_control.nextPendingConnection()) {
        // An address gets a few connections that have not logged in yet, enough for the
        // people behind it who connect at the same moment; more are closed at once, so
        // that idle connections from one place cannot take the descriptors of all.
        const QString from = plainAddress(socket->peerAddress()).toString();
        if (m_limits.pending.perAddress > 0) {
            const auto waiting = std::count_if(m_clients.begin(), m_clients.end(), [&from](const auto &c) {
                return !c->loggedIn && !c->closing && c->socket && c->user.address == from;
            });
            if (waiting >= m_limits.pending.perAddress) {
                m_refusedConnections.refused(
                    from, QStringLiteral("%1 of its connections have not logged in yet").arg(waiting), steadyMs());
                socket->abort();
                socket->deleteLater();
                continue;
            }
        }
        auto client = std::make_unique<ClientConnection>();
        client->socket = socket;
        client->user.address = from; // replaced by the user's record at the login
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->lastSeen.start();
        client->connectedAt.start();
        client->guard = FloodGuard(m_limits.flood);
        ClientConnection *raw = client.get();
        m_clients.push_back(std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            raw->closing = true;
            reap();
        });
    }
}

void RoomServer::onReadyRead(ClientConnection *client)
{
    if (client->closing) {
        if (client->socket)
            client->socket->readAll();
        return;
    }
    client->reader.feed(client->socket->readAll());
    // Only whole lines show that the client is there: a byte now and then without a
    // line end does not keep a connection open.
    // Lines the reader skipped for being too long count as strikes too.
    while (client->tooLongSeen < client->reader.droppedLines() && !client->closing) {
        ++client->tooLongSeen;
        client->lastSeen.restart();
        judge(client, client->guard.strike(m_clock.elapsed()));
    }
    while (!client->closing) {
        auto line = client->reader.next();
        if (!line)
            break;
        client->lastSeen.restart();
        handleLine(client, *line);
    }
}

bool RoomServer::withinBudget(ClientConnection *client, const QString &line)
{
    const qint64 now = m_clock.elapsed();
    // Repairing invalid UTF-8 can make a line three times longer than it came in; a line
    // that no longer fits the clients' line limit would be dropped by every one of them.
    // Writing such lines is no cheaper for the service than a flood, so each is a strike.
    if (wire::utf8Length(line) > wire::kMaxInboundLine)
        return judge(client, client->guard.strike(now));
    QString kind = QStringLiteral("login");
    if (client->loggedIn) {
        kind = wire::messageToken(line);
        // The keep-alive never reaches the room, but answering it costs as much as
        // relaying a line: it has a small bucket of its own.
        if (kind != kKeepAliveKind && kind != QLatin1String("**Ma(1)**") && !lineRules().contains(kind))
            kind.clear();
    }
    return judge(client, client->guard.take(kind, now));
}

bool RoomServer::judge(ClientConnection *client, FloodGuard::Verdict verdict)
{
    switch (verdict) {
    case FloodGuard::Verdict::Pass:
        return true;
    case FloodGuard::Verdict::Drop:
        return false;
    case FloodGuard::Verdict::Disconnect:
        break;
    }
    if (client->closing)
        return false;
    qWarning().noquote() << QStringLiteral("room %1: %2 (%3) disconnected for flooding after %4 dropped lines")
                                .arg(m_room)
                                .arg(client->loggedIn ? client->user.name : QStringLiteral("-"),
                                     client->socket ? client->socket->peerAddress().toString() : QString())
                                .arg(client->guard.dropped());
    client->closing = true;
    if (client->socket)
        client->socket->abort();
    reap();
    return false;
}

void RoomServer::handleLine(ClientConnection *client, const QString &line)
{
    if (!withinBudget(client, line))
        return;
    if (client->loggedIn)
        handleRoomLine(client, line);
    else if (!client->loginWait) // lines while a login waits for its turn are not looked at
        handleLogin(client, line);
}

void RoomServer::send(ClientConnection *client, const QString &line)
{
    if (client->closing)
        return;
    // What the kernel takes at once does not count against the reader.
    writeNow(*client->socket, wire::encodeLine(line));
    if (client->socket->bytesToWrite() > m_limits.writeLimitBytes) {
        // A reader this far behind would hold the whole room back: let it go.
        client->closing = true;
        client->socket->abort();
        reap();
    }
}

void RoomServer::sendToRoom(const QString &line)
{
    if (m_quiet)
        return;
    for (ClientConnection *c : roomClients())
        send(c, line);
}

bool RoomServer::recordLogin(const UserState &who, int rank, const QString &result)
{
    if (m_logins && !m_logins->keepRecord(who.address, steadyMs()))
        return false;
    LoginRecord record;
    record.room = m_room;
    record.name = who.name;
    record.address = who.address;
    record.machine = who.machine;
    record.rank = rank;
    record.result = result;
    m_store.recordLogin(record);
    return true;
}

void RoomServer::refuse(ClientConnection *client, const QString &replyLine, const QString &token, const UserState &who)
{
    recordLogin(who, 0, token); // a refused login has no rank
    send(client, replyLine);
    if (client->closing)
        return;
    // Let the reply reach the client before the connection closes.
    closeGracefully(client);
}

void RoomServer::closeGracefully(ClientConnection *client)
{
    client->closing = true;
    QTcpSocket *socket = client->socket;
    client->socket = nullptr;
    socket->disconnect(this);
    socket->setParent(this); // gone at the latest with the room
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    reap();
}

int RoomServer::talkDuration(int rank) const
{
    const QStringList s = settings();
    const int slotIndex = slot::TalkGuests + std::clamp(rank, 0, 4);
    return s.value(slotIndex).toInt();
}

void RoomServer::handleRoomLine(ClientConnection *client, const QString &line)
{
    const QString token = wire::messageToken(line);
    client->user.expireMute(nowMs());
    if (token == QLatin1String("**ChAck**")) {
        send(client, withSeparator(token));
        return;
    }
    if (token == QLatin1String("**Ma(1)**")) {
        if (wire::field(line, wire::sfile, 0) == client->user.name && wire::field(line, wire::sfile, 1) == roomText())
            raiseHand(client);
        return;
    }
    const auto it = lineRules().constFind(token);
    if (it == lineRules().constEnd())
        return;
    const LineRule &rule = *it;
    if (m_plainRelay && !answeredHere(token)) {
        relayPlainly(client, line, rule);
        return;
    }
    if (!accepts(*client, line, rule))
        return;
    const QString targetName = rule.target.read(line);
    if (rule.before && !rule.before(*this, *client, line))
        return;

    QString out = rule.rewrite ? rule.rewrite(*client, line) : line;
    // An order names its target's machine as the sender's user list shows it (opaque);
    // the target's client knows the order is aimed at it by its own real machine
    // identifier, so the target alone gets its own values back in the real form. No
    // relayed line carries a real identifier: the moderator's own machine, the end of a
    // mute's, and any real value in the machine and address fields of an order or an
    // unban reach the others opaque; the sender gets its own values back.
    const bool order = rule.target.valid() && !rule.rewrite;
    const bool concealed = !rule.rewrite;
    if (concealed)
        out = opaqueIds().concealLine(token, withOrderSeconds(token, out), client->user);
    if (out.isEmpty() || (out != line && wire::utf8Length(out) > wire::kMaxInboundLine))
        return;
    // A moderator on the target's own machine keeps the opaque value in return: revealed,
    // it would name the target by a machine that no row of the moderator's list shows.
    const ClientConnection *targetClient = order ? findClient(targetName) : nullptr;
    const bool sharesTargetMachine =
        targetClient && targetClient != client && targetClient->user.machine == client->user.machine;
    auto deliver = [&](ClientConnection *c) {
        const bool own = (order && c->user.name == targetName) || (concealed && c == client && !sharesTargetMachine);
        send(c, own ? opaqueIds().revealRecipient(out, c->user) : out);
        ++m_relayed;
    };
    if (rule.scope == Scope::Room) {
        for (ClientConnection *c : roomClients())
            deliver(c);
    } else if (rule.scope == Scope::Viewers) {
        deliver(client);
        const QStringList viewers = m_webcams ? m_webcams->viewers(m_room, client->user.name) : QStringList();
        for (ClientConnection *c : roomClients())
            if (c != client && viewers.contains(c->user.name))
                deliver(c);
    } else {
        deliver(client);
        if (targetName != client->user.name)
            if (ClientConnection *target = findClient(targetName))
                deliver(target);
    }
    if (const auto entry = reportEntry(token, line, targetName))
        recordAction(client->user.name, entry->code, entry->appliedOn);
    if (rule.after && !client->closing)
        rule.after(*this, *client, line);
}

bool RoomServer::accepts(const ClientConnection &client, const QString &line, const LineRule &rule) const
{
    // A line without a room field (the profile and password lines) is about its sender.
    if (rule.room.valid() && rule.room.read(line) != roomText())
        return false;
    if (rule.sender.valid() && rule.sender.read(line) != client.user.name)
        return false;
    if (client.user.rank < rule.minRank || (rule.privilege && !hasPrivilege(client.user, rule.privilege)))
        return false;
    return !rule.outranksTarget || outranks(client.user.rank, targetRank(rule.target.read(line)));
}

bool RoomServer::answeredHere(const QString &token)
{
    // Lines that carry passwords or a profile: the service carries them out and tells
    // the room itself, whatever the relay mode.
    static const QSet<QString> tokens{QStringLiteral("**Adm(Pri)**"),
                                      QStringLiteral("**Adm(edt)**"),
                                      QStringLiteral("**Adm(Del)**"),
                                      QStringLiteral("**Clear(Log)**"),
                                      QStringLiteral("**Clear(ALog)**"),
                                      QStringLiteral("**change(account)**"),
                                      QStringLiteral("**password(account)**"),
                                      QStringLiteral("**change(Password)admin**"),
                                      QStringLiteral("**change(Password)root**"),
                                      QStringLiteral("**change(Password)master**")};
    return tokens.contains(token);
}

void RoomServer::relayPlainly(ClientConnection *client, const QString &line, const LineRule &rule)
{
    // Every client of the room, the sender included, gets the line as it was written,
    // whatever room or user it names: each client decides what concerns it.
    for (ClientConnection *c : roomClients()) {
        send(c, line);
        ++m_relayed;
    }
    // The service's own record of the room (queue, mutes, bans, settings, webcam
    // grants) follows the lines it would have accepted, without sending anything more.
    if (client->closing || !accepts(*client, line, rule))
        return;
    bool kept = true;
    if (rule.before) {
        m_quiet = true;
        kept = rule.before(*this, *client, line);
        m_quiet = false;
    }
    if (!kept)
        return;
    const QString token = wire::messageToken(line);
    const QString targetName = rule.target.read(line);
    if (const auto entry = reportEntry(token, line, targetName))
        recordAction(client->user.name, entry->code, entry->appliedOn);
    if (rule.after && !client->closing)
        rule.after(*this, *client, line);
}

void RoomServer::recordAction(const QString &administrator, int code, const QString &appliedOn)
{
    if (m_log)
        m_log->addReport(m_room, administrator, code, appliedOn, QDateTime::currentSecsSinceEpoch());
}

void RoomServer::noteLeft(ClientConnection &client)
{
    if (m_log && client.historyId)
        m_log->loginEnded(client.historyId, QDateTime::currentSecsSinceEpoch());
    client.historyId = 0;
    countTalk(client.user, nowMs(), false); // a talk still going ends with the stay
    m_openVotes.remove(client.user.name);
}

std::optional<int> RoomServer::targetRank(const QString &name) const
{
    for (const auto &c : m_clients)
        if (c->loggedIn && !c->closing && c->user.name == name)
            return c->user.rank;
    // Somebody not present (a ban from the lists): the rank of their account, if any.
    if (const auto account = m_store.account(m_room, name))
        return account->rank;
    return std::nullopt;
}

bool RoomServer::outranks(int moderator, std::optional<int> target)
{
    if (!target)
        return true;
    // The two master ranks cannot act on each other.
    const bool masters = (moderator == 4 || moderator == 5) && (*target == 4 || *target == 5);
    return !masters && *target < moderator;
}

void RoomServer::rememberMute(const UserState &u)
{
    StoredMute m;
    m.room = m_room;
    m.machine = u.machine;
    m.name = u.name;
    m.text = u.muteText;
    m.priv = u.mutePrivate;
    m.mic = u.muteMic;
    m.cam = u.muteCam;
    m.untilMs = u.muteUntilMs;
    m_store.setMute(m);
}

void RoomServer::startTurn(UserState &user, int rank)
{
    user.turnStartMs = nowMs();
    user.turnSeconds = talkDuration(rank);
}

void RoomServer::raiseHand(ClientConnection *client)
{
    UserState &u = client->user;
    if (u.mic != 0 || u.muteMic)
        return;
    const QString policy = settings().value(slot::WhoCanTalk);
    if (policy == QLatin1String("3") || (policy == QLatin1String("1") && u.rank < 1) ||
        (policy == QLatin1String("2") && u.rank < 2))
        return;
    int holder = 0, last = 1;
    for (const UserState *o : users()) {
        if (o->mic == 1)
            holder = 1;
        last = std::max(last, o->mic);
    }
    u.micSinceMs = nowMs();
    if (!holder) {
        u.mic = 1;
        startTurn(u, u.rank);
        speakersChanged();
    } else {
        u.mic = last + 1;
    }
    announcePlace(u);
}

void RoomServer::announcePlace(const UserState &u)
{
    sendToRoom(LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile).add(u.name).add(u.mic).build());
}

void RoomServer::releaseMic(const QString &name)
{
    if (ClientConnection *who = findClient(name))
        releaseMicOf(who->user);
}

void RoomServer::releaseMicOf(UserState &user)
{
    const int old = user.mic;
    user.mic = 0;
    if (old == 1 || old >= 2) {
        for (ClientConnection *c : roomClients()) {
            int &mic = c->user.mic;
            if (&c->user != &user && mic > old && mic > 1) {
                --mic;
                if (mic == 1) {
                    c->user.micSinceMs = nowMs();
                    startTurn(c->user, c->user.rank);
                }
            }
        }
    }
    speakersChanged();
}

void RoomServer::speakersChanged()
{
    const qint64 now = nowMs();
    for (ClientConnection *c : roomClients())
        countTalk(c->user, now);
    m_voice->speakersChanged();
}

void RoomServer::countTalk(UserState &user, qint64 now, bool present)
{
    const bool talking = present && (user.mic == 1 || user.mic == -1);
    if (talking && !user.talkSinceMs) {
        user.talkSinceMs = now;
    } else if (!talking && user.talkSinceMs) {
        if (m_log)
            m_log->addTalkSeconds(profileScope(m_store, m_room, user.name), user.name, (now - user.talkSinceMs) / 1000);
        user.talkSinceMs = 0;
    }
}

void RoomServer::endUser(const QString &name)
{
    ClientConnection *who = findClient(name);
    if (!who)
        return;
    if (who->user.mic != 0) {
        releaseMic(name);
        sendToRoom(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(roomText()).build());
    }
    // The user's own copy of the leave makes its client end itself.
    sendToRoom(LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(name).build());
    noteLeft(*who);
    who->loggedIn = false;
    emit userLeft(name);
    if (!who->closing && who->socket)
        closeGracefully(who);
    m_voice->sessionsChanged();
}

void RoomServer::reap()
{
    if (m_reapQueued)
        return;
    m_reapQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reapQueued = false;
        bool sessionsLeft = false;
        // Leaving may overflow another slow reader, which then closes too: go on until
        // no closing connection is left.
        for (;;) {
            auto it = std::find_if(m_clients.begin(), m_clients.end(), [](const auto &c) { return c->closing; });
            if (it == m_clients.end())
                break;
            std::unique_ptr<ClientConnection> gone = std::move(*it);
            m_clients.erase(it);
            if (gone->socket) {
                gone->socket->disconnect(this);
                gone->socket->abort();
                gone->socket->deleteLater();
                gone->socket = nullptr;
            }
            if (!gone->loggedIn)
                continue;
            noteLeft(*gone);
            const QString name = gone->user.name;
            if (gone->user.mic != 0) {
                releaseMicOf(gone->user);
                sendToRoom(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(roomText()).build());
            }
            sendToRoom(LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(name).build());
            emit userLeft(name);
            sessionsLeft = true;
        }
        // Voice connections kept open by sessions that have gone go with them.
        if (sessionsLeft)
            m_voice->sessionsChanged();
    });
}

void RoomServer::endOverdueTurns()
{
    // The holder's own client gives the microphone back when the turn runs out; one
    // that goes on past its time (and a little slack for the line to arrive) is cut off.
    const qint64 now = nowMs();
    for (ClientConnection *c : roomClients()) {
        const UserState &u = c->user;
        if (u.mic != 1 || u.turnSeconds <= 0 || now - u.turnStartMs < qint64(u.turnSeconds) * 1000 + kTurnSlackMs)
            continue;
        const QString name = u.name;
        releaseMicOf(c->user);
        sendToRoom(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(roomText()).build());
    }
}

void RoomServer::checkIdle()
{
    endOverdueTurns();
    const qint64 now = steadyMs();
    bool any = false;
    for (auto &c : m_clients) {
        if (c->closing)
            continue;
        // A login waiting for its turn is bounded by the longest wait and then decided.
        const bool overdue = !c->loggedIn && !c->loginWait && m_limits.pending.deadlineMs > 0 &&
                             c->connectedAt.elapsed() > m_limits.pending.deadlineMs;
        if (overdue)
            m_overdueLogins.refused(
                c->user.address, QStringLiteral("no login within %1 s").arg(m_limits.pending.deadlineMs / 1000.0), now);
        if (overdue || c->lastSeen.elapsed() > m_limits.idleTimeoutMs) {
            c->closing = true;
            any = true;
        }
    }
    if (any)
        reap();
    m_refusedConnections.sweep(now);
    m_overdueLogins.sweep(now);
    m_hurriedLogins.sweep(now);
    m_voice->sweep(now);
    if (m_logins)
        m_logins->sweep(now);
}

} // namespace tarnelo::service
