/*
 * Serves one request per local connection. The request is buffered until its headers end, its path
 * is appended to paths and passed to handler, and the HostileReply is written in one of three
 * shapes. pngOfSize assembles a valid PNG by hand from chunk, be32 and crc, so a huge pixel size
 * costs only a few compressed bytes. m_sent counts body bytes only. m_streams rises when an
 * endless reply starts and falls when that socket disconnects.
 */
#include "hostileserver.h"

#include <QTcpSocket>
#include <QtEndian>
#include <array>
#include <memory>

namespace tarnelo::test {

namespace {

// feed tops the socket up to this much queued, so the queue overshoots it by at most one piece;
// the client's reading pace sets how much gets sent.
constexpr qint64 kWriteAhead = 256 * 1024; // what an endless page keeps queued on its socket

quint32 crc(const QByteArray &bytes)
{
    // Lookup table built once on the first call; after that each byte costs one lookup and a
    // shift.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    // Runs over the chunk type plus data, exactly as chunk passes them in.
    for (const char b : bytes)
        c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray be32(quint32 v)
{
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}

QByteArray chunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type) + data;
    // Layout: 4-byte big-endian data length (the type is not counted), then type, data, and the
    // CRC of type plus data.
    return be32(quint32(data.size())) + typed + be32(crc(typed));
}

} // namespace

QByteArray pngOfSize(int width, int height)
{
    QByteArray header = be32(quint32(width)) + be32(quint32(height));
    header += char(1); // bit depth
    header += char(0); // greyscale
    // Compression, filter and interlace methods, all zero.
    header += QByteArray(3, '\0');
    // Every row: filter "none", then white bits.
    const QByteArray row = QByteArray(1, '\0') + QByteArray((width + 7) / 8, char(0xFF));
    QByteArray raw;
    // The raw image is built whole in memory before compression, so a large height costs memory
    // here even though the result is small.
    raw.reserve(row.size() * qsizetype(height));
    for (int y = 0; y < height; ++y)
        raw += row;
    const QByteArray zlib = qCompress(raw, 9).mid(4); // Qt puts the length in front of the zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) +
           chunk("IEND", QByteArray());
}

HostileServer::HostileServer(Handler h, QObject *parent) : QObject(parent), handler(std::move(h))
{
    // Port 0 lets the system pick a free port, which base reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &HostileServer::serve);
}

QString HostileServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void HostileServer::serve()
{
    // Drains every pending connection, since one signal may stand for several.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
            *request += socket->readAll();
            // Data arrives in pieces, and nothing happens until the blank line that ends the
            // headers. A request body is never read.
            if (!request->contains("\r\n\r\n"))
                return;
            // Takes the second space-separated word of the request line: "GET /a?b HTTP/1.1" gives
            // "/a?b", and a line with no space gives an empty path.
            const QString path = QString::fromLatin1(request->left(request->indexOf("\r\n")).split(' ').value(1));
            request->clear();
            paths << path;
            const HostileReply reply = handler(path);
            const QByteArray status = "HTTP/1.1 " + QByteArray::number(reply.status) +
                                      " X\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n";
            switch (reply.kind) {
            case HostileReply::Kind::Body:
                socket->write(status + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n");
                socket->write(reply.body);
                m_sent += reply.body.size();
                // disconnectFromHost closes only after the queued data is written, so the body is
                // not cut short.
                socket->disconnectFromHost();
                break;
            case HostileReply::Kind::HugeLength:
                // No body and no close follow, leaving the client waiting for bytes that never
                // come.
                socket->write(status + "Content-Length: 1000000000000\r\n\r\n");
                break;
            case HostileReply::Kind::Endless: {
                // With no Content-Length, the body ends only when the connection closes.
                socket->write(status + "\r\n");
                ++m_streams;
                // An empty body is replaced by 64 KiB pieces of 'x'.
                const QByteArray piece = reply.body.isEmpty() ? QByteArray(64 * 1024, 'x') : reply.body;
                const auto feed = [this, socket, piece] {
                    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < kWriteAhead) {
                        socket->write(piece);
                        m_sent += piece.size();
                    }
                };
                // Refills each time the socket drains some bytes, and stops once the socket is no
                // longer connected.
                connect(socket, &QTcpSocket::bytesWritten, socket, feed);
                connect(socket, &QTcpSocket::disconnected, this, [this] { --m_streams; });
                // First fill now; every later fill comes from bytesWritten.
                feed();
                break;
            }
            }
        });
    }
}

} // namespace tarnelo::test
