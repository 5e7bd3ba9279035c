/*
 * Serves canned HTTP replies on a loopback port that the system picks. Each connection's bytes are
 * buffered until the header ends. The request target is then logged and passed to the handler, and
 * the handler's PageReply decides whether to answer, hang up or stay silent.
 */
#include "pageserver.h"

#include <QTcpSocket>

namespace tarnelo::test {

PageServer::PageServer(Handler h, QObject *parent) : QObject(parent), handler(std::move(h))
{
    // Port 0 lets the system choose a free port, and base() reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &PageServer::serve);
}

QString PageServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void PageServer::serve()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // Only the request target is used. A missing target leaves the URL as just base().
            const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
            buffer->clear();
            const QUrl url(base() + QString::fromLatin1(requestLine.value(1)));
            m_requests.append(url);
            const PageReply reply = handler(url);
            if (reply.hangUp) {
                socket->abort();
                return;
            }
            if (reply.silent)
                return;
            // The reason phrase is always X whatever the status, and the socket disconnects right
            // after the write.
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                " X\r\nContent-Type: " + reply.contentType +
                                "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                                "\r\nConnection: close\r\n\r\n" + reply.body;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }
}

} // namespace tarnelo::test
