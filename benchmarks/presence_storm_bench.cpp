// A room where people come and go by the thousand: a hostile room's control port
// (127.0.0.1) sends join+leave pairs to the real client (its room window offscreen,
// sounds played by the window's own player) as fast as the client's socket takes
// them, then one chat line. Prints figures; never fails.
//
//   bench_presence_storm [PAIRS] [--users N] [--give-up S] [--sound-cost MS] [--every-sound]
//
// PAIRS (default 5000) join+leave pairs into a room of N users besides the client
// (default 0); the run stops waiting after S seconds (default 300). On a desktop
// whose sound system is busy, starting a sound can hold the window's thread for
// milliseconds: --sound-cost MS adds that much to every sound started, and
// --every-sound lets every sound asked for start (no gap between two of a kind). Figures: presence lines handled per
// second, the longest gap of a 10 ms timer on the window's thread while the storm ran (its longest stall), keep-alives
// the client sent meanwhile, sounds asked for, the time from the chat line's arrival on the client's side to it being
// shown, CPU seconds and the client's resident memory before and after.
#include "room/chatcontroller.h"
#include "room/roomwindow.h"
#include "session/wire.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "stormserver.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <unistd.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

double cpuSeconds()
{
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

qint64 residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qunsetenv("TARNELO_CONFIG");
    const RuntimeFolder runtime;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTextStream out(stdout);

    qint64 pairs = 5000;
    int giveUpS = 300;
    int present = 0;
    int soundCostMs = 0;
    bool everySound = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--give-up") && i + 1 < args.size())
            giveUpS = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sound-cost") && i + 1 < args.size())
            soundCostMs = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--every-sound"))
            everySound = true;
        else if (args[i] == QLatin1String("--users") && i + 1 < args.size())
            present = std::max(0, args[++i].toInt());
        else if (args[i].toLongLong() > 0)
            pairs = args[i].toLongLong();
    }

    ServiceFixture address; // only the room's address; the room itself is the storm server
    StormServer server;
    Deployment deployment = testDeployment(address);
    deployment.keepAliveMs = 1000;
    RoomClient client(deployment, address, QStringLiteral("DISK-BENCH"));
    TfrmMain *room = client.room();
    int sounds = 0;
    client.session()->setSoundPlayer([room, &sounds, soundCostMs](const QString &file) {
        ++sounds;
        if (soundCostMs > 0)
            QThread::msleep(static_cast<unsigned long>(soundCostMs));
        room->PlaySnd(file);
    });
    if (everySound)
        client.session()->soundGate().setGapMs(0);
    qint64 handled = 0;
    QElapsedTimer sinceChat;
    qint64 chatShownMs = -1;
    QObject::connect(client.session(), &ClientSession::lineHandled, [&](const QString &line) {
        ++handled;
        if (line.startsWith(QLatin1String("**Msg(All)**")))
            chatShownMs = sinceChat.isValid() ? sinceChat.elapsed() : -1;
    });

    client.login()->EDPort->setText(QString::number(server.port()));
    client.login()->edtName->setText(QStringLiteral("Ali"));
    client.login()->EDRoom->setText(QStringLiteral("7"));
    client.login()->btnLogin->click();
    if (!waitUntil([&] { return server.loginSeen() && handled > 0; }, 10000)) {
        out << "the client did not log in\n";
        return 1;
    }
    QString page = wire::sf(0) + QStringLiteral("Ali") + wire::sf(1);
    for (int i = 0; i < present; ++i)
        page += QStringLiteral("\n") + wire::sf(0) + QStringLiteral("guest%1").arg(i) + wire::sf(1) +
                QStringLiteral("10.0.0.1") + wire::sf(2);
    client.entry()->pageArrived(page);
    if (!room->isVisible()) {
        out << "the client did not enter the room\n";
        return 1;
    }
    waitUntil([] { return false; }, 1500); // the chat page loads, the window settles
    const QString roomText = client.login()->EDRoom->text();
    const qint64 rssBefore = residentKb();
    const double cpuBefore = cpuSeconds();
    const qint64 handledBefore = handled;
    const int keepAlivesBefore = server.keepAlives();

    // The window thread's longest stall: the largest gap between two ticks of a 10 ms timer.
    QElapsedTimer tickClock;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGap = std::max(longestGap, tickClock.restart()); });

    QElapsedTimer clock;
    clock.start();
    tickClock.start();
    ticker.start();
    server.startStorm(
        roomText, [&] { return server.pairsSent() < pairs; }, 250, 50);
    const qint64 stormLines = 2 * pairs;
    const bool stormDone = waitUntil([&] { return handled - handledBefore >= stormLines; }, giveUpS * 1000);
    const qint64 stormMs = clock.elapsed();
    ticker.stop();
    const int keepAlivesDuring = server.keepAlives() - keepAlivesBefore;

    server.send({StormServer::chatLine(QStringLiteral("Sara"), QStringLiteral("after the storm"), roomText)});
    sinceChat.start();
    const bool chatDone = waitUntil([&] { return chatShownMs >= 0; }, 10000);
    const qint64 rssAfter = residentKb();

    out << "pairs sent " << server.pairsSent() << ", presence lines handled " << (handled - handledBefore)
        << (stormDone ? "" : " (gave up)") << " in " << stormMs << " ms\n";
    out << "presence lines per second " << (stormMs > 0 ? (handled - handledBefore) * 1000 / stormMs : 0) << "\n";
    out << "longest stall of the window thread " << longestGap << " ms\n";
    out << "keep-alives sent during the storm " << keepAlivesDuring << " (one a second expected)\n";
    out << "sounds asked for " << sounds << "\n";
    out << "chat line after the storm handled "
        << (chatDone ? QString::number(chatShownMs) + " ms" : QStringLiteral("never")) << " after it was sent\n";
    out << "users listed " << client.users().count() << "\n";
    out << "CPU " << (cpuSeconds() - cpuBefore) << " s; resident memory " << rssBefore / 1024 << " MB before, "
        << rssAfter / 1024 << " MB after\n";
    out.flush();
    return 0;
}
