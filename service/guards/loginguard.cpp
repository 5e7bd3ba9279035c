/*
 * Paces logins and bounds login records per address, as a token bucket for admission and a
 * per-minute counter for records. `admit` refills an address's bucket from the time since its last
 * call and hands out one turn each call, letting the balance go negative for logins told to wait.
 * `keepRecord` counts records in a minute window that starts with the first record. `sweep` closes
 * and forgets ended minutes and drops buckets idle long enough to be full again.
 */
#include "loginguard.h"

#include <QDebug>

#include <algorithm>

namespace tarnelo::service {

namespace {
constexpr qint64 kMinuteMs = 60000;
} // namespace

std::optional<qint64> LoginGuard::admit(const QString &address, qint64 nowMs)
{
    if (!m_limits.enabled())
        return 0;
    auto it = m_turns.find(address);
    if (it == m_turns.end())
        it = m_turns.insert(address, Turns{m_limits.burst, nowMs, false});
    Turns &t = *it;
    // Refill from elapsed time, capped at the burst: 4 s at 0.2 a second adds 0.8 tokens.
    t.tokens = std::min(m_limits.burst, t.tokens + (nowMs - t.atMs) * m_limits.perSecond / 1000.0);
    t.atMs = nowMs;
    if (t.tokens >= 1) {
        t.tokens -= 1;
        t.told = false;
        return 0;
    }
    // Turns are handed out in advance: the bucket goes below zero by the logins already
    // waiting, and the next one waits until its own token has come.
    const auto wait = qint64((1 - t.tokens) * 1000.0 / m_limits.perSecond + 0.5);
    // A refused login leaves the balance as it was, so refusals do not push later turns back.
    if (wait > m_limits.maxWaitMs) {
        ++m_refused;
        return std::nullopt;
    }
    // One warning per run of waiting logins; `told` is cleared the next time a token is free at
    // once.
    if (!t.told) {
        t.told = true;
        qWarning().noquote() << QStringLiteral(
                                    "logins from %1 come too fast: each waits for its turn (one every %2 s), "
                                    "those that would wait over %3 s are refused")
                                    .arg(address)
                                    .arg(1 / m_limits.perSecond, 0, 'g', 3)
                                    .arg(m_limits.maxWaitMs / 1000.0, 0, 'g', 3);
    }
    t.tokens -= 1;
    return wait;
}

bool LoginGuard::keepRecord(const QString &address, qint64 nowMs)
{
    if (m_limits.recordsPerMinute <= 0)
        return true;
    Records &r = m_records[address];
    // A new entry, or one whose minute was just closed, starts its minute at this record.
    if (r.written == 0 && r.dropped == 0)
        r.minuteStartMs = nowMs;
    if (nowMs - r.minuteStartMs >= kMinuteMs) {
        closeMinute(address, r);
        r.minuteStartMs = nowMs;
    }
    if (r.written < m_limits.recordsPerMinute) {
        ++r.written;
        return true;
    }
    if (r.dropped++ == 0)
        qWarning().noquote() << QStringLiteral("%1 login records from %2 this minute: the rest of the minute's "
                                               "are counted, not written")
                                    .arg(m_limits.recordsPerMinute)
                                    .arg(address);
    ++m_dropped;
    return false;
}

void LoginGuard::closeMinute(const QString &address, Records &r)
{
    if (r.dropped > 0)
        qWarning().noquote()
            << QStringLiteral("%1 login records from %2 were not written in that minute").arg(r.dropped).arg(address);
    r.written = 0;
    r.dropped = 0;
}

void LoginGuard::sweep(qint64 nowMs)
{
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (nowMs - it->minuteStartMs >= kMinuteMs) {
            closeMinute(it.key(), *it);
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
    // A bucket that has filled up again is the same as none.
    if (!m_limits.enabled())
        return;
    // The time to refill a whole burst from empty, plus the longest wait: with the defaults 10 ×
    // 5000 + 10000 = 60000 ms.
    const double fullAfterMs = m_limits.burst * 1000.0 / m_limits.perSecond + double(m_limits.maxWaitMs);
    for (auto it = m_turns.begin(); it != m_turns.end();)
        it = nowMs - it->atMs > fullAfterMs ? m_turns.erase(it) : std::next(it);
}

} // namespace tarnelo::service
