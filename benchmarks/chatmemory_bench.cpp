// What the web engine costs under load, with the real client in a room of the real
// service (offscreen). Prints figures; never fails.
//
//   bench_chat_memory flood N [RATE]   N public messages at RATE a second (default 5000)
//   bench_chat_memory senders N        N strangers who each open a private conversation
//
// BENCH_FLAGS=... passes flags to the web engine (e.g. --process-per-site) to try
// other process models. BENCH_HOLD_S=N keeps the client running N seconds after the
// figures (e.g. with QTWEBENGINE_REMOTE_DEBUGGING set, to look into the page).
//
// Figures: PSS of the whole process tree (the client and its QtWebEngineProcess
// children) in the idle room and after the load, CPU seconds of the web engine's
// renderers after the load, and for a flood the time from its end until the page
// shows the newest message.
#include "room/chatwebview.h"
#include "room/composer.h"
#include "room/privatechats.h"
#include "room/privatetabs.h"
#include "room/roomwindow.h"
#include "room/chatsidepanel.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "proctree.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <unistd.h>

using namespace tarnelo;
using namespace tarnelo::test;
using namespace tarnelo::bench;

namespace {

struct Snapshot {
    double pss = 0;
    double rendererPss = 0; // the web engine's renderers alone
    double rendererCpu = 0;
    int processes = 0;
    QString detail; // PSS per process: the client first, then the web engine's
};

// CPU seconds of every renderer seen so far, also of those that have ended since
// (a page given up after a flood takes its renderer with it).
QHash<int, double> g_rendererCpu;

Snapshot snapshot()
{
    Snapshot s;
    for (const Proc &p : tree()) {
        const double pss = pssMb(p.pid);
        s.pss += pss;
        s.detail += QStringLiteral(" %1%2").arg(qRound(pss)).arg(p.renderer ? QStringLiteral("r") : QString());
        if (p.renderer) {
            g_rendererCpu[p.pid] = p.cpuSeconds;
            s.rendererPss += pss;
        }
        ++s.processes;
    }
    for (double cpu : std::as_const(g_rendererCpu))
        s.rendererCpu += cpu;
    return s;
}

void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

QString publicLine(const QString &room, int i)
{
    const chat::SenderFields from{QStringLiteral("Flood%1").arg(i % 50),
                                  QStringLiteral("#000080"),
                                  QStringLiteral("3"),
                                  QStringLiteral("0"),
                                  QStringLiteral("0"),
                                  room};
    return chat::publicMessageLine(from, QStringLiteral("message number %1 :) hello everyone").arg(i));
}

QString lastEntryText(chat::ChatWebView *view)
{
    auto text = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    view->page()->runJavaScript(QStringLiteral("document.body.lastElementChild ? "
                                               "document.body.lastElementChild.textContent : ''"),
                                [text, done](const QVariant &v) {
                                    *text = v.toString();
                                    *done = true;
                                });
    waitUntil([done] { return *done; }, 30000);
    return *text;
}

int closedNotices(const chat::ChatDocument &document)
{
    int notices = 0;
    for (const QString &snippet : document.snippets())
        notices += snippet.contains(QStringLiteral("too many unanswered conversations")) ? 1 : 0;
    return notices;
}

// The pane shows the newest entry: it ends inside the view, which is at the end.
bool newestInView(chat::ChatWebView *view)
{
    auto result = std::make_shared<int>(-1);
    view->page()->runJavaScript(
        QStringLiteral("var last = document.body.lastElementChild;"
                       "last ? (last.getBoundingClientRect().bottom <= window.innerHeight + 1 &&"
                       " last.getBoundingClientRect().bottom > 0 &&"
                       " Math.round(window.scrollY + window.innerHeight) >="
                       " document.documentElement.scrollHeight - 1) : false"),
        [result](const QVariant &v) { *result = v.toBool() ? 1 : 0; });
    waitUntil([result] { return *result >= 0; }, 30000);
    return *result == 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsSet("BENCH_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("BENCH_FLAGS"));
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    const QString mode = args.value(0, QStringLiteral("flood"));
    const int count = args.value(1, QStringLiteral("100000")).toInt();
    const int rate = args.value(2, QStringLiteral("5000")).toInt();

    ServiceFixture service;
    if (!service.start()) {
        out << "the service did not start\n";
        return 1;
    }
    RoomClient client(service, QStringLiteral("DISK-BENCH"));
    if (!client.enter(QStringLiteral("Ali"))) {
        out << "could not enter the room\n";
        return 1;
    }
    settle(5000);
    const Snapshot idle = snapshot();
    out << "idle room: tree PSS " << qRound(idle.pss) << " MB in " << idle.processes
        << " processes; per process, MB:" << idle.detail << "\n";
    out.flush();

    if (mode == QLatin1String("flood")) {
        chat::ChatWebView *view = client.room()->chatSide->wb1();
        const QString room = service.roomText();
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        // Every 10 ms the messages due by then, as the dispatcher would hand them over.
        while (sent < count) {
            const int due = std::min<qint64>(count, clock.elapsed() * rate / 1000 + 1);
            for (; sent < due; ++sent)
                client.room()->chat().MsgAll(publicLine(room, sent));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        const qint64 floodMs = clock.elapsed();
        const Snapshot atEnd = snapshot();
        const QString newest = QStringLiteral("message number %1 ").arg(count - 1);
        QElapsedTimer shown;
        shown.start();
        while (!lastEntryText(view).contains(newest) && shown.elapsed() < 120000) {
        }
        const qint64 shownMs = shown.elapsed();
        settle(5000);
        const Snapshot after5 = snapshot();
        settle(25000);
        const Snapshot after30 = snapshot();
        const bool inView = newestInView(view);
        out << "flood: " << count << " messages in " << floodMs << " ms (asked " << rate << "/s), history cap "
            << client.room()->chat().publicDocument().historyLimit() << ", page replaced " << view->replacements()
            << " times, page given up for a fresh one " << view->recycles() << " times\n"
            << "newest message on the page " << shownMs << " ms after the flood's end\n"
            << "tree PSS: at the end " << qRound(atEnd.pss) << " MB, +5 s " << qRound(after5.pss) << " MB, +30 s "
            << qRound(after30.pss) << " MB (idle " << qRound(idle.pss)
            << " MB); per process at +30 s, MB:" << after30.detail << "\n"
            << "renderers at +30 s: " << qRound(after30.rendererPss) << " MB, "
            << qRound(after30.rendererPss - idle.rendererPss) << " MB above the idle room's; the pane "
            << (inView ? "shows" : "does NOT show") << " the newest message\n"
            << "renderer CPU: " << QString::number(atEnd.rendererCpu - idle.rendererCpu, 'f', 1)
            << " s during the flood, " << QString::number(after5.rendererCpu - atEnd.rendererCpu, 'f', 1)
            << " s in the 5 s after it, " << QString::number(after30.rendererCpu - after5.rendererCpu, 'f', 1)
            << " s in the 25 s after that\n";
    } else {
        const QString room = service.roomText();
        chat::PrivateChats &chats = client.startup->privateTabs()->chats();
        for (int i = 0; i < count; ++i) {
            const chat::SenderFields from{QStringLiteral("Sender%1").arg(i),
                                          QStringLiteral("#000000"),
                                          QString::number(i % 40),
                                          QStringLiteral("0"),
                                          QStringLiteral("0"),
                                          room};
            chats.Prv1(chat::privateMessageLine(from, QStringLiteral("hello from %1").arg(i), QStringLiteral("Ali")));
            QCoreApplication::processEvents();
        }
        // The user looks at a few of them, as one would.
        for (int tab = 1; tab < std::min(chats.tabCount(), 8); ++tab) {
            chats.selectTab(tab);
            settle(300);
        }
        settle(5000);
        const Snapshot busy = snapshot();
        out << "senders: " << count << " strangers wrote; " << chats.tabCount() - 1 << " conversations open ("
            << chats.unansweredCount() << " unanswered, limit " << chats.unansweredLimit() << "), "
            << client.startup->privateTabs()->liveViews() << " with a web view\n"
            << "tree PSS: " << qRound(busy.pss) << " MB in " << busy.processes << " processes (idle "
            << qRound(idle.pss) << " MB, ratio " << QString::number(busy.pss / idle.pss, 'f', 2)
            << "); per process, MB:" << busy.detail << " (idle:" << idle.detail << ")\n"
            << "public chat: " << closedNotices(client.room()->chat().publicDocument())
            << " notices of closed conversations\n";
    }
    out.flush();
    if (qEnvironmentVariableIsSet("BENCH_HOLD_S"))
        settle(qEnvironmentVariableIntValue("BENCH_HOLD_S") * 1000);
    return 0;
}
