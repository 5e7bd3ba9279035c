#include "roomserver.h"

// Logging in: the session reply, the checks that keep somebody out (bans, places,
// passwords) and the entry into the room.

#include "adminlines.h"
#include "linerules.h"
#include "banorders.h"
#include "logbook.h"
#include "login.h"
#include "opaqueids.h"
#include "voicerelay.h"
#include "webcamframes.h"

#include <session/connectionform.h>
#include <session/machineid.h>

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QTcpSocket>
#include <QTimer>

#include <limits>

namespace tarnelo::service {

using wire::LineBuilder;

namespace {

QString withSeparator(const QString &token)
{
    return token + wire::kSeparator;
}

QString fifteen(QString privileges)
{
    if (privileges.size() > 15)
        privileges.truncate(15);
    while (privileges.size() < 15)
        privileges += QLatin1Char(' ');
    return privileges;
}

} // namespace

// The rank behind a ban: that of whoever made it (their rank now, when they are in the
// room, else their account's). A ban from the command line (it names no user) or by
// somebody unknown stands above every rank.
int RoomServer::banMakerRank(const Ban &ban) const
{
    constexpr int above = std::numeric_limits<int>::max();
    if (ban.byName.isEmpty() || ban.target.isEmpty())
        return above;
    for (const auto &c : m_clients)
        if (c->loggedIn && !c->closing && c->user.name.compare(ban.byName, Qt::CaseInsensitive) == 0)
            return c->user.rank;
    if (const auto account = m_store.account(m_room, ban.byName))
        return account->rank;
    return above;
}

// The ban that keeps this login out, if any. A machine or address ban never stops an
// account (with its right password) whose rank is at or above the rank of whoever
// made the ban: a moderator who shares a machine or an address with the user they
// banned, or who bans their own by mistake, still gets in.
std::optional<Ban> RoomServer::keepsOut(const LoginRequest &r, const QString &address, qint64 nowSecs) const
{
    const auto first = m_store.findBan(m_room, r.name, r.machine, address, nowSecs);
    if (!first)
        return first;
    const auto account = m_store.account(m_room, r.name);
    if (!account || r.roomPassword.isEmpty() || r.roomPassword != account->password)
        return first;
    auto passes = [&](const Ban &b) { return b.kind != BanKind::Name && account->rank >= banMakerRank(b); };
    if (!passes(*first))
        return first;
    for (const Ban &b : m_store.bans()) {
        const bool inForce = (b.room == m_room || b.room == 0) && (b.expires == 0 || b.expires > nowSecs);
        const bool matches = (b.kind == BanKind::Name && b.value.compare(r.name, Qt::CaseInsensitive) == 0) ||
                             (b.kind == BanKind::Machine && !b.value.isEmpty() && b.value == r.machine) ||
                             (b.kind == BanKind::Address && !b.value.isEmpty() && b.value == address);
        if (inForce && matches && !passes(b))
            return b;
    }
    return std::nullopt;
}

void RoomServer::handleLogin(ClientConnection *client, const QString &line)
{
    const auto request = parseLoginLine(line);
    if (!request)
        return; // nothing but the login line counts before the login
    const LoginRequest &r = *request;

    UserState who;
    who.name = r.name;
    who.machine = r.machine;
    who.uuid = r.uuid;
    who.address = plainAddress(client->socket->peerAddress()).toString();
    who.computerName = r.computerName;
    bool iconOk = false;
    const int icon = r.icon.toInt(&iconOk);
    who.icon = iconOk && icon >= 0 && icon <= 44 ? QString::number(icon) : QStringLiteral("0");

    auto refuseWith = [&](const QString &token) { refuse(client, withSeparator(token), token, who); };

    if (r.clientTag != TfrmSoc::clientTag() || r.digest != identifierDigest(r.machine))
        return refuseWith(reply::BannedProgram);
    if (r.version != TfrmSoc::versionHash())
        return refuseWith(reply::NewVersion);
    if (r.room != roomText())
        return refuseWith(reply::BadPage);
    if (!isWellFormedName(r.name)) {
        const QString line2 = LineBuilder(reply::BadName, wire::fi).add(suggestName(r.name)).build();
        return refuse(client, line2, reply::BadName, who);
    }
    const qint64 now = nowMs();
    if (const auto ban = keepsOut(r, who.address, now / 1000))
        return refuseWith(ban->room == 0 ? reply::BannedProgram : reply::BannedHere);

    // Who is this: a registered name, an account of the room, a holder of a room
    // password, or a visitor. Passwords from an address that has sent too many wrong
    // ones are not even looked at.
    if (!r.namePassword.isEmpty() || !r.roomPassword.isEmpty()) {
        if (m_passwords && m_passwords->waitMs(who.address, now) > 0) {
            ++m_passwordsUnchecked;
            send(client, withSeparator(reply::WrongPassword));
            if (!client->closing)
                closeGracefully(client);
            return;
        }
    }
    auto wrongPassword = [&] {
        if (m_passwords) {
            const int failures = m_passwords->failed(who.address, now);
            if (const qint64 wait = m_passwords->waitMs(who.address, now); wait > 0)
                qWarning().noquote() << QStringLiteral("room %1: %2 wrong passwords from %3 (last for %4); "
                                                       "its passwords %5 %6 s")
                                            .arg(m_room)
                                            .arg(failures)
                                            .arg(who.address, r.name,
                                                 m_passwords->locked(who.address, now)
                                                     ? QStringLiteral("are refused for")
                                                     : QStringLiteral("wait"))
                                            .arg((wait + 999) / 1000);
        }
        refuseWith(reply::WrongPassword);
    };
    if (const auto namePassword = m_store.registeredNamePassword(r.name)) {
        if (r.namePassword.isEmpty())
            return refuseWith(reply::ProtectedName);
        if (r.namePassword != *namePassword)
            return wrongPassword();
    } else if (!r.namePassword.isEmpty()) {
        return wrongPassword();
    }
    who.rank = 0;
    who.privileges = kVisitorPrivileges;
    std::optional<Account> account = m_store.account(m_room, r.name);
    if (account) {
        if (r.roomPassword.isEmpty())
            return refuseWith(reply::ProtectedName);
        if (r.roomPassword != account->password)
            return wrongPassword();
        if (account->machineLock == QLatin1String("add hdd")) {
            account->machineLock = r.machine;
            m_store.updateAccount(*account);
        } else if (!account->machineLock.trimmed().isEmpty() && account->machineLock != r.machine) {
            return wrongPassword();
        }
        who.rank = account->rank;
        who.privileges = account->rank >= 6 ? kAllPrivileges : fifteen(account->privileges);
        who.badge = account->badge;
    } else if (!r.roomPassword.isEmpty()) {
        const auto rank = m_store.rankForRoomPassword(m_room, r.roomPassword);
        if (!rank)
            return wrongPassword();
        who.rank = *rank;
        who.privileges = defaultPrivileges(*rank);
    }

    // One address logging in again and again: each login past the burst waits for its
    // turn, and one that would wait too long is refused as for a full room. Owners are
    // known here by their checked password (an account or a room password of rank 6 or
    // more) and never wait: a storm from elsewhere does not keep them out.
    if (m_logins && who.rank < 6 && !client->loginTurnTaken) {
        const auto wait = m_logins->admit(who.address, steadyMs());
        if (!wait) {
            m_hurriedLogins.refused(who.address, QStringLiteral("logins from there come too fast"), steadyMs());
            return refuseWith(reply::RoomFull);
        }
        client->loginTurnTaken = true;
        if (*wait > 0) {
            // The line is looked at again in full when its turn comes: the room may
            // have changed meanwhile.
            client->loginWait = std::make_unique<QTimer>();
            client->loginWait->setSingleShot(true);
            connect(client->loginWait.get(), &QTimer::timeout, this, [this, client, line] {
                client->loginWait.release()->deleteLater();
                if (!client->closing)
                    handleLogin(client, line);
            });
            client->loginWait->start(int(*wait));
            return;
        }
    }

    const QStringList s = settings();
    const QString lock = s.value(slot::RoomLock);
    if ((lock == QLatin1String("1") && who.rank < 1) || (lock == QLatin1String("2") && who.rank < 2)) {
        const QString line2 = LineBuilder(reply::RoomLocked, wire::ent).add(s.value(slot::LockReason)).build();
        return refuse(client, line2, reply::RoomLocked, who);
    }

    for (ClientConnection *other : roomClients()) {
        if (other->user.name.compare(r.name, Qt::CaseInsensitive) != 0)
            continue;
        if (other->user.machine != r.machine)
            return refuseWith(reply::NameInRoom);
        // The same user again: most likely a reconnect whose old connection the service
        // has not seen die. A stale one is ended so that the next attempt gets in.
        if (other->lastSeen.elapsed() >= m_limits.ghostAfterMs)
            endUser(other->user.name);
        return refuseWith(reply::AlreadyIn);
    }

    const int capacity = s.value(slot::Capacity).toInt();
    if (capacity > 0 && roomClients().size() >= capacity && who.rank < 6)
        return refuseWith(reply::RoomFull);
    // One address does not take the whole room: past its share the room is full for it.
    if (m_limits.sessionsPerAddress > 0 && who.rank < 6) {
        const auto fromThere = std::count_if(m_clients.begin(), m_clients.end(), [&who](const auto &c) {
            return c->loggedIn && !c->closing && c->user.address == who.address;
        });
        if (fromThere >= m_limits.sessionsPerAddress) {
            qWarning().noquote() << QStringLiteral("room %1: %2 refused, %3 already has %4 sessions in the room")
                                        .arg(m_room)
                                        .arg(r.name, who.address)
                                        .arg(fromThere);
            return refuseWith(reply::RoomFull);
        }
    }

    if (const auto m = m_store.mute(m_room, r.machine, now)) {
        who.muteText = m->text;
        who.mutePrivate = m->priv;
        who.muteMic = m->mic;
        who.muteCam = m->cam;
        who.muteUntilMs = m->untilMs;
        who.expireMute(now);
    }
    who.loginAtMs = now;
    who.loginDate = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("dd/MM/yyyy"));
    client->user = who;
    client->loggedIn = true;
    // The room log follows the login history: a login too many for its address this
    // minute is in neither.
    if (recordLogin(who, who.rank, QStringLiteral("ok")) && m_log)
        client->historyId = m_log->loginStarted(m_room, client->user, now / 1000);

    send(client, LineBuilder(reply::Accepted, wire::ent).add(who.privileges).add(who.rank).build());
    const QString join = joinRecordLine(shown(client->user), m_room, now);
    for (ClientConnection *other : roomClients())
        if (other != client)
            send(other, join);
    send(client, withSeparator(reply::Enter));
    emit userJoined(who.name);
}

} // namespace tarnelo::service
