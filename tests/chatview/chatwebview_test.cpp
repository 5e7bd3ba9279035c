// The web view against a real QtWebEngine page (offscreen): the document model
// is mirrored into the shell, clicks come back through the title, and the page
// stays inside its fences.

#include "dispatch/chathandlers.h"
#include "room/chatcontroller.h"
#include "room/chatannouncer.h"
#include "room/chatmenu.h"
#include "room/chatnotice.h"
#include "room/chatsafety.h"
#include "room/chatwebview.h"
#include "session/assets.h"
#include "stubchathost.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <map>

using namespace tarnelo;
using namespace tarnelo::chat;

namespace {

struct Host : test::StubChatHost {
    Host()
    {
        settings = {{kSettingChatStyle, QStringLiteral("0")},
                    {kSettingEmoticonsOff, QStringLiteral("0")},
                    {kSettingEmoticonGroup1, QStringLiteral("1")},
                    {kSettingFrameColour, QStringLiteral("clRed")}};
    }
};

QVariant js(ChatWebView &view, const QString &script)
{
    view.flushPending();
    QVariant result;
    bool done = false;
    view.page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(test::waitUntil([&] { return done; }, 20000)) << script.toStdString();
    return result;
}

// Without flushing first: what the page holds after the event loop ran.
int pageEntries(ChatWebView &view)
{
    int count = -1;
    view.page()->runJavaScript(QStringLiteral("document.body.childElementCount"),
                               [&](const QVariant &v) { count = v.toInt(); });
    EXPECT_TRUE(test::waitUntil([&] { return count >= 0; }, 20000));
    return count;
}

// The text of the last entry and whether it ends inside the pane (the pane is at
// the end of the document). Asked after the page has laid itself out.
QString newestInView(ChatWebView &view)
{
    view.flushPending();
    test::waitUntil([] { return false; }, 500); // a few frames: the page lays out what it shows
    return js(view, QStringLiteral("var last = document.body.lastElementChild;"
                                   "var box = last.getBoundingClientRect();"
                                   "last.querySelector('p, .t2').textContent + ' ' +"
                                   "(box.bottom <= window.innerHeight + 1 && box.bottom > 0 &&"
                                   " Math.round(window.scrollY + window.innerHeight) >= "
                                   "document.documentElement.scrollHeight - 1)"))
        .toString();
}

QString line(const QString &name, const QString &text)
{
    return QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)le") + name + QStringLiteral("fi(01)le#0000FFfi(02)le") +
           text + QStringLiteral("fi(03)le1fi(04)le2fi(05)le0fi(06)leSe(01)nDroomSe(02)nD");
}

struct WebFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(QFile::exists(assetPath(QStringLiteral("web/1.html")))) << "the chat shell is missing";
        view =
            std::make_unique<ChatWebView>(chat.publicDocument(), QStringList{QStringLiteral("http://127.0.0.1:8380")});
        view->resize(480, 320);
        view->show();
        ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady(); }, 30000));
    }
    int entries() { return js(*view, QStringLiteral("document.body.childElementCount")).toInt(); }

    Host host;
    ChatController chat{host, ChatPaths::fromAssetRoot(), {QStringLiteral("http://127.0.0.1:8380")}};
    std::unique_ptr<ChatWebView> view;
};

TEST_F(WebFixture, DocumentIsMirroredAndClearedAndBounded)
{
    chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("<B>hello</B> :)")));
    chat.MsgAll(line(QStringLiteral("Omar"), QStringLiteral("second")));
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelector('.e2 p b').textContent")).toString(),
              QStringLiteral("hello"));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('.e2 p img').length")).toInt(), 1);
    // The scroll bar takes the room's frame colour.
    EXPECT_EQ(js(*view, QStringLiteral("document.documentElement.style.getPropertyValue('--sb-face')")).toString(),
              QStringLiteral("#FF0000"));

    // The chat menu's "Copy" takes the selection with the browser's own command.
    QGuiApplication::clipboard()->clear();
    view->triggerPageAction(QWebEnginePage::SelectAll);
    view->copySelection();
    EXPECT_TRUE(
        test::waitUntil([] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("second")); }, 10000));

    chat.clearOwnView();
    ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady(); }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return entries() == 1; }, 10000));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelector('.tx1 th').textContent")).toString(),
              QStringLiteral(" Text chat cleared "));

    chat.setHistoryLimit(3);
    for (int i = 0; i < 6; ++i)
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("n%1").arg(i)));
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(js(*view, QStringLiteral("document.body.firstElementChild.querySelector('p').textContent")).toString(),
              QStringLiteral("n3"));

    // A burst reaches the page on its own at the next turn of the event loop.
    chat.setHistoryLimit(100);
    for (int i = 0; i < 20; ++i)
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("burst %1").arg(i)));
    EXPECT_TRUE(test::waitUntil([&] { return pageEntries(*view) == 23; }, 10000));
}

