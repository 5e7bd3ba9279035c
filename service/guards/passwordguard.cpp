#include "passwordguard.h"

#include <algorithm>

namespace tarnelo::service {

qint64 PasswordGuard::waitMs(const QString &address, qint64 nowMs) const
{
    if (!m_limits.enabled())
        return 0;
    const auto it = m_failures.constFind(address);
    if (it == m_failures.constEnd() || it->count < m_limits.freeFailures)
        return 0;
    const qint64 lockMs = m_limits.lockSeconds * 1000;
    qint64 pause = lockMs;
    if (it->count < m_limits.lockAfter) {
        // 1 s after the last free failure, twice as long after each one after it.
        const int step = std::min(it->count - m_limits.freeFailures, 30);
        pause = std::min(lockMs, qint64(1000) << step);
    }
    return std::max<qint64>(0, it->lastMs + pause - nowMs);
}

bool PasswordGuard::locked(const QString &address, qint64 nowMs) const
{
    return m_limits.enabled() && failures(address) >= m_limits.lockAfter && waitMs(address, nowMs) > 0;
}

int PasswordGuard::failed(const QString &address, qint64 nowMs)
{
    if (!m_limits.enabled())
        return 0;
    forgetOld(nowMs);
    Failures &f = m_failures[address];
    if (nowMs - f.lastMs > m_limits.lockSeconds * 1000)
        f.count = 0; // quiet for the lock time: a fresh start
    ++f.count;
    f.lastMs = nowMs;
    return f.count;
}

void PasswordGuard::forgetOld(qint64 nowMs)
{
    // Only now and then: the table holds one entry per address that failed lately.
    if (m_failures.size() < 1024)
        return;
    const qint64 lockMs = m_limits.lockSeconds * 1000;
    for (auto it = m_failures.begin(); it != m_failures.end();)
        it = nowMs - it->lastMs > lockMs ? m_failures.erase(it) : std::next(it);
}

} // namespace tarnelo::service
