#include "mictimer.h"

#include "dispatch/michandlers.h"

namespace tarnelo::room {

void MicTimer::tick()
{
    if (m_target.isMutePanelVisible()) {
        muteCountdown();
        if (m_target.muteSeconds() == QLatin1String("0"))
            return;
    } else {
        m_muteOverSent = false;
    }
    if (m_target.isMainAreaEnabled())
        turnCountdown();
}

void MicTimer::muteCountdown()
{
    const QString secs = m_target.muteSeconds();
    if (secs == QLatin1String("-1")) {
        m_target.setMuteTimeText(kForever);
        return;
    }
    if (secs == QLatin1String("0")) {
        // Asked once; only a service that stays silent for a long while is asked again.
        if (!m_muteOverSent || ++m_waitedTicks >= kMuteOverRetryTicks) {
            m_muteOverSent = true;
            m_waitedTicks = 0;
            m_target.sendMuteOver();
        }
        return;
    }
    bool ok = false;
    const int left = secs.toInt(&ok);
    if (!ok || left < 0)
        return; // no countdown to run on a value that is no number of seconds
    m_muteOverSent = false;
    m_target.setMuteSeconds(QString::number(left - 1));
    m_target.setMuteTimeText(mic::minutesSeconds(left - 1));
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
