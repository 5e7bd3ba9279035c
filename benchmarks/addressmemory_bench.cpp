// What one address can make the service hold: the service's memory (RSS) as one
// address fills a room with guests, has each of them publish a webcam of large frames,
// and as upload bodies arrive (all but their last byte, so that they stay open) from
// addresses without a session and from the address with sessions. Prints figures;
// never fails. Clients use 127.0.0.x source addresses only.
//
//   bench_address_memory [--guests N] [--uploads N] [--service PROGRAM] [-- SERVICE_ARGS...]
//
// N guests (default 100) try to enter from 127.0.0.2; every one that got in publishes
// 30 frames of 512 KB. N uploads (default 150) of 8 MB come from 127.0.0.10-.24, then
// as many from 127.0.0.2. PROGRAM is the tarnelo-service to measure (default: this
// build's); SERVICE_ARGS go to it.
#include "benchservice.h"
#include "lineclient.h"
#include "media/webcam.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <list>
#include <vector>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

constexpr qsizetype kFrameBytes = 512 * 1024;
constexpr int kFramesEach = 30;
constexpr qsizetype kBodyBytes = 8 * 1024 * 1024;

void pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

// One HTTP POST whose body is written a piece at a time; the last byte is held back.
struct Upload {
    QTcpSocket socket;
    QByteArray head;
    qsizetype bodyLength = 0;
    qsizetype sent = 0; // of the body
    QByteArray reply;
    bool start(quint16 port, const QString &from, const QString &path, const QByteArray &contentType, qsizetype length)
    {
        socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        bodyLength = length;
        head = "POST " + path.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
               "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(length) +
               "\r\nConnection: close\r\n\r\n";
        return socket.waitForConnected(5000) && socket.write(head) == head.size();
    }
    // Writes more of the body (up to all but `holdBack` bytes); false when nothing is left.
    bool feed(qsizetype holdBack)
    {
        if (!socket.isOpen())
            return false;
        reply += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState || sent >= bodyLength - holdBack ||
            socket.bytesToWrite() > 256 * 1024)
            return false;
        const qsizetype n = std::min<qsizetype>(256 * 1024, bodyLength - holdBack - sent);
        socket.write(QByteArray(n, 'x'));
        sent += n;
        return true;
    }
};

// A webcam frame upload and its answer, the frame's reference or nothing.
std::optional<QString> uploadFrame(quint16 web, const QString &from, const QByteArray &jpeg)
{
    const QByteArray boundary = "----tarnelo";
    const QByteArray body = "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"temp.dat\"\r\n"
                            "Content-Type: file\r\n\r\n" +
                            jpeg + "\r\n--" + boundary + "--\r\n";
    Upload u;
    if (!u.start(web, from, QStringLiteral("/UpCam/up.php"), "multipart/form-data; boundary=" + boundary, body.size()))
        return std::nullopt;
    u.socket.write(body);
    QElapsedTimer clock;
    clock.start();
    while (u.socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 10000) {
        u.socket.waitForReadyRead(50);
        u.reply += u.socket.readAll();
    }
    u.reply += u.socket.readAll();
    return media::frameReference(QString::fromUtf8(u.reply.mid(u.reply.indexOf("\r\n\r\n") + 4)));
}