TEST_F(WebFixture, HostileMessageRunsNothing)
{
    chat.MsgAll(line(QStringLiteral("x"), QStringLiteral("<img src=x onerror=\"document.title='pwned'\">"
                                                         "<script>document.title='pwned2'</script>"
                                                         "<b onmouseover=\"document.title='p3'\">b</b>")));
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('script, [onerror], [onmouseover]').length")).toInt(),
              1); // the shell's own script only
    EXPECT_TRUE(js(*view, QStringLiteral("document.title")).toString().isEmpty());
}

TEST_F(WebFixture, NameClicksAndTheChatMenuComeBackThroughTheTitle)
{
    QStringList names;
    int menus = 0;
    QObject::connect(view.get(), &ChatWebView::nameClicked, [&](const QString &n) { names << n; });
    QObject::connect(view.get(), &ChatWebView::chatMenuRequested, [&](const QPoint &) { ++menus; });
    chat.MsgAll(line(QStringLiteral("O'Neil \"the\" <best>"), QStringLiteral("hi")));
    js(*view, QStringLiteral("document.querySelector('.e2 span').click()"));
    ASSERT_TRUE(test::waitUntil([&] { return names.size() == 1; }, 10000));
    EXPECT_EQ(names.at(0), QStringLiteral("O'Neil \"the\" <best>"));
    // The title is set back, so a second click on the same name is seen too.
    ASSERT_TRUE(test::waitUntil([&] { return js(*view, QStringLiteral("document.title")).toString().isEmpty(); }));
    js(*view, QStringLiteral("document.querySelector('.e2 span').click()"));
    ASSERT_TRUE(test::waitUntil([&] { return names.size() == 2; }, 10000));

    const bool defaultPrevented = js(*view, QStringLiteral("!document.body.dispatchEvent(new MouseEvent('contextmenu', "
                                                           "{bubbles: true, cancelable: true}))"))
                                      .toBool();
    EXPECT_TRUE(defaultPrevented); // no browser menu
    ASSERT_TRUE(test::waitUntil([&] { return menus == 1; }, 10000));
    EXPECT_EQ(names.size(), 2);

    ChatMenu menu;
    menu.prepare(chatMenuItems(true, 1, false));
    EXPECT_TRUE(menu.pauseText->isVisible());
    EXPECT_FALSE(menu.clearForAll->isVisible());
    EXPECT_FALSE(menu.closeConversation->isVisible());
    EXPECT_EQ(menu.objectName(), QStringLiteral("ChatMenu"));
}

