// A webcam watched end to end: the service runs as its own process, two real clients
// run here (offscreen). Ali publishes the moving test picture, Sara is let in and
// watches for a while. Reported: frames per second that Sara's viewer shows and that
// Ali uploads, upload bytes per second, and this process's memory (both clients)
// when watching starts, half-way and at the end, so that growth shows.
//
// TARNELO_WEBCAM_BENCH_SECONDS sets how long Sara watches (default 60).
#include "app/clientapp.h"
#include "media/mycamwindow.h"
#include "media/owncamfeed.h"
#include "media/webcamwindows.h"
#include "room/chatsidepanel.h"
#include "room/roomwindow.h"
#include "session/hardwareinfo.h"
#include "session/loginwindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <memory>

using namespace tarnelo;

namespace {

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

// Takes the VmRSS line of /proc/self/status, given in kB, and divides by 1024: "VmRSS:   204800
// kB" gives 200.0 MB. It gives 0 when the file cannot be opened or has no such line.
double rssMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The service as a child process whose database lives in a temporary directory; the fields are
// filled by start() from what the process prints, and the destructor stops it, killing it if it
// has not ended within 5 s.
struct Service {
    QTemporaryDir dir;
    QProcess process;
    int room = 0;
    quint16 control = 0;
    QString web;

    bool start()
    {
        // bounded(10000) yields 0..9999, so the room number falls in 20000..29999.
        room = 20000 + int(QRandomGenerator::global()->bounded(10000));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(TARNELO_BIN_DIR "/tarnelo-service"),
                      {"--db", dir.filePath("bench.db"), "--web-port", "0", "--room", QString::number(room) + ":0"});
        QByteArray out;
        // Output is gathered across reads because the announcement may arrive in pieces; the
        // service counts as up only once "ready\n" is in it, within 20 s.
        const bool ready = pumpUntil(
            [&] {
                process.waitForReadyRead(20);
                out += process.readAllStandardOutput();
                return out.contains("ready\n");
            },
            20000);
        // The announcement gives the control port and the web base for this room; the voice port
        // is matched but not kept. start() fails if either the ready line or this match is
        // missing.
        const auto m = QRegularExpression(QStringLiteral("room %1 control (\\d+) voice \\d+ web (\\S+)").arg(room))
                           .match(QString::fromUtf8(out));
        if (!ready || !m.hasMatch())
            return false;
        control = quint16(m.captured(1).toUInt());
        web = m.captured(2);
        return true;
    }
    ~Service()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
    }
};

// Starts a client that talks to the local service and logs in as a guest under `name`, returning
// it once its room window is visible, or nullptr on any failure, which the caller turns into a
// skipped run.
std::unique_ptr<ClientApp> enter(const Service &service, const QString &name, const QString &dir)
{
    Deployment d;
    d.chatHost = QStringLiteral("127.0.0.1");
    d.webBase = service.web;
    d.uploadBase = QUrl(service.web).adjusted(QUrl::RemovePath).toString();
    d.site = d.uploadBase;
    d.webcamSource = QStringLiteral("test");
    auto app = std::make_unique<ClientApp>(d, dir);
    HardwareInfo hw;
    // The hardware serials are built from the name, so Ali and Sara present different ones.
    hw.diskSerial = QStringLiteral("BENCH-") + name;
    hw.biosSerial = hw.diskSerial;
    hw.computerName = QStringLiteral("bench");
    // The room number and control port go between fixed markers: room 21234 with control 40000
    // gives "tarnelo:Room_121234Room_240000Room_3".
    const QString address = QStringLiteral("tarnelo:Room_1%1Room_2%2Room_3").arg(service.room).arg(service.control);
    if (!app->start({QStringLiteral("tarnelo"), address}, hw))
        return nullptr;
    app->login()->edtName->setText(name);
    app->login()->selectRank(login::Rank::Guest);
    app->login()->btnLogin->click();
    if (!pumpUntil([&] { return app->room()->isVisible(); }, 20000))
        return nullptr;
    return app;
}

void BM_WebcamWatched(benchmark::State &state)
{
    const int seconds = qEnvironmentVariableIsSet("TARNELO_WEBCAM_BENCH_SECONDS")
                            ? qEnvironmentVariableIntValue("TARNELO_WEBCAM_BENCH_SECONDS")
                            : 60;
    QTemporaryDir home;
    // Both clients keep their config and data under the temporary home, which is removed at the
    // end of the run.
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    Service service;
    if (!service.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    auto ali = enter(service, QStringLiteral("Ali"), home.path());
    auto sara = enter(service, QStringLiteral("Sara"), home.path());
    if (!ali || !sara) {
        state.SkipWithError("a client did not enter the room");
        return;
    }
    media::WebcamWindows &aliCams = *ali->webcams();
    media::WebcamWindows &saraCams = *sara->webcams();
    for (auto _ : state) {
        ali->room()->chatSide->btnCam->click();
        aliCams.myCam()->chkAALL->setChecked(true);
        pumpUntil([] { return false; }, 500);
        sara->viewWebcam(QStringLiteral("Ali"));
        media::CamViewer *viewer = saraCams.viewerLogic(QStringLiteral("Ali"));
        if (!viewer || !pumpUntil([&] { return viewer->state() == media::CamViewer::State::Showing; }, 20000)) {
            state.SkipWithError("the viewer never showed a frame");
            return;
        }
        // The baselines are taken only after Sara's viewer shows a frame, so connecting and the
        // first frame are not part of the rates.
        const int shown0 = viewer->shownFrames();
        const int uploads0 = aliCams.uploader().uploads();
        const qint64 bytes0 = aliCams.uploader().bytesSent();
        const double rssStart = rssMegabytes();
        QElapsedTimer clock;
        clock.start();
        // The half-way RSS is taken at seconds * 500 ms; each wait allows 1 s of slack: with 60 s,
        // the half mark is 30000 ms and the timeout 61000 ms.
        pumpUntil([&] { return clock.elapsed() >= seconds * 500; }, seconds * 1000 + 1000);
        const double rssHalf = rssMegabytes();
        pumpUntil([&] { return clock.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000);
        const double elapsed = clock.elapsed() / 1000.0;
        // Every rate divides its counter's growth by the elapsed time actually measured, not by
        // the requested seconds.
        state.counters["viewer_fps"] = (viewer->shownFrames() - shown0) / elapsed;
        state.counters["upload_fps"] = (aliCams.uploader().uploads() - uploads0) / elapsed;
        state.counters["upload_Bps"] = (aliCams.uploader().bytesSent() - bytes0) / elapsed;
        state.counters["rss_start_MB"] = rssStart;
        state.counters["rss_half_MB"] = rssHalf;
        state.counters["rss_end_MB"] = rssMegabytes();
        state.counters["viewer_store_rows"] = saraCams.viewing().frameRows();
        state.counters["watch_s"] = elapsed;
        ali->room()->chatSide->btnCam->click();
    }
}
BENCHMARK(BM_WebcamWatched)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
