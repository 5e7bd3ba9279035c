#pragma once
// Wrong passwords by address. A few typing mistakes cost nothing; after that each
// further password from the address waits longer before it is checked, and after a
// handful more the address is refused outright for a while. Logins from other
// addresses (the real owner at home) are not affected, and neither are logins that
// bring no password (guests). Failures are forgotten when the address has been quiet
// for the lock time.
#include <QHash>
#include <QString>

namespace tarnelo::service {

struct PasswordLimits {
    int freeFailures = 3;     // wrong passwords an address may send before it waits
    int lockAfter = 10;       // wrong passwords before the address is refused
    qint64 lockSeconds = 900; // how long it is refused, and how long failures are remembered
    bool enabled() const { return lockAfter > 0; }
};

class PasswordGuard {
public:
    explicit PasswordGuard(PasswordLimits limits = {}) : m_limits(limits) {}

    // How long (ms) a password from this address must still wait before it is
    // checked; 0: check it now.
    qint64 waitMs(const QString &address, qint64 nowMs) const;
    // A wrong password from the address; returns how many it has sent.
    int failed(const QString &address, qint64 nowMs);
    bool locked(const QString &address, qint64 nowMs) const;
    int failures(const QString &address) const { return m_failures.value(address).count; }

private:
    struct Failures {
        int count = 0;
        qint64 lastMs = 0;
    };
    void forgetOld(qint64 nowMs);

    PasswordLimits m_limits;
    QHash<QString, Failures> m_failures;
};

} // namespace tarnelo::service
