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
    // Gaps spread evenly around the mean, so that scripted users do not march in step;
    // not exponential ones, whose clusters would read as a flood in a calm room.
    const double total = m_actionsPerMs + m_leavesPerMs;
    const double spread = 0.4 + 1.2 * random.generateDouble();
    step.delayMs = std::clamp(int(std::lround(spread / total)), 20, 30 * 60 * 1000);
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
