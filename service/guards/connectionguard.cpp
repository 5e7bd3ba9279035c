#include "connectionguard.h"

#include <QDebug>
#include <QTcpServer>

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace tarnelo::service {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RefusalLog::refused(const QString &address, const QString &why, qint64 nowMs)
{
    ++m_total;
    sweep(nowMs);
    Burst &b = m_bursts[address];
    if (b.count++ == 0)
        qWarning().noquote() << QStringLiteral("%1: connection from %2 %3 (%4); more from there are counted")
                                    .arg(m_port, address, m_verb, why);
    b.lastMs = nowMs;
}

void RefusalLog::sweep(qint64 nowMs)
{
    for (auto it = m_bursts.begin(); it != m_bursts.end();) {
        if (nowMs - it->lastMs < kQuietMs) {
            ++it;
            continue;
        }
        qWarning().noquote()
            << QStringLiteral("%1: %2 connections from %3 %4 in all").arg(m_port).arg(it->count).arg(it.key(), m_verb);
        it = m_bursts.erase(it);
    }
}

AcceptGuard::AcceptGuard(QTcpServer *server, QString port, int retryMs)
    : QObject(server), m_server(server), m_port(std::move(port))
{
    m_check.setInterval(retryMs);
    connect(&m_check, &QTimer::timeout, this, &AcceptGuard::check);
    m_check.start();
    m_recheck.setSingleShot(true);
    m_recheck.setInterval(std::max(10, retryMs / 10));
    connect(&m_recheck, &QTimer::timeout, this, [this] {
        // Resumed a moment ago and still nothing taken from a waiting queue: short still.
        if (m_short && queueWaiting())
            m_server->pauseAccepting();
    });
    connect(server, &QTcpServer::acceptError, this,
            [this](QAbstractSocket::SocketError) { stuck(m_server->errorString()); });
    connect(server, &QTcpServer::newConnection, this, [this] {
        ++m_accepted;
        if (!m_short)
            return;
        m_short = false;
        qWarning().noquote()
            << QStringLiteral("%1 accepts connections again (after %2 retries)").arg(m_port).arg(m_retries);
        m_retries = 0;
    });
}

bool AcceptGuard::queueWaiting() const
{
    const qintptr fd = m_server->socketDescriptor();
    if (fd < 0)
        return false;
    pollfd p{int(fd), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void AcceptGuard::check()
{
    if (!m_server->isListening())
        return;
    if (m_short)
        return retry();
    if (!queueWaiting()) {
        m_acceptedSeen = -1;
        return;
    }
    // Waiting at the last check too, and not one taken since.
    if (m_acceptedSeen == m_accepted)
        stuck(QStringLiteral("no connection taken from a waiting queue; out of descriptors?"));
    else
        m_acceptedSeen = m_accepted;
}

void AcceptGuard::stuck(const QString &why)
{
    m_server->pauseAccepting();
    m_acceptedSeen = -1;
    if (m_short)
        return;
    m_short = true;
    qWarning().noquote() << QStringLiteral("%1 cannot accept connections (%2): trying again every %3 ms")
                                .arg(m_port, why)
                                .arg(m_check.interval());
}

void AcceptGuard::retry()
{
    ++m_retries;
    m_server->resumeAccepting();
    m_recheck.start();
}

} // namespace tarnelo::service
