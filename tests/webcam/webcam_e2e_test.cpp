// Two real clients publish and watch a webcam through a real tarnelo-service: Ali
// publishes the moving test picture, Sara asks to watch, Ali refuses or accepts, and
// Sara's viewer shows Ali's frames, which change and match what Ali sent; stopping
// or leaving closes Sara's viewer with a notice and empties her stores.
#include "app/moderationwiring.h"
#include "media/camerasource.h"
#include "media/mycamwindow.h"
#include "media/owncamfeed.h"
#include "media/viewcamwindow.h"
#include "media/webcamwindows.h"
#include "room/chatsidepanel.h"
#include "room/usermenu.h"
#include "room/userrecord.h"

#include "languagecheck.h"
#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace tarnelo::test {
namespace {

using media::CamViewer;

// Mean difference per channel of two pictures at a small size: a JPEG at quality 50
// stays close to what was encoded, another frame of the test picture does not.
double difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32).scaled(64, 48);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(64, 48);
    double sum = 0;
    for (int row = 0; row < 48; ++row)
        for (int col = 0; col < 64; ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (64 * 48 * 3);
}

// The number of the test picture a shown frame is, or -1 when none is close.
int matchTestPicture(const QImage &shown, int upTo)
{
    int best = -1;
    double bestDiff = 1e9;
    for (int n = std::max(1, upTo - 400); n <= upTo; ++n) {
        const double d = difference(shown, media::TestPictureSource::picture(n));
        if (d < bestDiff) {
            bestDiff = d;
            best = n;
        }
    }
    return bestDiff < 6.0 ? best : -1;
}

class WebcamE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        Deployment d = testDeployment(service);
        // Pictures go to the upload base; webcam frames go to the web base, never here.
        ASSERT_TRUE(pictureHost.listen(QHostAddress::LocalHost));
        QObject::connect(&pictureHost, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = pictureHost.nextPendingConnection()) {
                ++pictureHostConnections;
                socket->abort();
                socket->deleteLater();
            }
        });
        d.uploadBase = QStringLiteral("http://127.0.0.1:%1").arg(pictureHost.serverPort());
        d.webcamSource = QStringLiteral("test");
        d.webcamRetryMs = 200;
        ali = std::make_unique<RoomClient>(d, service, QStringLiteral("DISK-ALI"));
        sara = std::make_unique<RoomClient>(d, service, QStringLiteral("DISK-SARA"));
        ASSERT_TRUE(ali->enter(QStringLiteral("Ali")));
        ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
        ASSERT_TRUE(waitUntil([&] { return ali->lists(QStringLiteral("Sara")); }));
    }
    media::WebcamWindows &aliCams() { return *ali->startup->webcams(); }
    media::WebcamWindows &saraCams() { return *sara->startup->webcams(); }

    void startPublishing()
    {
        ali->room()->chatSide->btnCam->click();
        ASSERT_TRUE(aliCams().isOwnCamOpen());
        ASSERT_TRUE(ali->room()->chatSide->btnCam->isChecked());
        ASSERT_TRUE(waitUntil([&] { return sara->column("Ali", room::UserColumn::Cam) == QLatin1String("1"); }));
    }
    // Sara asks; waits until Ali's window shows her request.
    media::TfrmViewCam *ask()
    {
        const int before = int(aliCams().publishing().pending().size());
        sara->startup->viewWebcam(QStringLiteral("Ali"));
        EXPECT_TRUE(waitUntil([&] { return aliCams().publishing().pending().size() > before; }));
        return saraCams().viewerOf(QStringLiteral("Ali"));
    }
    bool waitBatches(int count)
    {
        const int target = aliCams().feed().announcements() + count;
        return waitUntil([&] { return aliCams().feed().announcements() >= target; }, 20000);
    }

    ServiceFixture service;
    QTcpServer pictureHost;
    int pictureHostConnections = 0;
    std::unique_ptr<RoomClient> ali, sara;
};

