/*
 * Takes each line a room's control clients send and either treats it as a login or checks it
 * against a fixed table of line rules. Logins are checked against the store (bans, passwords,
 * accounts, room lock, capacity), and accepted ones are announced to the room. A room line must
 * name this room and its own sender, pass rank, privilege and outranking checks, and pass an
 * optional before action; it then goes to the whole room or to a sender and target pair, and an
 * optional after action runs. Microphone turns, kept in each user's mic number, feed the voice
 * relay through a speaker callback. Connections that close, fall behind or go idle are only marked
 * closing, and a queued reap removes them.
 */
#include "roomserver.h"

#include "login.h"
#include "voicerelay.h"

#include <session/connectionform.h>
#include <session/machineid.h>

#include <QDateTime>
#include <QHash>
#include <QTcpSocket>

namespace tarnelo::service {

using wire::LineBuilder;

namespace {

// Wall-clock milliseconds, the base for login times, mic times and mute ends; bans work in seconds
// instead (now / 1000).
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString withSeparator(const QString &token)
{
    return token + wire::kSeparator;
}

// Ranks without an account get their privileges from this fixed table: one character per position,
// '1' granting it. Rank 1 gets none of the 15, rank 2 the first six, rank 3 the first eight, and
// ranks above 3 all of them.
QString defaultPrivileges(int rank)
{
    switch (rank) {
    case 0:
        return kVisitorPrivileges;
    case 1:
        return QString(15, QLatin1Char(' '));
    case 2:
        return QStringLiteral("111111") + QString(9, QLatin1Char(' '));
    case 3:
        return QStringLiteral("11111111") + QString(7, QLatin1Char(' '));
    default:
        return kAllPrivileges;
    }
}

// Forces an account's stored privilege string to exactly 15 characters, for example "101" becomes
// "101" followed by 12 spaces, so that positions 1 to 15 can always be indexed.
QString fifteen(QString privileges)
{
    if (privileges.size() > 15)
        privileges.truncate(15);
    while (privileges.size() < 15)
        privileges += QLatin1Char(' ');
    return privileges;
}

bool hasPrivilege(const UserState &u, int position)
{
    // Positions are 1-based, so position 0 or one past the string's end is false rather than an
    // out-of-range read.
    return position >= 1 && position <= u.privileges.size() && u.privileges.at(position - 1) == u'1';
}

} // namespace

// ---------------------------------------------------------------------------------
// What the service does with each line a logged-in client writes. A line whose token
// is not listed here is dropped: lines the service composes itself (join and leave
// records, account replies, the answer to a raised hand, support notices) and lines
// that carry passwords never travel from one client to another.

struct FieldRef {
    // A null family marks an unused field, and read() then yields an empty string.
    wire::MarkerFn family = nullptr;
    int index = -1;
    bool valid() const { return family != nullptr; }
    QString read(const QString &line) const { return valid() ? wire::field(line, family, index) : QString(); }
};

// Room delivers to every logged-in client including the sender; Pair delivers to the sender and to
// the named target.
enum class Scope { Room, Pair };

using Action = bool (*)(RoomServer &, ClientConnection &, const QString &line);

// Field order in the table's brace lists: room, sender, target, privilege, minRank,
// outranksTarget, scope, before, after. A privilege of 0 means no privilege check, and an invalid
// sender field skips the sender check.
struct LineRule {
    FieldRef room;
    FieldRef sender; // must be the sender's own name
    FieldRef target; // the user the line is about or for
    int privilege = 0;
    int minRank = 0;
    bool outranksTarget = false; // a moderator may only act on lower ranks
    Scope scope = Scope::Room;
    Action before = nullptr; // false: drop the line
    Action after = nullptr;  // runs once the line has been delivered
};

// Gathers the RoomServer calls the act functions make, so that each of them reaches the server
// through this one narrow set of helpers.
struct RoomActions {
    static ClientConnection *target(RoomServer &s, const QString &name) { return s.findClient(name); }
    static QList<ClientConnection *> clients(RoomServer &s) { return s.roomClients(); }
    static void changed(RoomServer &s) { s.m_voice->speakersChanged(); }
    static void raiseHand(RoomServer &s, ClientConnection &c) { s.raiseHand(&c); }
    static void releaseMic(RoomServer &s, const QString &name) { s.releaseMic(name); }
    static void startTurn(RoomServer &s, UserState &u, int rank) { s.startTurn(u, rank); }
    static Store &store(RoomServer &s) { return s.m_store; }
    static void rememberMute(RoomServer &s, const UserState &u) { s.rememberMute(u); }
};

namespace act {

// A false return from a before action drops the line for everyone, including the sender.
bool msgAll(RoomServer &, ClientConnection &c, const QString &)
{
    return !c.user.muteText;
}
bool msgPrivate(RoomServer &, ClientConnection &c, const QString &)
{
    return !c.user.mutePrivate;
}

bool changeIcon(RoomServer &, ClientConnection &c, const QString &line)
{
    // The new value is kept in the user's state, so later reads of that state see it.
    c.user.icon = wire::field(line, wire::sfile, 2);
    return true;
}

bool changeState(RoomServer &, ClientConnection &c, const QString &line)
{
    c.user.status = wire::field(line, wire::sfile, 2);
    return true;
}

bool speakerMute(RoomServer &, ClientConnection &c, const QString &line)
{
    c.user.speakerMuted = wire::field(line, wire::sfile, 0) == QLatin1String("1");
    return true;
}

bool camera(RoomServer &, ClientConnection &c, const QString &line)
{
    // Turning the camera off is always allowed; only turning it on is refused while the camera is
    // muted.
    const bool on = wire::field(line, wire::sfile, 0) == QLatin1String("1");
    if (on && c.user.muteCam)
        return false;
    c.user.cam = on;
    return true;
}

bool releaseMic(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString name = wire::field(line, wire::sfile, 0);
    ClientConnection *who = RoomActions::target(s, name);
    if (!who)
        return false;
    const bool self = who == &c;
    // A duplex partner (mic -1) may end the holder's (mic 1) turn, which lets either side of a
    // two-way talk close it.
    const bool duplexReleasingHolder = c.user.mic == -1 && who->user.mic == 1;
    if (!self && !duplexReleasingHolder && !hasPrivilege(c.user, 4))
        return false;
    // The release goes by name through findClient, which matches names case-sensitively.
    RoomActions::releaseMic(s, name);
    return true;
}

bool giveMic(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *to = RoomActions::target(s, wire::field(line, wire::sfile, 0));
    if (!to || to->user.muteMic)
        return false;
    // Any current holder loses the microphone outright (mic 0) instead of re-entering the queue;
    // the numbers of those waiting are left as they are.
    for (ClientConnection *c : RoomActions::clients(s))
        if (c->user.mic == 1)
            c->user.mic = 0;
    to->user.mic = 1;
    to->user.micSinceMs = nowMs();
    RoomActions::startTurn(s, to->user, to->user.rank);
    RoomActions::changed(s);
    return true;
}

bool duplex(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *to = RoomActions::target(s, wire::field(line, wire::sfile, 0));
    // Duplex never goes to the current holder, since that user would otherwise hold both mic 1 and
    // mic -1.
    if (!to || to->user.muteMic || to->user.mic == 1)
        return false;
    to->user.mic = -1;
    to->user.micSinceMs = nowMs();
    RoomActions::changed(s);
    return true;
}

bool newTurnTime(RoomServer &s, ClientConnection &, const QString &line)
{
    bool ok = false;
    // Field 3 names the rank whose talk time to use; if it is not a number, each holder's own rank
    // is used instead.
    const int rank = wire::field(line, wire::sfile, 3).toInt(&ok);
    for (ClientConnection *c : RoomActions::clients(s))
        if (c->user.mic == 1)
            RoomActions::startTurn(s, c->user, ok ? rank : c->user.rank);
    return true;
}

bool openTurnTime(RoomServer &s, ClientConnection &, const QString &)
{
    for (ClientConnection *c : RoomActions::clients(s)) {
        if (c->user.mic == 1) {
            // Restarts the turn clock and sets turnSeconds to 0 for every holder.
            c->user.turnStartMs = nowMs();
            c->user.turnSeconds = 0;
        }
    }
    return true;
}

void endTarget(RoomServer &s, const QString &name)
{
    s.endUser(name);
}

// Kick and ban end the target once everybody has the order.
bool kickAfterAction(RoomServer &s, ClientConnection &, const QString &line)
{
    // Used as an after action, so the target gets the kick line along with the room before its own
    // leave arrives.
    endTarget(s, wire::field(line, wire::sfile2, 0));
    return true;
}

// Returns false, which drops the line and also skips the kick, when no value can be found to ban
// or the store refuses the ban. An expiry of 0 results when field 6 is missing, not a number or
// not positive; otherwise, for example, 3600 gives now + 3600 seconds.
bool storeBan(RoomServer &s, ClientConnection &c, const QString &line, BanKind kind, int room)
{
    const QString name = wire::field(line, wire::sfile2, 0);
    ClientConnection *who = RoomActions::target(s, name);
    bool ok = false;
    const qint64 secs = wire::field(line, wire::sfile2, 6).toLongLong(&ok);
    Ban ban;
    ban.room = room;
    ban.kind = kind;
    ban.byName = c.user.name;
    ban.expires = ok && secs > 0 ? QDateTime::currentSecsSinceEpoch() + secs : 0;
    if (kind == BanKind::Machine) {
        // A user still in the room is banned by the machine the service recorded at login, rather
        // than the one written in the line.
        ban.value = who ? who->user.machine : wire::field(line, wire::sfile2, 1);
    } else {
        // The address column clients see is masked, so the service uses its own record.
        if (who) {
            ban.value = who->user.address;
        } else {
            // When the target has left, the address comes from the first successful login under
            // that name among the room's last 200 history records; if none matches, the value
            // stays empty.
            const auto history = RoomActions::store(s).loginHistory(s.room(), 200);
            for (const LoginRecord &r : history)
                if (r.name == name && r.result == QLatin1String("ok")) {
                    ban.value = r.address;
                    break;
                }
        }
    }
    if (ban.value.isEmpty())
        return false;
    return RoomActions::store(s).addBan(ban) != 0;
}

bool banMachine(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeBan(s, c, l, BanKind::Machine, s.room());
}
bool banAddress(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeBan(s, c, l, BanKind::Address, s.room());
}

// Room 0 makes the ban count in every room, and handleLogin answers such bans with BannedProgram.
// Here the target name is field 1 and the fallback machine is field 0, unlike the sfile2 bans.
bool banEverywhere(RoomServer &s, ClientConnection &c, const QString &line)
{
    ClientConnection *who = RoomActions::target(s, wire::field(line, wire::sfile, 1));
    Ban ban;
    ban.room = 0;
    ban.kind = BanKind::Machine;
    ban.byName = c.user.name;
    ban.value = who ? who->user.machine : wire::field(line, wire::sfile, 0);
    return !ban.value.isEmpty() && RoomActions::store(s).addBan(ban) != 0;
}

bool endBanEverywhereTarget(RoomServer &s, ClientConnection &, const QString &line)
{
    endTarget(s, wire::field(line, wire::sfile, 1));
    return true;
}

bool unban(RoomServer &s, ClientConnection &, const QString &line)
{
    const QString name = wire::field(line, wire::sfile2, 0);
    const QString machine = wire::field(line, wire::sfile2, 1);
    Store &store = RoomActions::store(s);
    bool any = false;
    for (const Ban &b : store.bans(s.room())) {
        if ((b.kind == BanKind::Name && b.value.compare(name, Qt::CaseInsensitive) == 0) ||
            (b.kind == BanKind::Machine && !machine.isEmpty() && b.value == machine))
            any = store.removeBan(b.id) || any;
    }
    return any;
}

bool mute(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *who = RoomActions::target(s, wire::field(line, wire::sfile2, 0));
    if (!who)
        return false;
    // Fields 9 to 12 each turn one kind of mute on when they hold "1" and off otherwise, so a mute
    // line replaces all four flags at once.
    auto flag = [&line](int i) { return wire::field(line, wire::sfile2, i) == QLatin1String("1"); };
    who->user.muteText = flag(9);
    who->user.mutePrivate = flag(10);
    who->user.muteMic = flag(11);
    who->user.muteCam = flag(12);
    bool ok = false;
    const qint64 secs = wire::field(line, wire::sfile2, 6).toLongLong(&ok);
    // The duration is in seconds; for example 60 gives now + 60000 ms. A missing or non-positive
    // value stores 0, which muteOver never ends.
    who->user.muteUntilMs = ok && secs > 0 ? nowMs() + secs * 1000 : 0;
    // Mutes are remembered by machine, so logging out and back in restores them.
    RoomActions::rememberMute(s, who->user);
    return true;
}

bool unmute(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *who = RoomActions::target(s, wire::field(line, wire::sfile2, 0));
    if (!who)
        return false;
    who->user.muteText = who->user.mutePrivate = who->user.muteMic = who->user.muteCam = false;
    who->user.muteUntilMs = 0;
    RoomActions::rememberMute(s, who->user);
    return true;
}

bool muteOver(RoomServer &s, ClientConnection &c, const QString &)
{
    // Only a mute whose time has really run out ends at the client's word.
    if (c.user.muteUntilMs <= 0 || nowMs() + 2000 < c.user.muteUntilMs)
        return false;
    c.user.muteText = c.user.mutePrivate = c.user.muteMic = c.user.muteCam = false;
    c.user.muteUntilMs = 0;
    RoomActions::rememberMute(s, c.user);
    return true;
}

bool mayChangeSettings(RoomServer &s, ClientConnection &c)
{
    // Masters change settings only while the room's owner allows it.
    return c.user.rank >= 6 || s.settings().value(39) == QLatin1String("1");
}

// The i-th field of the line is stored in the i-th listed slot. In voiceSettings, for example,
// field 0 goes to slot 23 and field 5 to slot 28. All the values go to the store in one
// setSettings call.
bool storeSettings(RoomServer &s, ClientConnection &c, const QString &line, wire::MarkerFn family,
                   std::initializer_list<int> targets)
{
    if (!mayChangeSettings(s, c))
        return false;
    QMap<int, QString> values;
    int i = 0;
    for (int target : targets)
        values.insert(target, wire::field(line, family, i++));
    return RoomActions::store(s).setSettings(s.room(), values);
}

bool designSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeSettings(s, c, l, wire::sfile2, {14, 15, 16, 17, 18, 19, 20, 21, 22, 44});
}
bool voiceSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeSettings(s, c, l, wire::sfile, {23, 24, 25, 26, 27, 28});
}
bool webcamSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeSettings(s, c, l, wire::sfile, {29, 30});
}
bool emoticonSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeSettings(s, c, l, wire::sfile, {31, 32, 33, 34, 35, 36});
}
bool privateSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeSettings(s, c, l, wire::sfile, {37});
}
bool advancedSettings(RoomServer &s, ClientConnection &c, const QString &l)
{
    // The masters' own options are the owner's and the staff's to change.
    if (c.user.rank != 6 && c.user.rank < 8)
        return false;
    return storeSettings(s, c, l, wire::sfile, {38, 39, 40, 41, 42, 43});
}

