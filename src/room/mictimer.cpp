#include "mictimer.h"

#include "dispatch/michandlers.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace tarnelo::room {

MicTimer::MicTimer(MicTimerTarget &target, Clock clock) : m_target(target), m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return QDeadlineTimer::current(Qt::PreciseTimer).deadline(); };
}

void MicTimer::tick()
{
    if (m_target.isMutePanelVisible()) {
        muteCountdown();
        if (m_target.muteSeconds() == QLatin1String("0"))
            return;
    } else {
        forgetMute();
    }
    if (m_target.isMainAreaEnabled())
        turnCountdown();
}

void MicTimer::forgetMute()
{
    m_written.clear();
}

void MicTimer::muteCountdown()
{
    const QString secs = m_target.muteSeconds();
    if (secs == QLatin1String("-1")) {
        forgetMute();
        m_target.setMuteTimeText(kForever);
        return;
    }
    const qint64 now = m_clock();
    if (secs == QLatin1String("0")) {
        // Asked at every tick (each second) until the server lifts the mute and the
        // panel goes: a lost answer costs a second, not the rest of the mute.
        m_target.sendMuteOver();
        return;
    }
    bool ok = false;
    const int left = secs.toInt(&ok);
    if (!ok || left < 0)
        return; // no countdown to run on a value that is no number of seconds
    if (secs != m_written) {
        // Seconds from the service (a new mute, or the one the room entry showed):
        // this tick takes the first second off, as every tick did before.
        m_from = left;
        m_fromAt = now;
    }
    // Whole seconds since then, rounded: ticks come about a second apart, each a little
    // early or late.
    const qint64 passed = std::max<qint64>(0, (now - m_fromAt + 500) / 1000);
    const int shown = int(std::max<qint64>(0, m_from - 1 - passed));
    m_written = QString::number(shown);
    m_target.setMuteSeconds(m_written);
    m_target.setMuteTimeText(mic::minutesSeconds(shown));
}

void MicTimer::turnCountdown()
{
    const int left = m_target.turnTime();
    if (left == 1) {
        m_target.stopTimer();
        if (mic::labelNames(m_target.speakerLabel(), m_target.ownName()))
            m_target.sendRelease();
        return;
    }
    if (left != 0) {
        m_target.setTurnTime(left - 1);
        m_target.setTurnTimeText(mic::minutesSeconds(left - 1));
        return;
    }
    m_target.setTurnTimeText(kOpenTime);
}

} // namespace tarnelo::room