TEST_F(WebFixture, PageStaysInsideItsFences)
{
    // No windows, no navigation away.
    EXPECT_TRUE(js(*view, QStringLiteral("window.open('https://example.invalid/') === null")).toBool());
    js(*view, QStringLiteral("location.href = 'https://example.invalid/'"));
    test::waitUntil([] { return false; }, 300);
    EXPECT_EQ(view->url(), ChatWebView::shellUrl());
    EXPECT_EQ(js(*view, QStringLiteral("typeof window.tarneloChat")).toString(), QStringLiteral("object"));

    // Pictures: one inside the asset folder loads, the same picture elsewhere on
    // the disk does not. The snippet goes straight into the model here, past
    // the sanitiser, to test the page's own fence.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString inside = assetPath(QStringLiteral("web/fence-%1.png").arg(QCoreApplication::applicationPid()));
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.filePath(QStringLiteral("fence.png"));
    ASSERT_TRUE(image.save(inside));
    ASSERT_TRUE(image.save(outside));
    chat.publicDocument().append(
        QStringLiteral("<img id=\"in\" src=\"%1\"><img id=\"out\" src=\"%2\">")
            .arg(QUrl::fromLocalFile(inside).toString(), QUrl::fromLocalFile(outside).toString()),
        false, {});
    const auto complete = [&] {
        return js(*view, QStringLiteral("document.getElementById('in') && document.getElementById('in').complete && "
                                        "document.getElementById('out').complete"))
            .toBool();
    };
    EXPECT_TRUE(test::waitUntil(complete, 10000));
    EXPECT_EQ(js(*view, QStringLiteral("document.getElementById('in').naturalWidth")).toInt(), 4);
    EXPECT_EQ(js(*view, QStringLiteral("document.getElementById('out').naturalWidth")).toInt(), 0);
    QFile::remove(inside);
}

