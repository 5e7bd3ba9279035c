#pragma once
// One second of the room's microphone timer (`tmrMic`): the countdown of an own mute
// and of the current turn. The own client gives the microphone back when its turn
// runs out.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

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
    // Milliseconds on a steady clock.
    using Clock = std::function<qint64()>;

    // `clock`: what the mute countdown measures time with; the system's steady clock
    // unless a test brings its own.
    explicit MicTimer(MicTimerTarget &target, Clock clock = {});
    void tick();

private:
    void muteCountdown();
    void turnCountdown();
    void forgetMute();

    MicTimerTarget &m_target;
    Clock m_clock;
    // The mute countdown follows the clock, not the number of ticks: a timer that fires
    // late now and then must not make a mute last longer. It counts from the first tick
    // that saw the seconds the service gave (`m_from` at `m_fromAt`).
    QString m_written; // the seconds this countdown last showed
    int m_from = 0;
    qint64 m_fromAt = 0;
    // Once a mute's seconds reach 0 its end is asked for at every tick, until the
    // service lifts the mute and the panel goes.
};

} // namespace tarnelo::room
