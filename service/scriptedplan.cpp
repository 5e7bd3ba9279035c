#include "scriptedplan.h"

#include <algorithm>
#include <cmath>

namespace tarnelo::service {

ScriptedPlan::ScriptedPlan(double chatPerMinute, bool rejoin)
{
    if (chatPerMinute > 0) {
        m_actionsPerMs = chatPerMinute / kChatShare / 60000.0;
        m_leavesPerMs = rejoin ? 1.0 / kMeanStayMs : 0.0;
    }
}

ScriptedStep ScriptedPlan::next(QRandomGenerator &random) const
{
    ScriptedStep step;
    if (!active())
        return step;
    // Exponential gaps around the mean rate, so that scripted users do not march in step.
    const double total = m_actionsPerMs + m_leavesPerMs;
    const double u = std::max(1e-9, random.generateDouble());
    step.delayMs = std::clamp(int(std::lround(-std::log(u) / total)), 20, 30 * 60 * 1000);
    const double pick = random.generateDouble() * total;
    if (pick >= m_actionsPerMs) {
        step.action = ScriptedAction::Leave;
        return step;
    }
    const double share = pick / m_actionsPerMs;
    step.action = share < kChatShare                  ? ScriptedAction::Chat
                  : share < kChatShare + kStatusShare ? ScriptedAction::Status
                                                      : ScriptedAction::Avatar;
    return step;
}

int ScriptedPlan::awayMs(QRandomGenerator &random) const
{
    return kMinAwayMs + int(random.bounded(kMaxAwayMs - kMinAwayMs + 1));
}

int ScriptedPlan::typingLeadMs(int gapMs)
{
    // People type for a few seconds; a fast load test has no time for it.
    return std::clamp(gapMs / 2, 0, 2500);
}

} // namespace tarnelo::service