// Opens `count` uploads from the addresses `from` gives, writes all of each body but
// its last byte, and waits until nothing moves any more. Returns how many the service
// still takes (the rest it answered and closed).
int holdUploads(bench::BenchService &service, std::list<Upload> &uploads, int count,
                const std::function<QString(int)> &from)
{
    for (int i = 0; i < count; ++i)
        uploads.emplace_back().start(service.webPort(), from(i), QStringLiteral("/mndkasda/up.php"),
                                     "multipart/form-data; boundary=b", kBodyBytes);
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer clock;
    clock.start();
    while (quiet.elapsed() < 1500 && clock.elapsed() < 60000) {
        bool moved = false;
        for (Upload &u : uploads)
            moved = u.feed(1) || moved;
        if (moved)
            quiet.restart();
        pump(5);
    }
    int open = 0;
    for (Upload &u : uploads) {
        if (u.socket.isOpen())
            u.reply += u.socket.readAll();
        open += u.socket.state() == QAbstractSocket::ConnectedState && u.reply.isEmpty() ? 1 : 0;
    }
    return open;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int guests = 100, uploadCount = 150;
    QString program = binaryPath(QStringLiteral("tarnelo-service"));
    QStringList serviceArgs;
    bench::readCommandLine(app.arguments().mid(1), program, serviceArgs,
                           [&](const QString &option, const QString &value) {
                               if (option == QLatin1String("--guests"))
                                   guests = std::clamp(value.toInt(), 1, 300);
                               else if (option == QLatin1String("--uploads"))
                                   uploadCount = std::clamp(value.toInt(), 0, 300);
                               else
                                   return false;
                               return true;
                           });
    bench::BenchService service;
    QString output;
    if (!service.start(program, serviceArgs, &output)) {
        out << "the service did not start\n" << output;
        return 1;
    }
    const QString room = service.roomText();
    out << "service: " << program << (serviceArgs.isEmpty() ? QString() : " " + serviceArgs.join(' ')) << "\n";
    auto rss = [&] { return QString::number(service.memoryMb(), 'f', 0) + " MB"; };
    out << "RSS idle: " << rss() << "\n";
    out.flush();

    // 1. Guests from one address.
    std::vector<std::unique_ptr<LineClient>> in;
    QMap<QString, int> refusals;
    for (int i = 0; i < guests; ++i) {
        auto c = std::make_unique<LineClient>();
        c->socket().bind(QHostAddress(QStringLiteral("127.0.0.2")));
        LoginFields f;
        f.name = QStringLiteral("Guest%1").arg(i + 1);
        f.room = room;
        if (c->connectTo(service.controlPort()) && c->enter(f))
            in.push_back(std::move(c));
        else
            ++refusals[c->lines().value(0).section(wire::kSeparator, 0, 0)];
    }
    out << "guests from 127.0.0.2: " << in.size() << " of " << guests << " entered";
    for (auto it = refusals.cbegin(); it != refusals.cend(); ++it)
        out << ", " << it.value() << " refused " << it.key();
    out << "\nRSS with them: " << rss() << "\n";
    out.flush();

    // 2. Each of them publishes a webcam of large frames.
    QElapsedTimer clock;
    clock.start();
    int stored = 0, announced = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const QString name = QStringLiteral("Guest%1").arg(i + 1);
        in[i]->send(media::camButtonLine(true, name, room));
        pump(50); // the camera is on before its first frame comes
        QStringList refs;
        for (int n = 0; n < kFramesEach; ++n) {
            QByteArray jpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray::number(int(i * 100 + n));
            jpeg.append(kFrameBytes - jpeg.size(), 'x');
            if (const auto ref = uploadFrame(service.webPort(), QStringLiteral("127.0.0.2"), jpeg)) {
                refs << *ref;
                ++stored;
            }
        }
        // As a client does: the frames announced in batches.
        for (qsizetype at = 0; at < refs.size(); at += 10) {
            in[i]->send(media::sendVideoLine(name, room, media::batchText(refs.mid(at, 10))));
            announced += int(refs.mid(at, 10).size());
        }
        pump(20);
    }
    pump(500);
    out << "webcam frames of 512 KB uploaded from 127.0.0.2: " << stored << " of " << int(in.size()) * kFramesEach
        << " taken, " << clock.elapsed() / 1000 << " s\n"
        << "RSS with them: " << rss() << " (peak " << QString::number(service.memoryMb("VmHWM"), 'f', 0) << " MB)\n";
    out.flush();

    // 3. Upload bodies, held open: anonymous, then from the address with sessions.
    std::list<Upload> anonymous, withSession;
    const int anonymousOpen = holdUploads(service, anonymous, uploadCount,
                                          [](int i) { return QStringLiteral("127.0.0.%1").arg(10 + i % 15); });
    out << "upload bodies of 8 MB from 127.0.0.10-24 (no session): " << anonymousOpen << " of " << uploadCount
        << " still being read\n"
        << "RSS with them: " << rss() << " (peak " << QString::number(service.memoryMb("VmHWM"), 'f', 0) << " MB)\n";
    out.flush();
    const int sessionOpen =
        holdUploads(service, withSession, uploadCount, [](int) { return QStringLiteral("127.0.0.2"); });
    out << "upload bodies of 8 MB from 127.0.0.2 (sessions): " << sessionOpen << " of " << uploadCount
        << " still being read\n"
        << "RSS with them: " << rss() << " (peak " << QString::number(service.memoryMb("VmHWM"), 'f', 0) << " MB)\n";
    out.flush();
    return 0;
}
