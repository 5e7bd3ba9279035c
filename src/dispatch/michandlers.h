#pragma once
// The microphone queue: raised hands, the holder, releases and the queue shift, the
// moderators' orders over the queue and the speaker-mute echo. Every client keeps
// its copy of the queue in the mic column of its user list.

#include <QString>
#include <optional>

#include "dispatcher.h"
#include "micsurface.h"

namespace tarnelo {

void plugMicHandlers(Dispatcher &dispatcher, MicSurface &surface);

namespace mic {

// Whether the own talk button may be enabled: never with a microphone ban ("1"); then
// by the room's voice policy: "0" everybody, "1" not visitors, "2" not visitors or
// members, "3" nobody. Nothing for a policy it does not know: the button stays as it is.
std::optional<bool> talkPermission(const QString &micBan, const QString &policy, const QString &ownRank);
// The talk permission applied to the surface's button.
void applyTalkPermission(RoomContext &ctx, MicSurface &surface);

// The talk button's caption for a hint ("0" idle, "1" busy) in a language "1" … "4";
// empty for anything else.
QString talkCaption(const QString &hint, const QString &language);
// "Talking User : " and its sisters; empty for an unknown language.
QString talkerPrefix(const QString &language);
QString micFreeText(const QString &language);
// True when the label names `name` as the talker in any of the four languages.
bool labelNames(const QString &label, const QString &name);

// The room's talk duration for a rank digit, in seconds (0: open time); none for a
// rank outside "0" … "9".
std::optional<int> turnTimeFor(const SettingsStore &settings, const QString &rank);

// "MM:SS" of a number of seconds; hours are dropped.
QString minutesSeconds(int seconds);

// Outbound lines.
QString raiseHandLine(const QString &ownName, const QString &room);
QString releaseLine(const QString &name, const QString &room);
QString speakerMuteLine(bool muted, const QString &ownName, const QString &room);
QString muteOverLine(const QString &ownName, const QString &machineId, const QString &room);

} // namespace mic
} // namespace tarnelo
