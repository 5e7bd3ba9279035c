#pragma once
// Logins by address, shared by the rooms of the service. A login that passes its
// checks takes a token from its address's bucket: a household or an office that
// reconnects at once fits in the burst, a script that logs in and out in a loop waits
// for each token and, once it would wait too long, is refused. Owners are never held
// up (the caller decides that from the checked password). The records a login leaves
// (the login history and the room log) are bounded per address and minute too, so that
// a loop cannot grow the database without end: past the bound further records of that
// minute are counted and reported in the service's log instead of written.
#include <QHash>
#include <QString>
#include <optional>

namespace tarnelo::service {

struct LoginLimits {
    double burst = 10;         // logins from one address at once
    double perSecond = 0.2;    // logins from one address a second after the burst
    qint64 maxWaitMs = 10000;  // the longest a login waits for its turn; longer: refused
    int recordsPerMinute = 30; // login records of one address a minute; 0: no bound
    bool enabled() const { return perSecond > 0 && burst >= 1; }
};

class LoginGuard {
public:
    explicit LoginGuard(LoginLimits limits = {}) : m_limits(limits) {}

    // How long (ms) a login from this address waits before it goes on (0: at once), its
    // turn taken; nullopt: it would wait longer than the limit and is refused (no turn
    // taken). `nowMs` grows monotonically.
    std::optional<qint64> admit(const QString &address, qint64 nowMs);
    // Whether one more login record of this address is written now. The first one not
    // written in a minute is said in the log.
    bool keepRecord(const QString &address, qint64 nowMs);
    // Reports the records of ended minutes that were not written and forgets addresses
    // that have been quiet (called now and then).
    void sweep(qint64 nowMs);

    qint64 refusedLogins() const { return m_refused; }
    qint64 droppedRecords() const { return m_dropped; }

private:
    struct Turns {
        double tokens = 0;
        qint64 atMs = 0;
        bool told = false; // its waiting has been said in the log
    };
    struct Records {
        qint64 minuteStartMs = 0;
        int written = 0;
        qint64 dropped = 0;
    };
    void closeMinute(const QString &address, Records &r);

    LoginLimits m_limits;
    QHash<QString, Turns> m_turns;
    QHash<QString, Records> m_records;
    qint64 m_refused = 0;
    qint64 m_dropped = 0;
};

} // namespace tarnelo::service
