#include "floodguard.h"

#include <algorithm>

namespace tarnelo::service {

FloodGuard::Verdict FloodGuard::take(const QString &kind, qint64 nowMs)
{
    if (!m_limits.enabled())
        return Verdict::Pass;
    const bool keepAlive = kind == kKeepAliveKind;
    const double burst = keepAlive ? m_limits.keepAliveBurst : m_limits.burst;
    const double perSecond = keepAlive ? m_limits.keepAlivePerSecond : m_limits.perSecond;
    auto it = m_buckets.find(kind);
    if (it == m_buckets.end())
        it = m_buckets.insert(kind, Bucket{burst, nowMs});
    Bucket &b = *it;
    b.tokens = std::min(burst, b.tokens + (nowMs - b.atMs) * perSecond / 1000.0);
    b.atMs = nowMs;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return Verdict::Pass;
    }
    return strike(nowMs);
}

FloodGuard::Verdict FloodGuard::strike(qint64 nowMs)
{
    if (!m_limits.enabled())
        return Verdict::Drop;
    ++m_dropped;
    // Strikes fade at the sustained rate: someone who overran the bucket once and then
    // slowed down is forgiven, a script that never pauses is not.
    m_strikes.tokens = std::max(0.0, m_strikes.tokens - (nowMs - m_strikes.atMs) * m_limits.perSecond / 1000.0) + 1;
    m_strikes.atMs = nowMs;
    return m_strikes.tokens > m_limits.strikesToEnd ? Verdict::Disconnect : Verdict::Drop;
}

} // namespace tarnelo::service