// A tiny web server on 127.0.0.1 that answers every request with a picture and
// remembers the paths it was asked for.
class PictureServer : public QObject {
public:
    PictureServer()
    {
        QImage image(3, 5, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    paths << QString::fromLatin1(request.split(' ').value(1));
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList paths;

private:
    QTcpServer m_server;
    QByteArray m_png;
};

// Remote content: pictures from the service's own origin only (any path there);
// frames, style sheets, scripts, fetches, other ports of the same host and other
// hosts never leave the page.
TEST_F(WebFixture, RemoteContentIsPicturesFromTheServiceOnly)
{
    PictureServer server, otherPort;
    ASSERT_NE(server.port(), 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    const QString other = QStringLiteral("http://localhost:%1").arg(server.port());
    const QString port = QStringLiteral("http://127.0.0.1:%1").arg(otherPort.port());
    ChatWebView::allowPictureOrigins({base});
    // Straight into the model, past the sanitiser, to test the page's own fence.
    chat.publicDocument().append(
        QStringLiteral("<img id=\"ok\" src=\"%1/mndkasda/pics/ok.png\"><img id=\"other\" "
                       "src=\"%2/mndkasda/pics/other.png\"><img id=\"path\" src=\"%1/tarnelochatwebroot/x.png\">"
                       "<img id=\"port\" src=\"%3/mndkasda/pics/port.png\">"
                       "<iframe src=\"%1/frame\"></iframe><link rel=\"stylesheet\" href=\"%1/style.css\">"
                       "<video src=\"%1/video\"></video><object data=\"%1/object\"></object>")
            .arg(base, other, port),
        false, {});
    js(*view, QStringLiteral("var s = document.createElement('script'); s.src = '%1/script.js'; "
                             "document.head.appendChild(s); fetch('%1/fetch').catch(function () {}); 0")
                  .arg(base));
    EXPECT_TRUE(test::waitUntil(
        [&] { return js(*view, QStringLiteral("document.getElementById('ok').naturalWidth")).toInt() == 3; }, 15000));
    test::waitUntil([] { return false; }, 500); // give any stray request time to arrive
    server.paths.sort();
    EXPECT_EQ(server.paths.join(QLatin1Char(' ')).toStdString(), "/mndkasda/pics/ok.png /tarnelochatwebroot/x.png");
    EXPECT_TRUE(otherPort.paths.isEmpty()) << otherPort.paths.join(' ').toStdString();
    EXPECT_EQ(js(*view, QStringLiteral("document.getElementById('other').naturalWidth")).toInt(), 0);
}

// A technical support message written in HTML keeps its look in the page; what it
// carried to run or to load from elsewhere never acts.
TEST_F(WebFixture, SupportMessageKeepsItsLookAndRunsNothing)
{
    PictureServer elsewhere;
    const QString body =
        QStringLiteral("<div id=\"note\" class=\"note\" style=\"color: #FF0000; font-weight: bold\">Maintenance at "
                       "<u>22:00</u></div>"
                       "<script>window.ran = 1</script><img src=x onerror=\"window.ran = 2\">"
                       "<img id=\"far\" src=\"http://127.0.0.1:%1/track.png\"><b onmouseover=\"window.ran = 3\">b</b>")
            .arg(elsewhere.port());
    const QString clean = sanitiseSupportHtml(body, chat.paths(), chat.pictureOrigins());
    chat.publicDocument().append(
        chatbox::supportBox(QStringLiteral("ltr"), QStringLiteral("Technical support Message From"), clean), false, {});
    ASSERT_TRUE(test::waitUntil(
        [&] { return js(*view, QStringLiteral("!!document.querySelector('.al3 .note')")).toBool(); }, 15000));
    EXPECT_FALSE(js(*view, QStringLiteral("!!document.getElementById('note')")).toBool()); // ids are the page's
    EXPECT_EQ(js(*view, QStringLiteral("getComputedStyle(document.querySelector('.al3 .note')).color")).toString(),
              QStringLiteral("rgb(255, 0, 0)"));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelector('.al3 .note u').textContent")).toString(),
              QStringLiteral("22:00"));
    js(*view, QStringLiteral("var b = document.querySelector('.al3 b'); if (b) b.dispatchEvent(new MouseEvent("
                             "'mouseover')); 0"));
    test::waitUntil([] { return false; }, 500);
    EXPECT_EQ(js(*view, QStringLiteral("typeof window.ran")).toString(), QStringLiteral("undefined"));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('.al3 img, .al3 script').length")).toInt(), 0);
    EXPECT_TRUE(elsewhere.paths.isEmpty()) << elsewhere.paths.join(' ').toStdString();
}

// A picture that asks for 9999 by 9999 pixels stays inside the pane.
TEST_F(WebFixture, PicturesStayInsideThePane)
{
    PictureServer server;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    ChatWebView::allowPictureOrigins({base});
    chat.publicDocument().append(
        QStringLiteral("<img id=\"big\" width=\"9999\" height=\"9999\" src=\"%1/mndkasda/pics/big.png\">").arg(base),
        false, {});
    ASSERT_TRUE(test::waitUntil(
        [&] { return js(*view, QStringLiteral("document.getElementById('big').naturalWidth")).toInt() == 3; }, 15000));
    const int width = js(*view, QStringLiteral("document.getElementById('big').getBoundingClientRect().width")).toInt();
    const int height =
        js(*view, QStringLiteral("document.getElementById('big').getBoundingClientRect().height")).toInt();
    const int paneWidth = js(*view, QStringLiteral("window.innerWidth")).toInt();
    const int paneHeight = js(*view, QStringLiteral("window.innerHeight")).toInt();
    EXPECT_GT(width, 0);
    EXPECT_LE(width, paneWidth);
    EXPECT_LE(height, paneHeight);
}

// A flood larger than the document: the page is given the document itself, not
// every line, and ends with exactly the newest lines the document keeps.
TEST_F(WebFixture, BacklogLargerThanTheDocumentReplacesInsteadOfAppending)
{
    chat.setHistoryLimit(50);
    ASSERT_TRUE(test::waitUntil([&] { return view->batchesInFlight() == 0; }, 10000));
    const int before = view->replacements();
    for (int i = 0; i < 500; ++i)
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("f%1").arg(i)));
    ASSERT_TRUE(test::waitUntil([&] { return pageEntries(*view) == 50; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return view->batchesInFlight() == 0; }, 10000));
    EXPECT_EQ(view->replacements(), before + 1);
    EXPECT_EQ(js(*view, QStringLiteral("document.body.firstElementChild.querySelector('p').textContent")).toString(),
              QStringLiteral("f450"));
    EXPECT_EQ(js(*view, QStringLiteral("document.body.lastElementChild.querySelector('p').textContent")).toString(),
              QStringLiteral("f499"));
    // Lines that come while a batch is drawn wait for it; none is lost or reordered.
    for (int i = 0; i < 30; ++i) {
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("g%1").arg(i)));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return view->batchesInFlight() == 0 &&
                   js(*view, QStringLiteral("document.body.lastElementChild.querySelector('p').textContent"))
                           .toString() == QStringLiteral("g29");
        },
        10000));
    EXPECT_EQ(pageEntries(*view), 50);
    EXPECT_EQ(js(*view, QStringLiteral("document.body.firstElementChild.querySelector('p').textContent")).toString(),
              QStringLiteral("f480"));
}

