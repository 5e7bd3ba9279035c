#pragma once
// The room window's microphone side: the talk button, the speaker-mute button, the
// turn and mute countdowns of `tmrMic`, the level bar and the voice streams behind
// them. The microphone handlers act on it; the buttons turn clicks into lines.

#include <QObject>
#include <functional>

#include "dispatch/micsurface.h"
#include "mictimer.h"

namespace tarnelo {

class TfrmMain;

namespace media {
class VoiceEngine;
}

class TalkControl : public QObject, public MicSurface, public room::MicTimerTarget {
    Q_OBJECT
public:
    TalkControl(TfrmMain &room, std::function<QString()> machineId, QObject *parent = nullptr);

    room::MicTimer &timer() { return m_timer; }

    // Talk button: asks for the microphone when idle, gives it back otherwise.
    void btnTalkClick();
    // Speaker-mute button, after its check state has toggled.
    void btnMuteClick();

    // MicSurface
    room::UserListModel &users() override;
    QString talkHint() const override;
    void setTalkHint(const QString &hint) override;
    void setTalkCaption(const QString &caption) override;
    void setTalkEnabled(bool enabled) override;
    QString speakerLabel() const override;
    void setSpeakerLabel(const QString &text) override;
    void showTurnTime(bool label, bool levelBar) override;
    void startMicTimer() override;
    void setTurnTime(int seconds) override;
    QString micBan() const override;
    bool isSpeakerMuted() const override;
    void releaseSpeakerMute() override;
    bool isSendSelected() const override;
    void audioSend() override;
    void audioSpeakerMode() override;
    void audioReceiveIfIdle() override;
    void addPublic(const QString &html) override;

    // room::MicTimerTarget
    bool isMutePanelVisible() const override;
    QString muteSeconds() const override;
    void setMuteSeconds(const QString &text) override;
    void setMuteTimeText(const QString &text) override;
    void sendMuteOver() override;
    bool isMainAreaEnabled() const override;
    int turnTime() const override;
    void setTurnTimeText(const QString &text) override;
    void stopTimer() override;
    QString ownName() const override;
    void sendRelease() override;

private:
    TfrmMain &m_room;
    std::function<QString()> m_machineId;
    room::MicTimer m_timer;
};

} // namespace tarnelo
