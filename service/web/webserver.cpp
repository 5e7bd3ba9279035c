/*
 * A small HTTP/1.1 server over plain TCP or TLS that answers one request per connection and then
 * closes it. Each connection's bytes gather in an Intake until the head has arrived and, for an
 * admitted POST upload, the whole body. respond() then routes the request to an exact, prefix or
 * POST handler. Unfinished connections are capped per address and cut at a deadline. Uploads hold
 * places counted per address and in total, and a timer cuts bodies that arrive too slowly. When
 * every place is taken, the slowest body of the busiest address can be dropped. Refusals go to
 * RefusalLog objects that are swept every 2 s.
 */
#include "webserver.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace tarnelo::service {

namespace {
// This caps a request head, and it is also the read buffer size until a body is admitted.
constexpr qsizetype kMaxHead = 16384;

QByteArray statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    default:
        return "Error";
    }
}

// For HEAD, withBody is false but Content-Length still gives the body's size.
QByteArray encodeReply(const WebReply &reply, bool withBody)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // A reply is what its type says: no browser guesses a picture to be a page.
    out += "X-Content-Type-Options: nosniff\r\n";
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (withBody)
        out += reply.body;
    return out;
}
} // namespace

// The sweep timer is only configured here; listen starts it.
WebServer::WebServer(QObject *parent) : QObject(parent)
{
    m_sweep.setInterval(2000);
    connect(&m_sweep, &QTimer::timeout, this, [this] {
        m_refusals.sweep(steadyMs());
        m_overdue.sweep(steadyMs());
    });
}
WebServer::~WebServer() = default;

// Paths are stored normalised, so a request normalised the same way finds them.
void WebServer::addRoute(const QString &path, WebHandler handler)
{
    m_routes.insert(normalisePath(path), std::move(handler));
}

// Prefix routes are tried in the order they were added, and the first match wins.
void WebServer::addPrefixRoute(const QString &prefix, WebHandler handler)
{
    m_prefixRoutes.append({normalisePath(prefix), std::move(handler)});
}

void WebServer::addPostRoute(const QString &path, WebHandler handler)
{
    m_postRoutes.insert(normalisePath(path), std::move(handler));
}

namespace {
// A header's value from a request head, or nothing.
QByteArray headerValue(const QByteArray &head, const QByteArray &name)
{
    // The name must be passed in lowercase, and the first matching line wins. trimmed() strips
    // each line's trailing "\r".
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}
} // namespace

// Percent-decoding comes first, then runs of slashes collapse and a leading slash is ensured:
// "a//b%20c" gives "/a/b c".
QString WebServer::normalisePath(const QString &path)
{
    QString p = QUrl::fromPercentEncoding(path.toUtf8());
    static const QRegularExpression slashes(QStringLiteral("/{2,}"));
    p.replace(slashes, QStringLiteral("/"));
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return p;
}

// TLS is used when either file is given, and then both are required. The key is tried as RSA, then
// as EC. Client certificates are not verified. The refusal logs are named after the port actually
// bound, so listening on port 0 still gives a real number.
bool WebServer::listen(const QHostAddress &address, quint16 port, const QString &certFile, const QString &keyFile,
                       QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!certFile.isEmpty() || !keyFile.isEmpty()) {
        if (certFile.isEmpty() || keyFile.isEmpty())
            return fail(QStringLiteral("HTTPS needs both --cert and --key"));
        QFile cf(certFile), kf(keyFile);
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read the certificate or the key"));
        const auto chain = QSslCertificate::fromData(cf.readAll(), QSsl::Pem);
        const QByteArray keyData = kf.readAll();
        QSslKey key(keyData, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || key.isNull())
            return fail(QStringLiteral("the certificate or the key is not valid PEM"));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificateChain(chain);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto *server = new QSslServer(this);
        server->setSslConfiguration(config);
        m_server = server;
        m_secure = true;
    } else {
        m_server = new QTcpServer(this);
    }
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &WebServer::onNewConnection);
    if (!m_server->listen(address, port))
        return fail(QStringLiteral("web port %1: %2").arg(port).arg(m_server->errorString()));
    const QString name = QStringLiteral("web port %1").arg(m_server->serverPort());
    new AcceptGuard(m_server, name);
    m_refusals = RefusalLog(name);
    m_overdue = RefusalLog(name, QStringLiteral("closed"));
    m_sweep.start();
    return true;
}

