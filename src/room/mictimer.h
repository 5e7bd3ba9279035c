#pragma once
// One second of the room's microphone timer (`tmrMic`): the countdown of an own mute
// and of the current turn. The own client gives the microphone back when its turn
// runs out.

#include <QString>

namespace tarnelo::room {

class MicTimerTarget {
public:
    virtual ~MicTimerTarget() = default;

    // The mute panel `pnlMute` with its hidden seconds `lblMuteSecs` and shown time `lblMuteTF`.
    virtual bool isMutePanelVisible() const = 0;
    virtual QString muteSeconds() const = 0;
    virtual void setMuteSeconds(const QString &text) = 0;
    virtual void setMuteTimeText(const QString &text) = 0;
    virtual void sendMuteOver() = 0; // "**Mute(Auto)**"

    virtual bool isMainAreaEnabled() const = 0;
    virtual int turnTime() const = 0; // `se6`
    virtual void setTurnTime(int seconds) = 0;
    virtual void setTurnTimeText(const QString &text) = 0; // `lblTTime`
    virtual void stopTimer() = 0;
    virtual QString speakerLabel() const = 0;
    virtual QString ownName() const = 0;
    virtual void sendRelease() = 0; // the own "**Ma(0)**"
};

class MicTimer {
public:
    static inline const QString kForever = QStringLiteral("Forever");
    static inline const QString kOpenTime = QStringLiteral("وقت مفتوح");

    explicit MicTimer(MicTimerTarget &target) : m_target(target) {}
    void tick();
    // A new mute (or its end) lets the next run-out ask the service again.
    void muteChanged()
    {
        m_muteOverSent = false;
        m_waitedTicks = 0;
    }

private:
    void muteCountdown();
    void turnCountdown();

    MicTimerTarget &m_target;
    // The end of a mute is asked for once: the service answers by lifting the mute
    // and hiding the panel; asking every second would only flood the room.
    bool m_muteOverSent = false;
    int m_waitedTicks = 0;
    static constexpr int kMuteOverRetryTicks = 30;
};

} // namespace tarnelo::room