// A document larger than what the page draws at once after falling behind: the
// newest entries come first, the older ones follow in front of them, in order.
TEST_F(WebFixture, AfterAReplacementTheOlderEntriesFollowInOrder)
{
    const int limit = ChatWebView::kQuickDraw * 3;
    chat.setHistoryLimit(limit);
    ASSERT_TRUE(test::waitUntil([&] { return view->batchesInFlight() == 0; }, 10000));
    for (int i = 0; i < limit + 500; ++i)
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("h%1").arg(i)));
    ASSERT_TRUE(test::waitUntil([&] { return view->pageEntries() == limit && view->batchesInFlight() == 0; }, 30000));
    EXPECT_EQ(pageEntries(*view), limit);
    const QString texts = js(*view, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.entry p'), "
                                                   "function (p) { return p.textContent; }).join(',')"))
                              .toString();
    QStringList expected;
    for (int i = 500; i < limit + 500; ++i)
        expected << QStringLiteral("h%1").arg(i);
    EXPECT_EQ(texts, expected.join(QLatin1Char(',')));
    // The pane shows the newest message: older entries drawn in front of it never
    // push the reader away from the end.
    EXPECT_EQ(newestInView(*view), QStringLiteral("h%1 true").arg(limit + 499));

    // Once the room is quiet after the flood, a fresh page (and renderer) takes over
    // and shows the same document.
    const int recycles = view->recycles();
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return view->recycles() > recycles && view->isShellReady() && view->pageEntries() == limit &&
                   view->batchesInFlight() == 0;
        },
        30000));
    EXPECT_EQ(js(*view, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('.entry p'), "
                                       "function (p) { return p.textContent; }).join(',')"))
                  .toString(),
              expected.join(QLatin1Char(',')));
    EXPECT_EQ(newestInView(*view), QStringLiteral("h%1 true").arg(limit + 499));
}

// Lines that wait while the page draws go to it as one batch; the pane still ends at
// the newest, however tall the batch.
TEST_F(WebFixture, ALargeBatchEndsAtTheNewestMessage)
{
    for (const char *style : {"0", "1"}) {
        SCOPED_TRACE(style);
        host.settings[kSettingChatStyle] = QString::fromLatin1(style);
        chat.publicDocument().reload();
        ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady() && view->pageEntries() == 0; }, 30000));
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("first")));
        view->flushPending();
        ASSERT_EQ(view->batchesInFlight(), 1);
        for (int i = 0; i < 900; ++i) // all wait for the first batch: one batch of 900
            chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("b%1").arg(i)));
        ASSERT_TRUE(test::waitUntil([&] { return view->pageEntries() == 901 && view->batchesInFlight() == 0; }, 30000));
        EXPECT_EQ(view->replacements(), 0);
        EXPECT_EQ(newestInView(*view), QStringLiteral("b899 true"));
    }
}

// A flood the page kept up with (no replacement) still turned the whole document
// over: once the room is quiet the page goes for a fresh one all the same.
TEST_F(WebFixture, AFloodThePageKeptUpWithEndsInAFreshPage)
{
    const int limit = 200;
    chat.setHistoryLimit(limit);
    ASSERT_TRUE(test::waitUntil([&] { return view->batchesInFlight() == 0; }, 10000));
    int sent = 0;
    for (int batch = 0; batch < 6; ++batch) {
        for (int i = 0; i < 50; ++i, ++sent)
            chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("k%1").arg(sent)));
        ASSERT_TRUE(test::waitUntil(
            [&] { return view->batchesInFlight() == 0 && view->pageEntries() == std::min(sent, limit); }, 10000));
    }
    EXPECT_EQ(view->replacements(), 0);
    EXPECT_EQ(view->recycles(), 0); // not while it goes on
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return view->recycles() == 1 && view->isShellReady() && view->pageEntries() == limit &&
                   view->batchesInFlight() == 0;
        },
        30000));
    EXPECT_EQ(newestInView(*view), QStringLiteral("k%1 true").arg(sent - 1));

    // A quiet room that reaches the same count in small groups is no flood.
    for (int group = 0; group < 3; ++group) {
        test::waitUntil([] { return false; }, ChatWebView::kQuietMs + 200);
        for (int i = 0; i < 80; ++i, ++sent)
            chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("k%1").arg(sent)));
    }
    test::waitUntil([] { return false; }, ChatWebView::kQuietMs + 500);
    EXPECT_EQ(view->recycles(), 1);
}

