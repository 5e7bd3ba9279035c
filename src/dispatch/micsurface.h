#pragma once
// What the microphone handlers need from the room window: the user list, the talk
// button, the speaker label and turn time, the speaker-mute button and the voice
// direction. Tests give a recording fake; the room window implements it.

#include <QString>

namespace tarnelo {

namespace room {
class UserListModel;
}

class MicSurface {
public:
    virtual ~MicSurface() = default;

    virtual room::UserListModel &users() = 0; // `lv1`

    // `btnTalk`: its hint ("0" idle, "1" queued or talking), caption and enabled state.
    virtual QString talkHint() const = 0;
    virtual void setTalkHint(const QString &hint) = 0;
    virtual void setTalkCaption(const QString &caption) = 0;
    virtual void setTalkEnabled(bool enabled) = 0;

    // `btnTalking` in the status bar, shown as plain text.
    virtual QString speakerLabel() const = 0;
    virtual void setSpeakerLabel(const QString &text) = 0;

    // `lblTTime` and `vstprbrVoice`.
    virtual void showTurnTime(bool label, bool levelBar) = 0;
    virtual void startMicTimer() = 0;          // `tmrMic`
    virtual void setTurnTime(int seconds) = 0; // `se6`

    virtual QString micBan() const = 0; // `MU3`

    // `btnMute`: down while this client does not play the room's voice.
    virtual bool isSpeakerMuted() const = 0;
    virtual void releaseSpeakerMute() = 0; // up and enabled again

    // The voice direction and switch.
    virtual bool isSendSelected() const = 0;
    virtual void audioSend() = 0;          // send, restarted
    virtual void audioSpeakerMode() = 0;   // off when `btnMute` is down, else receive
    virtual void audioReceiveIfIdle() = 0; // receive, without a restart of a running stream

    virtual void addPublic(const QString &html) = 0; // the public chat
};

} // namespace tarnelo