TEST_F(WebcamE2E, AGrantedViewerSeesTheFramesMoveARefusedOneSeesNothing)
{
    startPublishing();
    media::TfrmMyCam *window = aliCams().myCam();
    EXPECT_EQ(window->height(), media::TfrmMyCam::kHeight);
    EXPECT_TRUE(window->lblCamNote->isVisible()); // the test picture says what it is

    // Refused: the viewer keeps asking and gets nothing.
    media::TfrmViewCam *viewer = ask();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(window->lblRequester->text(), QStringLiteral("Sara"));
    EXPECT_EQ(window->height(), media::TfrmMyCam::kHeightWithRequests);
    EXPECT_EQ(viewer->lblStatus->text(), QStringLiteral("Requesting ..."));
    window->btnReject->click();
    EXPECT_EQ(window->height(), media::TfrmMyCam::kHeight);
    ASSERT_TRUE(waitBatches(2));
    CamViewer *logic = saraCams().viewerLogic(QStringLiteral("Ali"));
    EXPECT_EQ(logic->state(), CamViewer::State::Requesting);
    EXPECT_FALSE(saraCams().viewing().isGranted(QStringLiteral("Ali")));
    EXPECT_EQ(saraCams().viewing().frameRows(), 0);
    EXPECT_TRUE(viewer->pnlLoading->isVisible());
    EXPECT_FALSE(viewer->btnReport->isEnabled()); // nothing shown, nothing to report

    // Asked again and accepted: loading, then moving pictures that are Ali's.
    ask();
    window->btnAccept->click();
    ASSERT_EQ(aliCams().publishing().viewers().size(), 1);
    EXPECT_EQ(window->UL->count(), 1);
    ASSERT_TRUE(waitUntil([&] { return logic->state() != CamViewer::State::Requesting; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return logic->state() == CamViewer::State::Showing; }, 20000));
    EXPECT_TRUE(viewer->imgVideo->isVisible());
    EXPECT_FALSE(viewer->pnlLoading->isVisible());

    auto *source = static_cast<media::TestPictureSource *>(aliCams().source());
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        const int shown = logic->shownFrames();
        ASSERT_TRUE(waitUntil([&] { return logic->shownFrames() > shown; }, 20000));
        const int n = matchTestPicture(viewer->picture(), source->frameNumber());
        ASSERT_GE(n, 1) << "the shown frame is none of Ali's pictures";
        seen << n;
        ASSERT_TRUE(waitBatches(1));
    }
    // Different frames, in the order Ali took them.
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);

    // "Report" keeps the frame shown as a picture where Sara chooses.
    ASSERT_TRUE(viewer->btnReport->isEnabled());
    QTemporaryDir reports;
    QString suggested;
    viewer->chooseReportFile = [&](const QString &path) {
        suggested = path;
        return reports.filePath(QStringLiteral("report.jpg"));
    };
    const QImage reported = viewer->picture();
    viewer->btnReport->click();
    EXPECT_TRUE(QFileInfo(suggested).fileName().startsWith(QStringLiteral("Ali-"))) << suggested.toStdString();
    const QImage saved(reports.filePath(QStringLiteral("report.jpg")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), reported.size());
    EXPECT_LT(difference(saved, reported), 6.0);
    viewer->chooseReportFile = [](const QString &) { return QString(); }; // cancelled
    EXPECT_TRUE(viewer->saveReport().isEmpty());
    // Every frame went to the web base URL followed by "/UpCam/up.php".
    EXPECT_EQ(aliCams().uploader().url(), QUrl(service.webBase() + QStringLiteral("UpCam/up.php")));
    EXPECT_GT(aliCams().uploader().uploads(), 20);
    EXPECT_EQ(pictureHostConnections, 0);
    EXPECT_LE(saraCams().viewing().frameRows(), media::CamViewing::kMaxFramesPerPublisher);

    // Ali stops: Sara's viewer closes with a notice; her stores forget Ali.
    ali->room()->chatSide->btnCam->click();
    EXPECT_FALSE(aliCams().isOwnCamOpen());
    ASSERT_TRUE(waitUntil([&] { return saraCams().viewerOf(QStringLiteral("Ali")) == nullptr; }));
    EXPECT_TRUE(saraCams().lastNotice().contains(QStringLiteral("Ali stopped the webcam")));
    EXPECT_FALSE(saraCams().viewing().isGranted(QStringLiteral("Ali")));
    EXPECT_EQ(saraCams().viewing().frameRows(), 0);
    EXPECT_EQ(sara->column("Ali", room::UserColumn::Cam), QStringLiteral("0"));
}

