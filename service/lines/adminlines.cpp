#include "adminlines.h"

#include <QDateTime>
#include <QHash>

#include "logbook.h"
#include "roomserver.h"

#include <session/wire.h>

namespace tarnelo::service {

using wire::field;
using wire::sfile;
using wire::sfile2;

std::optional<ReportEntry> reportEntry(const QString &token, const QString &line, const QString &target)
{
    static const QHash<QString, int> targeted = {
        {QStringLiteral("**kickout(00)**"), report::Kick},
        {QStringLiteral("**Block(ID)**"), report::BlockMachine},
        {QStringLiteral("**Block(ID)**OF"), report::BlockMachine},
        {QStringLiteral("**Block(IP)**"), report::BlockAddress},
        {QStringLiteral("**Block(IP)**OF"), report::BlockAddress},
        {QStringLiteral("**BL(Srv22)**"), report::BlockMachine},
        {QStringLiteral("**Mute(01)**"), report::Mute},
        {QStringLiteral("**Mute(00)**"), report::UnMute},
    };
    static const QHash<QString, int> settings = {
        {QStringLiteral("**Design(Setting)**"), report::DesignSettings},
        {QStringLiteral("**Voice(Setting)**"), report::VoiceSettings},
        {QStringLiteral("**WebCam(Setting)**"), report::WebcamSettings},
        {QStringLiteral("**Emoticons(Setting)**"), report::EmoticonSettings},
        {QStringLiteral("**Private(Setting)**"), report::PrivateSettings},
        {QStringLiteral("**advanced(Setting)**"), report::AdvancedSettings},
    };
    if (const auto it = targeted.constFind(token); it != targeted.constEnd())
        return ReportEntry{*it, target};
    if (const auto it = settings.constFind(token); it != settings.constEnd())
        return ReportEntry{*it, QString()};
    if (token == QLatin1String("**DelBlock()**"))
        return ReportEntry{field(line, sfile2, 9) == QLatin1String("IP") ? report::UnblockAddress
                                                                         : report::UnblockMachine,
                           field(line, sfile2, 0)};
    return std::nullopt;
}

int profileScope(const Store &store, int room, const QString &name)
{
    return store.registeredNamePassword(name) ? scope::EveryRoom : room;
}

namespace act {

namespace {

// The password a staff member entered the room with: the own account's, else the
// room password of the own rank.
bool isRoomPasswordOf(RoomServer &s, const UserState &u, const QString &password)
{
    if (password.isEmpty())
        return false;
    if (const auto account = s.store().account(s.room(), u.name))
        return account->password == password;
    return s.store().roomPasswords(s.room()).value(u.rank) == password;
}

bool clear(RoomServer &s, ClientConnection &c, const QString &line, bool report)
{
    const int rank = c.user.rank;
    if ((rank != 6 && rank != 8 && rank != 9) || !s.logBook() || !isRoomPasswordOf(s, c.user, field(line, sfile2, 3)))
        return false;
    if (!(report ? s.logBook()->clearReport(s.room()) : s.logBook()->clearHistory(s.room())))
        return false;
    // The room hears of it without the password the clearing line carried.
    s.sendToRoom(wire::LineBuilder(report ? QStringLiteral("**Clear(ALog)**") : QStringLiteral("**Clear(Log)**"), sfile)
                     .add(s.roomText())
                     .build());
    return false;
}

void answer(RoomServer &s, ClientConnection &c, const QString &token)
{
    s.sendTo(c, token + wire::kSeparator);
}

} // namespace

bool clearLog(RoomServer &s, ClientConnection &c, const QString &line)
{
    return clear(s, c, line, false);
}

bool clearReport(RoomServer &s, ClientConnection &c, const QString &line)
{
    return clear(s, c, line, true);
}

bool profileViewed(RoomServer &s, ClientConnection &c, const QString &line)
{
    if (s.logBook())
        s.logBook()->noteProfileView(c.user.address, s.room(), field(line, sfile2, 0),
                                     QDateTime::currentMSecsSinceEpoch());
    return true;
}

bool saveProfile(RoomServer &s, ClientConnection &c, const QString &line)
{
    // Only a name that logged in with its own password (a registered name or an account
    // of the room) has a profile to save; a guest or a holder of a shared room password
    // has none. A room account's profile is that room's: another room's account of the
    // same name is somebody else.
    if (!s.logBook() || !(s.store().registeredNamePassword(c.user.name) || s.store().account(s.room(), c.user.name)))
        return false;
    auto f = [&line](int i) { return field(line, sfile2, i); };
    // Page fields 01 … 15; the counters 03 … 06 and the expiry are the service's own.
    QStringList fields(16);
    fields[1] = f(7);
    fields[2] = f(10);
    fields[7] = f(0);
    fields[8] = f(1);
    fields[9] = f(2);
    fields[10] = f(3);
    fields[11] = f(4);
    fields[12] = f(5);
    fields[13] = f(6);
    fields[14] = f(8);
    s.logBook()->saveProfile(profileScope(s.store(), s.room(), c.user.name), c.user.name, fields);
    return false; // nobody else needs the line
}

namespace {
// The password of the user's own account in this room, else of the registered name,
// when `current` is the one stored.
bool changeNamePassword(RoomServer &s, const QString &name, const QString &current, const QString &next)
{
    if (auto account = s.store().account(s.room(), name)) {
        if (account->password != current)
            return false;
        account->password = next;
        return s.store().updateAccount(*account);
    }
    const auto registered = s.store().registeredNamePassword(name);
    return registered && *registered == current && s.store().setRegisteredName(name, next);
}
} // namespace

bool accountPassword(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString current = field(line, sfile2, 0);
    const QString next = field(line, sfile2, 2);
    bool ok = next.size() >= 4 && next == field(line, sfile2, 3);
    ok = ok && changeNamePassword(s, c.user.name, current, next);
    answer(s, c, ok ? QStringLiteral("*OK_CHANGE_NAME*") : QStringLiteral("*NOT_CHANGE_NAME*"));
    return false;
}

bool rankPassword(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString current = field(line, sfile2, 0);
    const QString next = field(line, sfile2, 1);
    bool ok = next.size() >= 4 && c.user.rank >= 1;
    if (ok) {
        if (auto account = s.store().account(s.room(), c.user.name)) {
            ok = account->password == current;
            if (ok) {
                account->password = next;
                ok = s.store().updateAccount(*account);
            }
        } else if (c.user.rank >= 6) {
            // A room password is shared by everybody who holds it: only the owner's rank
            // (and the staff above it) changes the room's passwords.
            ok = s.store().roomPasswords(s.room()).value(c.user.rank) == current &&
                 s.store().setRoomPassword(s.room(), c.user.rank, next);
        } else {
            // Below it a registered name changes its own password, nothing shared.
            const auto own = s.store().registeredNamePassword(c.user.name);
            ok = own && *own == current && s.store().setRegisteredName(c.user.name, next);
        }
    }
    answer(s, c, ok ? QStringLiteral("*OK_CHANGE_ADMIN*") : QStringLiteral("*NOT_CHANGE_ADMIN*"));
    return false;
}

bool masterPassword(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString current = field(line, sfile2, 0);
    const QString next = field(line, sfile2, 1);
    // The room code is the room's number.
    bool ok = next.size() >= 4 && c.user.name.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0 &&
              field(line, sfile2, 2) == s.roomText();
    ok = ok && changeNamePassword(s, c.user.name, current, next);
    answer(s, c, ok ? QStringLiteral("*OK_CHANGE_MASTER*") : QStringLiteral("*NOT_CHANGE_MASTER*"));
    return false;
}

namespace {
// Lines meant for staff only reach staff only: with the flag set, the service hands
// them to ranks 2 and up (and the sender) itself instead of relaying them to all.
bool relayByRank(RoomServer &s, ClientConnection &c, const QString &line, const QString &flag)
{
    if (flag == QLatin1String("0"))
        return true;
    for (const UserState *u : s.users())
        if (u->rank >= 2 || u->name == c.user.name)
            if (ClientConnection *to = s.connectionOf(u->name))
                s.sendTo(*to, line);
    return false;
}
} // namespace

bool broadcastByRank(RoomServer &s, ClientConnection &c, const QString &line)
{
    return relayByRank(s, c, line, field(line, sfile, 2));
}

bool voteOpened(RoomServer &s, ClientConnection &c, const QString &line)
{
    s.openVotes().insert(c.user.name, {});
    return relayByRank(s, c, line, field(line, sfile, 4));
}

bool voteAnswered(RoomServer &s, ClientConnection &c, const QString &line)
{
    auto it = s.openVotes().find(field(line, sfile, 1));
    if (it == s.openVotes().end() || it->contains(c.user.name))
        return false;
    it->insert(c.user.name);
    return true;
}

bool voteClosed(RoomServer &s, ClientConnection &c, const QString &line)
{
    s.openVotes().remove(c.user.name);
    return relayByRank(s, c, line, field(line, sfile, 4));
}

} // namespace act

} // namespace tarnelo::service
