// One guest floods a room at full speed while a real client keeps chatting: does
// the real client stay connected, and how long do its own messages take to come
// round? Prints figures; never fails.
//
//   bench_flood [LINES] [--no-limit]
//
// With --no-limit the service runs without its line budget ("--line-rate 0"), which
// shows what a flood did before the budget existed.
#include "lineclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    int total = 100000;
    bool noLimit = false;
    for (const QString &a : app.arguments().mid(1)) {
        if (a == QLatin1String("--no-limit"))
            noLimit = true;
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
    auto flooder = enter(QStringLiteral("Troll"));
    if (!reader || !flooder) {
        out << "clients did not enter\n";
        return 1;
    }

    // The flood: the whole stream handed to the socket at once, as a script would.
    QByteArray stream;
    for (int i = 0; i < total; ++i)
        stream += wire::encodeLine(chat(QStringLiteral("Troll"), QStringLiteral("flood %1").arg(i), room));
    QElapsedTimer clock;
    clock.start();
    flooder->sendRaw(stream);

    std::vector<qint64> roundTrips;
    int pings = 0, lost = 0;
    qsizetype seen = reader->count();
    qint64 flooderGoneMs = -1, readerGoneMs = -1;
    qint64 floodRelayed = 0;
    QString pending;
    qint64 pendingAt = 0;
    qint64 lastPing = -1000;
    // Until the flood has been written out (or its sender is gone), then 3 s more.
    qint64 endAt = -1;
    while (endAt < 0 || clock.elapsed() < endAt) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 now = clock.elapsed();
        if (flooderGoneMs < 0 && !flooder->connected())
            flooderGoneMs = now;
        if (readerGoneMs < 0 && !reader->connected())
            readerGoneMs = now;
        if (endAt < 0 && (flooderGoneMs >= 0 || flooder->socket().bytesToWrite() == 0))
            endAt = now + 3000;
        const QStringList &all = reader->lines();
        for (; seen < all.size(); ++seen) {
            if (!pending.isEmpty() && all[seen] == pending) {
                roundTrips.push_back(now - pendingAt);
                pending.clear();
            } else if (wire::field(all[seen], wire::fi, 0) == QLatin1String("Troll")) {
                ++floodRelayed;
            }
        }
        if (!pending.isEmpty() && now - pendingAt > 5000) {
            ++lost;
            pending.clear();
        }
        if (pending.isEmpty() && now - lastPing >= 100 && reader->connected()) {
            pending = chat(QStringLiteral("Huda"), QStringLiteral("ping %1").arg(pings++), room);
            pendingAt = lastPing = now;
            reader->send(pending);
        }
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    auto pct = [&](double p) {
        return roundTrips.empty() ? -1 : roundTrips[std::min(roundTrips.size() - 1, size_t(p * roundTrips.size()))];
    };
    out << "flood lines sent: " << total << (noLimit ? " (service without line budget)" : " (service line budget 20:3)")
        << "\n"
        << "flood lines relayed to the real client: " << floodRelayed << "\n"
        << "flooder disconnected by the service: "
        << (flooderGoneMs >= 0 ? QStringLiteral("yes, after %1 ms").arg(flooderGoneMs) : QStringLiteral("no")) << "\n"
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