TEST_F(WebcamE2E, ViewWebcamFromTheUserMenuAsksThePublisherOnce)
{
    startPublishing();
    aliCams().myCam()->chkAALL->setChecked(true); // Ali answers every request he gets
    QStringList saraWrote, aliGot, saraGot;
    QObject::connect(sara->soc(), &TfrmSoc::lineWritten, [&](const QString &line) { saraWrote << line; });
    QObject::connect(ali->session(), &ClientSession::lineHandled, [&](const QString &line) { aliGot << line; });
    QObject::connect(sara->session(), &ClientSession::lineHandled, [&](const QString &line) { saraGot << line; });
    auto count = [](const QStringList &lines, const QString &token) {
        return std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(token); });
    };
    // The rank the room entry took from the list can differ from the one granted at
    // login (an account raised to rank 8 keeps its login rank); the request carries the
    // login's.
    sara->room()->RTBA = QStringLiteral("1");

    // A right click on Ali's row opens the menu; a click on "View Webcam" chooses it.
    room::UserListView *list = sara->room()->lv1();
    const QRect row = list->visualRect(list->users()->index(list->users()->findRow(QStringLiteral("Ali")), 0));
    ASSERT_TRUE(row.isValid());
    QContextMenuEvent press(QContextMenuEvent::Mouse, row.center(), list->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list->viewport(), &press);
    QMenu *menu = list->ULMenu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    QAction *view = sara->startup->moderation()->menu()->action(room::MenuItem::ViewWebcam);
    ASSERT_TRUE(view->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(view).center());
    EXPECT_FALSE(menu->isVisible());

    ASSERT_EQ(count(saraWrote, QStringLiteral("*ChkCam(XX)*")), 1) << saraWrote.join('\n').toStdString();
    const QString ask = *std::find_if(saraWrote.begin(), saraWrote.end(),
                                      [](const QString &l) { return l.startsWith(QStringLiteral("*ChkCam(XX)*")); });
    const QStringList fields = [&] {
        QStringList f;
        for (int i = 0; i < 6; ++i)
            f << wire::field(ask, wire::sfile2, i);
        return f;
    }();
    const QString avatar = sara->column(QStringLiteral("Sara"), room::UserColumn::Icon);
    EXPECT_EQ(fields, (QStringList{"Ali", avatar.isEmpty() ? QStringLiteral("0") : avatar, sara->soc()->TpS1,
                                   service.roomText(), "Sara", sara->session()->machineId()}));
    EXPECT_EQ(sara->soc()->TpS1, QStringLiteral("0"));
    media::TfrmViewCam *viewer = saraCams().viewerOf(QStringLiteral("Ali"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());

    // Ali got one request and answered once. A line Sara writes after the request
    // reaches Ali after anything she wrote before it.
    CamViewer *logic = saraCams().viewerLogic(QStringLiteral("Ali"));
    ASSERT_TRUE(waitUntil([&] { return logic->state() != CamViewer::State::Requesting; }, 10000));
    sara->room()->chatSide->txtMessage->setText(QStringLiteral("after the request"));
    sara->room()->chatSide->btnSend->click();
    ASSERT_TRUE(waitUntil([&] { return count(aliGot, QStringLiteral("**Msg(All)**")) > 0; }));
    ASSERT_TRUE(waitUntil([&] { return count(saraGot, QStringLiteral("**Msg(All)**")) > 0; }));
    EXPECT_EQ(count(aliGot, QStringLiteral("*ChkCam(XX)*")), 1);
    EXPECT_EQ(count(saraGot, QStringLiteral("*ShoCam(XX)*")), 1);
    EXPECT_EQ(saraCams().openViewers(), 1);
}

TEST_F(WebcamE2E, ThePublisherLeavingClosesTheViewer)
{
    startPublishing();
    aliCams().myCam()->chkAALL->setChecked(true); // everybody is let in at once
    sara->startup->viewWebcam(QStringLiteral("Ali"));
    CamViewer *logic = saraCams().viewerLogic(QStringLiteral("Ali"));
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(waitUntil([&] { return logic->state() == CamViewer::State::Showing; }, 20000));
    EXPECT_TRUE(aliCams().publishing().pending().isEmpty());

    ali.reset();
    ASSERT_TRUE(waitUntil([&] { return saraCams().viewerOf(QStringLiteral("Ali")) == nullptr; }, 10000));
    EXPECT_TRUE(saraCams().lastNotice().contains(QStringLiteral("Ali left the room")));
    EXPECT_TRUE(saraCams().viewing().granted().isEmpty());
    EXPECT_EQ(saraCams().viewing().frameRows(), 0);
}

