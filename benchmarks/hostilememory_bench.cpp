// What a hostile web host costs the client in memory, measured on the client's own
// parts (its user list page loader and its chat view with the real web engine,
// offscreen) against a hostile server on 127.0.0.1. Prints figures; never fails.
//
//   bench_hostile_memory endless [SECONDS]   a user list page that never ends
//   bench_hostile_memory pictures [COPIES]   picture bombs in the chat, COPIES of each
//
// Figures: resident memory of the client process (now and its peak) and PSS of the
// whole process tree (the client and its QtWebEngineProcess children), before,
// at the highest sample (every 50 ms) and after the load has settled.
#include "hostileserver.h"
#include "room/chatcontroller.h"
#include "room/chatwebview.h"
#include "session/loginpages.h"
#include "session/picturecheck.h"
#include "proctree.h"
#include "testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QTimer>

#include <map>
#include <unistd.h>

using namespace tarnelo;
using test::HostileReply;
using test::HostileServer;

namespace {

// Reads /proc/self/status and takes the first token after the first line that starts with key, a
// kB figure, as MB: "VmRSS:   204800 kB" gives 204800 / 1024 = 200.0. If the file cannot be opened
// or no line matches, the result is 0.
double statusMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// PSS of this process and everything below it.
double treePssMb()
{
    double total = 0;
    // PSS divides each shared page among the processes that map it, so the sum counts pages shared
    // between the client and its web engine children once, where summed RSS would count them in
    // each process.
    for (const bench::Proc &p : bench::tree())
        total += bench::pssMb(p.pid);
    return total;
}

// Keeps the highest RSS and tree PSS seen since it was made, sampling every 50 ms. Samples are
// taken only while the event loop turns (during settle and waitUntil), so the "before" figures are
// read apart from it. Both peaks start at 0, so the first sample sets them.
struct Sampler {
    double peakRss = 0, peakTree = 0;
    QTimer timer;
    Sampler()
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            peakRss = std::max(peakRss, statusMb("VmRSS:"));
            peakTree = std::max(peakTree, treePssMb());
        });
        timer.start();
    }
};

// The condition never becomes true, so this stays in waitUntil for the whole ms, letting start-up
// or a load settle before a figure is read.
void settle(int ms)
{
    test::waitUntil([] { return false; }, ms);
}

// A uniform grey picture saved at quality 10 makes a small file that still decodes to side × side
// pixels: 7900 gives 62,410,000 one-byte pixels.
QByteArray jpegOfSize(int side)
{
    QByteArray jpeg;
    {
        QImage image(side, side, QImage::Format_Grayscale8);
        image.fill(200);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 10);
    }
    return jpeg;
}

