// The account list of a big room: ten thousand accounts fetched from a page server,
// parsed and shown, searched as the name is typed, and scrolled. Besides the time of
// each step it reports the longest stretch in which the panel's window could not
// answer (a 1 ms pulse that measures its own gaps), which must stay under 50 ms.
#include "admin/accountlist.h"
#include "admin/adminpages.h"
#include "admin/managewindow.h"
#include "admin/privileges.h"
#include "session/settingsstore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QScrollBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

QByteArray accountsPage(int accounts)
{
    QByteArray body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body><pre>";
    for (int i = 0; i < accounts; ++i) {
        const int rank = 1 + i % 5;
        body += QStringLiteral("<0>%1<1>member_%1<2>%2<3>%3<4> <5>%4<6>\n")
                    .arg(i)
                    .arg(encodeTransportPassword(QStringLiteral("pw%1").arg(i)))
                    .arg(rank)
                    .arg(rank == 1 ? QString(15, QLatin1Char(' ')) : QStringLiteral("111111         "))
                    .toUtf8();
    }
    return body + "</pre></body></html>\n";
}

// Serves one page to every request, from its own thread: the server's work is not the
// panel's.
class PageServer : public QTcpServer {
public:
    explicit PageServer(QByteArray page) : m_page(std::move(page))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n"))
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(m_page.size()) + "\r\nConnection: close\r\n\r\n" + m_page);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_page;
};

// Measures the longest gap between two turns of the event loop while `step` runs
// (the step may return before its work is done; `done` says when it is).
struct Pulse {
    QTimer timer;
    QElapsedTimer since;
    qint64 worst = 0;
    Pulse()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { worst = std::max(worst, since.restart()); });
    }
    qint64 run(const std::function<void()> &step, const std::function<bool()> &done)
    {
        worst = 0;
        since.start();
        timer.start();
        QElapsedTimer wall;
        wall.start();
        step();
        worst = std::max(worst, since.elapsed()); // a step that blocks shows here
        while (!done() && wall.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        timer.stop();
        return worst;
    }
};

void BM_AccountListOfTenThousand(benchmark::State &state)
{
    const int accounts = int(state.range(0));
    QThread serverThread;
    serverThread.start();
    auto *server = new PageServer(accountsPage(accounts));
    server->moveToThread(&serverThread);
    QMetaObject::invokeMethod(
        server, [server] { server->listen(QHostAddress::LocalHost); }, Qt::BlockingQueuedConnection);
    SettingsStore store;
    QNetworkAccessManager network;
    TfrmManage manage(store, &network, QStringLiteral("http://127.0.0.1:%1/").arg(server->serverPort()));
    ManageHooks hooks;
    hooks.ownRank = [] { return QStringLiteral("6"); };
    hooks.ownPrivileges = [] { return QStringLiteral("111111111111111"); };
    hooks.ownName = [] { return QStringLiteral("Boss"); };
    hooks.room = [] { return QStringLiteral("12"); };
    manage.setHooks(hooks);
    manage.show();
    QCoreApplication::processEvents();
    int shown = 0;
    QObject::connect(&manage, &TfrmManage::accountsShown, [&](int rows) { shown = rows; });
    // The window's own share of a load: a list already read put into the views.
    const AccountList read = parseAccountList(pageLines(QString::fromUtf8(accountsPage(accounts))));
    Pulse pulse;
    qint64 loadWorst = 0, searchWorst = 0, scrollWorst = 0, showWorst = 0;
    double loadMs = 0, searchMs = 0;
    for (auto _ : state) {
        shown = 0;
        QElapsedTimer t;
        t.start();
        loadWorst = std::max(loadWorst, pulse.run([&] { manage.btnAccountsClick(); }, [&] { return shown > 0; }));
        loadMs = double(t.elapsed());
        showWorst = std::max(showWorst, pulse.run([&] { manage.showAccountList(read); }, [] { return true; }));
        manage.setSearchShown(true);
        t.restart();
        QString typed;
        for (QChar c : QStringLiteral("member_99")) {
            typed += c;
            searchWorst = std::max(searchWorst, pulse.run([&] { manage.search(typed); }, [] { return true; }));
        }
        searchMs = double(t.elapsed());
        manage.setSearchShown(false);
        // Jumps to the end, the middle and the top, each painted at once.
        QScrollBar *bar = manage.lvAccounts->verticalScrollBar();
        for (int v : {bar->maximum(), bar->maximum() / 2, 0})
            scrollWorst = std::max(scrollWorst, pulse.run(
                                                    [&] {
                                                        bar->setValue(v);
                                                        manage.lvAccounts->viewport()->repaint();
                                                    },
                                                    [] { return true; }));
    }
    manage.close();
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    state.counters["rows_shown"] = shown;
    state.counters["load_ms"] = loadMs;
    state.counters["search_9_keys_ms"] = searchMs;
    state.counters["load_longest_block_ms"] = double(loadWorst);
    state.counters["search_longest_block_ms"] = double(searchWorst);
    state.counters["show_longest_block_ms"] = double(showWorst);
    state.counters["scroll_longest_block_ms"] = double(scrollWorst);
}
BENCHMARK(BM_AccountListOfTenThousand)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