TEST_F(WebcamE2E, AKickedViewerGetsNoMoreFrames)
{
    startPublishing();
    media::TfrmMyCam *window = aliCams().myCam();
    window->chkAALL->setChecked(true);
    sara->startup->viewWebcam(QStringLiteral("Ali"));
    CamViewer *logic = saraCams().viewerLogic(QStringLiteral("Ali"));
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(waitUntil([&] { return logic->state() == CamViewer::State::Showing; }, 20000));
    // "Accept All" answers at once: Sara is watching but not on the list of viewers.
    EXPECT_EQ(window->UL->count(), 0);
    window->chkAALL->setChecked(false);

    saraCams().closeViewer(QStringLiteral("Ali"));
    ask();
    window->btnAccept->click();
    ASSERT_EQ(window->UL->count(), 1);
    EXPECT_FALSE(window->btnKick->isEnabled());
    window->UL->setCurrentRow(0);
    ASSERT_TRUE(window->btnKick->isEnabled());
    window->btnKick->click();
    EXPECT_EQ(window->UL->count(), 0);
    EXPECT_TRUE(aliCams().publishing().viewers().isEmpty());

    // The service hands frame addresses to the granted viewers only, so Sara's store
    // stands still. A plain relay hands them to everybody; the kick is news for the
    // relay, not for the viewer, who keeps the publishers it was once granted: her
    // store goes on with Ali's newest frames.
    ASSERT_TRUE(waitBatches(1)); // whatever was on its way has arrived
    const QStringList before = saraCams().viewing().frames(QStringLiteral("Ali"));
    ASSERT_FALSE(before.isEmpty());
    const QString relayedBatches = QStringLiteral("*SendVideo*");
    QStringList saraGot;
    QObject::connect(sara->session(), &ClientSession::lineHandled, [&](const QString &line) {
        if (line.startsWith(relayedBatches))
            saraGot << line;
    });
    ASSERT_TRUE(waitBatches(2));
    EXPECT_TRUE(saraCams().viewing().isGranted(QStringLiteral("Ali")));
    if (ServiceFixture::plainRelay()) {
        ASSERT_TRUE(waitUntil([&] { return !saraGot.isEmpty(); }));
        ASSERT_TRUE(waitUntil([&] { return saraCams().viewing().frames(QStringLiteral("Ali")) != before; }));
        // The newest announced batch is what the store holds last.
        const QStringList newest = media::batchEntries(wire::field(saraGot.last(), wire::sfile, 2));
        const QStringList now = saraCams().viewing().frames(QStringLiteral("Ali"));
        ASSERT_FALSE(newest.isEmpty());
        EXPECT_TRUE(now.contains(newest.last()));
    } else {
        EXPECT_TRUE(saraGot.isEmpty());
        EXPECT_EQ(saraCams().viewing().frames(QStringLiteral("Ali")), before);
    }
}

TEST_F(WebcamE2E, AnOwnWebcamMuteOrWebcamPolicyStillAsksTheServerDecides)
{
    // Sara's own webcam is muted and her client holds the policy "nobody publishes":
    // neither is a reason to stop her from asking. Her request goes out, her viewer
    // opens, and the service (which knows neither here) passes it to Ali.
    startPublishing();
    sara->room()->MU4 = QStringLiteral("1");
    sara->session()->settings().store(29, QStringLiteral("3"));
    media::TfrmViewCam *viewer = saraCams().viewWebcam(QStringLiteral("Ali"));
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(saraCams().openViewers(), 1);
    EXPECT_TRUE(saraCams().lastNotice().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return aliCams().publishing().pending().size() == 1; }));
    EXPECT_EQ(aliCams().publishing().pending().front().name, QStringLiteral("Sara"));
}