// Fixed answers that let ChatController run without a real room: the room is always visible and
// active, no one is ignored, every room setting is "0", and a mention alert does nothing.
class ShellHost : public chat::ChatHost {
public:
    bool isRoomVisible() const override { return true; }
    bool isRoomActive() const override { return true; }
    QString ownName() const override { return QStringLiteral("me"); }
    bool isIgnored(const QString &) const override { return false; }
    QString roomSetting(int) const override { return QStringLiteral("0"); }
    QString language() const override { return QStringLiteral("2"); }
    int fontSize() const override { return 10; }
    void mentionAlert(const QString &) override {}
};

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is made, since the platform plugin and web engine read these at
    // start. Unsetting TARNELO_CONFIG keeps any configuration file named in the environment out of
    // the figures.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qunsetenv("TARNELO_CONFIG");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    // Any first argument other than "endless" runs the pictures mode.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("endless");

    if (mode == u"endless") {
        // atoi gives 0 for a non-number, which makes both the loader's timeout and the wait below
        // 0 ms.
        const int seconds = argc > 2 ? atoi(argv[2]) : 30;
        // Every request, whatever its path, gets the same Endless reply built on a 64 KB block of
        // 'u'.
        HostileServer server([](const QString &) {
            return HostileReply{HostileReply::Kind::Endless, QByteArray(64 * 1024, 'u'), "text/plain"};
        });
        LoginPages pages(nullptr);
        settle(200);
        // Read after the loader is made and has settled, so its own setup is part of the baseline,
        // not of the load.
        const double rssBefore = statusMb("VmRSS:");
        Sampler sampler;
        QElapsedTimer clock;
        clock.start();
        std::optional<PageFailure> failure;
        // The first failure ends the wait below. If none comes within the time, failure stays
        // empty and the report says "still reading".
        QObject::connect(&pages.wb2(), &PageLoader::failed, [&](const PageFailure &f) { failure = f; });
        // The loader's timeout equals the bench's wait, so a loader that never hits its byte cap
        // still fails just as the wait ends.
        pages.wb2().setTimeoutMs(seconds * 1000);
        pages.wb2().navigate(QUrl(server.base() + QStringLiteral("/getusers.php?room=1")));
        test::waitUntil([&] { return failure.has_value(); }, seconds * 1000);
        // Taken before the settling second, so that second is not counted in the stop time.
        const qint64 stoppedMs = clock.elapsed();
        settle(1000);
        out << "endless user list page (cap " << pages.wb2().maxBytes() / (1024 * 1024) << " MB)\n"
            << "  stopped after " << stoppedMs
            << " ms: " << (failure ? pageFailureReason(*failure, false) : QStringLiteral("still reading")) << "\n"
            << "  server sent " << server.bytesSent() / (1024 * 1024) << " MB, streams open " << server.openStreams()
            << "\n"
            << QStringLiteral("  client RSS: before %1 MB, peak %2 MB (VmHWM %3 MB), after %4 MB\n")
                   .arg(rssBefore, 0, 'f', 0)
                   .arg(sampler.peakRss, 0, 'f', 0)
                   .arg(statusMb("VmHWM:"), 0, 'f', 0)
                   .arg(statusMb("VmRSS:"), 0, 'f', 0);
        return 0;
    }

    const int copies = argc > 2 ? atoi(argv[2]) : 3;
    // The bombs are made first: their making is not the client's cost.
    const std::map<QString, QByteArray> files{{QStringLiteral("png20000.png"), test::pngOfSize(20000, 20000)},
                                              {QStringLiteral("png7900.png"), test::pngOfSize(7900, 7900)},
                                              {QStringLiteral("jpeg7900.jpg"), jpegOfSize(7900)},
                                              {QStringLiteral("photo.jpg"), jpegOfSize(1200)},
                                              // the largest picture the caps let through
                                              {QStringLiteral("png4096.png"), test::pngOfSize(4096, 4096)}};
    // Files are found by the last path segment without its query:
    // ".../mndkasda/pics/png7900.png?2" gives "png7900.png". An unknown name gets an empty 404.
    HostileServer server([&](const QString &path) {
        const auto it = files.find(path.section(QLatin1Char('/'), -1).section(QLatin1Char('?'), 0, 0));
        return it == files.end() ? HostileReply{HostileReply::Kind::Body, {}, "text/plain", 404}
                                 : HostileReply{HostileReply::Kind::Body, it->second, "image/jpeg"};
    });
    ShellHost host;
    chat::ChatController chat{host, chat::ChatPaths::fromAssetRoot(), {server.base()}};
    chat::ChatWebView view(chat.publicDocument(), {server.base()});
    view.resize(640, 480);
    view.show();
    // Waits up to 30 s for the web view's shell, then 1.5 s more, so the web engine's start-up
    // stays out of the "before" figures.
    test::waitUntil([&] { return view.isShellReady(); }, 30000);
    settle(1500);
    const double treeBefore = treePssMb();
    const double rssBefore = statusMb("VmRSS:");
    Sampler sampler;
    // The copy number goes into the query (%3), so each copy is a different URL, e.g.
    // "photo.jpg?2", and the web engine cannot serve later copies from its cache.
    for (int copy = 0; copy < copies; ++copy)
        for (const auto &[name, bytes] : files)
            chat.publicDocument().append(
                QStringLiteral("<p>%1 <img src=\"%2/mndkasda/pics/%1?%3\"></p>").arg(name, server.base()).arg(copy),
                true, {});
    view.flushPending();
    // The wait ends once served plus refused pictures reach copies times the five files (3 × 5 =
    // 15 by default), or after 60 s.
    const int expected = copies * int(files.size());
    test::waitUntil([&] { return chat::ChatPictureScheme::s_served + chat::ChatPictureScheme::s_refused >= expected; },
                    60000);
    // Three seconds more so the "after" figures show memory once the pictures have been decoded or
    // dropped.
    settle(3000);
    out << "picture bombs in the chat: " << copies << " of each of " << files.size() << " pictures\n"
        << "  served " << chat::ChatPictureScheme::s_served << ", refused " << chat::ChatPictureScheme::s_refused
        << "\n"
        << QStringLiteral("  client RSS: before %1 MB, peak %2 MB, after %3 MB\n")
               .arg(rssBefore, 0, 'f', 0)
               .arg(sampler.peakRss, 0, 'f', 0)
               .arg(statusMb("VmRSS:"), 0, 'f', 0)
        << QStringLiteral("  process tree PSS (client + web engine): before %1 MB, peak %2 MB, after %3 MB\n")
               .arg(treeBefore, 0, 'f', 0)
               .arg(sampler.peakTree, 0, 'f', 0)
               .arg(treePssMb(), 0, 'f', 0);
    return 0;
}