// Returns 0 until a server exists.
quint16 WebServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QByteArray WebServer::respond(const QByteArray &head, const QHostAddress &peer) const
{
    return respond(head, {}, peer);
}

// The request line must split on spaces into exactly three parts, and the third must start with
// "HTTP/1.". A POST goes only to POST routes, otherwise 405. GET and HEAD try the exact route,
// then the prefix routes, then return 404; HEAD receives the same headers without the body. For
// example, "GET /Rooms/getAllRooms.php?x=1 HTTP/1.1" yields the path "/Rooms/getAllRooms.php" and
// the query x=1.
QByteArray WebServer::respond(const QByteArray &head, const QByteArray &body, const QHostAddress &peer) const
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> parts = head.left(lineEnd < 0 ? head.size() : lineEnd).split(' ');
    if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
        return encodeReply({400, "text/plain", "bad request\n"}, true);
    WebRequest request;
    request.method = QString::fromLatin1(parts[0]);
    request.peer = peer;
    const QByteArray target = parts[1];
    const qsizetype q = target.indexOf('?');
    request.path = normalisePath(QString::fromUtf8(q < 0 ? target : target.left(q)));
    if (q >= 0)
        request.query = QUrlQuery(QString::fromUtf8(target.mid(q + 1)));
    request.host = headerValue(head, "host");
    if (request.method == QLatin1String("POST")) {
        const auto post = m_postRoutes.constFind(request.path);
        if (post == m_postRoutes.constEnd())
            return encodeReply({405, "text/plain", "only GET\n"}, true);
        request.contentType = headerValue(head, "content-type");
        request.body = body;
        return encodeReply((*post)(request), true);
    }
    const bool head_ = request.method == QLatin1String("HEAD");
    if (request.method != QLatin1String("GET") && !head_)
        return encodeReply({405, "text/plain", "only GET\n"}, true);
    WebReply reply = WebReply::notFound();
    if (const auto it = m_routes.constFind(request.path); it != m_routes.constEnd()) {
        reply = (*it)(request);
    } else {
        for (const auto &[prefix, handler] : m_prefixRoutes)
            if (request.path.startsWith(prefix)) {
                reply = handler(request);
                break;
            }
    }
    return encodeReply(reply, !head_);
}

namespace {
QString addressKey(const QHostAddress &peer)
{
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : peer.toString();
}
} // namespace

// What one connection has sent so far.
struct WebServer::Intake {
    // The body bytes read after the head are appended here as well. The body starts at headEnd +
    // 4.
    QByteArray head; // the head, and whatever came with it
    // Stays -1 until "\r\n\r\n" has been seen.
    qsizetype headEnd = -1;
    qsizetype bodyLength = 0;
    QString uploader; // holds an upload place while not empty
    QString pending;  // holds a place among its address's unanswered connections while not empty
    bool answered = false;
    QPointer<QTcpSocket> socket;
    QElapsedTimer bodySince; // from the moment the body was admitted
    // Body bytes that have come so far (those still in the socket count too: they are
    // taken only once the whole body is there).
    qsizetype bodyReceived() const
    {
        // With headEnd 100 and a head of 150 bytes, 46 body bytes are already held, plus whatever
        // the socket has buffered.
        const qsizetype inHead = headEnd < 0 ? 0 : head.size() - (headEnd + 4);
        return inHead + (socket ? socket->bytesAvailable() : 0);
    }
    // Bytes a second since the body was admitted.
    double rate() const { return double(bodyReceived()) * 1000.0 / double(std::max<qint64>(1, bodySince.elapsed())); }
};