// The IJG quality a JPEG was written at, read back from its luminance table: quality
// 50 writes the base table as it is (first entries 16, 11, 12), others scale it.
std::optional<int> luminanceDc(const QByteArray &jpeg)
{
    for (qsizetype i = 2; i + 5 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDB && (uchar(jpeg[i + 4]) & 0x0F) == 0 && (uchar(jpeg[i + 4]) >> 4) == 0 && i + 7 < jpeg.size())
            return uchar(jpeg[i + 5]) * 10000 + uchar(jpeg[i + 6]) * 100 + uchar(jpeg[i + 7]);
        if (marker == 0xDA)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

TEST_F(WebcamE2E, FramesKeepQualityFiftyWhateverTheRoomsVideoQuality)
{
    // The room asks for high video quality; the frames a viewer receives are still
    // encoded at quality 50.
    ali->session()->dispatcher().handle(wire::LineBuilder(QStringLiteral("**WebCam(MOB)**"), wire::sfile)
                                            .add(QStringLiteral("0"))
                                            .add(QStringLiteral("2"))
                                            .add(service.roomText())
                                            .build());
    ASSERT_EQ(ali->session()->settings().slot(30), QStringLiteral("2"));
    startPublishing();
    aliCams().myCam()->chkAALL->setChecked(true);
    sara->startup->viewWebcam(QStringLiteral("Ali"));
    CamViewer *logic = saraCams().viewerLogic(QStringLiteral("Ali"));
    ASSERT_NE(logic, nullptr);
    QList<QByteArray> frames;
    QObject::connect(logic, &CamViewer::frame, [&](const QByteArray &jpeg) { frames << jpeg; });
    ASSERT_TRUE(waitUntil([&] { return frames.size() >= 2; }, 20000));
    for (const QByteArray &jpeg : frames)
        EXPECT_EQ(luminanceDc(jpeg), 161112); // 16, 11, 12: quality 50 (75 gives 8, 6, 6)
}

TEST_F(WebcamE2E, ViewersOfTwoPublishersOpenSideBySide)
{
    RoomClient omar(testDeployment(service), service, QStringLiteral("DISK-OMAR"));
    ASSERT_TRUE(omar.enter(QStringLiteral("Omar")));
    ASSERT_TRUE(waitUntil([&] { return sara->lists(QStringLiteral("Omar")); }));
    media::TfrmViewCam *first = saraCams().viewWebcam(QStringLiteral("Ali"));
    media::TfrmViewCam *second = saraCams().viewWebcam(QStringLiteral("Omar"));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->frameGeometry().intersects(second->frameGeometry()))
        << first->pos().x() << "," << first->pos().y() << " " << second->pos().x() << "," << second->pos().y();
    const QRect screen = second->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(second->frameGeometry())) << second->pos().x() << "," << second->pos().y();
}

TEST_F(WebcamE2E, TheWindowsFollowTheChosenLanguage)
{
    startPublishing();
    media::TfrmViewCam *viewer = ask();
    ASSERT_NE(viewer, nullptr);
    media::TfrmMyCam *window = aliCams().myCam();

    ali->startup->applyLanguage(QStringLiteral("1"));
    sara->startup->applyLanguage(QStringLiteral("1"));
    EXPECT_EQ(window->btnAccept->text(), QStringLiteral("قبول"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("كاميرتي"));
    EXPECT_EQ(window->Label7->text(), QStringLiteral("كاميرتي"));
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->chkAALL->text(), QStringLiteral("قبول الجميع"));
    EXPECT_EQ(window->lblCamNote->text(), QStringLiteral("صورة اختبار متحركة بدل الكاميرا"));
    EXPECT_TRUE(window->pnlCount->text().startsWith(QStringLiteral("طلبات المشاهدة")));
    EXPECT_EQ(viewer->lblStatus->text(), QStringLiteral("... جاري الطلب"));
    EXPECT_EQ(viewer->btn2x->toolTip(), QStringLiteral("ضعف الحجم"));
    LanguageOptions options;
    options.names = {QStringLiteral("Ali"), QStringLiteral("Sara")};
    expectOneLanguage(window, true, options);
    expectOneLanguage(viewer, true, options);

    ali->startup->applyLanguage(QStringLiteral("2"));
    sara->startup->applyLanguage(QStringLiteral("2"));
    EXPECT_EQ(window->btnAccept->text(), QStringLiteral("Accept"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("My Cam"));
    EXPECT_EQ(window->Label7->text(), QStringLiteral("My WebCam")); // the title strip
    EXPECT_EQ(viewer->lblStatus->text(), QStringLiteral("Requesting ..."));
    EXPECT_EQ(viewer->btn2x->toolTip(), QStringLiteral("2x Size"));
    expectOneLanguage(window, false, options);
    expectOneLanguage(viewer, false, options);
}

} // namespace
} // namespace tarnelo::test
