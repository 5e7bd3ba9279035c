#include "connectionguard.h"

#include <QDebug>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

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
    // Those waiting meanwhile are told at once rather than left hanging.
    if (const qintptr fd = m_server->socketDescriptor(); fd >= 0 && queueWaiting())
        for (int i = 0; i < 64 && spareDescriptor::refuseOne(int(fd)) == spareDescriptor::Refusal::Refused; ++i) {
        }
    m_server->resumeAccepting();
    m_recheck.start();
}

void writeNow(QTcpSocket &socket, const QByteArray &bytes)
{
    qsizetype done = 0;
    if (socket.bytesToWrite() == 0 && socket.state() == QAbstractSocket::ConnectedState) {
        const int fd = int(socket.socketDescriptor());
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n =
                ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            break; // full, or failed: the socket's buffer and its own error handling take over
        }
    }
    if (done < bytes.size())
        socket.write(bytes.constData() + done, bytes.size() - done);
}

namespace spareDescriptor {
namespace {
std::mutex g_mutex;
int g_spare = -1;

int openSpare()
{
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}
} // namespace

void reserve()
{
    std::lock_guard lock(g_mutex);
    if (g_spare < 0)
        g_spare = openSpare();
}

Refusal refuseOne(int listenFd)
{
    std::lock_guard lock(g_mutex);
    if (g_spare >= 0) {
        ::close(g_spare);
        g_spare = -1;
    }
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    const int err = errno;
    if (fd >= 0) {
        // A reset rather than an orderly close: the peer's connect() or first read
        // fails at once, and no descriptor or buffer is kept for it in TIME_WAIT.
        const linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(fd);
    }
    g_spare = openSpare();
    if (fd >= 0)
        return Refusal::Refused;
    return err == EAGAIN || err == EWOULDBLOCK ? Refusal::NoneWaiting : Refusal::Failed;
}
} // namespace spareDescriptor

GuardedTcpServer::GuardedTcpServer(QString port, QObject *parent) : QTcpServer(parent), m_port(std::move(port))
{
    spareDescriptor::reserve();
}

GuardedTcpServer::~GuardedTcpServer()
{
    delete m_notifier; // before the descriptor it watches is closed
}

bool GuardedTcpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    // QTcpServer's own accepting stays paused for good; this notifier takes its place.
    pauseAccepting();
    delete m_notifier;
    m_notifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GuardedTcpServer::acceptWaiting);
    return true;
}

void GuardedTcpServer::acceptWaiting()
{
    const int listenFd = int(socketDescriptor());
    if (listenFd < 0)
        return;
    // A bounded number each turn, so that a crowd at the door does not hold up the
    // lines of those inside; the rest are taken at the next turn of the loop.
    constexpr int kPerTurn = 64;
    int taken = 0;
    for (int i = 0; i < kPerTurn; ++i) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            auto *socket = new QTcpSocket(this);
            if (!socket->setSocketDescriptor(fd)) {
                ::close(fd);
                delete socket;
                continue;
            }
            m_pending.append(socket);
            ++taken;
            if (m_short) {
                m_short = false;
                qWarning().noquote()
                    << QStringLiteral("%1 accepts connections again (%2 refused)").arg(m_port).arg(m_refused);
                m_refused = 0;
            }
            continue;
        }
        const int err = errno;
        if (err == EINTR || err == ECONNABORTED || err == EPROTO)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK)
            break;
        if (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM) {
            shortage();
            const auto refusal = spareDescriptor::refuseOne(listenFd);
            if (refusal == spareDescriptor::Refusal::Refused) {
                ++m_refused;
                ++m_refusedTotal;
                continue;
            }
            if (refusal == spareDescriptor::Refusal::NoneWaiting)
                break;
        } else {
            qWarning().noquote() << QStringLiteral("%1: accepting failed: %2").arg(m_port, qt_error_string(err));
        }
        // Not even the spare could be had (another listener holds it this moment, or
        // the system is out of files): rest a moment rather than wake at once again.
        m_notifier->setEnabled(false);
        QTimer::singleShot(100, this, [this] {
            if (m_notifier)
                m_notifier->setEnabled(true);
        });
        break;
    }
    if (taken > 0)
        emit newConnection();
}

QTcpSocket *GuardedTcpServer::nextPendingConnection()
{
    return m_pending.isEmpty() ? nullptr : m_pending.takeFirst();
}

void GuardedTcpServer::shortage()
{
    if (m_short)
        return;
    m_short = true;
    qWarning().noquote() << QStringLiteral(
                                "%1 cannot accept connections (out of descriptors): new ones are refused until "
                                "descriptors are free")
                                .arg(m_port);
}

} // namespace tarnelo::service
