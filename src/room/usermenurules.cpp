/*
 * Works out, from a MenuInputs, which user-menu entries and quick buttons are shown or enabled,
 * and checks again when an entry is clicked. `prepareMenu` resets the base entries and then
 * `applySelectionRules` runs numbered steps in order, so a later step overrides what an earlier
 * one set. Rank and target type are parsed as integers, with -1 when they cannot be read.
 * Privileges are a string of '0'/'1' flags read by 1-based position. `mayRun` repeats the rank and
 * privilege checks at click time. `microphoneLine`, `permissionMessage` and `durationText` produce
 * the wire line and the texts that go with these entries.
 */
#include "usermenurules.h"

#include "session/wire.h"

namespace tarnelo::room {

namespace {

using I = MenuItem;
using B = QuickButton;

// The seven microphone entries, shared by `hideMicItems` and `isMicrophoneItem`.
constexpr MenuItem kMicItems[] = {I::UpdateMicTime,       I::UnlimitedMicTime, I::LowerHand, I::LowerAllButMe,
                                  I::LowerAllButSelected, I::GiveMic,          I::DuplexTalk};

// Positions are 1-based and only the character '1' grants: with "0101", position 2 is true, while
// position 0 and position 5 are false.
bool granted(const QString &privileges, int position)
{
    return position >= 1 && position <= privileges.size() && privileges.at(position - 1) == u'1';
}

// Empty or non-numeric text gives -1, which matches no rank range below and falls under every
// minimum in `mayRun`.
int number(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok ? n : -1;
}

void hideMicItems(MenuState &s)
{
    for (const MenuItem item : kMicItems)
        s.hide(item);
}

// The microphone entries for another user, by that user's place.
void ruleM(MenuState &s, const MenuInputs &in)
{
    // Privilege 4 is the one `privilegeOf` gives to microphone items.
    const bool control = granted(in.privileges, 4);
    if (in.mic == QLatin1String("0")) {
        hideMicItems(s);
        return;
    }
    // The own "lower all but me" order also needs `talkButtonStops`; give-mic and duplex are never
    // offered in this case.
    if (in.mic == QLatin1String("1")) {
        for (const MenuItem item : {I::UpdateMicTime, I::UnlimitedMicTime, I::LowerHand, I::LowerAllButSelected})
            s.show(item, control);
        s.show(I::LowerAllButMe, control && in.talkButtonStops);
        s.hide(I::GiveMic);
        s.hide(I::DuplexTalk);
        return;
    }
    // Any mic value other than "0" or "1" takes this path: without privilege 4 nothing shows; with
    // it, the lowering, give-mic and duplex entries show and the two time entries are hidden.
    if (!control) {
        hideMicItems(s);
        return;
    }
    s.hide(I::UpdateMicTime);
    s.hide(I::UnlimitedMicTime);
    for (const MenuItem item : {I::LowerHand, I::LowerAllButSelected, I::GiveMic, I::DuplexTalk})
        s.show(item);
    s.show(I::LowerAllButMe, in.talkButtonStops);
}

// The microphone entries for the own row while holding the microphone.
void ruleMSelf(MenuState &s, const MenuInputs &in)
{
    if (granted(in.privileges, 4)) {
        // A new time is offered only when `remainingTalk` is exactly 0.
        s.show(I::UpdateMicTime, in.remainingTalk == 0);
        s.hide(I::UnlimitedMicTime);
        s.hide(I::LowerHand);
        s.show(I::LowerAllButMe);
    } else {
        for (const MenuItem item : {I::UpdateMicTime, I::UnlimitedMicTime, I::LowerHand, I::LowerAllButMe})
            s.hide(item);
    }
    s.hide(I::LowerAllButSelected);
    s.hide(I::GiveMic);
    s.hide(I::DuplexTalk);
}

void ownMicItems(MenuState &s, const MenuInputs &in)
{
    // A mic value other than "0" or "1" leaves the microphone entries as the earlier steps set
    // them.
    if (in.mic == QLatin1String("0"))
        hideMicItems(s);
    else if (in.mic == QLatin1String("1"))
        ruleMSelf(s, in);
}

bool anyMute(const MenuInputs &in)
{
    // Any one of the four mute flags set to "1" counts as muted.
    for (const QString *flag : {&in.muteTx, &in.mutePr, &in.muteAu, &in.muteCa})
        if (*flag == QLatin1String("1"))
            return true;
    return false;
}

void staffButtons(MenuState &s, const MenuInputs &in)
{
    // Privilege 5 governs clearing and privilege 6 broadcasting, each for both its button and its
    // admin entry.
    const bool clear = granted(in.privileges, 5);
    const bool broadcast = granted(in.privileges, 6);
    s.setButton(B::Q4, clear);
    s.enable(I::ClearText, clear);
    s.setButton(B::Q5, broadcast);
    s.enable(I::Broadcast, broadcast);
    // Q6 is switched off for every staff rank; `QuickBar::apply` also never enables it.
    s.setButton(B::Q6, false);
}

void actOnUser(MenuState &s, bool on)
{
    // Kick and ban always switch together.
    s.setButton(B::Q1, on);
    s.setButton(B::Q2, on);
}

} // namespace

MenuState applySelectionRules(MenuState s, const MenuInputs &in)
{
    const int r = number(in.rank);
    // 1. Nothing selected.
    if (!in.selected) {
        // With nothing selected, only ranks 3 to 9 get the admin menu and settings; Q3 stays off
        // because there is no user to inspect.
        if (r >= 3 && r <= 9) {
            s.show(I::AdminMenu);
            actOnUser(s, false);
            s.setButton(B::Q3, false);
            s.setButton(B::Q4, granted(in.privileges, 5));
            s.setButton(B::Q5, granted(in.privileges, 6));
            s.setButton(B::Q6, false);
            s.setButton(B::Settings, true);
        }
        return s;
    }
    // 2. Another user or the own row.
    if (!in.self) {
        s.hide(I::Status);
        // Only ranks 8 and 9 see and can use the server entry on another user's row.
        const bool staff = r == 8 || r == 9;
        s.show(I::BandServer, staff);
        if (staff)
            s.enable(I::BandServer, true);
        // For example, the nickname "sam" gives the caption "sam, ".
        s.mentionCaption = in.nickname + QStringLiteral(", ");
        s.show(I::Mention);
        s.show(I::Ignore);
        // `idUser` "1" switches the ignore caption to its undo form.
        s.ignoreCaptionUnignore = in.idUser == QLatin1String("1");
        s.show(I::ViewWebcam, in.cam != QLatin1String("0"));
        s.show(I::ViewProfile, in.clrType != QLatin1String("0"));
    } else {
        s.show(I::Status);
        // On the own row, entries that act on another user are hidden.
        for (const MenuItem item : {I::PrivateChat, I::ViewWebcam, I::Mention, I::Ignore, I::BandServer,
                                    I::UpdateMicTime, I::UnlimitedMicTime, I::MuteUser, I::UnMuteUser})
            s.hide(item);
        s.show(I::ViewProfile, in.clrType != QLatin1String("0"));
    }
    // 3. Visitors and members.
    if (r == 0 || r == 1) {
        s.hide(I::AdminMenu);
        s.hide(I::BandServer);
        // For ranks 0 and 1 every button is off, but the entries set in step 2 stay as they are.
        s.buttons.fill(false);
    }
    // 4. Administrators.
    if (r == 2) {
        s.show(I::AdminMenu);
        for (const MenuItem item : {I::Manage, I::BanUser, I::MuteUser, I::UnMuteUser, I::Kickout, I::BandServer})
            s.hide(item);
        actOnUser(s, false);
        s.setButton(B::Q3, false);
        staffButtons(s, in);
        s.setButton(B::Settings, false);
        if (!in.self) {
            ruleM(s, in);
            s.show(I::SendVote);
            s.show(I::UserInfo);
        } else {
            s.hide(I::UpdateMicTime);
            s.hide(I::UnlimitedMicTime);
            ownMicItems(s, in);
            s.hide(I::SendWarning);
            s.show(I::SendVote);
            s.hide(I::UserInfo);
        }
    }
    // 5. Super admins and above.
    if (r >= 3 && r <= 9) {
        s.show(I::AdminMenu);
        staffButtons(s, in);
        s.setButton(B::Settings, true);
        if (!in.self) {
            const int t = number(in.type);
            // Only lower ranks can be acted on. With r=5 and t=3, kick, ban and warning show; with
            // r=3 and t=3, or an unreadable type (-1), they are hidden but info (Q3) stays on.
            if (t >= 0 && t < r) {
                actOnUser(s, true);
                s.setButton(B::Q3, true);
                s.show(I::SendWarning);
                s.show(I::BanUser);
                s.show(I::Kickout);
                const bool muted = anyMute(in);
                // Exactly one of mute and unmute shows, chosen by the current mute flags.
                s.show(I::MuteUser, !muted);
                s.show(I::UnMuteUser, muted);
            } else {
                actOnUser(s, false);
                s.setButton(B::Q3, true);
                for (const MenuItem item : {I::SendWarning, I::BanUser, I::Kickout, I::MuteUser, I::UnMuteUser})
                    s.hide(item);
            }
            // This check overrides the t<r branch, and in this case the microphone rules and
            // vote/info entries are not applied at all.
            if ((t == 4 || t == 5) && (r == 4 || r == 5)) {
                // These two ranks cannot act on each other.
                actOnUser(s, false);
                s.hide(I::SendWarning);
                s.hide(I::BanUser);
                s.hide(I::Kickout);
            } else {
                // For a target of type 6, only ranks 7 and above keep kick, ban, mute and info; a
                // rank 5 user loses them here.
                if (t == 6) {
                    const bool above = r >= 7;
                    actOnUser(s, above);
                    s.setButton(B::Q3, above);
                    s.show(I::BanUser, above);
                    s.show(I::MuteUser, above);
                    s.show(I::Kickout, above);
                }
                ruleM(s, in);
                s.show(I::SendVote);
                s.show(I::UserInfo);
            }
        } else {
            // The own row at ranks 3 to 9: nothing to kick or ban, but info and vote stay.
            actOnUser(s, false);
            s.setButton(B::Q3, true);
            for (const MenuItem item :
                 {I::BanUser, I::UpdateMicTime, I::UnlimitedMicTime, I::MuteUser, I::UnMuteUser, I::Kickout})
                s.hide(item);
            ownMicItems(s, in);
            s.hide(I::SendWarning);
            s.show(I::SendVote);
            s.show(I::UserInfo);
        }
    }
    return s;
}

MenuState prepareMenu(MenuState s, const MenuInputs &in)
{
    // Returns before the rules run, so the buttons keep whatever `s` already held.
    if (!in.selected) {
        for (const MenuItem item : {I::Status, I::PrivateChat, I::ViewWebcam, I::ViewProfile, I::Mention, I::Ignore,
                                    I::AdminMenu, I::BandServer})
            s.hide(item);
        return s;
    }
    // Resets the base entries so items hidden for a previous selection come back; BandServer is
    // left to step 2.
    for (const MenuItem item :
         {I::Status, I::PrivateChat, I::ViewWebcam, I::ViewProfile, I::Mention, I::Ignore, I::AdminMenu})
        s.show(item);
    return applySelectionRules(s, in);
}

// Returns a 1-based position in the privilege string; 0 means no privilege is needed.
int privilegeOf(MenuItem item)
{
    switch (item) {
    case I::Kickout:
    case I::BandServer:
        return 3;
    case I::BanUser:
        return 1;
    case I::MuteUser:
    case I::UnMuteUser:
        return 2;
    case I::ClearText:
        return 5;
    case I::Broadcast:
    case I::SendVote:
        return 6;
    default:
        // A menu prepared before an account change may still offer a microphone
        // order: the click checks the microphone privilege again.
        return isMicrophoneItem(item) ? 4 : 0;
    }
}

bool isMicrophoneItem(MenuItem item)
{
    for (const MenuItem m : kMicItems)
        if (m == item)
            return true;
    return false;
}

int minimumRankOf(MenuItem item)
{
    // BandServer needs rank 8; any privilege-bound or microphone entry, or user info, needs rank
    // 2; anything else needs rank 0.
    if (item == I::BandServer)
        return 8;
    if (privilegeOf(item) != 0 || isMicrophoneItem(item) || item == I::UserInfo)
        return 2;
    return 0;
}

bool mayRun(MenuItem item, const QString &rank, const QString &privileges)
{
    // For example, Kickout with rank "3" and privileges "0010" passes both checks, while rank "1"
    // fails the rank check before privileges are read.
    if (number(rank) < minimumRankOf(item))
        return false;
    const int p = privilegeOf(item);
    return p == 0 || granted(privileges, p);
}

QString microphoneLine(MenuItem item, const QString &target, const QString &own, const QString &room,
                       const QString &last)
{
    const char *token = nullptr;
    // Entries that are not microphone orders give an empty line.
    switch (item) {
    case I::GiveMic:
        token = "**GiveMic**";
        break;
    case I::LowerHand:
        token = "**LowerHand**(ONLY)";
        break;
    case I::LowerAllButMe:
        token = "**LowerHand**(ALL_BUT_ME)";
        break;
    case I::LowerAllButSelected:
        token = "**LowerHand**(ALL_BUT_SELECTED)";
        break;
    case I::UpdateMicTime:
        token = "**NewTimMic**(1)";
        break;
    case I::UnlimitedMicTime:
        token = "**NewTimMic**(2)";
        break;
    case I::DuplexTalk:
        token = "**DuplexTalk**";
        break;
    default:
        return {};
    }
    // The fields follow the token in order: target, own, room, last.
    return wire::LineBuilder(QString::fromLatin1(token), wire::sfile).add(target).add(own).add(room).add(last).build();
}

QString permissionMessage(const QString &language)
{
    // Language codes 1, 3 and 4 pick Arabic, French and Turkish; any other code gets English.
    if (language == QLatin1String("1"))
        return QStringLiteral("لا تملك صلاحيات كافية لاجراء هذا الامر");
    if (language == QLatin1String("3"))
        return QStringLiteral("Vous n'avez pas assez d'autorisations pour le faire");
    if (language == QLatin1String("4"))
        return QStringLiteral("Bunu yapmak için yeterli izniniz yok");
    return QStringLiteral("You do not have enough permissions to do this");
}

QString durationText(const QString &seconds, const QString &language)
{
    const bool ar = language == QLatin1String("1");
    // Unreadable text parses to 0 and so gives "0 Secs".
    const qint64 raw = seconds.trimmed().toLongLong();
    if (raw == -1)
        return ar ? QStringLiteral("دائم") : QStringLiteral("Forever");
    // Only -1 means forever; any other negative value is shown by its size.
    const qint64 s = raw < 0 ? -raw : raw;
    // Only the largest whole unit is shown, with the rest dropped: 90000 gives "1 Days", 5400
    // gives "1 Hours" and 59 gives "59 Secs".
    if (s >= 86400)
        return QString::number(s / 86400) + (ar ? QStringLiteral(" يوم") : QStringLiteral(" Days"));
    if (s >= 3600)
        return QString::number(s / 3600) + (ar ? QStringLiteral(" ساعة") : QStringLiteral(" Hours"));
    if (s >= 60)
        return QString::number(s / 60) + (ar ? QStringLiteral(" دقيقة") : QStringLiteral(" Mins"));
    return QString::number(s) + (ar ? QStringLiteral(" ثانية") : QStringLiteral(" Secs"));
}

} // namespace tarnelo::room
