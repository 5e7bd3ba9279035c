// Paging through a login history of 100,000 entries in the administration panel's
// history page: the service (its own thread here, as it is its own process in use)
// answers each page from SQLite, the page widget takes the reply in. Reported: the
// time of one page from request to rows, the service's time to build a page, and the
// longest stretch in which the panel could not answer (the largest gap between two
// turns of its event loop while pages are requested and taken in).

#include "admin/logpagewidget.h"
#include "adminpages.h"
#include "logbook.h"
#include "records.h"
#include "webserver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>

using namespace tarnelo;

namespace {

constexpr int kRoom = 5;
constexpr int kEntries = 100000;

// The service runs on its own thread: the LogBook and WebServer are made inside run so they live
// there. ready is released only after listen, so the main thread reads port once it is set.
// worstBuildUs is written here and read from the main thread.
class PageService : public QThread {
public:
    explicit PageService(QString db) : m_db(std::move(db)) {}
    QSemaphore ready;
    std::atomic<quint16> port{0};
    std::atomic<qint64> worstBuildUs{0};

protected:
    void run() override
    {
        service::LogBook log;
        log.open(m_db);
        // Rows are written only if the database holds fewer than kEntries for the room; each
        // benchmark call gets a new temporary directory, so this fills it once per call.
        if (log.historyCount(kRoom) < kEntries) {
            QList<service::HistoryRow> rows;
            rows.reserve(kEntries);
            for (int i = 0; i < kEntries; ++i) {
                service::HistoryRow r;
                r.name = QStringLiteral("user_%1").arg(i);
                // Addresses count up through three bytes: i = 70000 gives 10.1.17.112.
                r.address = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256);
                r.machine = QStringLiteral("HDD%1").arg(i);
                r.uuid = QStringLiteral("CPU%1").arg(i);
                r.country = i % 236;
                r.rank = i % 8;
                // Logins are a minute apart, and each logout comes 600 to 5599 seconds after its
                // login.
                r.loginAt = 1700000000 + i * 60;
                r.logoutAt = r.loginAt + 600 + i % 5000;
                rows << r;
            }
            log.addHistoryBulk(kRoom, rows);
        }
        service::WebServer web;
        // The "in" parameter is where the page starts. The timer covers the text and its HTML
        // wrapping, and only the slowest build is kept.
        web.addRoute(QStringLiteral("/root/getlogs.php"), [&](const service::WebRequest &r) {
            QElapsedTimer t;
            t.start();
            const QString text =
                service::historyPageText(log, kRoom, r.value(QStringLiteral("in")).toInt(), 1800000000);
            const service::WebReply reply = service::WebReply::html(
                QStringLiteral("<html><body><pre>") + service::htmlText(text) + QStringLiteral("</pre></body></html>"));
            worstBuildUs = std::max<qint64>(worstBuildUs, t.nsecsElapsed() / 1000);
            return reply;
        });
        QString error;
        // Port 0 lets the system choose a free port, and port() reads it back. The error text is
        // not checked.
        web.listen(QHostAddress::LocalHost, 0, {}, {}, &error);
        port = web.port();
        ready.release();
        // The thread's event loop serves requests until quit() is called.
        exec();
    }

private:
    QString m_db;
};

