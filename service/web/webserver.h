#pragma once
// A small HTTP/1.1 server for the service's pages: GET only, one request per
// connection, routes from a table of absolute paths. HTTPS when given a certificate
// and key. Paths are compared after collapsing repeated slashes, so the client's
// "base//getsetting.php" finds "/base/getsetting.php".
#include "connectionguard.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <functional>

class QTcpSocket;
class QTimer;

namespace tarnelo::service {

struct WebRequest {
    QString method;
    QString path; // normalised, percent-decoded
    QUrlQuery query;
    QHostAddress peer;
    QByteArray host;        // the Host header
    QByteArray contentType; // of a POST body
    QByteArray body;        // POST only
    QString value(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

struct WebReply {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    static WebReply html(const QString &text) { return {200, "text/html; charset=utf-8", text.toUtf8()}; }
    static WebReply notFound()
    {
        return {404, "text/html; charset=utf-8", "<!DOCTYPE html>\n<html><body></body></html>\n"};
    }
};

using WebHandler = std::function<WebReply(const WebRequest &)>;

// Request bodies (uploads) being read at once. A body is read only from an address the
// upload check admits, and only within these counts; otherwise the route answers as it
// does to an empty body, without the body being read.
//
// A place is held only while the body keeps coming: after a grace for the start, a body
// that has brought less than `minBytesPerSecond` for every second since then is cut off.
// When all places are taken, an address that holds fewer than the one holding the most
// (by more than the one it asks for) still gets in: the slowest body of that address
// (the oldest among equally slow ones) is cut off for it. So a few addresses that
// trickle bodies cannot keep everybody else's pictures out; at worst each address
// keeps one place, and then only while its body moves.
struct UploadLimits {
    int perAddress = 4;
    int total = 32;
    int minBytesPerSecond = 4096;
    int graceSeconds = 3;
};

class WebServer : public QObject {
    Q_OBJECT
public:
    explicit WebServer(QObject *parent = nullptr);
    ~WebServer() override;

    // `path` is absolute ("/tarnelochatwebroot/getsetting.php", "/Rooms/getAllRooms.php").
    void addRoute(const QString &path, WebHandler handler);
    bool hasRoute(const QString &path) const { return m_routes.contains(normalisePath(path)); }
    // One route for every path below `prefix` (which ends with "/"); exact routes win.
    void addPrefixRoute(const QString &prefix, WebHandler handler);
    // A route that takes POST requests with a body of at most kMaxBody bytes (uploads).
    void addPostRoute(const QString &path, WebHandler handler);
    static constexpr qsizetype kMaxBody = 8 * 1024 * 1024;
    // Who may send a body at all (the service: an address with a session); none: anyone.
    void setUploadCheck(std::function<bool(const QHostAddress &)> check) { m_mayUpload = std::move(check); }
    void setUploadLimits(UploadLimits limits) { m_uploadLimits = limits; }
    // Connections from one address whose request has not been answered yet, and how long
    // a request (head and body) has from the moment its connection was accepted.
    void setPendingLimits(PendingLimits limits) { m_pendingLimits = limits; }
    int uploadsInProgress() const { return m_uploading; }

    // TLS when both files are given.
    bool listen(const QHostAddress &address, quint16 port, const QString &certFile, const QString &keyFile,
                QString *error);
    quint16 port() const;
    bool secure() const { return m_secure; }

    static QString normalisePath(const QString &path);
    // The reply to one raw request head (used by the connection handler and by tests).
    QByteArray respond(const QByteArray &head, const QHostAddress &peer) const;
    QByteArray respond(const QByteArray &head, const QByteArray &body, const QHostAddress &peer) const;

private:
    struct Intake;
    void onNewConnection();
    void onReadable(QTcpSocket *socket, Intake &intake);
    // Whether a POST with this head may send its body now; takes an upload place if so.
    bool admitBody(const QByteArray &head, const QHostAddress &peer, Intake &intake);
    void endBody(Intake &intake);
    void endPending(Intake &intake);

    QTcpServer *m_server = nullptr;
    bool m_secure = false;
    QHash<QString, WebHandler> m_routes;
    QHash<QString, WebHandler> m_postRoutes;
    QList<QPair<QString, WebHandler>> m_prefixRoutes;
    std::function<bool(const QHostAddress &)> m_mayUpload;
    UploadLimits m_uploadLimits;
    // The body to cut off so that an address holding `holds` places gets one, if any.
    Intake *bodyToDrop(int holds) const;
    void dropBody(Intake &intake);
    void dropSlowBodies();

    QHash<QString, int> m_uploadsFrom; // bodies being read, by address
    int m_uploading = 0;
    QList<Intake *> m_bodies; // those being read, oldest first
    QTimer *m_bodyCheck = nullptr;
    PendingLimits m_pendingLimits{16, 15000};
    QHash<QString, int> m_pendingFrom; // connections not answered yet, by address
    RefusalLog m_refusals{QStringLiteral("web port")};
    RefusalLog m_overdue{QStringLiteral("web port"), QStringLiteral("closed")};
    QTimer m_sweep;
};

} // namespace tarnelo::service