// Each accepted connection counts against its address until it is answered or destroyed. The
// disconnected and destroyed handlers both release its places; endBody and endPending clear their
// keys, so running them twice is harmless. The shared_ptr keeps the Intake alive while these
// handlers exist. The deadline timer is parented to the socket and dies with it. A connection that
// is answered but still open at the deadline is aborted without a log line.
void WebServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // A few requests at a time from one address: connections that never finish
        // their request would otherwise hold descriptors the pages of others need.
        const QString from = addressKey(socket->peerAddress());
        if (m_pendingLimits.perAddress > 0 && m_pendingFrom.value(from) >= m_pendingLimits.perAddress) {
            m_refusals.refused(from,
                               QStringLiteral("%1 of its requests are not complete yet").arg(m_pendingFrom.value(from)),
                               steadyMs());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto intake = std::make_shared<Intake>();
        intake->socket = socket;
        intake->pending = from;
        ++m_pendingFrom[from];
        // Until the head has been read and the body admitted, only a head's worth of
        // bytes is taken from the connection: the rest waits in the network.
        socket->setReadBufferSize(kMaxHead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::disconnected, this, [this, intake] { endBody(*intake); });
        connect(socket, &QObject::destroyed, this, [this, intake] {
            endBody(*intake);
            endPending(*intake);
        });
        // The deadline runs from the connection: bytes trickled in do not extend it.
        if (m_pendingLimits.deadlineMs > 0)
            QTimer::singleShot(m_pendingLimits.deadlineMs, socket, [this, socket, intake, from] {
                if (!intake->answered)
                    m_overdue.refused(
                        from,
                        QStringLiteral("no complete request within %1 s").arg(m_pendingLimits.deadlineMs / 1000.0),
                        steadyMs());
                socket->abort();
            });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, intake] { onReadable(socket, *intake); });
    }
}

// Only paths with a POST route are admitted, and only when m_mayUpload, if set, allows the peer.
// The address must also be under its per-address cap. When every place is taken, one held body may
// be evicted to make room. The check timer is created lazily and runs only when a minimum rate is
// set.
bool WebServer::admitBody(const QByteArray &head, const QHostAddress &peer, Intake &intake)
{
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QList<QByteArray> parts = head.left(lineEnd < 0 ? head.size() : lineEnd).split(' ');
    if (parts.size() != 3)
        return false;
    const QByteArray target = parts[1];
    const qsizetype q = target.indexOf('?');
    if (!m_postRoutes.contains(normalisePath(QString::fromUtf8(q < 0 ? target : target.left(q)))))
        return false;
    if (m_mayUpload && !m_mayUpload(peer))
        return false;
    const QString key = addressKey(peer);
    const int holds = m_uploadsFrom.value(key);
    if (holds >= m_uploadLimits.perAddress)
        return false;
    if (m_uploading >= m_uploadLimits.total) {
        Intake *drop = bodyToDrop(holds);
        if (!drop)
            return false;
        qWarning().noquote() << QStringLiteral("uploads: all %1 places taken; a body from %2 (%3 bytes in %4 s) is "
                                               "cut off for %5")
                                    .arg(m_uploadLimits.total)
                                    .arg(drop->uploader)
                                    .arg(drop->bodyReceived())
                                    .arg(drop->bodySince.elapsed() / 1000)
                                    .arg(key);
        dropBody(*drop);
    }
    ++m_uploading;
    ++m_uploadsFrom[key];
    intake.uploader = key;
    intake.bodySince.start();
    m_bodies.append(&intake);
    if (!m_bodyCheck) {
        m_bodyCheck = new QTimer(this);
        m_bodyCheck->setInterval(500);
        connect(m_bodyCheck, &QTimer::timeout, this, &WebServer::dropSlowBodies);
    }
    if (m_uploadLimits.minBytesPerSecond > 0 && !m_bodyCheck->isActive())
        m_bodyCheck->start();
    return true;
}

// For an asker holding 1, a busiest address holding 3 gives up its slowest body, since 3 > 2. A
// busiest address holding 2 gives up nothing.
WebServer::Intake *WebServer::bodyToDrop(int holds) const
{
    int most = 0;
    for (auto it = m_uploadsFrom.begin(); it != m_uploadsFrom.end(); ++it)
        most = std::max(most, it.value());
    // Taking one from an address that would then hold no fewer than the asker changes
    // nothing but who waits.
    if (most <= holds + 1)
        return nullptr;
    Intake *slowest = nullptr;
    for (Intake *b : m_bodies) // oldest first: a tie keeps the older one chosen
        if (m_uploadsFrom.value(b->uploader) == most && (!slowest || b->rate() < slowest->rate()))
            slowest = b;
    return slowest;
}

// Marking the Intake answered makes later reads discard their bytes and keeps the deadline from
// logging. Its places are freed before the abort.
void WebServer::dropBody(Intake &intake)
{
    intake.answered = true;
    endBody(intake);
    if (QTcpSocket *socket = intake.socket)
        socket->abort();
}