// Entries far from the view are not laid out; the page looks the same for it: the
// margins between messages collapse as they always did, and with a long history
// above it a new message still ends whole at the bottom of the pane.
TEST_F(WebFixture, LongHistoryKeepsItsLookAndEnd)
{
    struct Case {
        const char *style;
        int gap; // between two messages, in pixels
    };
    for (const Case &c : {Case{"0", 0}, Case{"1", 6}}) {
        SCOPED_TRACE(c.style);
        host.settings[kSettingChatStyle] = QString::fromLatin1(c.style);
        chat.publicDocument().reload();
        ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady() && view->pageEntries() == 0; }, 30000));
        for (int i = 0; i < 600; ++i)
            chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("m%1").arg(i)));
        ASSERT_TRUE(test::waitUntil([&] { return view->pageEntries() == 600 && view->batchesInFlight() == 0; }, 30000));
        // The reader is at the end when the next message comes.
        js(*view, QStringLiteral("window.scrollTo(0, document.documentElement.scrollHeight)"));
        chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("newest")));
        ASSERT_TRUE(test::waitUntil([&] { return view->pageEntries() == 601 && view->batchesInFlight() == 0; }, 30000));
        const QStringList end =
            js(*view, QStringLiteral("var last = document.body.lastElementChild.firstElementChild;"
                                     "var before = document.body.lastElementChild.previousElementSibling"
                                     ".firstElementChild;"
                                     "[last.querySelector('p, .t2').textContent,"
                                     " Math.round(last.getBoundingClientRect().top - before.getBoundingClientRect()"
                                     ".bottom),"
                                     " Math.round(last.getBoundingClientRect().bottom) <= window.innerHeight,"
                                     " last.getBoundingClientRect().top >= 0,"
                                     " Math.round(window.scrollY + window.innerHeight) >= "
                                     "document.documentElement.scrollHeight - 1].join(' ')"))
                .toString()
                .split(QLatin1Char(' '));
        EXPECT_EQ(end, (QStringList{QStringLiteral("newest"), QString::number(c.gap), QStringLiteral("true"),
                                    QStringLiteral("true"), QStringLiteral("true")}));
    }
}

} // namespace

// ---------------------------------------------------------------- screen readers

struct ReaderFixture : ::testing::Test {
    void SetUp() override
    {
        chat.setRightToLeft(false); // an English interface
        view = new ChatWebView(chat.publicDocument(), {}, &frame);
        frame.resize(480, 320);
        view->resize(480, 320);
        frame.show();
        ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady(); }, 30000));
        QObject::connect(view, &ChatWebView::announced, [this](const QString &text) { heard << text; });
    }
    QStringList notices() const
    {
        QStringList out;
        for (const ChatNotice *notice : frame.findChildren<ChatNotice *>())
            out << notice->text();
        return out;
    }
    int entries() { return js(*view, QStringLiteral("document.body.childElementCount")).toInt(); }

    Host host;
    ChatController chat{host, ChatPaths::fromAssetRoot(), {}};
    QWidget frame;
    ChatWebView *view = nullptr;
    QStringList heard;
};

