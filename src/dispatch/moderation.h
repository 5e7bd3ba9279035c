#pragma once
// Moderation notices: kicks, bans (of present and absent users) and mutes. The client
// a line is aimed at (same name and same machine) shows the alert and changes its own
// state; every other client records the change in its list and shows a notice.

#include <QString>
#include <optional>

#include "dispatcher.h"
#include "moderationsurface.h"

namespace tarnelo {

void plugModerationHandlers(Dispatcher &dispatcher, ModerationSurface &surface);

namespace moderation {

struct AlertText {
    QString title, message;
};
enum class Case { Kicked, KickedAndBanned, Muted, Unmuted, MuteEnded };
// By language code; French and Turkish have no texts (both empty).
AlertText alertText(Case which, const QString &language, const QString &moderator);
// The names of the muted parts, in flag order; empty for languages without them.
QString mutedPartName(int part, const QString &language);
// The public chat notice; both names arrive escaped.
QString notice(Case which, const QString &language, const QString &user, const QString &moderator);

} // namespace moderation

// Whether the own talk button is enabled: never while the microphone is muted ("1"),
// else by the room's voice policy ("0" all, "1" members and up, "2" administrators and
// up, "3" nobody); nothing for a policy it does not know (the button stays as it is).
std::optional<bool> talkPermission(const QString &micMuted, const QString &voicePolicy, const QString &rank);
} // namespace tarnelo
