#pragma once
// A tiny HTTP responder for picture downloads: answers GET requests from a table of
// paths, can hold a request unanswered, and records what was asked and how many
// requests were open at once.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace tarnelo::test {

class PictureStub : public QObject {
public:
    struct Reply {
        Reply(int status_ = 200, QByteArray body_ = {}, QByteArray contentType_ = "image/png",
              QByteArray location_ = {}, bool hang_ = false)
            : status(status_), body(std::move(body_)), contentType(std::move(contentType_)),
              location(std::move(location_)), hang(hang_)
        {
        }
        int status;
        QByteArray body;
        QByteArray contentType;
        QByteArray location; // for redirects
        bool hang;           // never answer
    };

    PictureStub()
    {
        // Port 0 picks a free port; url() builds addresses from it.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onRead(s); });
                connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    // A socket that disconnects before a full request never entered m_open, so the
                    // count drops only for sockets that were counted.
                    if (m_open.removeOne(s))
                        --m_openNow;
                    s->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path); }
    void route(const QByteArray &path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    const QList<QByteArray> &requests() const { return m_requests; }
    int maxOpen() const { return m_maxOpen; }

private:
    void onRead(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        // Headers may arrive in pieces, so nothing is answered before the blank line. Any request
        // body is ignored.
        if (!buf.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> first = buf.left(buf.indexOf("\r\n")).split(' ');
        buf.clear();
        // "GET /a.png HTTP/1.1" split on spaces gives "/a.png" as its second item; a request line
        // without a space records an empty path.
        const QByteArray path = first.size() > 1 ? first.at(1) : QByteArray();
        m_requests.append(path);
        if (!m_open.contains(s)) {
            m_open.append(s);
            m_maxOpen = std::max(m_maxOpen, ++m_openNow);
        }
        const auto it = m_routes.constFind(path);
        // Paths without a route get 404 with the body "not here".
        Reply reply = it == m_routes.cend() ? Reply(404, "not here", "text/plain") : *it;
        // A hanging request is still recorded and counted open, but it is never answered, so only
        // the client's timeout or reset can end it.
        if (reply.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        if (!reply.location.isEmpty())
            out += "Location: " + reply.location + "\r\n";
        // Content-Length and Connection: close tell the client where the body ends.
        // disconnectFromHost closes the socket once the flushed bytes are written.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += reply.body;
        s->write(out);
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Reply> m_routes;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QByteArray> m_requests;
    QList<QTcpSocket *> m_open;
    int m_openNow = 0;
    int m_maxOpen = 0;
};

} // namespace tarnelo::test