TEST_F(ReaderFixture, ANewMessageIsReadAsSenderAndTextInTheLiveRegionAndAsANotice)
{
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Chat"));
    chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("hello <B>all</B> :)")));
    ASSERT_TRUE(test::waitUntil([&] { return !heard.isEmpty(); }, 10000));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Sara: hello all")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Sara: hello all")});
    // The page's own polite log holds the same reading, outside the entries.
    EXPECT_EQ(js(*view, QStringLiteral("var r = document.getElementById('said');"
                                       "[r.getAttribute('role'), r.getAttribute('aria-live'), "
                                       "r.lastElementChild.textContent, r.parentElement === document.body].join('|')"))
                  .toString(),
              QStringLiteral("log|polite|Sara: hello all|false"));
    EXPECT_EQ(entries(), 1);
    // What readers skip: the avatar (no text), the white filler letter; the name is a button.
    EXPECT_EQ(js(*view, QStringLiteral("var e = document.body.lastElementChild;"
                                       "[e.querySelector('img.pe').getAttribute('alt'),"
                                       " e.querySelector('[data-sender] + a').getAttribute('aria-hidden'),"
                                       " e.querySelector('[data-sender]').getAttribute('role'),"
                                       " e.getAttribute('aria-label'), e.tabIndex].join('|')"))
                  .toString(),
              QStringLiteral("|true|button|Sara: hello all|0"));
    // A message that only looks like a name is no name.
    chat.MsgAll(line(QStringLiteral("Omar"), QStringLiteral("<span onclick=\"document.title=('x')\">x</span>")));
    ASSERT_TRUE(test::waitUntil([&] { return heard.size() == 2; }, 10000));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('[data-sender]').length")).toInt(), 2);
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('[tabindex=\"0\"]').length")).toInt(), 1);
    // (the sanitiser shows such markup as text; it is read as text too)
    EXPECT_TRUE(heard.last().startsWith(QStringLiteral("Omar: <span onclick="))) << heard.last().toStdString();
}

TEST_F(ReaderFixture, TheBubbleLayoutIsReadTheSameWithoutItsTime)
{
    host.settings[kSettingChatStyle] = QStringLiteral("1");
    chat.MsgAll(line(QStringLiteral("Sara"), QStringLiteral("hello <I>all</I>")));
    ASSERT_TRUE(test::waitUntil([&] { return !heard.isEmpty(); }, 10000));
    EXPECT_EQ(heard, QStringList{QStringLiteral("Sara: hello all")});
    EXPECT_EQ(js(*view, QStringLiteral("var e = document.body.lastElementChild;"
                                       "[e.querySelector('.Q2') !== null, e.getAttribute('aria-label'),"
                                       " e.querySelector('.n2 [data-sender]').getAttribute('role'),"
                                       " e.querySelector('img.p').getAttribute('alt')].join('|')"))
                  .toString(),
              QStringLiteral("true|Sara: hello all|button|"));
}

TEST_F(ReaderFixture, AFloodIsOneCountNotAReadingPerMessage)
{
    constexpr int kFlood = 60;
    for (int i = 1; i <= kFlood; ++i)
        chat.MsgAll(line(QStringLiteral("Omar"), QStringLiteral("wave %1").arg(i)));
    ASSERT_TRUE(test::waitUntil(
        [&] { return !heard.isEmpty() && heard.last().endsWith(QStringLiteral(" new messages")); }, 15000))
        << heard.join(QLatin1Char('\n')).toStdString();
    test::waitUntil([] { return false; }, ChatAnnouncer::kGatherMs * 2);
    // However the page took the lines in, every message is read or counted, and the
    // flood takes a few readings at most.
    int counted = 0, oneByOne = 0;
    for (const QString &reading : heard) {
        if (reading.endsWith(QStringLiteral(" new messages")))
            counted += reading.section(QLatin1Char(' '), 0, 0).toInt();
        else if (reading.startsWith(QStringLiteral("Omar: wave ")))
            ++oneByOne;
    }
    EXPECT_EQ(counted + oneByOne, kFlood) << heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(heard.size(), 4) << heard.join(QLatin1Char('\n')).toStdString();
    EXPECT_LE(notices().size(), 4); // older notices go
    EXPECT_EQ(entries(), kFlood);   // every message stays readable in the document

    // Drawing the document anew (clearing) is not read out.
    const int before = view->announcements();
    chat.clearOwnView();
    ASSERT_TRUE(test::waitUntil([&] { return view->isShellReady() && entries() == 1; }, 30000));
    test::waitUntil([] { return false; }, ChatAnnouncer::kGatherMs * 2);
    EXPECT_EQ(view->announcements(), before);
}