void BM_HistoryPaging(benchmark::State &state)
{
    QTemporaryDir dir;
    PageService service(dir.filePath(QStringLiteral("log.db")));
    service.start();
    service.ready.acquire();

    admin::AdminContext ctx;
    ctx.room = [] { return QString::number(kRoom); };
    ctx.language = [] { return QStringLiteral("2"); };
    ctx.ownRank = [] { return QStringLiteral("6"); };
    // Safe to read only because ready.acquire() above waited for run to set the port.
    ctx.webBase = QStringLiteral("http://127.0.0.1:%1/root/").arg(service.port.load());
    admin::TLogPage page(admin::LogKind::History, ctx);
    page.resize(900, 600);
    page.show();

    QElapsedTimer pulse;
    qint64 worstGap = 0;
    // An interval-0 timer fires on each turn of the event loop, so the time between two fires is
    // how long the loop was blocked. pulse starts again at each iteration, so time between
    // iterations is not counted. With BENCH_TRACE set, gaps over 20 ms are printed.
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 gap = pulse.restart();
        if (gap > 20 && qEnvironmentVariableIsSet("BENCH_TRACE"))
            std::printf("gap %lld ms (page %d, rows %d)\n", static_cast<long long>(gap), page.shownPage(),
                        page.rowCount());
        worstGap = std::max(worstGap, gap);
    });
    // Turns a local event loop until the page has applied a reply, or for at most 10 s, so a reply
    // that never comes costs time instead of hanging.
    auto waitReply = [&] {
        QEventLoop loop;
        QObject::connect(&page, &admin::TLogPage::replyApplied, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    };

    qint64 worstPageMs = 0;
    int pages = 0;
    // Each iteration shows 24 pages: the first, 20 forward, two jumps and one back. Each page's
    // time runs from request to applied reply, and the slowest is kept.
    for (auto _ : state) {
        pulse.start();
        beat.start();
        QElapsedTimer one;
        one.start();
        page.open();
        waitReply();
        worstPageMs = std::max(worstPageMs, one.elapsed());
        ++pages;
        // Twenty pages forward, then the middle and the last page, then back once.
        for (int i = 0; i < 20; ++i) {
            one.restart();
            page.btnNext->click();
            waitReply();
            worstPageMs = std::max(worstPageMs, one.elapsed());
            ++pages;
        }
        // Jumps to entries 50000–50100 and 99900–100000.
        for (const int at : {kEntries / 2, kEntries - 100}) {
            one.restart();
            page.requestPage({at, at + 100});
            waitReply();
            worstPageMs = std::max(worstPageMs, one.elapsed());
            ++pages;
        }
        one.restart();
        page.btnPrev->click();
        waitReply();
        worstPageMs = std::max(worstPageMs, one.elapsed());
        ++pages;
        beat.stop();
        // After the back step, the page must show 100 rows and page 999, or the run is marked as
        // failed.
        if (page.rowCount() != 100 || page.shownPage() != 999)
            state.SkipWithError("paging went wrong");
    }
    // The panel's own share of a page: taking a reply in (parse and rows), and the
    // paint that follows.
    QString sample = QStringLiteral("-SFILE0-100000-SFILE1-500-SFILE2-600-SFILE3-");
    for (int i = 0; i < 100; ++i)
        sample += QStringLiteral("\n<0>%1<1>user_%1<2>10.0.1.%2<3>%3<4>%4<5>12/12/2026 10:00:00<6>12/12/2026 "
                                 "11:00:00<7>3600<8>HDD%1<9>CPU%1<10>")
                      .arg(i)
                      .arg(i % 256)
                      .arg(i % 236)
                      .arg(i % 8);
    qint64 worstApplyUs = 0, worstPaintUs = 0;
    // Applies 20 replies straight to the page, without the service, and times each apply and each
    // repaint. repaint paints at once, so its time is the paint itself.
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        page.applyReply(sample);
        worstApplyUs = std::max(worstApplyUs, t.nsecsElapsed() / 1000);
        t.restart();
        page.repaint();
        worstPaintUs = std::max(worstPaintUs, t.nsecsElapsed() / 1000);
    }
    state.counters["apply_ms"] = double(worstApplyUs) / 1000.0;
    state.counters["paint_ms"] = double(worstPaintUs) / 1000.0;
    std::printf("taking a page in: %.1f ms, painting it: %.1f ms\n", double(worstApplyUs) / 1000.0,
                double(worstPaintUs) / 1000.0);
    state.counters["entries"] = kEntries;
    state.counters["pages"] = pages;
    state.counters["longest_page_ms"] = double(worstPageMs);
    state.counters["service_page_build_ms"] = double(service.worstBuildUs.load()) / 1000.0;
    state.counters["longest_unresponsive_ms"] = double(worstGap);
    std::printf("history of %d entries, %d pages: longest page %lld ms, service page build %.1f ms, longest "
                "stretch the panel could not answer %lld ms\n",
                kEntries, pages, static_cast<long long>(worstPageMs), double(service.worstBuildUs.load()) / 1000.0,
                static_cast<long long>(worstGap));
    // Ends the service thread's event loop and waits for run to return before the service and its
    // temporary directory are destroyed.
    service.quit();
    service.wait();
}
BENCHMARK(BM_HistoryPaging)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
