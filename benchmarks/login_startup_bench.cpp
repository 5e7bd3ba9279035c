// Start-up figure: milliseconds from starting the `tarnelo` program to its login
// window's first paint. Each run spawns the real program (asked by
// TARNELO_STARTUP_REPORT to say when the window paints and then end) and times it
// from the spawn. Prints the figures; it never fails on time.
//
//   bench_login_startup [runs]      (default 15; QT_QPA_PLATFORM=offscreen unless set)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 15;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tarnelo");
    QTemporaryDir home;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARNELO_STARTUP_REPORT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("TARNELO_CONFIG"), QString());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<double> times;
    for (int i = 0; i < runs + 1; ++i) { // the first run warms the disk cache and is not counted
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {QStringLiteral("tarnelo:Room_11Room_215003Room_3")});
        QByteArray out;
        bool shown = false;
        while (clock.elapsed() < 20000) {
            process.waitForReadyRead(20);
            out += process.readAllStandardOutput();
            if (out.contains("login window shown")) {
                shown = true;
                break;
            }
            if (process.state() == QProcess::NotRunning)
                break;
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        process.kill();
        process.waitForFinished(5000);
        if (!shown) {
            std::fprintf(stderr, "run %d: the login window was not reported (%s)\n", i,
                         process.readAllStandardError().constData());
            return 1;
        }
        if (i > 0)
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("tarnelo start to login window shown (%s, %d runs): min %.1f ms, median %.1f ms, max %.1f ms\n",
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"))), runs, times.front(), median, times.back());
    return 0;
}