TEST_F(ReaderFixture, MessagesAreOneTabStopWalkedWithTheArrowsAndEnterActsOnTheSender)
{
    QStringList clicked;
    QObject::connect(view, &ChatWebView::nameClicked, [&](const QString &n) { clicked << n; });
    for (const char *name : {"Sara", "Omar", "Layla"})
        chat.MsgAll(line(QString::fromLatin1(name), QStringLiteral("hi %1").arg(QString::fromLatin1(name))));
    ASSERT_TRUE(test::waitUntil([&] { return entries() == 3; }, 10000));
    const QString focused = QStringLiteral("document.activeElement.getAttribute('aria-label')");
    auto key = [&](const QString &k) {
        return js(*view, QStringLiteral("document.activeElement.dispatchEvent(new KeyboardEvent('keydown', "
                                        "{key: '%1', bubbles: true, cancelable: true})); %2")
                             .arg(k, focused))
            .toString();
    };
    // The tab stop is the newest message, named by what it says.
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelector('[tabindex=\"0\"]').focus(); ") + focused).toString(),
              QStringLiteral("Layla: hi Layla"));
    EXPECT_EQ(key(QStringLiteral("ArrowUp")), QStringLiteral("Omar: hi Omar"));
    EXPECT_EQ(key(QStringLiteral("Home")), QStringLiteral("Sara: hi Sara"));
    EXPECT_EQ(key(QStringLiteral("ArrowUp")), QStringLiteral("Sara: hi Sara")); // stays at the first
    EXPECT_EQ(key(QStringLiteral("ArrowDown")), QStringLiteral("Omar: hi Omar"));
    EXPECT_EQ(js(*view, QStringLiteral("document.querySelectorAll('[tabindex=\"0\"]').length")).toInt(), 1);
    // A new message does not take the tab stop from the message the reader is on.
    chat.MsgAll(line(QStringLiteral("Huda"), QStringLiteral("hey")));
    ASSERT_TRUE(test::waitUntil([&] { return entries() == 4; }, 10000));
    EXPECT_EQ(
        js(*view, QStringLiteral("document.querySelector('[tabindex=\"0\"]').getAttribute('aria-label')")).toString(),
        QStringLiteral("Omar: hi Omar"));
    key(QStringLiteral("Enter"));
    ASSERT_TRUE(test::waitUntil([&] { return clicked.size() == 1; }, 10000));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Omar")});
    // The sender's name itself is a button too (for readers that walk into the message).
    EXPECT_EQ(js(*view, QStringLiteral("var n = document.activeElement.querySelector('[data-sender]');"
                                       "n.focus(); n.dispatchEvent(new KeyboardEvent('keydown', "
                                       "{key: 'Enter', bubbles: true, cancelable: true})); n.getAttribute('role')"))
                  .toString(),
              QStringLiteral("button"));
    ASSERT_TRUE(test::waitUntil([&] { return clicked.size() == 2; }, 10000));
    EXPECT_EQ(clicked.last(), QStringLiteral("Omar"));
}

TEST_F(ReaderFixture, AnArabicInterfaceNamesAndCountsInArabic)
{
    chat.setRightToLeft(true);
    EXPECT_EQ(view->accessibleName(), QStringLiteral("المحادثة"));
    for (int i = 1; i <= 12; ++i)
        chat.MsgAll(line(QStringLiteral("Omar"), QStringLiteral("wave %1").arg(i)));
    ASSERT_TRUE(
        test::waitUntil([&] { return !heard.isEmpty() && heard.last().startsWith(QStringLiteral("رسائل")); }, 15000))
        << heard.join(QLatin1Char('\n')).toStdString();
    for (const QString &reading : heard)
        EXPECT_FALSE(reading.contains(QStringLiteral("new messages"))) << reading.toStdString();
}
