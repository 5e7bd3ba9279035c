/*
 * Turns moderation lines from the server into alerts, own-state changes and public chat notices.
 * Each handler first drops lines whose room field is not this client's room, then uses aimedHere
 * to ask whether the line names this client by both nickname and machine. The targeted client
 * stops its voice and records the removal, or sets or clears its mute panel, locks and flags, and
 * then shows a modal alert. For mutes and unmutes every client also rewrites the user's mute
 * columns in its list. Other clients, and for mutes the target too, append a public notice. Texts
 * come from alertText, mutedPartName and notice, chosen by the room's language code.
 */
#include "moderation.h"

#include "handlerkit.h"
#include "michandlers.h"

namespace tarnelo {

namespace moderation {

// Only code "1" (Arabic) and "2" (English) give texts; any other code returns an empty title and
// message. MuteEnded names no moderator, because the muted client sends it itself when its time
// runs out.
AlertText alertText(Case which, const QString &language, const QString &moderator)
{
    const bool ar = language == QLatin1String("1");
    if (!ar && language != QLatin1String("2"))
        return {};
    switch (which) {
    case Case::Kicked:
        // The English title names the removal too: an alert without a title reads as
        // an error, and the kicked state no longer depends on this text.
        return ar ? AlertText{QStringLiteral("مطرود"), moderator + QStringLiteral(" قام بطردك من الغرفة ")}
                  : AlertText{QStringLiteral("Kicked out"),
                              QStringLiteral(" You have been Kicked out by ") + moderator};
        // clang-format off
    case Case::KickedAndBanned:
        return ar ? AlertText{QStringLiteral("مطرود"), moderator + QStringLiteral(" قام بطردك وحظرك من هذه الغرفة ")}
                  : AlertText{QStringLiteral("Kicked & Banned"),
                              QStringLiteral(" You have been Kicked & Ban out by ") + moderator};
        // clang-format on
    case Case::Muted:
        return ar ? AlertText{QStringLiteral("تم ايقافك"), moderator + QStringLiteral(" قام بأيقافك ")}
                  : AlertText{QStringLiteral("You have been Muted"),
                              QStringLiteral(" You have been Muted out by ") + moderator};
    case Case::Unmuted:
        return ar ? AlertText{QStringLiteral("تم الغاء الايقاف"),
                              moderator + QStringLiteral(" فام بالغاء الايقاف .. يمكنك المتابعة ")}
                  : AlertText{QStringLiteral("You have been UnMuted"),
                              QStringLiteral(" You have been UnMuted out by ") + moderator};
    case Case::MuteEnded:
        return ar ? AlertText{QStringLiteral("تم الغاء الايقاف"), QStringLiteral("تم الغاء الايقاف .. يمكنك المتابعة")}
                  : AlertText{QStringLiteral("You have been UnMuted"),
                              QStringLiteral("UnMuted has been .. You can continue")};
    }
    // Reached only when `which` holds a value outside the enum; the result is empty texts.
    return {};
}

// `part` follows the flag order: 0 public text, 1 private, 2 voice, 3 webcam. For example, part 2
// with language "2" gives "Voice". An index outside 0 … 3, or an unknown language, gives an empty
// string.
QString mutedPartName(int part, const QString &language)
{
    static const QString ar[] = {QStringLiteral("الكتابة العامة"), QStringLiteral("الكتابة الخاصة"),
                                 QStringLiteral("التحدث"), QStringLiteral("الكاميرا")};
    static const QString en[] = {QStringLiteral("Public Chat"), QStringLiteral("Private Chat"), QStringLiteral("Voice"),
                                 QStringLiteral("Webcam")};
    if (part < 0 || part > 3)
        return {};
    if (language == QLatin1String("1"))
        return ar[part];
    if (language == QLatin1String("2"))
        return en[part];
    return {};
}

// Unlike alertText, any language other than "1" falls back to English here. The middle piece opens
// with a closing strong tag and ends with an opening one, so it belongs between the two names.
QString notice(Case which, const QString &language, const QString &user, const QString &moderator)
{
    const bool ar = language == QLatin1String("1");
    QString middle;
    switch (which) {
    case Case::Kicked:
        middle = ar ? QStringLiteral("</strong> تم طرده بواسطة <strong>")
                    : QStringLiteral("</strong> has been kicked out by <strong>");
        break;
    case Case::KickedAndBanned:
        middle = ar ? QStringLiteral("</strong> تم حظره بواسطة <strong>")
                    : QStringLiteral("</strong> has been Ban by <strong>");
        break;
    case Case::Muted:
        middle = ar ? QStringLiteral("</strong> تم ايقافه بواسطة <strong>")
                    : QStringLiteral("</strong> has been Mute by <strong>");
        break;
    case Case::Unmuted:
    // The moderator's unmute and the timed end share one notice text.
    case Case::MuteEnded:
        middle = ar ? QStringLiteral("</strong> تم الغاء ايقافه بواسطة <strong>")
                    : QStringLiteral("</strong> has been UnMute by <strong>");
        break;
    }
    return kit::chatNotice(user, middle, moderator);
}

} // namespace moderation

// Forwards its arguments unchanged to mic::talkPermission, so both headers reach one rule.
std::optional<bool> talkPermission(const QString &micMuted, const QString &voicePolicy, const QString &rank)
{
    return mic::talkPermission(micMuted, voicePolicy, rank);
}

namespace {

using moderation::Case;
using wire::field;
using wire::sfile2;

// A mute flag equal to this string marks that part as muted.
const QString kOne = QStringLiteral("1");

// Both must match, so a session with the same nickname on another machine is not affected.
bool aimedHere(RoomContext &ctx, const QString &name, const QString &machine)
{
    return kit::isOwnName(ctx, name) && kit::isOwnMachine(ctx, machine);
}

// Field 0 is the target and field 4 the moderator; both are escaped before they enter the notice
// HTML.
void appendNotice(RoomContext &ctx, ModerationSurface &s, Case which, const QString &line)
{
    s.addPublic(moderation::notice(which, ctx.roomLanguage(), kit::escapeName(field(line, sfile2, 0)),
                                   kit::escapeName(field(line, sfile2, 4))));
}

// Kick and the bans of present users: the target leaves, everybody else reads about it.
void removal(RoomContext &ctx, ModerationSurface &s, const QString &line, Case which)
{
    // A line for another room is ignored entirely.
    if (!kit::inRoom(ctx, field(line, sfile2, 3)))
        return;
    // Other clients only read about the removal; the target gets the alert instead of the notice.
    if (!aimedHere(ctx, field(line, sfile2, 0), field(line, sfile2, 1))) {
        appendNotice(ctx, s, which, line);
        return;
    }
    // The target stops playing the room's voice before anything else happens.
    s.stopRoomVoice();
    // Recorded before the alert: the alert is modal, and the service closes the
    // connection while it is open.
    // A ban of a present user takes them out as a kick does.
    s.setRemoved(RemovedBy::Kick);
    const moderation::AlertText text =
        moderation::alertText(which, ctx.roomLanguage(), field(line, sfile2, 4)); // alerts show plain text
    ctx.alerts().FormClone(text.title, text.message, s.alertCaption(), 4, true, false);
}

// The banned user is absent, so no client is the target: there is no alert and no state change,
// only the notice.
void absentBan(RoomContext &ctx, ModerationSurface &s, const QString &line)
{
    if (kit::inRoom(ctx, field(line, sfile2, 3)))
        appendNotice(ctx, s, Case::KickedAndBanned, line);
}

void muted(RoomContext &ctx, ModerationSurface &s, const QString &line)
{
    const QString room = field(line, sfile2, 3);
    if (!kit::inRoom(ctx, room))
        return;
    const QString name = field(line, sfile2, 0);
    const QString machine = field(line, sfile2, 1);
    // Fields 9 … 12 hold the four flags in MuteFlags order; field 6 holds the mute seconds.
    const QString seconds = field(line, sfile2, 6);
    const MuteFlags flags{field(line, sfile2, 9), field(line, sfile2, 10), field(line, sfile2, 11),
                          field(line, sfile2, 12)};
    if (aimedHere(ctx, name, machine)) {
        // When the microphone is muted, the target sends a "**Ma(0)**" line with its own name and
        // room before it updates its own state.
        if (flags[2] == kOne)
            ctx.send(wire::LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(ctx.ownName()).add(room).build());
        const QString language = ctx.roomLanguage();
        moderation::AlertText text = moderation::alertText(Case::Muted, language, field(line, sfile2, 4));
        s.showMuteMarks(flags[0] == kOne, flags[1] == kOne, flags[2] == kOne, flags[3] == kOne);
        s.setMuteSeconds(seconds);
        s.setOwnMutes(flags);
        // Appends the name of each muted part on its own line. With flags {1,0,1,0} in English,
        // the message gains "\r\nPublic Chat\r\nVoice". Nothing is appended when the message is
        // empty (a language without texts), so the alert text stays empty.
        for (int part = 0; part < 4; ++part)
            if (flags[size_t(part)] == kOne && !text.message.isEmpty())
                text.message += QStringLiteral("\r\n") + moderation::mutedPartName(part, language);
        // The composer locks only when the muted kind matches the conversation shown now: a
        // private tab with the private flag, or the public tab with the public flag.
        const bool privateShown = s.privateConversationShown();
        if ((privateShown && flags[1] == kOne) || (!privateShown && flags[0] == kOne))
            s.setComposerLocked(true);
        if (flags[2] == kOne)
            s.setTalkEnabled(false);
        if (flags[3] == kOne)
            s.setWebcamEnabled(false);
        s.setMutePanelVisible(true);
        ctx.alerts().FormClone(text.title, text.message, s.alertCaption(), 4, false, false);
    }
    // Every client, the target included, rewrites the list row and appends the notice.
    s.setListMutes(name, machine, flags, seconds);
    appendNotice(ctx, s, Case::Muted, line);
}

// "Mute(00)" from a moderator, or "Mute(Auto)" from the muted client when its time is over.
void unmuted(RoomContext &ctx, ModerationSurface &s, const QString &line, bool automatic)
{
    // "Mute(Auto)" carries the room in field 2; a moderator's unmute carries it in field 3.
    if (!kit::inRoom(ctx, field(line, sfile2, automatic ? 2 : 3)))
        return;
    const QString name = field(line, sfile2, 0);
    const QString machine = field(line, sfile2, 1);
    const QString zero = QStringLiteral("0");
    const MuteFlags none{zero, zero, zero, zero};
    if (aimedHere(ctx, name, machine)) {
        s.setOwnMutes(none);
        s.setComposerLocked(false);
        // The button is not simply enabled: the room's policy and a microphone ban still decide
        // it.
        s.applyTalkPermission();
        s.setWebcamEnabled(true);
        // Only a moderator's unmute resets the seconds label to zero; the timed end leaves it as
        // it is.
        if (!automatic)
            s.setMuteSeconds(zero);
        s.showMuteMarks(false, false, false, false);
        s.setMutePanelVisible(false);
        const moderation::AlertText text = moderation::alertText(automatic ? Case::MuteEnded : Case::Unmuted,
                                                                 ctx.roomLanguage(), field(line, sfile2, 4));
        ctx.alerts().FormClone(text.title, text.message, s.alertCaption(), 4, false, false);
    }
    // The list's mute date is cleared with an empty string.
    s.setListMutes(name, machine, none, QString());
    // The timed end of a mute is not announced in the public chat.
    if (!automatic)
        appendNotice(ctx, s, Case::Unmuted, line);
}

} // namespace

void plugModerationHandlers(Dispatcher &dispatcher, ModerationSurface &surface)
{
    // The lambdas keep this pointer, so the surface must outlive the dispatcher's handlers.
    ModerationSurface *s = &surface;
    dispatcher.plug(QStringLiteral("**kickout(00)**"),
                    [s](RoomContext &ctx, const QString &line) { removal(ctx, *s, line, Case::Kicked); });
    // A ban by ID and a ban by IP are handled alike, as a removal.
    for (const char *token : {"**Block(ID)**", "**Block(IP)**"})
        dispatcher.plug(QString::fromLatin1(token),
                        [s](RoomContext &ctx, const QString &line) { removal(ctx, *s, line, Case::KickedAndBanned); });
    // The "OF" variants are bans of users who are not present.
    for (const char *token : {"**Block(ID)**OF", "**Block(IP)**OF"})
        dispatcher.plug(QString::fromLatin1(token),
                        [s](RoomContext &ctx, const QString &line) { absentBan(ctx, *s, line); });
    dispatcher.plug(QStringLiteral("**Mute(01)**"),
                    [s](RoomContext &ctx, const QString &line) { muted(ctx, *s, line); });
    dispatcher.plug(QStringLiteral("**Mute(00)**"),
                    [s](RoomContext &ctx, const QString &line) { unmuted(ctx, *s, line, false); });
    dispatcher.plug(QStringLiteral("**Mute(Auto)**"),
                    [s](RoomContext &ctx, const QString &line) { unmuted(ctx, *s, line, true); });
}

} // namespace tarnelo
