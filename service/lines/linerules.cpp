/*
 * Builds the table of rules, one per client line token, and the actions those rules call. A rule
 * names the fields that hold the room, the sender and the target, plus the privilege, the rank and
 * the outranking the line needs, and who receives it. Its before action may check and change user
 * state and return false to drop the line. Its after action runs once the line has been delivered,
 * and its rewrite rebuilds the relayed text. Actions keep their state in the UserState of each
 * connection, in the room's Store (bans, settings, mutes) and in WebcamFrames. They reach the
 * RoomServer through RoomActions.
 */
#include "linerules.h"

#include "accountlines.h"
#include "adminlines.h"
#include "banorders.h"
#include "login.h"
#include "opaqueids.h"
#include "voicerelay.h"
#include "webcamframes.h"

#include <session/connectionform.h>
#include <session/machineid.h>

namespace tarnelo::service {

// Gathers in one place the RoomServer calls and members the actions use, including the store and
// the webcam frames. The webcam frames may be null.
struct RoomActions {
    static ClientConnection *target(RoomServer &s, const QString &name) { return s.findClient(name); }
    static QList<ClientConnection *> clients(RoomServer &s) { return s.roomClients(); }
    static void changed(RoomServer &s) { s.speakersChanged(); }
    static void raiseHand(RoomServer &s, ClientConnection &c) { s.raiseHand(&c); }
    static void releaseMic(RoomServer &s, const QString &name) { s.releaseMic(name); }
    static void startTurn(RoomServer &s, UserState &u, int rank) { s.startTurn(u, rank); }
    static void announcePlace(RoomServer &s, const UserState &u) { s.announcePlace(u); }
    static Store &store(RoomServer &s) { return s.m_store; }
    static void rememberMute(RoomServer &s, const UserState &u) { s.rememberMute(u); }
    static WebcamFrames *webcams(RoomServer &s) { return s.m_webcams; }
};

namespace act {

// The client offers pictures only to names with a profile; a guest's line that
// carries one anyway was not written by the client.
bool pictureInText(const ClientConnection &c, const QString &line)
{
    // The text is field 2 of the fi family, and "<IMG" matches as well as "<img".
    return !maySharePictures(c.user) &&
           wire::field(line, wire::fi, 2).contains(QLatin1String("<img"), Qt::CaseInsensitive);
}
bool msgAll(RoomServer &, ClientConnection &c, const QString &line)
{
    // A text mute drops every public line from this sender, and so does a picture sent by a guest.
    return !c.user.muteText && !pictureInText(c, line);
}
bool msgPrivate(RoomServer &, ClientConnection &c, const QString &line)
{
    // Private lines are judged by the separate private mute.
    return !c.user.mutePrivate && !pictureInText(c, line);
}
bool sharePicture(RoomServer &, ClientConnection &c, const QString &)
{
    return maySharePictures(c.user);
}

bool changeIcon(RoomServer &, ClientConnection &c, const QString &line)
{
    // The sender's new icon is kept in its state, and the line is always relayed.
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
    // Only the value "1" marks the speaker as muted. Any other value clears the flag.
    c.user.speakerMuted = wire::field(line, wire::sfile, 0) == QLatin1String("1");
    return true;
}

// The room's webcam policy: "0" everybody, "1" members and above, "2" administrators
// and above, "3" nobody.
bool webcamAllowed(RoomServer &s, const UserState &u)
{
    // A policy value other than "1", "2" or "3", an empty one included, lets everybody publish who
    // is not camera-muted. With policy "2", a rank 1 user is refused.
    const QString policy = s.settings().value(slot::WhoCanPublish);
    if (u.muteCam || policy == QLatin1String("3"))
        return false;
    return !(policy == QLatin1String("1") && u.rank < 1) && !(policy == QLatin1String("2") && u.rank < 2);
}

bool camera(RoomServer &s, ClientConnection &c, const QString &line)
{
    // Turning the camera off is never refused, even for a muted user. Only turning it on is
    // checked against the policy.
    const bool on = wire::field(line, wire::sfile, 0) == QLatin1String("1");
    if (on && !webcamAllowed(s, c.user))
        return false;
    c.user.cam = on;
    // When the camera goes off, the publisher is dropped from the frames, so its viewers stop
    // getting its frames.
    if (!on)
        if (WebcamFrames *frames = RoomActions::webcams(s))
            frames->dropPublisher(s.room(), c.user.name);
    return true;
}

// A request to watch goes only to a publisher whose camera is on, from a user the
// room lets use webcams at all.
bool askCamera(RoomServer &s, ClientConnection &c, const QString &line)
{
    // The publisher's name is field 0 of sfile2. A name nobody in the room has drops the request.
    const ClientConnection *publisher = RoomActions::target(s, wire::field(line, wire::sfile2, 0));
    return publisher && publisher->user.cam && !c.user.muteCam &&
           s.settings().value(slot::WhoCanPublish) != QLatin1String("3");
}

bool grantCamera(RoomServer &s, ClientConnection &c, const QString &line)
{
    const ClientConnection *viewer = RoomActions::target(s, wire::field(line, wire::sfile, 2));
    WebcamFrames *frames = RoomActions::webcams(s);
    // The sender must be publishing, and the viewer must be someone else who is not camera-muted.
    // Without a frames service nothing can be granted.
    if (!c.user.cam || !viewer || viewer == &c || viewer->user.muteCam || !frames)
        return false;
    frames->grant(s.room(), c.user.name, viewer->user.name);
    return true;
}

bool refuseCamera(RoomServer &s, ClientConnection &c, const QString &line)
{
    // A refusal is always relayed, even when there is no frames service to revoke from.
    if (WebcamFrames *frames = RoomActions::webcams(s))
        frames->revoke(s.room(), c.user.name, wire::field(line, wire::sfile, 2));
    return true;
}

// Frames are announced only by a publisher, and only frames this publisher uploaded.
bool announceFrames(RoomServer &s, ClientConnection &c, const QString &line)
{
    WebcamFrames *frames = RoomActions::webcams(s);
    if (!frames || !c.user.cam || !webcamAllowed(s, c.user))
        return false;
    // A batch is "<1>" address "<2>@" per frame, at most ten frames.
    constexpr int kMostFrames = 10;
    // Empty parts are skipped, so a trailing "@" adds no entry. For example, "<1>a<2>@<1>b<2>@"
    // gives two entries.
    const QStringList entries = wire::field(line, wire::sfile, 2).split(QLatin1Char('@'), Qt::SkipEmptyParts);
    if (entries.isEmpty() || entries.size() > kMostFrames)
        return false;
    QStringList ids;
    for (const QString &entry : entries) {
        if (!entry.startsWith(QLatin1String("<1>")) || !entry.endsWith(QLatin1String("<2>")))
            return false;
        // The three-character markers at each end are cut off, so "<1>xyz<2>" (9 characters) gives
        // mid(3, 3) = "xyz". One address that yields no id refuses the whole batch.
        const QString id = WebcamFrames::idOf(entry.mid(3, entry.size() - 6));
        if (id.isEmpty())
            return false;
        ids.append(id);
    }
    // Whether the line is relayed depends on whether the frames service accepts the announcement.
    return frames->announce(s.room(), c.user.name, c.user.address, ids);
}

bool releaseMic(RoomServer &s, ClientConnection &c, const QString &line)
{
    const QString name = wire::field(line, wire::sfile, 0);
    ClientConnection *who = RoomActions::target(s, name);
    if (!who)
        return false;
    // Three cases need no privilege: releasing oneself, a duplex partner (mic -1) releasing the
    // holder (mic 1), and the holder releasing its partner. Any other release needs kMicOrderRank
    // and privilege 4.
    const bool self = who == &c;
    const bool duplexReleasingHolder = c.user.mic == -1 && who->user.mic == 1;
    const bool holderReleasingPartner = c.user.mic == 1 && who->user.mic == -1;
    if (!self && !duplexReleasingHolder && !holderReleasingPartner &&
        (c.user.rank < kMicOrderRank || !hasPrivilege(c.user, 4)))
        return false;
    RoomActions::releaseMic(s, name);
    return true;
}

bool giveMic(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *to = RoomActions::target(s, wire::field(line, wire::sfile, 0));
    // A microphone-muted user cannot be given the microphone, and an unknown name drops the order.
    if (!to || to->user.muteMic)
        return false;
    // There is at most one holder: any current holder is set back to 0. Duplex partners (-1) keep
    // their place.
    for (ClientConnection *c : RoomActions::clients(s))
        if (c->user.mic == 1)
            c->user.mic = 0;
    to->user.mic = 1;
    to->user.micSinceMs = nowMs();
    // The turn starts with the new holder's own rank, and speakersChanged then tells the room.
    RoomActions::startTurn(s, to->user, to->user.rank);
    RoomActions::changed(s);
    return true;
}

bool duplex(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *to = RoomActions::target(s, wire::field(line, wire::sfile, 0));
    // The holder cannot also become the duplex partner.
    if (!to || to->user.muteMic || to->user.mic == 1)
        return false;
    to->user.mic = -1;
    to->user.micSinceMs = nowMs();
    RoomActions::changed(s);
    return true;
}

// The partner learns its place as every raised hand does: "-1" speaks beside the holder.
bool duplexAnnounce(RoomServer &s, ClientConnection &, const QString &line)
{
    if (ClientConnection *to = RoomActions::target(s, wire::field(line, wire::sfile, 0)))
        RoomActions::announcePlace(s, to->user);
    return true;
}

bool newTurnTime(RoomServer &s, ClientConnection &, const QString &line)
{
    bool ok = false;
    // Field 3 gives the rank whose turn time applies. If it is not a number, each holder keeps its
    // own rank.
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
            // Each holder's turn restarts from now, with its turn seconds set to 0.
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
    // The target is field 0 of sfile2. It is ended only after delivery, so it receives the order
    // first.
    endTarget(s, wire::field(line, wire::sfile2, 0));
    return true;
}

bool storeBan(RoomServer &s, ClientConnection &c, const QString &line, BanKind kind, int room)
{
    const QString name = wire::field(line, wire::sfile2, 0);
    // A seconds field that orderSeconds refuses, or a name with no record, refuses the ban and
    // drops the line.
    const auto secs = orderSeconds(wire::field(line, wire::sfile2, 6));
    // The machine or address is the service's own record of the named user, never what
    // the order claims; a name it has no record of is not banned.
    const auto value = recordedValue(s, name, kind);
    if (!secs || !value || value->isEmpty())
        return false;
    // Judged by whose machine or address it is, whatever name the order gives.
    if (!mayBan(s, c.user, s.room(), kind, *value))
        return false;
    Ban ban;
    ban.room = room;
    ban.kind = kind;
    ban.byName = c.user.name;
    // A for-ever order (-1) stores 0. A timed one stores epoch seconds, so 3600 expires an hour
    // from now.
    ban.expires = *secs > 0 ? QDateTime::currentSecsSinceEpoch() + *secs : 0;
    ban.target = name;
    ban.value = *value;
    // What clients see of a machine is opaque; the ban list keeps the real one.
    ban.hdd = opaqueIds().reveal(wire::field(line, wire::sfile2, 1));
    ban.cpu = opaqueIds().reveal(wire::field(line, wire::sfile2, 2));
    // For a machine ban the stored hdd is the recorded machine, not the one revealed from the
    // order.
    if (kind == BanKind::Machine)
        ban.hdd = ban.value;
    ban.shownAddress = wire::field(line, wire::sfile2, 7);
    ban.country = wire::field(line, wire::sfile2, 8);
    // A zero result from addBan counts as failure and drops the line.
    return RoomActions::store(s).addBan(ban) != 0;
}

bool banMachine(RoomServer &s, ClientConnection &c, const QString &l)
{
    // Machine and address bans made here hold for this room only.
    return storeBan(s, c, l, BanKind::Machine, s.room());
}
bool banAddress(RoomServer &s, ClientConnection &c, const QString &l)
{
    return storeBan(s, c, l, BanKind::Address, s.room());
}

// The ban is judged with the logins of every room, because room 0 makes it count everywhere. No
// expiry is set, and the target is field 1 of sfile.
bool banEverywhere(RoomServer &s, ClientConnection &c, const QString &line)
{
    const auto machine = recordedValue(s, wire::field(line, wire::sfile, 1), BanKind::Machine);
    if (!machine || machine->isEmpty() || !mayBan(s, c.user, std::nullopt, BanKind::Machine, *machine))
        return false;
    Ban ban;
    ban.room = 0;
    ban.kind = BanKind::Machine;
    ban.byName = c.user.name;
    ban.target = wire::field(line, wire::sfile, 1);
    ban.value = *machine;
    return RoomActions::store(s).addBan(ban) != 0;
}

bool endBanEverywhereTarget(RoomServer &s, ClientConnection &, const QString &line)
{
    // The target is the same field 1 that banEverywhere read, so the user who was banned is the
    // one ended.
    endTarget(s, wire::field(line, wire::sfile, 1));
    return true;
}

// An unban names the list it comes from ("ID" machines, "IP" addresses) and the row's
// user, machine and address (a ban made from the command line has no user); without a
// list it lifts the name and machine bans of the user.
bool unban(RoomServer &s, ClientConnection &, const QString &line)
{
    const QString name = wire::field(line, wire::sfile2, 0);
    const QString machine = opaqueIds().reveal(wire::field(line, wire::sfile2, 1));
    const QString address = wire::field(line, wire::sfile2, 7);
    const QString realAddress = opaqueIds().reveal(address);
    const QString kind = wire::field(line, wire::sfile2, 9);
    // An empty kind, "ID" or any value other than "IP" lifts machine bans. Only "IP" lifts address
    // bans, and only an empty kind lifts name bans.
    const bool machines = kind != QLatin1String("IP");
    const bool addresses = kind == QLatin1String("IP");
    Store &store = RoomActions::store(s);
    bool any = false;
    for (const Ban &b : store.bans(s.room())) {
        // A ban with no target, one made from the command line, never matches by name, only by its
        // machine or address.
        const bool sameName = !b.target.isEmpty() && b.target.compare(name, Qt::CaseInsensitive) == 0;
        const bool match =
            (b.kind == BanKind::Name && kind.isEmpty() && b.value.compare(name, Qt::CaseInsensitive) == 0) ||
            (b.kind == BanKind::Machine && machines && (sameName || (!machine.isEmpty() && b.value == machine))) ||
            (b.kind == BanKind::Address && addresses &&
             (sameName || (!address.isEmpty() && (b.shownAddress == address || b.value == realAddress))));
        if (match)
            any = store.removeBan(b.id) || any;
    }
    // When nothing was removed, the line is dropped.
    return any;
}

bool mute(RoomServer &s, ClientConnection &, const QString &line)
{
    ClientConnection *who = RoomActions::target(s, wire::field(line, wire::sfile2, 0));
    const auto secs = orderSeconds(wire::field(line, wire::sfile2, 6));
    if (!who || !secs)
        return false;
    // Fields 9 to 12 set the text, private, microphone and camera mutes. Each is on only for "1",
    // so a new mute replaces all four flags.
    auto flag = [&line](int i) { return wire::field(line, wire::sfile2, i) == QLatin1String("1"); };
    who->user.muteText = flag(9);
    who->user.mutePrivate = flag(10);
    who->user.muteMic = flag(11);
    who->user.muteCam = flag(12);
    // Seconds become milliseconds, so 60 ends 60000 ms from now. For ever stores 0, and the
    // ten-year maximum times 1000 still fits in qint64.
    who->user.muteUntilMs = *secs > 0 ? nowMs() + *secs * 1000 : 0;
    // The mute is remembered through the server, so it outlives this line.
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

bool storeSettings(RoomServer &s, ClientConnection &c, const QString &line, wire::MarkerFn family,
                   std::initializer_list<int> targets)
{
    if (!mayChangeSettings(s, c))
        return false;
    // Values are kept as they come. The settings page holds one value per line, so a
    // value with a line break in it would shift every value after it: such a line is
    // not stored.
    QMap<int, QString> values;
    int i = 0;
    // Fields are read in order and paired with targets. For designSettings, field 0 goes to slot
    // 14 and field 9 goes to slot 44.
    for (int target : targets) {
        const QString value = wire::field(line, family, i++);
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            return false;
        values.insert(target, value);
    }
    // Whether the line is relayed depends on whether the store accepts the values.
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
bool advancedSettings(RoomServer &s, ClientConnection &c, const QString &line)
{
    // Rank 6 and ranks 8 and above store all six values as sent.
    if (c.user.rank == 6 || c.user.rank >= 8)
        return storeSettings(s, c, line, wire::sfile, {38, 39, 40, 41, 42, 43});
    // Below the owner the rest of the tab may change, but the masters' own options stay
    // as the owner set them: the room gets the line with the stored ones.
    const QStringList stored = s.settings();
    wire::LineBuilder b(wire::messageToken(line), wire::sfile);
    // Fields 0 and 1 are replaced by the stored slots 38 and 39. Fields 2 to 5 still feed slots 40
    // to 43. The client's fields 6 and 7, which are the rule's room and sender, are copied so the
    // relayed line keeps them.
    b.add(stored.value(38)).add(stored.value(39));
    for (int i = 2; i <= 7; ++i)
        b.add(wire::field(line, wire::sfile, i));
    const QString kept = b.build();
    if (!storeSettings(s, c, kept, wire::sfile, {38, 39, 40, 41, 42, 43}))
        return false;
    // The service relays the rebuilt line itself and returns false, so the client's original line
    // with its own values is dropped and not relayed as well.
    s.sendToRoom(kept);
    return false;
}

} // namespace act

QString chatLineAsSender(const ClientConnection &c, const QString &line)
{
    const QString token = wire::messageToken(line);
    // A private line has seven fields, the seventh being its target. A public line has six, and
    // any further fields are dropped.
    const int fields = token == QLatin1String("**Msg(Pri)**") ? 7 : 6;
    wire::LineBuilder body(QString(), wire::fi);
    for (int i = 0; i < fields; ++i) {
        // Fields 4 and 5 always carry the sender's real rank and badge, whatever the client wrote.
        if (i == 4)
            body.add(c.user.rank);
        else if (i == 5)
            body.add(c.user.badge);
        else
            body.add(wire::neutraliseMarkers(wire::field(line, wire::fi, i)));
    }
    // The rebuilt fields form field 0 of the se line. Field 1, which the rules read as the room,
    // is neutralised like the others.
    return wire::LineBuilder(token, wire::se)
        .add(body.fields())
        .add(wire::neutraliseMarkers(wire::field(line, wire::se, 1)))
        .build();
}

namespace {

using wire::fi;
using wire::se;
using wire::sfile;
using wire::sfile2;

} // namespace

const QHash<QString, LineRule> &lineRules()
{
    // The table is built once, on the first call, and every later call returns the same table.
    static const QHash<QString, LineRule> table = [] {
        QHash<QString, LineRule> t;
        // Shorthands for a field reference in each marker family. The rule fields are, in order:
        // room, sender, target, privilege, minRank, outranksTarget, scope, before, after and
        // rewrite.
        auto S = [](int i) { return FieldRef{sfile, i}; };
        auto S2 = [](int i) { return FieldRef{sfile2, i}; };
        auto E = [](int i) { return FieldRef{se, i}; };
        auto F = [](int i) { return FieldRef{fi, i}; };
        // Chat.
        t.insert(QStringLiteral("**Msg(All)**"),
                 {E(1), F(0), {}, 0, 0, false, Scope::Room, act::msgAll, nullptr, chatLineAsSender});
        t.insert(QStringLiteral("**Msg(Pri)**"),
                 {E(1), F(0), F(6), 0, 0, false, Scope::Pair, act::msgPrivate, nullptr, chatLineAsSender});
        // Refusals come from the addressee of the private line (field 1) and go back to its sender (field 0).
        t.insert(QStringLiteral("*CancelPrv(XX)*"), {E(2), E(1), E(0), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("*IgorPrv(XX)*"), {E(2), E(1), E(0), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("**Writing(Pub)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Writing(Pri)**"), {S(2), S(0), S(1), 0, 0, false, Scope::Pair});
        t.insert(QStringLiteral("**Clear(Text)**"), {S(1), S(0), {}, 5, 0, false, Scope::Room});
        t.insert(QStringLiteral("**Pupmsg(Pho)**"), {S(2), S(0), {}, 0, 0, false, Scope::Room, act::sharePicture});
        // A public picture needs privilege 6, and broadcastByRank then decides.
        t.insert(QStringLiteral("**Pupmsg(Pub)**"), {S(4), S(3), {}, 6, 0, false, Scope::Room, act::broadcastByRank});
        t.insert(QStringLiteral("**Pupmsg(pri)**"), {S(4), S(3), S(1), 0, 2, false, Scope::Pair});
        t.insert(QStringLiteral("**ViewdProfile**"),
                 {S2(1), S2(2), S2(0), 0, 0, false, Scope::Pair, nullptr, act::profileViewed});
        // Presence.
        t.insert(QStringLiteral("**Change(Icons)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room, act::changeIcon});
        t.insert(QStringLiteral("**Change(State)**"), {S(1), S(0), {}, 0, 0, false, Scope::Room, act::changeState});
        // Microphone.
        t.insert(QStringLiteral("**Ma(0)**"), {S(1), {}, {}, 0, 0, false, Scope::Room, act::releaseMic});
        t.insert(QStringLiteral("**Mute(Btn)**"), {S(2), S(1), {}, 0, 0, false, Scope::Room, act::speakerMute});
        // The moderators' orders over the queue: rank 2 and the microphone privilege.
        const int m = kMicOrderRank;
        t.insert(QStringLiteral("**GiveMic**"), {S(2), S(1), S(0), 4, m, false, Scope::Room, act::giveMic});
        t.insert(QStringLiteral("**DuplexTalk**"),
                 {S(2), S(1), S(0), 4, m, false, Scope::Room, act::duplex, act::duplexAnnounce});
        // The three hand-lowering orders share one rule and have no action, so the rule's checks
        // alone decide whether they are relayed.
        for (const char *lower :
             {"**LowerHand**(ONLY)", "**LowerHand**(ALL_BUT_SELECTED)", "**LowerHand**(ALL_BUT_ME)"})
            t.insert(QString::fromLatin1(lower), {S(2), S(1), {}, 4, m, false, Scope::Room});
        t.insert(QStringLiteral("**NewTimMic**(1)"), {S(2), S(1), {}, 4, m, false, Scope::Room, act::newTurnTime});
        t.insert(QStringLiteral("**NewTimMic**(2)"), {S(2), S(1), {}, 4, m, false, Scope::Room, act::openTurnTime});
        // Moderation.
        t.insert(QStringLiteral("**kickout(00)**"),
                 {S2(3), S2(4), S2(0), 3, 2, true, Scope::Room, nullptr, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(ID)**"),
                 {S2(3), S2(4), S2(0), 1, 2, true, Scope::Room, act::banMachine, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(IP)**"),
                 {S2(3), S2(4), S2(0), 1, 2, true, Scope::Room, act::banAddress, act::kickAfterAction});
        // The "OF" variants carry the same rule as the plain bans.
        t.insert(QStringLiteral("**Block(ID)**OF"),
                 {S2(3), S2(4), S2(0), 1, 2, true, Scope::Room, act::banMachine, act::kickAfterAction});
        t.insert(QStringLiteral("**Block(IP)**OF"),
                 {S2(3), S2(4), S2(0), 1, 2, true, Scope::Room, act::banAddress, act::kickAfterAction});
        // The ban in every room needs rank 8 and privilege 3.
        t.insert(QStringLiteral("**BL(Srv22)**"),
                 {S(3), S(4), S(1), 3, 8, true, Scope::Room, act::banEverywhere, act::endBanEverywhereTarget});
        // There is no target field, so outranking does not apply, and unban finds the bans itself.
        t.insert(QStringLiteral("**DelBlock()**"), {S2(3), S2(4), {}, 7, 0, false, Scope::Room, act::unban});
        t.insert(QStringLiteral("**Mute(01)**"), {S2(3), S2(4), S2(0), 2, 2, true, Scope::Room, act::mute});
        t.insert(QStringLiteral("**Mute(00)**"), {S2(3), S2(4), S2(0), 2, 2, true, Scope::Room, act::unmute});
        // Anyone may end their own expired mute. The line is checked only against the sender's
        // name, and muteOver decides.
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
        t.insert(QStringLiteral("**Adm(Pri)**"), {S(5), S(6), {}, 9, 2, false, Scope::Room, accounts::add});
        t.insert(QStringLiteral("**Adm(edt)**"), {S(5), S(6), {}, 9, 2, false, Scope::Room, accounts::edit});
        t.insert(QStringLiteral("**Adm(Del)**"), {S(2), S(3), {}, 9, 2, false, Scope::Room, accounts::remove});
        // Votes.
        t.insert(QStringLiteral("**vote(SEND)**"), {S(6), S(5), {}, 6, 0, false, Scope::Room, act::voteOpened});
        t.insert(QStringLiteral("**vote(USR)**"), {S(2), {}, S(1), 0, 0, false, Scope::Pair, act::voteAnswered});
        t.insert(QStringLiteral("**vote(END)**"), {S(6), S(5), {}, 6, 0, false, Scope::Room, act::voteClosed});
        // Logs, profiles and passwords: answered or carried out by the service, never relayed.
        t.insert(QStringLiteral("**Clear(Log)**"), {S2(0), S2(1), {}, 0, 6, false, Scope::Room, act::clearLog});
        t.insert(QStringLiteral("**Clear(ALog)**"), {S2(0), S2(1), {}, 0, 6, false, Scope::Room, act::clearReport});
        // These lines have no room field, and their actions answer or carry them out.
        t.insert(QStringLiteral("**change(account)**"), {{}, S2(9), {}, 0, 0, false, Scope::Pair, act::saveProfile});
        t.insert(QStringLiteral("**password(account)**"),
                 {{}, S2(4), {}, 0, 0, false, Scope::Pair, act::accountPassword});
        t.insert(QStringLiteral("**change(Password)admin**"),
                 {S2(3), S2(4), {}, 0, 1, false, Scope::Pair, act::rankPassword});
        t.insert(QStringLiteral("**change(Password)root**"),
                 {S2(3), S2(4), {}, 0, 1, false, Scope::Pair, act::rankPassword});
        t.insert(QStringLiteral("**change(Password)master**"),
                 {S2(3), S2(4), {}, 0, 1, false, Scope::Pair, act::masterPassword});
        // Webcams.
        t.insert(QStringLiteral("*ChkCam(XX)*"), {S2(3), S2(4), S2(0), 0, 0, false, Scope::Pair, act::askCamera});
        // The grant's target is the viewer, in field 2. grantCamera checks that the viewer is in
        // the room.
        t.insert(QStringLiteral("*ShoCam(XX)*"), {S(1), S(0), S(2), 0, 0, false, Scope::Pair, act::grantCamera});
        t.insert(QStringLiteral("*CancelCam(XX)*"), {S(1), S(0), S(2), 0, 0, false, Scope::Pair, act::refuseCamera});
        // Frame addresses go only to the viewers the publisher granted.
        t.insert(QStringLiteral("*SendVideo*"), {S(1), S(0), {}, 0, 0, false, Scope::Viewers, act::announceFrames});
        return t;
    }();
    return table;
}

} // namespace tarnelo::service
