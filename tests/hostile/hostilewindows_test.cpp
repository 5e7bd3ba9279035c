// What a hostile host can do to the windows: picture bombs in the chat, a vote
// question that would stretch its window across the screen, a room name that
// looks like markup.

#include "admin/votewindows.h"
#include "hostileserver.h"
#include "room/chatcontroller.h"
#include "room/chatwebview.h"
#include "room/roomstatusbar.h"
#include "session/assets.h"
#include "session/plaintooltip.h"
#include "session/replylimit.h"
#include "stubchathost.h"
#include "testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <map>

using namespace tarnelo;
using test::HostileReply;
using test::HostileServer;

namespace {

using Host = test::StubChatHost;

QVariant js(chat::ChatWebView &view, const QString &script)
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

QByteArray smallPng()
{
    QImage image(3, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// Pictures in the chat from the room's own host: a normal one shows, a picture bomb
// and a picture that never ends do not, and the client stops reading the endless
// one at the picture cap. The page itself never fetches from the host.
TEST(HostileChatPictures, OnlyPicturesWithinTheCapsReachThePage)
{
    ASSERT_TRUE(QFile::exists(assetPath(QStringLiteral("web/1.html"))));
    const QByteArray bomb = test::pngOfSize(20000, 20000);
    const QByteArray ok = smallPng();
    HostileServer server([&](const QString &path) -> HostileReply {
        if (path.endsWith(u"/bomb.png"))
            return {HostileReply::Kind::Body, bomb, "image/png"};
        if (path.endsWith(u"/endless.png"))
            return {HostileReply::Kind::Endless, {}, "image/png"};
        if (path.endsWith(u"/huge.png"))
            return {HostileReply::Kind::HugeLength, {}, "image/png"};
        return {HostileReply::Kind::Body, ok, "image/png"};
    });
    Host host;
    chat::ChatController chat{host, chat::ChatPaths::fromAssetRoot(), {server.base()}};
    chat::ChatWebView view(chat.publicDocument(), {server.base()});
    view.resize(480, 320);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.isShellReady(); }, 30000));
    chat.publicDocument().setRightToLeft(false); // the English interface
    const int refusedBefore = chat::ChatPictureScheme::s_refused;
    const int servedBefore = chat::ChatPictureScheme::s_served;

    chat.publicDocument().append(QStringLiteral("<img id=\"ok\" src=\"%1/mndkasda/pics/ok.png\">"
                                                "<img id=\"bomb\" src=\"%1/mndkasda/pics/bomb.png\">"
                                                "<img id=\"endless\" src=\"%1/mndkasda/pics/endless.png\">"
                                                "<img id=\"huge\" src=\"%1/mndkasda/pics/huge.png\">")
                                     .arg(server.base()),
                                 false, {});
    const auto settled = [&] {
        return js(view, QStringLiteral("['ok','bomb','endless','huge'].every(function (id) {"
                                       "  var i = document.getElementById(id); return i && i.complete; })"))
            .toBool();
    };
    ASSERT_TRUE(test::waitUntil(settled, 30000));
    EXPECT_EQ(js(view, QStringLiteral("document.getElementById('ok').naturalWidth")).toInt(), 3);
    for (const char *id : {"bomb", "endless", "huge"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(js(view, QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id))).toInt(),
                  0);
    }
    // A picture not shown says so, in the interface's language (the page's direction).
    EXPECT_EQ(js(view, QStringLiteral("document.getElementById('bomb').alt")).toString(),
              QStringLiteral("Picture not shown"));
    EXPECT_EQ(js(view, QStringLiteral("document.getElementById('ok').alt")).toString(), QString());
    EXPECT_EQ(chat::ChatPictureScheme::s_served - servedBefore, 1);
    EXPECT_EQ(chat::ChatPictureScheme::s_refused - refusedBefore, 3);
    ASSERT_TRUE(test::waitUntil([&] { return server.openStreams() == 0; }, 10000)) << "the client kept reading";
    EXPECT_LT(server.bytesSent(), ok.size() + bomb.size() + replycap::kPictureBytes + test::kInFlightBytes);
    // The page asked for nothing on http itself: every request came through the
    // client, once per picture.
    EXPECT_EQ(server.paths.size(), 4) << server.paths.join(' ').toStdString();
    // The page asks for each picture by the address the client gives it.
    EXPECT_EQ(
        js(view, QStringLiteral("document.getElementById('bomb').getAttribute('src')")).toString(),
        chat::ChatPictureScheme::address(QUrl(server.base() + QStringLiteral("/mndkasda/pics/bomb.png"))).toString());
    // The document keeps the addresses as they came; only the page routes them.
    EXPECT_TRUE(chat.publicDocument().last().contains(server.base() + QStringLiteral("/mndkasda/pics/ok.png")));

    // In the Arabic interface the page runs right to left, and says it in Arabic.
    chat.publicDocument().setRightToLeft(true);
    chat.publicDocument().append(
        QStringLiteral("<img id=\"bomb2\" src=\"%1/mndkasda/pics/again/bomb.png\">").arg(server.base()), false, {});
    const auto altOf = [&](const char *id) {
        return js(view, QStringLiteral("var i = document.getElementById('%1'); i ? i.alt : ''").arg(QLatin1String(id)))
            .toString();
    };
    test::waitUntil([&] { return !altOf("bomb2").isEmpty(); }, 30000);
    EXPECT_EQ(altOf("bomb2"), QStringLiteral("لم تُعرض الصورة"));
}

