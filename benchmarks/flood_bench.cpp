// One guest floods a room at full speed while a real client keeps chatting: does
// the real client stay connected, and how long do its own messages take to come
// round? Prints figures; never fails.
//
//   bench_flood [LINES] [--no-limit]
//   bench_flood --keepalive|--too-long [--seconds S] [--no-limit]
//
// The first form hands LINES public messages (default 100000) to the socket at once.
// --keepalive floods keep-alives, --too-long public messages that are too long for
// the clients once their invalid UTF-8 is repaired; both write for S seconds (default
// 30) as fast as the service takes them, and a flooder the service disconnects comes
// back under a new name at once, as a script would. With --no-limit the service runs
// without its line budget ("--line-rate 0"), which shows what a flood did before the
// budget existed.
#include "lineclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

QString chat(const QString &name, const QString &text, const QString &room)
{
    const QString body =
        wire::LineBuilder(QString(), wire::fi).add(name).add("#000000").add(text).add("1").add("0").add("0").fields();
    return wire::LineBuilder("**Msg(All)**", wire::se).add(body).add(room).build();
}

// Seconds of CPU the process has used (user + system).
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / 100.0;
}

enum class Mode { Burst, KeepAlive, TooLong };

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int total = 100000;
    int seconds = 30;
    bool noLimit = false;
    Mode mode = Mode::Burst;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--no-limit"))
            noLimit = true;
        else if (a == QLatin1String("--keepalive"))
            mode = Mode::KeepAlive;
        else if (a == QLatin1String("--too-long"))
            mode = Mode::TooLong;
        else if (a == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = std::max(1, args[++i].toInt());
        else if (a.toInt() > 0)
            total = a.toInt();
    }
    ServiceFixture service;
    if (!service.start(noLimit ? QStringList{"--line-rate", "0"} : QStringList{})) {
        out << "the service did not start\n" << service.output();
        return 1;
    }
    const QString room = service.roomText();
    auto enter = [&](const QString &name) {
        auto c = std::make_unique<LineClient>();
        LoginFields f;
        f.name = name;
        f.room = room;
        if (!c->connectTo(service.controlPort()) || !c->enter(f))
            return std::unique_ptr<LineClient>();
        return c;
    };
    auto reader = enter(QStringLiteral("Huda"));
    int flooders = 1;
    auto flooder = enter(QStringLiteral("Troll1"));
    if (!reader || !flooder) {
        out << "clients did not enter\n";
        return 1;
    }

    // The flood: for the burst, the whole stream handed to the socket at once; else a
    // chunk written again whenever the socket has taken the last one.
    QByteArray chunk;
    qint64 floodLines = 0;
    qint64 answersToFlooder = 0;
    // Some 50 KB of keep-alives, or 50 long lines (300 KB).
    const int chunkLines = mode == Mode::KeepAlive ? 2000 : 50;
    auto fillChunk = [&](const QString &name) {
        chunk.clear();
        for (int i = 0; i < chunkLines; ++i) {
            if (mode == Mode::KeepAlive)
                chunk += wire::encodeLine(QStringLiteral("**ChAck**") + wire::kSeparator);
            else
                chunk += wire::encodeLine(chat(name, QStringLiteral("TEXT"), room))
                             .replace("TEXT", QByteArray(6000, '\xff'));
        }
    };
    // The flooder's answers are only counted, never kept.
    auto drainFlooder = [&] {
        const QByteArray got = flooder->socket().readAll();
        answersToFlooder += got.count('\n');
    };
    // Lines that went out to the service (not just handed to the socket).
    double linesOut = 0;
    auto takeOverFlooder = [&] {
        QObject::disconnect(&flooder->socket(), &QTcpSocket::readyRead, nullptr, nullptr);
        if (mode == Mode::Burst)
            return;
        fillChunk(QStringLiteral("Troll%1").arg(flooders));
        const double lineBytes = double(chunk.size()) / chunkLines;
        QObject::connect(&flooder->socket(), &QTcpSocket::bytesWritten,
                         [&linesOut, lineBytes](qint64 bytes) { linesOut += bytes / lineBytes; });
    };
    takeOverFlooder();
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = cpuSeconds(service.processId());
    if (mode == Mode::Burst) {
        QByteArray stream;
        for (int i = 0; i < total; ++i)
            stream += wire::encodeLine(chat(QStringLiteral("Troll1"), QStringLiteral("flood %1").arg(i), room));
        flooder->sendRaw(stream);
        floodLines = total;
    }

    std::vector<qint64> roundTrips;
    int pings = 0, lost = 0;
    qsizetype seen = reader->count();
    qint64 flooderGoneMs = -1, readerGoneMs = -1;
    qint64 floodRelayed = 0;
    QString pending;
    qint64 pendingAt = 0;
    qint64 lastPing = -1000;
    // The real client writes as a person does, within its own line budget.
    const int pingEveryMs = mode == Mode::Burst ? 100 : 400;
    // Burst: until the flood has been written out (or its sender is gone), then 3 s more.
    qint64 endAt = mode == Mode::Burst ? -1 : qint64(seconds) * 1000;
    while (endAt < 0 || clock.elapsed() < endAt) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.elapsed();
        if (flooder && flooder->socket().isOpen())
            drainFlooder();
        if (mode == Mode::Burst) {
            if (flooderGoneMs < 0 && !flooder->connected())
                flooderGoneMs = now;
            if (endAt < 0 && (flooderGoneMs >= 0 || flooder->socket().bytesToWrite() == 0))
                endAt = now + 3000;
        } else if (!flooder->connected()) {
            if (flooderGoneMs < 0)
                flooderGoneMs = now;
            // Back at once under a new name.
            flooder = enter(QStringLiteral("Troll%1").arg(++flooders));
            if (!flooder) {
                out << "the flooder could not come back\n";
                break;
            }
            takeOverFlooder();
        } else if (flooder->socket().bytesToWrite() < chunk.size()) {
            flooder->sendRaw(chunk);
        }
        if (readerGoneMs < 0 && !reader->connected())
            readerGoneMs = now;
        const QStringList &all = reader->lines();
        for (; seen < all.size(); ++seen) {
            if (!pending.isEmpty() && all[seen] == pending) {
                roundTrips.push_back(now - pendingAt);
                pending.clear();
            } else if (wire::field(all[seen], wire::fi, 0).startsWith(QLatin1String("Troll"))) {
                ++floodRelayed;
            }
        }
        if (!pending.isEmpty() && now - pendingAt > 5000) {
            ++lost;
            pending.clear();
        }
        if (pending.isEmpty() && now - lastPing >= pingEveryMs && reader->connected()) {
            pending = chat(QStringLiteral("Huda"), QStringLiteral("ping %1").arg(pings++), room);
            pendingAt = lastPing = now;
            reader->send(pending);
        }
    }
    const double elapsed = clock.elapsed() / 1000.0;
    if (mode != Mode::Burst)
        floodLines = qint64(linesOut);
    const double cpu = cpuSeconds(service.processId()) - cpu0;
    std::sort(roundTrips.begin(), roundTrips.end());
    auto pct = [&](double p) {
        return roundTrips.empty() ? -1 : roundTrips[std::min(roundTrips.size() - 1, size_t(p * roundTrips.size()))];
    };
    const char *what = mode == Mode::KeepAlive ? "keep-alive" : mode == Mode::TooLong ? "too-long" : "public message";
    out << "flood: " << what << " lines"
        << (noLimit ? " (service without line budget)" : " (service line budget 20:3, keep-alives 20:10)") << "\n"
        << "flood lines written to the network: " << floodLines << " in " << QString::number(elapsed, 'f', 1) << " s\n"
        << "answers to the flooder: " << answersToFlooder << "\n"
        << "flood lines relayed to the real client: " << floodRelayed << "\n"
        << "flooder connections: " << flooders << ", first disconnected by the service: "
        << (flooderGoneMs >= 0 ? QStringLiteral("after %1 ms").arg(flooderGoneMs) : QStringLiteral("no")) << "\n"
        << "service CPU: " << QString::number(100.0 * cpu / elapsed, 'f', 0) << " % of one core (shared machine)\n"
        << "real client still connected: "
        << (readerGoneMs < 0 ? QStringLiteral("yes") : QStringLiteral("no, dropped after %1 ms").arg(readerGoneMs))
        << "\n"
        << "real client's own messages: " << pings << " sent, " << roundTrips.size() << " came round, " << lost
        << " lost\n"
        << "round trip ms: median " << pct(0.5) << ", 95% " << pct(0.95) << ", max "
        << (roundTrips.empty() ? -1 : roundTrips.back()) << "\n";
    out.flush();
    return 0;
}
