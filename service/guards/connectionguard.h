#pragma once
// What every listening port of the service needs against connections that cost it
// without using it: a log of refused connections that says a burst once (and its count
// when it is over) rather than once per connection, and a listener that keeps
// accepting after the process ran out of descriptors.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

class QSocketNotifier;

namespace tarnelo::service {

// Monotonic milliseconds, the same for every room and port of the process (limits
// shared between rooms must not mix clocks, and the wall clock may jump).
qint64 steadyMs();

// Connections from one address that have not shown who they are (not logged in, no
// complete request yet): how many may be open at once, and how long one has from the
// moment it connected (bytes trickled in do not give it more time).
struct PendingLimits {
    int perAddress = 4;
    int deadlineMs = 20000;
};

class RefusalLog {
public:
    // `port` names the port in the log ("room 5 control port"), `verb` what was done to
    // the connection ("refused", "closed").
    explicit RefusalLog(QString port, QString verb = QStringLiteral("refused"))
        : m_port(std::move(port)), m_verb(std::move(verb))
    {
    }
    // A connection from `address` was refused (closed); `why` is said with the first of a burst.
    void refused(const QString &address, const QString &why, qint64 nowMs);
    // Says how many were refused in bursts that have been over for a while.
    void sweep(qint64 nowMs);
    qint64 total() const { return m_total; }
    static constexpr qint64 kQuietMs = 10000; // a burst is over after this long without refusals

private:
    struct Burst {
        qint64 count = 0;
        qint64 lastMs = 0;
    };
    QString m_port;
    QString m_verb;
    QHash<QString, Burst> m_bursts;
    qint64 m_total = 0;
};

// Keeps a listener accepting after the process ran out of descriptors. Qt does not
// always tell: once a listener has emptied its queue, a failed accept() looks like an
// empty queue to it, and it tries again and again without a word (using the processor)
// until descriptors are free; in other cases it stops listening for good and emits
// acceptError. So the guard also looks for itself: connections waiting in the queue
// while none has been taken for a whole check means accepting is stuck. Either way it
// says so once in the log, pauses the listener, tries again every `retryMs` and says
// when connections are taken again.
class AcceptGuard : public QObject {
    Q_OBJECT
public:
    AcceptGuard(QTcpServer *server, QString port, int retryMs = 1000);
    void setPort(QString port) { m_port = std::move(port); }
    bool shortOfDescriptors() const { return m_short; }

private:
    void check();
    void retry();
    void stuck(const QString &why);
    bool queueWaiting() const;

    QTcpServer *m_server;
    QString m_port;
    QTimer m_check;
    QTimer m_recheck;
    bool m_short = false;       // accepting failed and has not succeeded since
    qint64 m_accepted = 0;      // connections taken so far
    qint64 m_acceptedSeen = -1; // at the last check, when the queue was waiting then
    qint64 m_retries = 0;
};

// Writes `bytes` to a connected socket: straight to the kernel while nothing waits in
// the socket's own buffer, and only what the kernel does not take now through the
// buffer (in order: once anything waits there, everything goes behind it). Qt keeps the
// first block of a socket's write buffer (tens of KB) for the socket's life once it has
// been used; written this way, an idle user who reads what is sent costs none.
void writeNow(QTcpSocket &socket, const QByteArray &bytes);

// One descriptor held open (on /dev/null) for the whole process, so that a listener
// that finds the process out of descriptors can still take a waiting connection off
// its queue and close it: the peer learns at once that it was refused, instead of
// waiting on a queue that nobody takes from (and a level-triggered listener that
// stays readable does not wake the loop again and again). Safe from any thread.
namespace spareDescriptor {
// Opens the spare when it is not open (at start, before the descriptors run out).
void reserve();
enum class Refusal { Refused, NoneWaiting, Failed };
// Takes one waiting connection of `listenFd` and closes it, using the spare for the
// moment. Failed: not even that worked (another thread holds the spare this moment, or
// the whole system is out of files).
Refusal refuseOne(int listenFd);
} // namespace spareDescriptor

// A listener that takes its connections itself instead of leaving that to
// QTcpServer: when the process is out of descriptors, each waiting connection is
// refused (taken with the spare descriptor and closed) and the shortage is said once
// per burst ("... cannot accept connections (out of descriptors) ..." when it starts,
// "... accepts connections again (N refused)" at the next connection taken). It never
// spins: a connection either is taken or is refused, and when not even the spare can
// be had the listener rests for a moment. Taken connections are handed over as
// QTcpServer does (newConnection(), nextPendingConnection()).
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(QString port, QObject *parent = nullptr);
    ~GuardedTcpServer() override;
    // Hides QTcpServer::listen(): the same, and then the accepting is this class's.
    bool listen(const QHostAddress &address, quint16 port);
    void setPort(QString port) { m_port = std::move(port); }
    bool shortOfDescriptors() const { return m_short; }
    qint64 refusedForDescriptors() const { return m_refusedTotal; }
    // Its own queue: QTcpServer's would switch its own accepting back on when emptied.
    bool hasPendingConnections() const override { return !m_pending.isEmpty(); }
    QTcpSocket *nextPendingConnection() override;

private:
    void acceptWaiting();
    void shortage();

    QString m_port;
    QSocketNotifier *m_notifier = nullptr;
    QList<QTcpSocket *> m_pending;
    bool m_short = false;
    qint64 m_refused = 0; // in this shortage
    qint64 m_refusedTotal = 0;
};

} // namespace tarnelo::service
