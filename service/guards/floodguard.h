#pragma once
// What one connection may write: a token bucket per kind of line. People write in
// bursts and then pause; a script writes without pause. Lines beyond the bucket are
// dropped, and a connection that keeps writing into an empty bucket is a flooder
// that the room server disconnects, so that a flood costs the flooder and not the
// slower readers of the room.
#include <QHash>
#include <QString>

namespace tarnelo::service {

struct FloodLimits {
    double burst = 20;        // lines of one kind written at once
    double perSecond = 3;     // lines of one kind a second, sustained
    double strikesToEnd = 60; // dropped lines (less what time forgives) before the connection ends
    // The keep-alive has a bucket of its own: a client's timer sends it every few
    // seconds (deployments may make that short), never thousands a second.
    double keepAliveBurst = 20;
    double keepAlivePerSecond = 10;
    bool enabled() const { return perSecond > 0; }
};

// The kind of the keep-alive line, which takes the keep-alive bucket.
inline const QString kKeepAliveKind = QStringLiteral("**ChAck**");

class FloodGuard {
public:
    enum class Verdict { Pass, Drop, Disconnect };

    explicit FloodGuard(FloodLimits limits = {}) : m_limits(limits) {}
    // `kind` is the line's token for lines the service knows, one shared kind for all
    // others (so that random tokens cannot open new buckets). `nowMs` grows monotonically.
    Verdict take(const QString &kind, qint64 nowMs);
    // A line dropped for another reason (too long): no bucket, but it counts as a
    // strike like a line over the budget.
    Verdict strike(qint64 nowMs);
    qint64 dropped() const { return m_dropped; }

private:
    struct Bucket {
        double tokens = 0;
        qint64 atMs = 0;
    };
    FloodLimits m_limits;
    QHash<QString, Bucket> m_buckets;
    Bucket m_strikes;
    qint64 m_dropped = 0;
};

} // namespace tarnelo::service
