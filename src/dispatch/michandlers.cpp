/*
 * Handles the microphone queue. Each user list row's Mic column holds a place: "1" for the holder,
 * "-1" for speaking beside the holder, "0" for released, and higher numbers for the queue. The
 * handlers plugged in at the end edit that column through MicSurface's user model first, then
 * derive from it the holder, the talk button, audio mode, speaker label, turn time and timer, and
 * finally re-sort the list. The functions in mic build the outgoing lines, captions and turn
 * lengths these handlers use.
 */
#include "michandlers.h"

#include "handlerkit.h"
#include "room/roomsettings.h"
#include "room/userlistmodel.h"
#include "session/settingsstore.h"

namespace tarnelo {

namespace mic {

namespace {
bool is(const QString &value, const char *text)
{
    return value == QLatin1String(text);
}
const char *const kTalkSound = "talk.wav";
} // namespace

// A microphone ban wins over any policy. Policy "1" bars rank "0", policy "2" bars ranks "0" and
// "1", and policy "3" bars everyone. Example: policy "2" with rank "1" gives false, with rank "2"
// true. An unknown policy gives nullopt.
std::optional<bool> talkPermission(const QString &micBan, const QString &policy, const QString &ownRank)
{
    if (is(micBan, "1"))
        return false;
    if (is(policy, "0"))
        return true;
    if (is(policy, "1"))
        return !is(ownRank, "0");
    if (is(policy, "2"))
        return !is(ownRank, "0") && !is(ownRank, "1");
    if (is(policy, "3"))
        return false;
    return std::nullopt;
}

void applyTalkPermission(RoomContext &ctx, MicSurface &surface)
{
    // With nullopt the talk button keeps whatever state it had.
    if (const auto allowed = talkPermission(surface.micBan(), ctx.settings().slot(room::kWhoTalks), ctx.ownRank()))
        surface.setTalkEnabled(*allowed);
}

QString talkCaption(const QString &hint, const QString &language)
{
    // Hint "0" offers Talk and "1" offers Stop; any other hint gives an empty caption, which
    // showCaption() does not apply.
    if (is(hint, "0"))
        return kit::byLanguage(language, QStringLiteral("تحدث"), QStringLiteral("Talk"), QStringLiteral("Parler"),
                               QStringLiteral("konuşma"));
    if (is(hint, "1"))
        return kit::byLanguage(language, QStringLiteral("توقف"), QStringLiteral("Stop"), QStringLiteral("Arrêtez"),
                               QStringLiteral("Dur"));
    return {};
}

QString talkerPrefix(const QString &language)
{
    return kit::byLanguage(language, QStringLiteral("المتحدث الان : "), QStringLiteral("Talking User : "),
                           QStringLiteral("Parler Utilisateur : "), QStringLiteral("Konuşan Kullanıcı : "));
}

QString micFreeText(const QString &language)
{
    return kit::byLanguage(language, QStringLiteral("متاح"), QStringLiteral("Mic free."), QStringLiteral("Micr libre."),
                           QStringLiteral("Mik ücretsiz."));
}

bool labelNames(const QString &label, const QString &name)
{
    // The label may have been written in any room language, so each language's prefix is tried.
    // Example: "Talking User : Sam" names Sam whatever language is set now.
    for (const char *code : {"1", "2", "3", "4"})
        if (label == talkerPrefix(QLatin1String(code)) + name)
            return true;
    return false;
}

std::optional<int> turnTimeFor(const SettingsStore &settings, const QString &rank)
{
    const auto line = room::talkDurationLineFor(rank);
    // A rank with no duration setting leaves the current turn time untouched in setTurnFor().
    if (!line)
        return std::nullopt;
    return room::durationSeconds(settings.slot(*line));
}

QString minutesSeconds(int seconds)
{
    const int s = qMax(0, seconds);
    // Example: 125 gives "02:05". Negative input shows "00:00", and minutes wrap at 60, so 3661
    // gives "01:01".
    return QStringLiteral("%1:%2").arg((s / 60) % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString raiseHandLine(const QString &ownName, const QString &room)
{
    // Fields after the token: own name, then room.
    return wire::LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile).add(ownName).add(room).build();
}

QString releaseLine(const QString &name, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(name).add(room).build();
}

QString speakerMuteLine(bool muted, const QString &ownName, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Mute(Btn)**"), wire::sfile)
        .add(muted ? QStringLiteral("1") : QStringLiteral("0"))
        .add(ownName)
        .add(room)
        .build();
}

QString muteOverLine(const QString &ownName, const QString &machineId, const QString &room)
{
    // Uses sfile2 as its separator, where the other lines here use sfile.
    return wire::LineBuilder(QStringLiteral("**Mute(Auto)**"), wire::sfile2)
        .add(ownName)
        .add(machineId)
        .add(room)
        .build();
}

} // namespace mic

namespace {

using room::UserColumn;
using wire::field;
using wire::sfile;

void setTurnFor(RoomContext &ctx, MicSurface &s, const QString &rank)
{
    if (const auto seconds = mic::turnTimeFor(ctx.settings(), rank))
        s.setTurnTime(*seconds);
}

void showCaption(RoomContext &ctx, MicSurface &s)
{
    const QString caption = mic::talkCaption(s.talkHint(), ctx.roomLanguage());
    if (!caption.isEmpty())
        s.setTalkCaption(caption);
}

// The turn label shows for everybody while someone holds the microphone; the level bar
// only on the holder's own client.
void showTurnDisplay(RoomContext &ctx, MicSurface &s)
{
    // The second flag is true only when the speaker label names us.
    s.showTurnTime(true, mic::labelNames(s.speakerLabel(), ctx.ownName()));
}

void ownTurnStarts(RoomContext &ctx, MicSurface &s)
{
    s.audioSend();
    // The talk sound goes through RoomContext::playSound(), so the session's sound gate can refuse
    // it.
    ctx.playSound(QString::fromLatin1(mic::kTalkSound));
    setTurnFor(ctx, s, ctx.ownRank());
}

void release(RoomContext &ctx, MicSurface &s, const QString &line)
{
    room::UserListModel &users = s.users();
    const QString name = field(line, sfile, 0);
    QString old;
    // If the name has several rows, all become "0" and `old` keeps the last row's previous place.
    for (int row : users.rowsOf(name)) {
        old = users.text(row, UserColumn::Mic);
        users.setText(row, UserColumn::Mic, QStringLiteral("0"));
    }
    if (kit::isOwnName(ctx, name)) {
        s.setTalkHint(QStringLiteral("0"));
        mic::applyTalkPermission(ctx, s);
        showCaption(ctx, s);
        // We released a place beside the holder. A release is sent for the holder, and every row's
        // Mic column is reset to "0", queued places included.
        if (old == QLatin1String("-1")) {
            // We spoke beside the holder: the holder goes back too, by our word.
            for (int row = 0; row < users.count(); ++row) {
                if (users.text(row, UserColumn::Mic) == QLatin1String("1"))
                    ctx.send(mic::releaseLine(users.text(row, UserColumn::Nickname), ctx.currentRoom()));
                users.setText(row, UserColumn::Mic, QStringLiteral("0"));
            }
            s.setTalkHint(QStringLiteral("0"));
            mic::applyTalkPermission(ctx, s);
            showCaption(ctx, s);
        } else if (old == QLatin1String("1")) {
            for (int row = 0; row < users.count(); ++row)
                if (users.text(row, UserColumn::Mic) == QLatin1String("-1"))
                    ctx.send(mic::releaseLine(users.text(row, UserColumn::Nickname), ctx.currentRoom()));
            s.audioSpeakerMode();
        }
    }

    // The queue moves up behind the released place. An unknown user leaves `old`
    // empty, which is no number: the shift does not run.
    const int oldPlace = kit::number(old);
    const QString language = ctx.roomLanguage();
    bool holder = false;
    QString talker;
    for (int row = 0; row < users.count(); ++row) {
        const QString nickname = users.text(row, UserColumn::Nickname);
        QString place = users.text(row, UserColumn::Mic);
        if (place == QLatin1String("1")) {
            holder = true;
            talker = nickname;
        }
        // A Mic cell that is not a number throws here too, which drops the rest of the line
        // partway through the rows.
        const int value = kit::number(place);
        // Only places above both the released one and 1 move up. Example: releasing place 1 turns
        // queued places 2 and 3 into 1 and 2; releasing place 3 turns 4 and 5 into 3 and 4 and
        // leaves 2 alone.
        if (value > oldPlace && value > 1) {
            place = QString::number(value - 1);
            users.setText(row, UserColumn::Mic, place);
            if (place == QLatin1String("1")) {
                holder = true;
                talker = nickname;
            }
            // The label uses the holder found in the rows scanned so far.
            s.setSpeakerLabel(mic::talkerPrefix(language) + talker);
            if (place == QLatin1String("1")) {
                if (kit::isOwnName(ctx, nickname))
                    ownTurnStarts(ctx, s);
                // The new holder's Type column picks the turn length on every client.
                setTurnFor(ctx, s, users.text(row, UserColumn::Type));
            }
        }
    }
    // No row holds "1": the turn display is hidden and the label shows the microphone as free.
    if (!holder) {
        s.showTurnTime(false, false);
        s.startMicTimer();
        s.setSpeakerLabel(mic::micFreeText(language));
        return;
    }
    showTurnDisplay(ctx, s);
    s.startMicTimer();
    // Sorting comes last, after every Mic cell edit, so the row indices used above stay valid
    // during the loops.
    users.SortNum();
}

void raised(RoomContext &ctx, MicSurface &s, const QString &line)
{
    room::UserListModel &users = s.users();
    const QString name = field(line, sfile, 0);
    const QString value = field(line, sfile, 1);
    // Field 1 becomes the name's Mic cell as it stands; only "1" makes the name the holder.
    const bool holds = value == QLatin1String("1");
    if (holds)
        s.setSpeakerLabel(mic::talkerPrefix(ctx.roomLanguage()) + name);
    for (int row : users.rowsOf(name)) {
        users.setText(row, UserColumn::Mic, value);
    }
    if (holds) {
        // The new holder's own rank sets the turn on every client.
        const int row = users.findRow(name);
        // An unlisted name passes an empty rank.
        setTurnFor(ctx, s, row >= 0 ? users.text(row, UserColumn::Type) : QString());
    }
    if (kit::isOwnName(ctx, name)) {
        mic::applyTalkPermission(ctx, s);
        showTurnDisplay(ctx, s);
        s.startMicTimer();
        s.setTalkHint(QStringLiteral("1"));
        if (holds) {
            ownTurnStarts(ctx, s);
        } else if (value == QLatin1String("-1")) {
            // Speaking beside the holder: our microphone goes to the room as well.
            s.audioSend();
            ctx.playSound(QString::fromLatin1(mic::kTalkSound));
        }
        showCaption(ctx, s);
    } else {
        showTurnDisplay(ctx, s);
        s.startMicTimer();
        // Other clients switch to receiving only when their speaker is not muted and the line gave
        // someone the holder place.
        if (!s.isSpeakerMuted() && holds)
            s.audioReceiveIfIdle();
    }
    users.SortNum();
}

void given(RoomContext &ctx, MicSurface &s, const QString &line)
{
    // Fields: 0 the new holder, 1 the moderator, 2 the room, 3 the previous holder. Lines for
    // another room are ignored before any change.
    if (!kit::inRoom(ctx, field(line, sfile, 2)))
        return;
    room::UserListModel &users = s.users();
    const QString to = field(line, sfile, 0);
    const QString moderator = field(line, sfile, 1);
    const QString previous = field(line, sfile, 3);
    // One pass clears the previous holder's place and sets the new holder's to "1".
    for (int row = 0; row < users.count(); ++row) {
        const QString nickname = users.text(row, UserColumn::Nickname);
        if (nickname == previous)
            users.setText(row, UserColumn::Mic, QStringLiteral("0"));
        if (nickname == to)
            users.setText(row, UserColumn::Mic, QStringLiteral("1"));
    }
    users.SortNum();
    s.startMicTimer();
    if (kit::isOwnName(ctx, to)) {
        s.setTalkHint(QStringLiteral("1"));
        s.showTurnTime(true, true);
        ownTurnStarts(ctx, s);
    }
    // Checked separately from the new holder, so giving the microphone to the one who already
    // holds it leaves our hint at "0" and our audio in speaker mode.
    if (kit::isOwnName(ctx, previous)) {
        s.setTalkHint(QStringLiteral("0"));
        s.audioSpeakerMode();
        s.showTurnTime(true, false);
    }
    showCaption(ctx, s);
    s.setSpeakerLabel(mic::talkerPrefix(ctx.roomLanguage()) + to);
    // Both names are escaped because they come from the received line and go into the chat HTML.
    s.addPublic(kit::chatNotice(kit::escapeName(moderator), QStringLiteral("</strong> Gave the mic to <strong>"),
                                kit::escapeName(to)));
}

// Only the talk button and the outgoing release change here; the local Mic column is not edited.
void lowerOwnHand(RoomContext &ctx, MicSurface &s)
{
    s.setTalkEnabled(false);
    ctx.send(mic::releaseLine(ctx.ownName(), ctx.currentRoom()));
}

} // namespace

// The return values of plug() are ignored; every token here is in the Microphone family of the
// catalogue.
void plugMicHandlers(Dispatcher &d, MicSurface &s)
{
    d.plug(QStringLiteral("**Ma(0)**"), [&s](RoomContext &ctx, const QString &line) { release(ctx, s, line); });
    d.plug(QStringLiteral("**Ma(1)**"), [&s](RoomContext &ctx, const QString &line) { raised(ctx, s, line); });
    d.plug(QStringLiteral("**GiveMic**"), [&s](RoomContext &ctx, const QString &line) { given(ctx, s, line); });

    d.plug(QStringLiteral("**LowerHand**(ONLY)"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        const QString chosen = field(line, sfile, 0);
        if (kit::isOwnName(ctx, chosen))
            lowerOwnHand(ctx, s);
        s.addPublic(kit::chatNotice(kit::escapeName(field(line, sfile, 1)),
                                    QStringLiteral("</strong> lowered hand <strong>"), kit::escapeName(chosen)));
    });
    d.plug(QStringLiteral("**LowerHand**(ALL_BUT_SELECTED)"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        const QString chosen = field(line, sfile, 0);
        // Our hand goes down only when our hint is not "0" and we are not the chosen user.
        if (s.talkHint() != QLatin1String("0") && !kit::isOwnName(ctx, chosen))
            lowerOwnHand(ctx, s);
        s.addPublic(kit::chatNotice(kit::escapeName(field(line, sfile, 1)),
                                    QStringLiteral("</strong> lowered all hands but <strong>"),
                                    kit::escapeName(chosen)));
    });
    d.plug(QStringLiteral("**LowerHand**(ALL_BUT_ME)"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        const QString moderator = field(line, sfile, 1);
        // Spares us only when we are the moderator who sent the order.
        if (s.talkHint() != QLatin1String("0") && !kit::isOwnName(ctx, moderator))
            lowerOwnHand(ctx, s);
        s.addPublic(QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th> lowered all hands but "
                                   "<strong>") +
                    kit::escapeName(moderator) + QStringLiteral("</strong></th></tr></tbody></table>"));
    });