bool deleteAccount(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString name = wire::field(line, wire::sfile, 0);
    // Position 9 is needed to delete accounts at all, and no one may delete their own.
    if (!hasPrivilege(c.user, 9) || name.compare(c.user.name, Qt::CaseInsensitive) == 0)
        return false;
    const auto account = RoomActions::store(s).account(s.room(), name);
    if (!account)
        return false;
    // Deleting an account of rank 1, 2 or 3 needs privilege 10, 11 or 12, and ranks 4 and 5 need
    // 13. Accounts of other ranks give 0, which refuses every deletion.
    const int manage = account->rank == 1                           ? 10
                       : account->rank == 2                         ? 11
                       : account->rank == 3                         ? 12
                       : (account->rank == 4 || account->rank == 5) ? 13
                                                                    : 0;
    if (manage == 0 || !hasPrivilege(c.user, manage))
        return false;
    return RoomActions::store(s).removeAccount(s.room(), name);
}

} // namespace act

namespace {

using wire::fi;
using wire::se;
using wire::sfile;
using wire::sfile2;

// Maps a line's token to its rule. A token missing from the table is dropped by handleRoomLine.
const QHash<QString, LineRule> &rules()
{
    // A function-local static, so the table is built once, on the first call, and shared after
    // that.
    static const QHash<QString, LineRule> table = [] {
        QHash<QString, LineRule> t;
        // S, S2, E and F build field references in the four marker families; the number is the
        // field's index within that family.
        auto S = [](int i) { return FieldRef{sfile, i}; };
        auto S2 = [](int i) { return FieldRef{sfile2, i}; };
        auto E = [](int i) { return FieldRef{se, i}; };
        auto F = [](int i) { return FieldRef{fi, i}; };
        // Chat.
        t.insert(QStringLiteral("**Msg(All)**"), {E(1), F(0), {}, 0, 0, false, Scope::Room, act::msgAll});
        t.insert(QStringLiteral("**Msg(Pri)**"), {E(1), F(0), F(6), 0, 0, false, Scope::Pair, act::msgPrivate});
        // Refusals come from the addressee of the private line (field 1) and go back to its sender (field 0).
        t.insert(QStringLiteral("*CancelPrv(XX)*"), {E(2), E(1), E(0), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("*IgorPrv(XX)*"), {E(2), E(1), E(0), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("**Writing(Pub)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Writing(Pri)**"), {S(2), S(0), S(1), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("**Clear(Text)**"), {S(1), S(0), {}, 5, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Pupmsg(Pho)**"), {S(2), S(0), {}, 0, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Pupmsg(Pub)**"), {S(4), S(3), {}, 6, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Pupmsg(pri)**"), {S(4), S(3), S(1), 0, 2, false, Scope::Pair});
        t.insert(QStringLiteral("**ViewdProfile**"), {S2(1), S2(2), S2(0), 0, 0, false, Scope::Pair});
        // Presence.
        t.insert(QStringLiteral("**Change(Icons)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room, act::changeIcon});
        t.insert(QStringLiteral("**Change(State)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room, act::changeState});
        // Microphone.
        t.insert(QStringLiteral("**Ma(0)**"), {S(1), {}, {}, 0, 0, false, Scope::Room, act::releaseMic});
        t.insert(QStringLiteral("**Mute(Btn)**"), {S(2), S(1), {}, 0, 0, false, Scope::Room, act::speakerMute});
        t.insert(QStringLiteral("**GiveMic**"), {S(2), S(1), S(0), 4, 0, false, Scope::Room, act::giveMic});
        t.insert(QStringLiteral("**DuplexTalk**"), {S(2), S(1), S(0), 4, 0, false, Scope::Room, act::duplex});
        // Each of the three lower-hand variants is only checked and relayed; the service's mic
        // numbers stay unchanged.
        for (const char *lower :
             {"**LowerHand**(ONLY)", "**LowerHand**(ALL_BUT_SELECTED)", "**LowerHand**(ALL_BUT_ME)"})
            t.insert(QString::fromLatin1(lower), {S(2), S(1), {}, 4, 0, false, Scope::Room});
        t.insert(QStringLiteral("**NewTimMic**(1)"), {S(2), S(1), {}, 4, 0, false, Scope::Room, act::newTurnTime});
        t.insert(QStringLiteral("**NewTimMic**(2)"), {S(2), S(1), {}, 4, 0, false, Scope::Room, act::openTurnTime});
        // Moderation.
        t.insert(QStringLiteral("**kickout(00)**"),
                 {S2(3), S2(4), S2(0), 3, 0, true, Scope::Room, nullptr, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(ID)**"),
                 {S2(3), S2(4), S2(0), 1, 0, true, Scope::Room, act::banMachine, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(IP)**"),
                 {S2(3), S2(4), S2(0), 1, 0, true, Scope::Room, act::banAddress, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(ID)**OF"),
                 {S2(3), S2(4), S2(0), 1, 0, true, Scope::Room, act::banMachine, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(IP)**OF"),
                 {S2(3), S2(4), S2(0), 1, 0, true, Scope::Room, act::banAddress, act::kickAfterAction});
        t.insert(QStringLiteral("**BL(Srv22)**"),
                 {S(3), S(4), S(1), 3, 7, true, Scope::Room, act::banEverywhere, act::endBanEverywhereTarget});
        t.insert(QStringLiteral("**DelBlock()**"), {S2(3), S2(4), {}, 7, 0, false, Scope::Room, act::unban});
        t.insert(QStringLiteral("**Mute(01)**"), {S2(3), S2(4), S2(0), 2, 0, true, Scope::Room, act::mute});
        t.insert(QStringLiteral("**Mute(00)**"), {S2(3), S2(4), S2(0), 2, 0, true, Scope::Room, act::unmute});
        t.insert(QStringLiteral("**Mute(Auto)**"), {S2(2), S2(0), {}, 0, 0, false, Scope::Room, act::muteOver});
        // Room settings.
        t.insert(QStringLiteral("**Design(Setting)**"),
                 {S2(10), S2(11), {}, 14, 0, false, Scope::Room, act::designSettings});
        t.insert(QStringLiteral("**Voice(Setting)**"), {S(6), S(7), {}, 14, 0, false, Scope::Room, act::voiceSettings});
        t.insert(QStringLiteral("**WebCam(Setting)**"),
                 {S(2), S(3), {}, 14, 0, false, Scope::Room, act::webcamSettings});
        t.insert(QStringLiteral("**Emoticons(Setting)**"),
                 {S(6), S(7), {}, 14, 0, false, Scope::Room, act::emoticonSettings});
        t.insert(QStringLiteral("**Private(Setting)**"),
                 {S(1), S(2), {}, 14, 0, false, Scope::Room, act::privateSettings});
        t.insert(QStringLiteral("**advanced(Setting)**"),
                 {S(6), S(7), {}, 14, 0, false, Scope::Room, act::advancedSettings});
        t.insert(QStringLiteral("**Cam(Btn)**"), {S(2), S(1), {}, 0, 0, false, Scope::Room, act::camera});
        // Accounts.
        t.insert(QStringLiteral("**Adm(Del)**"), {S(2), S(3), {}, 9, 0, false, Scope::Room, act::deleteAccount});
        // Votes.
        t.insert(QStringLiteral("**vote(SEND)**"), {S(6), S(5), {}, 6, 0, false, Scope::Room});
        t.insert(QStringLiteral("**vote(USR)**"), {S(2), {}, {}, 0, 0, false, Scope::Room});
        t.insert(QStringLiteral("**vote(END)**"), {S(6), S(5), {}, 6, 0, false, Scope::Room});
        // Webcams.
        t.insert(QStringLiteral("*ChkCam(XX)*"), {S2(3), S2(4), S2(0), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("*ShoCam(XX)*"), {S(1), S(0), S(2), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("*CancelCam(XX)*"), {S(1), S(0), S(2), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("*SendVideo*"), {S(1), S(0), {}, 0, 0, false, Scope::Room});
        return t;
    }();
    return table;
}

} // namespace

// ---------------------------------------------------------------------------------

RoomServer::RoomServer(Store &store, int room, RoomLimits limits, QObject *parent)
    : QObject(parent), m_store(store), m_room(room), m_limits(limits)
{
    // The speaker callback reads live client state each time the relay calls it. First it counts
    // logged-in, non-closing clients per plain address. It then lists those with mic 1 (holder) or
    // -1 (duplex partner), marking an address as shared when more than one client uses it.
    m_voice = std::make_unique<VoiceRelay>(
        [this] {
            QList<Speaker> speakers;
            QHash<QString, int> perAddress;
            for (const auto &c : m_clients)
                if (c->loggedIn && !c->closing)
                    perAddress[plainAddress(QHostAddress(c->user.address)).toString()]++;
            for (const auto &c : m_clients) {
                if (!c->loggedIn || c->closing || (c->user.mic != 1 && c->user.mic != -1))
                    continue;
                const QHostAddress address(c->user.address);
                speakers << Speaker{c->user.name, address, c->user.micSinceMs,
                                    perAddress.value(plainAddress(address).toString()) > 1};
            }
            return speakers;
        },
        limits.writeLimitBytes);
    connect(&m_control, &QTcpServer::newConnection, this, &RoomServer::onNewConnection);
    // Checks idleness at a quarter of the timeout, kept between 100 and 1000 ms: a 60000 ms
    // timeout checks every 1000 ms, a 200 ms timeout every 100 ms.
    m_idleTimer.setInterval(std::clamp(limits.idleTimeoutMs / 4, 100, 1000));
    connect(&m_idleTimer, &QTimer::timeout, this, &RoomServer::checkIdle);
}

// Sockets are disconnected from this object before the abort, so their signals no longer reach a
// room server that is being destroyed.
RoomServer::~RoomServer()
{
    for (auto &c : m_clients) {
        // A null socket was given to closeGracefully, which parented it to this object, so it is
        // deleted along with the room.
        if (!c->socket)
            continue;  // handed over to close by itself
        c->socket->disconnect(this);
        c->socket->abort();
        delete c->socket;
    }
}

bool RoomServer::listen(const QHostAddress &address, quint16 controlPort, QString *error)
{
    // The voice port is checked before anything opens. Room 63036, for example, would need 65536
    // and is refused without binding the control port.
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
        // If the voice relay fails, the control port is closed again, so the room never serves on
        // only one port.
        m_control.close();
        return false;
    }
    // The idle timer only runs once both ports are listening.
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

// This filter (logged in and not closing) is shared by user(), findClient and roomClients, so a
// closing connection counts as gone even before reap removes it. Name matches in these helpers are
// case-sensitive.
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

QStringList RoomServer::pageRecords() const
{
    QStringList lines;
    const qint64 now = nowMs();
    for (const UserState *u : users())
        lines << pageRecord(*u, now);
    return lines;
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
        auto client = std::make_unique<ClientConnection>();
        client->socket = socket;
        // The socket leaves the server's ownership, so its life is managed by the
        // ClientConnection, reap and closeGracefully.
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->lastSeen.start();
        ClientConnection *raw = client.get();
        m_clients.push_back(std::move(client));
        // The raw pointer stays valid while the unique_ptr sits in m_clients; reap disconnects the
        // socket before erasing the entry.
        connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onReadyRead(raw); });
        connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
            raw->closing = true;
            reap();
        });
    }
}

void RoomServer::onReadyRead(ClientConnection *client)
{
    // Bytes reaching a closing connection are read and thrown away, so nothing more of it is
    // handled.
    if (client->closing) {
        if (client->socket)
            client->socket->readAll();
        return;
    }
    // Any bytes count as activity for the idle and ghost checks, even before they make a complete
    // line.
    client->reader.feed(client->socket->readAll());
    client->lastSeen.restart();
    // The loop stops as soon as a line closes the client (a refusal, a kick, an overflow), so no
    // later lines of that read are handled.
    while (!client->closing) {
        auto line = client->reader.next();
        if (!line)
            break;
        handleLine(client, *line);
    }
}

void RoomServer::handleLine(ClientConnection *client, const QString &line)
{
    if (!client->loggedIn)
        handleLogin(client, line);
    else
        handleRoomLine(client, line);
}

void RoomServer::send(ClientConnection *client, const QString &line)
{
    if (client->closing)
        return;
    client->socket->write(wire::encodeLine(line));
    // What the kernel takes at once does not count against the reader.
    if (client->socket->bytesToWrite() > m_limits.writeLimitBytes)
        client->socket->flush();
    if (client->socket->bytesToWrite() > m_limits.writeLimitBytes) {
        // A reader this far behind would hold the whole room back: let it go.
        client->closing = true;
        // The connection is only marked and aborted here; reap removes it later, so callers that
        // are iterating roomClients keep valid pointers.
        client->socket->abort();
        reap();
    }
}

void RoomServer::sendToRoom(const QString &line)
{
    for (ClientConnection *c : roomClients())
        send(c, line);
}

// The refusal is logged with its reply token as the result, unlike the "ok" of an accepted login.
void RoomServer::refuse(ClientConnection *client, const QString &replyLine, const QString &token, const UserState &who)
{
    LoginRecord record;
    record.room = m_room;
    record.name = who.name;
    record.address = who.address;
    record.machine = who.machine;
    record.result = token;
    m_store.recordLogin(record);
    send(client, replyLine);
    // If the reply itself overflowed the write limit, send has already closed the client, and the
    // graceful close is skipped.
    if (client->closing)
        return;
    // Let the reply reach the client before the connection closes.
    closeGracefully(client);
}

void RoomServer::closeGracefully(ClientConnection *client)
{
    client->closing = true;
    // Detaching the socket from the client keeps reap from aborting it, so the reply can still
    // drain. The 5000 ms timer aborts it if the peer never finishes closing.
    QTcpSocket *socket = client->socket;
    client->socket = nullptr;
    socket->disconnect(this);
    socket->setParent(this);  // gone at the latest with the room
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
    // disconnectFromHost may close the socket at once without emitting the signal the deleteLater
    // connection waits for, so the socket is deleted here in that case.
    if (socket->state() == QAbstractSocket::UnconnectedState)
        socket->deleteLater();
    reap();
}

int RoomServer::talkDuration(int rank) const
{
    const QStringList s = settings();
    // Ranks are clamped to 0..4, so rank 7, for example, reads slot TalkGuests + 4. A setting that
    // is not a number gives 0.
    const int slotIndex = slot::TalkGuests + std::clamp(rank, 0, 4);
    return s.value(slotIndex).toInt();
}

void RoomServer::handleLogin(ClientConnection *client, const QString &line)
{
    const auto request = parseLoginLine(line);
    // Lines that do not parse as a login are ignored silently rather than refused.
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
    // An icon outside 0..44 or not a number becomes "0".
    who.icon = iconOk && icon >= 0 && icon <= 44 ? QString::number(icon) : QStringLiteral("0");

    // Each refusal logs the attempt, sends the bare token and closes the connection gracefully.
    // The checks below run in order, and the first failure ends the login.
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
    if (const auto ban = m_store.findBan(m_room, r.name, r.machine, who.address, now / 1000))
        return refuseWith(ban->room == 0 ? reply::BannedProgram : reply::BannedHere);

    // Who is this: a registered name, an account of the room, a holder of a room
    // password, or a visitor.
    if (const auto namePassword = m_store.registeredNamePassword(r.name)) {
        // A registered name needs its password; a name that is not registered must not carry one.
        if (r.namePassword.isEmpty())
            return refuseWith(reply::ProtectedName);
        if (r.namePassword != *namePassword)
            return refuseWith(reply::WrongPassword);
    } else if (!r.namePassword.isEmpty()) {
        return refuseWith(reply::WrongPassword);
    }
    who.rank = 0;
    who.privileges = kVisitorPrivileges;
    std::optional<Account> account = m_store.account(m_room, r.name);
    if (account) {
        if (r.roomPassword.isEmpty())
            return refuseWith(reply::ProtectedName);
        if (r.roomPassword != account->password)
            return refuseWith(reply::WrongPassword);
        // A lock of "add hdd" is replaced by the machine now logging in and saved, so later logins
        // must come from that machine. A blank lock accepts any machine.
        if (account->machineLock == QLatin1String("add hdd")) {
            account->machineLock = r.machine;
            m_store.updateAccount(*account);
        } else if (!account->machineLock.trimmed().isEmpty() && account->machineLock != r.machine) {
            return refuseWith(reply::WrongPassword);
        }
        who.rank = account->rank;
        // Accounts of rank 6 and above get every privilege whatever their stored string holds.
        who.privileges = account->rank >= 6 ? kAllPrivileges : fifteen(account->privileges);
        who.badge = account->badge;
    } else if (!r.roomPassword.isEmpty()) {
        const auto rank = m_store.rankForRoomPassword(m_room, r.roomPassword);
        if (!rank)
            return refuseWith(reply::WrongPassword);
        who.rank = *rank;
        who.privileges = defaultPrivileges(*rank);
    }

    const QStringList s = settings();
    const QString lock = s.value(slot::RoomLock);
    // Lock "1" admits only rank 1 and up, lock "2" only rank 2 and up; any other value leaves the
    // room open.
    if ((lock == QLatin1String("1") && who.rank < 1) || (lock == QLatin1String("2") && who.rank < 2)) {
        const QString line2 = LineBuilder(reply::RoomLocked, wire::ent).add(s.value(slot::LockReason)).build();
        return refuse(client, line2, reply::RoomLocked, who);
    }

    for (ClientConnection *other : roomClients()) {
        // Names clash case-insensitively here, although the lookups used elsewhere compare them
        // exactly.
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
    // A capacity of 0 or a value that is not a number means no limit; ranks 6 and up enter even
    // when the room is full. With capacity 20 and 20 users in, a rank 5 user is refused.
    if (capacity > 0 && roomClients().size() >= capacity && who.rank < 6)
        return refuseWith(reply::RoomFull);

    if (const auto m = m_mutes.constFind(r.machine); m != m_mutes.constEnd()) {
        who.muteText = m->text;
        who.mutePrivate = m->priv;
        who.muteMic = m->mic;
        who.muteCam = m->cam;
        who.muteUntilMs = m->untilMs;
        // A remembered mute whose time ran out while the user was away is cleared here, before the
        // user enters.
        who.expireMute(now);
    }
    who.loginAtMs = now;
    who.loginDate = QDateTime::fromMSecsSinceEpoch(now).toString(QStringLiteral("dd/MM/yyyy"));
    client->user = who;
    client->loggedIn = true;
    LoginRecord record;
    record.room = m_room;
    record.name = who.name;
    record.address = who.address;
    record.machine = who.machine;
    record.rank = who.rank;
    record.result = QStringLiteral("ok");
    m_store.recordLogin(record);

    // The client gets its privileges and rank first, the others get the join record, and only then
    // does the client get Enter.
    send(client, LineBuilder(reply::Accepted, wire::ent).add(who.privileges).add(who.rank).build());
    const QString join = joinRecordLine(client->user, m_room, now);
    for (ClientConnection *other : roomClients())
        if (other != client)
            send(other, join);
    send(client, withSeparator(reply::Enter));
    emit userJoined(who.name);
}

void RoomServer::handleRoomLine(ClientConnection *client, const QString &line)
{
    const QString token = wire::messageToken(line);
    // Lapsed mutes are cleared before any rule checks them.
    client->user.expireMute(nowMs());
    if (token == QLatin1String("**ChAck**")) {
        send(client, withSeparator(token));
        return;
    }
    if (token == QLatin1String("**Ma(1)**")) {
        // Raising a hand is only honoured for the sender's own name in this room; raiseHand sends
        // the room its own copy of the line, so the original is not relayed.
        if (wire::field(line, wire::sfile, 0) == client->user.name && wire::field(line, wire::sfile, 1) == roomText())
            raiseHand(client);
        return;
    }
    const auto it = rules().constFind(token);
    if (it == rules().constEnd())
        return;
    const LineRule &rule = *it;
    if (rule.room.read(line) != roomText())
        return;
    if (rule.sender.valid() && rule.sender.read(line) != client->user.name)
        return;
    if (client->user.rank < rule.minRank || (rule.privilege && !hasPrivilege(client->user, rule.privilege)))
        return;
    // With no target field the name is empty.
    const QString targetName = rule.target.read(line);
    if (rule.outranksTarget) {
        const ClientConnection *target = findClient(targetName);
        // A target that has left is not checked, so the line still passes and its actions decide.
        if (target && target->user.rank >= client->user.rank)
            return;
    }
    if (rule.before && !rule.before(*this, *client, line))
        return;

    if (rule.scope == Scope::Room) {
        for (ClientConnection *c : roomClients()) {
            send(c, line);
            ++m_relayed;
        }
    } else {
        send(client, line);
        ++m_relayed;
        // A private line to oneself is delivered once, not twice.
        if (targetName != client->user.name)
            if (ClientConnection *target = findClient(targetName)) {
                send(target, line);
                ++m_relayed;
            }
    }
    // The after action is skipped when delivery closed the sender, for example by overflowing its
    // write limit.
    if (rule.after && !client->closing)
        rule.after(*this, *client, line);
}

void RoomServer::rememberMute(const UserState &u)
{
    // Entries for users with no mute are removed, so m_mutes only holds active mutes keyed by
    // machine.
    if (!u.anyMute()) {
        m_mutes.remove(u.machine);
        return;
    }
    m_mutes.insert(u.machine, Mute{u.muteText, u.mutePrivate, u.muteMic, u.muteCam, u.muteUntilMs});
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
    // Policy "3" lets nobody raise a hand, "1" needs rank 1 and "2" rank 2; other values let
    // anyone.
    if (policy == QLatin1String("3") || (policy == QLatin1String("1") && u.rank < 1) ||
        (policy == QLatin1String("2") && u.rank < 2))
        return;
    // If no one holds the mic the raiser gets it at once. Otherwise they join the queue at one
    // past the highest number in use: with a holder (1) and waiters 2 and 3, the raiser gets 4;
    // with only a holder, 2.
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
        m_voice->speakersChanged();
    } else {
        u.mic = last + 1;
    }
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
    // Only the holder or a waiter closes a gap in the queue, while a duplex partner (-1) shifts
    // nothing. When waiter 2 leaves, 3 and 4 become 2 and 3. When holder 1 leaves, waiter 2
    // becomes 1 and its turn starts.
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
    // The relay is told even when nothing moved, so it always rereads the speaker list.
    m_voice->speakersChanged();
}

void RoomServer::endUser(const QString &name)
{
    ClientConnection *who = findClient(name);
    if (!who)
        return;
    if (who->user.mic != 0) {
        // The room hears the mic release before the leave.
        releaseMic(name);
        sendToRoom(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(roomText()).build());
    }
    // The user's own copy of the leave makes its client end itself.
    sendToRoom(LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(name).build());
    // Once loggedIn is false, findClient no longer finds the user and reap sends no second leave
    // for this connection.
    who->loggedIn = false;
    emit userLeft(name);
    if (!who->closing && who->socket)
        closeGracefully(who);
}

void RoomServer::reap()
{
    // Any number of requests in one event-loop turn share a single queued pass. The pass runs
    // later so that callers iterating m_clients or roomClients are not disturbed.
    if (m_reapQueued)
        return;
    m_reapQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_reapQueued = false;
        // Leaving may overflow another slow reader, which then closes too: go on until
        // no closing connection is left.
        for (;;) {
            // Each pass searches from the start again, because the sendToRoom calls below may mark
            // further slow clients as closing.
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
            // A connection that never logged in, or was already ended by endUser, leaves without a
            // leave record.
            if (!gone->loggedIn)
                continue;
            const QString name = gone->user.name;
            if (gone->user.mic != 0) {
                releaseMicOf(gone->user);
                sendToRoom(LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(roomText()).build());
            }
            sendToRoom(LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(name).build());
            emit userLeft(name);
        }
    });
}

void RoomServer::checkIdle()
{
    bool any = false;
    for (auto &c : m_clients) {
        // Marking alone closes nothing here; the single reap after the loop removes every idle
        // client together.
        if (!c->closing && c->lastSeen.elapsed() > m_limits.idleTimeoutMs) {
            c->closing = true;
            any = true;
        }
    }
    if (any)
        reap();
}

} // namespace tarnelo::service
