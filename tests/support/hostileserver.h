#pragma once
// A web server on 127.0.0.1 that answers the way a hostile room host (or anyone on
// the path of a plain HTTP page) could: a page that never ends, a length no page
// has, a small picture that claims an enormous size. It counts what it wrote, so
// that a test can tell whether the client stopped reading.
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <functional>

namespace tarnelo::test {

struct HostileReply {
    enum class Kind {
        Body,       // `body` with its length, then the connection is closed
        Endless,    // `body` over and over, no length, for as long as the client reads
        HugeLength, // a Content-Length of a terabyte, then nothing
    };
    Kind kind = Kind::Body;
    QByteArray body;
    QByteArray contentType = "text/html; charset=utf-8";
    int status = 200;
};

class HostileServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HostileReply(const QString &path)>;
    explicit HostileServer(Handler handler, QObject *parent = nullptr);

    QString base() const; // "http://127.0.0.1:<port>"
    // Body bytes the sockets have written so far, all connections together.
    qint64 bytesSent() const { return m_sent; }
    // Connections still streaming an endless page.
    int openStreams() const { return m_streams; }
    QStringList paths;
    Handler handler;

private:
    void serve();
    QTcpServer m_server;
    qint64 m_sent = 0;
    int m_streams = 0;
};

// What a server gets onto the wire beyond the point where a client stops reading:
// the socket buffers of both ends and what the client's network thread has read
// ahead of it, generous for a loaded machine. A client that kept reading an endless
// reply would be gigabytes past it by the time a test gives up.
constexpr qint64 kInFlightBytes = 32 * 1024 * 1024;

// A real PNG of `width` × `height` pixels, one bit of grey each, all white: a few
// kilobytes for a picture of hundreds of megabytes once decoded.
QByteArray pngOfSize(int width, int height);

} // namespace tarnelo::test
