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

int ScriptedPlan::speakGapMs(QRandomGenerator &random, int meanMs)
{
    return std::max(100, int(std::lround(meanMs * (0.5 + random.generateDouble()))));
}

QByteArray ScriptedPlan::speech(int ms, quint32 seed)
{
    constexpr int rate = 8000;
    constexpr double pi = 3.14159265358979323846;
    // Vowel formants (first and second), roughly "a", "e", "i", "o", "u".
    constexpr double formants[][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
    QRandomGenerator random(seed);
    const int samples = rate * ms / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(pcm.data());
    double phase = 0;
    int at = 0;
    while (at < samples) {
        // One syllable: 150 to 350 ms of voice, then a short pause.
        const int length = std::min(samples - at, rate * (150 + int(random.bounded(200))) / 1000);
        const int pause = rate * (40 + int(random.bounded(120))) / 1000;
        const auto &vowel = formants[random.bounded(5)];
        const double pitchFrom = 105 + random.bounded(60), pitchTo = 105 + random.bounded(60);
        for (int i = 0; i < length; ++i, ++at) {
            const double t = double(i) / length;
            phase += 2 * pi * (pitchFrom + (pitchTo - pitchFrom) * t) / rate;
            double v = 0;
            for (int h = 1; h <= 24; ++h) {
                const double f = h * (pitchFrom + (pitchTo - pitchFrom) * t);
                if (f > 3600)
                    break;
                // Harmonics near a formant are loud, the others fall off with frequency.
                const double near1 = std::exp(-std::pow((f - vowel[0]) / 120.0, 2));
                const double near2 = 0.6 * std::exp(-std::pow((f - vowel[1]) / 160.0, 2));
                v += (0.15 / h + near1 + near2) * std::sin(h * phase);
            }
            const double envelope = std::sin(pi * t);
            out[at] = qint16(std::clamp(v * envelope * 5000.0, -32767.0, 32767.0));
        }
        for (int i = 0; i < pause && at < samples; ++i, ++at)
            out[at] = 0;
    }
    return pcm;
}

} // namespace tarnelo::service