    d.plug(QStringLiteral("**NewTimMic**(1)"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        // Field 3 is the rank whose duration setting becomes the turn time.
        setTurnFor(ctx, s, field(line, sfile, 3));
        s.addPublic(kit::chatNotice(kit::escapeName(field(line, sfile, 0)),
                                    QStringLiteral("</strong> update Mic for <strong>"),
                                    kit::escapeName(field(line, sfile, 1))));
    });
    d.plug(QStringLiteral("**NewTimMic**(2)"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        // A turn time of 0 is what this line announces as an unlimited microphone.
        s.setTurnTime(0);
        s.addPublic(kit::chatNotice(kit::escapeName(field(line, sfile, 1)),
                                    QStringLiteral("</strong> unlimited mic by <strong>"),
                                    kit::escapeName(field(line, sfile, 0))));
    });

    d.plug(QStringLiteral("**Mute(Btn)**"), [&s](RoomContext &ctx, const QString &line) {
        if (!kit::inRoom(ctx, field(line, sfile, 2)))
            return;
        room::UserListModel &users = s.users();
        const QString name = field(line, sfile, 1);
        const QString value = field(line, sfile, 0);
        const int row = users.findRow(name);
        // An unlisted name changes nothing, not even the typing state.
        if (row < 0)
            return;
        users.setTyping(true);
        users.setText(row, UserColumn::Mute, value);
        // Our own unmute lifts the speaker mute and, unless sending is selected, returns to
        // receiving.
        if (kit::isOwnName(ctx, name) && value == QLatin1String("0")) {
            s.releaseSpeakerMute();
            if (!s.isSendSelected())
                s.audioReceiveIfIdle();
        }
    });
}

} // namespace tarnelo
