// Entering a big room: the user list page of 5,000 users through the real room entry,
// with the real room window (offscreen), until the window shows. Besides the time of
// the whole entry it reports the longest stretch in which the window could not answer
// (the largest gap between two turns of the event loop during the entry).

#include "dispatch/roomentrywindow.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/machineid.h"
#include "app/clientapp.h"
#include "session/wire.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace tarnelo;

namespace {

QString pageText(int users)
{
    QStringList lines;
    lines.reserve(users);
    for (int i = 0; i < users; ++i) {
        const QStringList values = {QStringLiteral("زائر_%1").arg(i),
                                    QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256),
                                    QStringLiteral("HDD%1").arg(i),
                                    QStringLiteral("CPU%1").arg(i),
                                    QStringLiteral("12/12/2026"),
                                    QStringLiteral("16:00:00"),
                                    QString::number(i % 40),
                                    QString(),
                                    QStringLiteral("hello%20there"),
                                    QString::number(i % 6),
                                    QString::number(i % 8),
                                    QString::number(i % 7),
                                    QStringLiteral("000000000000000"),
                                    i == 17 ? QStringLiteral("1")
                                            : (i < 12 ? QString::number(i + 2) : QStringLiteral("0")),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QStringLiteral("0"),
                                    QString::number(i % 238),
                                    QStringLiteral("مصر"),
                                    QStringLiteral("Egypt"),
                                    i == 17 ? QStringLiteral("45") : QStringLiteral("0"),
                                    QStringLiteral("PC")};
        QString line;
        for (int f = 0; f < values.size(); ++f)
            line += wire::sf(f) + values[f];
        lines << line + wire::sf(int(values.size()));
    }
    return lines.join(QStringLiteral("\r\n"));
}

void BM_EnterRoom(benchmark::State &state)
{
    const int users = static_cast<int>(state.range(0));
    const QString page = pageText(users);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    Deployment d;
    d.chatHost = QStringLiteral("127.0.0.1");
    d.webBase = QStringLiteral("http://127.0.0.1:9/tarnelochatwebroot/");
    ClientApp startup(d, home.path());
    HardwareInfo hw;
    hw.diskSerial = QStringLiteral("BENCH");
    startup.start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_11Room_215001Room_3")}, hw);
    startup.login()->edtName->setText(QStringLiteral("زائر_42"));
    startup.roomEntry()->setMessageBox([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });

    // The event loop's pulse during the entry.
    QElapsedTimer pulse;
    qint64 worstGapMs = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] { worstGapMs = std::max(worstGapMs, pulse.restart()); });

    // The first entry also builds the chat view of the room window on its first showing;
    // it is reported on its own, the timed entries are the ones after it (reconnects).
    QElapsedTimer first;
    first.start();
    pulse.start();
    beat.start();
    startup.roomEntry()->pageArrived(page);
    beat.stop();
    state.counters["first_entry_ms"] = double(first.elapsed());
    state.counters["first_unresponsive_ms"] = double(std::max(worstGapMs, pulse.elapsed()));

    qint64 worstOverall = 0;
    for (auto _ : state) {
        worstGapMs = 0;
        pulse.start();
        beat.start();
        startup.roomEntry()->pageArrived(page);
        beat.stop();
        worstGapMs = std::max(worstGapMs, pulse.elapsed());
        worstOverall = std::max(worstOverall, worstGapMs);
        if (startup.room()->lv1()->users()->count() != users)
            state.SkipWithError("the list is not complete");
    }
    state.counters["users"] = users;
    state.counters["longest_unresponsive_ms"] = double(worstOverall);
    state.SetItemsProcessed(state.iterations() * users);
    startup.room()->hide();
    startup.login()->hide();
}
BENCHMARK(BM_EnterRoom)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