// The picture address of the page carries its source and nothing else can be read
// out of it.
TEST(HostileChatPictures, PictureAddressesCarryTheirSource)
{
    using S = chat::ChatPictureScheme;
    const QUrl sources[] = {QUrl(QStringLiteral("http://127.0.0.1:8380/mndkasda/pics/a%20b.png?x=1&y=2")),
                            QUrl(QStringLiteral("https://pictures.example.net/PCUPC/%D8%B5%D9%88%D8%B1%D8%A9.jpg"))};
    for (const QUrl &source : sources) {
        SCOPED_TRACE(source.toString().toStdString());
        const QUrl address = S::address(source);
        EXPECT_EQ(address.scheme(), QLatin1String(S::kName));
        ASSERT_TRUE(S::sourceOf(address));
        EXPECT_EQ(*S::sourceOf(address), source);
    }
    const char *refused[] = {"tarnelo-picture:!!not-base64!!", "http://127.0.0.1:8380/x.png",
                             "tarnelo-picture:", "tarnelo-picture:aHR0cDovLyBzcGFjZSBpbiBob3N0"};
    for (const char *address : refused) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(S::sourceOf(QUrl(QString::fromLatin1(address))));
    }
}

// A question of one endless word, long options and a long name keep the answer
// window at its width, the question wrapped inside it and cut before it could
// outgrow a screen.
TEST(VoteWindowWidth, LongQuestionsWrapInsideTheWindow)
{
    admin::AdminContext ctx;
    ctx.language = [] { return QStringLiteral("2"); };
    ctx.room = [] { return QStringLiteral("1"); };
    admin::VoteWindows votes(ctx);
    const struct {
        const char *name;
        QString question;
        QString option;
        QString asker;
    } cases[] = {
        {"one long word", QString(3000, QLatin1Char('W')), QStringLiteral("Yes"), QStringLiteral("Boss")},
        {"many words", QStringLiteral("why not ").repeated(400), QString(500, QLatin1Char('O')), QString(300, u'N')},
        {"arabic", QString(2000, QChar(0x0645)), QStringLiteral("نعم"), QStringLiteral("مدير")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        votes.showVote(c.question, {c.option, QStringLiteral("No"), QString()}, c.asker);
        admin::TfrmGotVote *w = votes.answerWindows().last();
        w->show();
        QApplication::processEvents();
        EXPECT_LE(w->width(), 480);
        EXPECT_LE(w->height(), 900);
        // The question is wrapped, never cut by the window's edge.
        EXPECT_GE(w->lblQ->height(), w->lblQ->heightForWidth(w->lblQ->width()));
        EXPECT_LE(w->lblQ->geometry().right(), w->width());
        EXPECT_LE(w->opt[0]->fontMetrics().horizontalAdvance(w->opt[0]->text()), w->width());
        EXPECT_LE(w->lblBy->geometry().right(), w->width());
        w->close();
    }
}

// The room name's hint is shown as the letters it has, whatever markup it holds.
TEST(RoomNameHint, TheHintIsAlwaysPlainText)
{
    room::RoomStatusBar bar;
    bar.resize(500, 30);
    bar.show();
    QApplication::processEvents();
    const QString names[] = {
        QStringLiteral("<b>Bold</b> room <img src=\"http://127.0.0.1:9/x.png\"> ") + QString(80, QLatin1Char('R')),
        QStringLiteral("<table><tr><td>") + QString(200, QLatin1Char('T')),
        QStringLiteral("a & b &lt; c ") + QString(120, QLatin1Char('x')),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        bar.setPlainText(bar.btnRoomName, QStringLiteral("Room Name : ") + name);
        const QString tip = bar.btnRoomName->toolTip();
        ASSERT_FALSE(tip.isEmpty()); // elided, so the hint has the whole name
        QTextDocument shown;
        if (Qt::mightBeRichText(tip))
            shown.setHtml(tip);
        else
            shown.setPlainText(tip);
        EXPECT_EQ(shown.toPlainText(), QStringLiteral("Room Name : ") + name);
    }
    EXPECT_EQ(plainToolTip(QString()), QString());
}
