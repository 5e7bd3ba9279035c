// How many relayed lines per second one room of 200 scripted clients sustains.
// The service runs as its own process (build/bin/tarnelo-service); the clients are
// the service's scripted users, here without actions of their own: a few of them
// send public messages and the benchmark waits until every client has all of them.
#include <benchmark/benchmark.h>

#include <scripteduser.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

using namespace tarnelo::service;

namespace {

// Each timed iteration sends kSenders × kLinesPerSender = 20 × 25 = 500 lines, and every one of
// the kClients = 200 clients must receive all 500, which is 100,000 deliveries.
constexpr int kClients = 200;
constexpr int kSenders = 20;
constexpr int kLinesPerSender = 25;

// Checks done before the deadline, so a condition that already holds returns true even when the
// time is up. Between checks it runs events for up to 20 ms. Callers pass an always-false
// condition to simply wait while events keep flowing.
bool pumpUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The members are destroyed in reverse order, so the process is gone before the temporary folder
// holding its database is removed.
struct Room {
    QTemporaryDir dir;
    QProcess process;
    int number = 0;
    quint16 port = 0;
    std::vector<std::unique_ptr<ScriptedUser>> clients;

    bool start()
    {
        // Picks a room number from 20000 to 29999. The room is created in the fresh database with
        // a capacity of kClients + 10 = 210 before the service is started on it.
        number = 20000 + int(QRandomGenerator::global()->bounded(10000));
        // Room for everybody: a new room takes 100 users.
        if (QProcess::execute(QStringLiteral(TARNELO_BIN_DIR "/tarnelo-service"),
                              {"--db", dir.filePath("bench.db"), "room", "add", QString::number(number), "--capacity",
                               QString::number(kClients + 10)}) != 0)
            return false;
        // The service's error output goes straight to the benchmark's; standard output is read
        // here for the port and the ready line.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TARNELO_BIN_DIR "/tarnelo-service"),
                      {"--db", dir.filePath("bench.db"), "--web-port", "0", "--room", QString::number(number) + ":0",
                       // Twenty senders at full speed are the load measured here, not flooders;
                       // all of them come from 127.0.0.1.
                       "--line-rate", "0", "--sessions-per-address", "0"});
        QByteArray out;
        // Matches, for example, "room 23456 control 40123 " and captures the control port. It is
        // applied to all output gathered up to the ready line, so the line may arrive in any
        // earlier chunk.
        const QRegularExpression re(QStringLiteral("room %1 control (\\d+) ").arg(number));
        const bool ready = pumpUntil(
            [&] {
                process.waitForReadyRead(20);
                out += process.readAllStandardOutput();
                return out.contains("ready\n");
            },
            20000);
        const auto m = re.match(QString::fromUtf8(out));
        if (!ready || !m.hasMatch())
            return false;
        port = quint16(m.captured(1).toUInt());
        // chatPerMinute 0 keeps clients silent unless told to send; each gets its own seed.
        for (int i = 0; i < kClients; ++i) {
            ScriptedUserOptions o;
            o.port = port;
            o.room = number;
            o.name = botName(i);
            o.chatPerMinute = 0;
            o.seed = quint32(i + 1);
            clients.push_back(std::make_unique<ScriptedUser>(o));
            clients.back()->start();
        }
        // Start succeeds only once every client reports being in the room within 60 s.
        return pumpUntil(
            [&] {
                for (const auto &c : clients)
                    if (!c->inRoom())
                        return false;
                return true;
            },
            60000);
    }

    ~Room()
    {
        clients.clear();
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

void BM_RoomRelay(benchmark::State &state)
{
    Room room;
    if (!room.start()) {
        state.SkipWithError("the service or its clients did not start");
        return;
    }
    // Let the join records of the last logins settle.
    pumpUntil([] { return false; }, 500);
    // The per-client counts taken before sending make earlier lines, such as join records, not
    // count toward this iteration.
    std::vector<qint64> base(kClients);
    qint64 deliveries = 0;
    for (auto _ : state) {
        for (int i = 0; i < kClients; ++i)
            base[i] = room.clients[i]->linesReceived();
        // The first kSenders clients send the lines, taking turns by line number; the wait below
        // expects these senders to receive the full count as well.
        for (int n = 0; n < kLinesPerSender; ++n)
            for (int s = 0; s < kSenders; ++s)
                room.clients[s]->sendChat(QStringLiteral("<B>load</B> line %1 :1.").arg(n));
        const qint64 expected = qint64(kSenders) * kLinesPerSender;
        const bool all = pumpUntil(
            [&] {
                for (int i = 0; i < kClients; ++i)
                    if (room.clients[i]->linesReceived() - base[i] < expected)
                        return false;
                return true;
            },
            120000);
        // One client missing a line after 120 s ends the whole run.
        if (!all) {
            state.SkipWithError("not every client got every line");
            return;
        }
        deliveries += expected * kClients;
    }
    // kIsRate divides the delivery total by the measured time, giving deliveries per second.
    state.counters["relayed_lines_per_s"] = benchmark::Counter(double(deliveries), benchmark::Counter::kIsRate);
    state.counters["clients"] = kClients;
}

// Wall-clock time is used because the relaying happens in the service process, whose CPU time this
// process does not see.
BENCHMARK(BM_RoomRelay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // An application object must exist before any benchmark runs, because pumpUntil processes its
    // events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
