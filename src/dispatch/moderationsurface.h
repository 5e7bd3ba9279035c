#pragma once
// What the moderation handlers need from the windows besides the room context: the
// own voice, the own mute panel and locks, the user list's mute columns, the public
// chat, and the record that a moderator has taken us out of the room.

#include <QString>
#include <array>

#include "session/surfaces.h"

namespace tarnelo {

using MuteFlags = std::array<QString, 4>; // public text, private messages, microphone, webcam

class ModerationSurface {
public:
    virtual ~ModerationSurface() = default;

    // The room's voice player stops (the received voice is no longer played).
    virtual void stopRoomVoice() = 0;
    // The connection form learns it so that the close that follows is no lost connection.
    virtual void setRemoved(RemovedBy reason) = 0;
    // The caption of every moderation alert: the login window's `nm1`.
    virtual QString alertCaption() const = 0;

    // Own mute state: `MU1` … `MU4`, the four marks, `lblMuteSecs`, `pnlMute`.
    virtual void setOwnMutes(const MuteFlags &flags) = 0;
    virtual void showMuteMarks(bool text, bool priv, bool mic, bool cam) = 0;
    virtual void setMuteSeconds(const QString &seconds) = 0;
    virtual void setMutePanelVisible(bool visible) = 0;
    // The conversation shown is a private one (not the first tab).
    virtual bool privateConversationShown() const = 0;
    virtual void setComposerLocked(bool locked) = 0;
    virtual void setTalkEnabled(bool enabled) = 0;
    // The talk button as the room's talk policy and the own state allow it now.
    virtual void applyTalkPermission() = 0;
    virtual void setWebcamEnabled(bool enabled) = 0;

    // Rows whose nickname is `name` and whose hdd column is `machine` get the four mute
    // columns and the mute date; the list repaints.
    virtual void setListMutes(const QString &name, const QString &machine, const MuteFlags &flags,
                              const QString &muteDate) = 0;
    virtual void addPublic(const QString &html) = 0;
};

} // namespace tarnelo