// With a 10 s grace and 1000 B/s, a body 15 s old needs at least 5000 bytes. Slow bodies are
// collected first, because dropBody removes entries from m_bodies.
void WebServer::dropSlowBodies()
{
    const qint64 graceMs = qint64(m_uploadLimits.graceSeconds) * 1000;
    const qint64 rate = m_uploadLimits.minBytesPerSecond;
    QList<Intake *> slow;
    for (Intake *b : m_bodies) {
        const qint64 pastGrace = b->bodySince.elapsed() - graceMs;
        if (pastGrace > 0 && qint64(b->bodyReceived()) < rate * pastGrace / 1000)
            slow << b;
    }
    for (Intake *b : slow) {
        qWarning().noquote() << QStringLiteral("uploads: a body from %1 came too slowly (%2 of %3 bytes in %4 s); "
                                               "cut off")
                                    .arg(b->uploader)
                                    .arg(b->bodyReceived())
                                    .arg(b->bodyLength)
                                    .arg(b->bodySince.elapsed() / 1000);
        dropBody(*b);
    }
    if (m_bodies.isEmpty() && m_bodyCheck)
        m_bodyCheck->stop();
}

// A counter that reaches 0 is erased, so the map holds only addresses with open requests. Clearing
// `pending` makes a second call do nothing.
void WebServer::endPending(Intake &intake)
{
    if (intake.pending.isEmpty())
        return;
    auto it = m_pendingFrom.find(intake.pending);
    if (it != m_pendingFrom.end() && --*it <= 0)
        m_pendingFrom.erase(it);
    intake.pending.clear();
}

// This releases both the total place and the address's place, and takes the Intake off the list
// the slow-body check walks.
void WebServer::endBody(Intake &intake)
{
    if (intake.uploader.isEmpty())
        return;
    --m_uploading;
    auto it = m_uploadsFrom.find(intake.uploader);
    if (it != m_uploadsFrom.end() && --*it <= 0)
        m_uploadsFrom.erase(it);
    intake.uploader.clear();
    m_bodies.removeOne(&intake);
}

// Once the connection is answered, further bytes are read and thrown away. A head that passes
// kMaxHead without a blank line is aborted with no reply. A request that is not a POST is answered
// as soon as its head is complete, and any bytes after the head are ignored.
void WebServer::onReadable(QTcpSocket *socket, Intake &intake)
{
    if (intake.answered) {
        socket->readAll();
        return;
    }
    auto answer = [&](const QByteArray &reply) {
        intake.answered = true;
        endBody(intake);
        endPending(intake);
        socket->write(reply);
        socket->disconnectFromHost();
    };
    if (intake.headEnd < 0) {
        intake.head += socket->readAll();
        const qsizetype end = intake.head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (intake.head.size() > kMaxHead)
                socket->abort();
            return;
        }
        intake.headEnd = end;
        const QByteArray head = intake.head.left(end);
        if (!intake.head.startsWith("POST "))
            return answer(respond(head, {}, socket->peerAddress()));
        // Uploads: the body follows the head, as long as Content-Length says.
        bool ok = false;
        // A length that does not parse, or is negative, gives 400. A length above kMaxBody gives
        // 413.
        const qsizetype length = headerValue(head, "content-length").toLongLong(&ok);
        if (!ok || length < 0 || length > kMaxBody)
            return answer(encodeReply({ok ? 413 : 400, "text/plain", "bad body\n"}, true));
        // A body nobody may send is not read: the route answers as to an empty one.
        if (!admitBody(head, socket->peerAddress(), intake))
            return answer(respond(head, {}, socket->peerAddress()));
        intake.bodyLength = length;
        // The buffer grows to exactly the body bytes still missing: with end 200, length 1000 and
        // 500 bytes held, it becomes 704.
        socket->setReadBufferSize(std::max<qint64>(1, end + 4 + length - intake.head.size()));
    }
    // Nothing is taken until the whole body is available. Then exactly the missing bytes are read
    // and any bytes beyond them are left unread. With headEnd 200 and length 1000, `needed` is
    // 1204.
    const qsizetype needed = intake.headEnd + 4 + intake.bodyLength;
    if (intake.head.size() < needed) {
        if (intake.head.size() + socket->bytesAvailable() < needed)
            return;
        intake.head += socket->read(needed - intake.head.size());
    }
    answer(respond(intake.head.left(intake.headEnd), intake.head.mid(intake.headEnd + 4, intake.bodyLength),
                   socket->peerAddress()));
}

} // namespace tarnelo::service
