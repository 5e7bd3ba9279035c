// The webcam exchange without windows: the handlers of the four webcam lines over a
// recording room context, the publisher's request lists, the viewer's bounded stores,
// the batch and answer texts, and which frame addresses a viewer may fetch.
#include "dispatch/dispatcher.h"
#include "dispatch/webcamhandlers.h"
#include "media/webcam.h"
#include "media/webcamtransfer.h"
#include "session/deployment.h"
#include "session/wire.h"

#include "../login/fakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;
using media::CamPublishing;
using media::CamRequest;

namespace {

// Drives the webcam line handlers through a Dispatcher bound to a recording context, using a fake
// webcam surface that holds real CamPublishing and CamViewing objects so each handler's effect can
// be read straight off them. The fixture makes the local user "Me" in room "7" and plugs the
// handlers before every test. Each test then feeds built lines to dispatcher.handle and checks
// what was sent, queued, granted, stored or marked. Further tests use CamPublishing and CamViewing
// directly for their order and size bounds, parse upload answers and rank styles, check frame
// addresses against configured base URLs, and read the webcam source from a deployment file.
struct FakeWebcam : WebcamSurface {
    CamPublishing pub;
    media::CamViewing view;
    // Counts showRequests calls, so a test can tell whether a request changed what the request
    // panel would show.
    int panelRefreshes = 0;
    QStringList stopped;
    QStringList camColumn; // "name=flag" for every mark
    // Only these names are in the fake user list; markCamera refuses any other name and records
    // nothing for it.
    QStringList listed{QStringLiteral("Ali"), QStringLiteral("Sara"), QStringLiteral("Me")};

    media::CamPublishing &publishing() override { return pub; }
    media::CamViewing &viewing() override { return view; }
    void showRequests() override { ++panelRefreshes; }
    void publisherStopped(const QString &publisher) override
    {
        // Records the name and also drops the publisher from the viewing store, so tests can check
        // that the grant and frames went with it.
        stopped << publisher;
        view.forget(publisher);
    }
    bool markCamera(const QString &user, const QString &flag) override
    {
        if (!listed.contains(user))
            return false;
        camColumn << user + QLatin1Char('=') + flag;
        return true;
    }
};

struct WebcamHandlers : ::testing::Test {
    RecordingContext ctx;
    FakeWebcam cam;
    // Members are built in declaration order, so ctx exists before the dispatcher is given it.
    Dispatcher dispatcher{ctx};

    void SetUp() override
    {
        // Every test sees itself as Me in room 7; lines for another room or another user are
        // judged against these values.
        ctx.loginWindow.name = QStringLiteral("Me");
        ctx.loginWindow.room = QStringLiteral("7");
        plugWebcamHandlers(dispatcher, cam);
    }
    // Builds a camera request from requester to publisher with avatar 3, rank 1 and room 7 unless
    // overridden; the last field is a fixed machine text.
    static QString chk(const QString &publisher, const QString &requester, const QString &icon = QStringLiteral("3"),
                       const QString &rank = QStringLiteral("1"), const QString &room = QStringLiteral("7"))
    {
        return media::chkCamLine(publisher, icon, rank, room, requester, QStringLiteral("HDD-X"));
    }
};

TEST_F(WebcamHandlers, RequestsAreAnsweredOrQueuedByTheOptions)
{
    struct Case {
        const char *what;
        bool acceptAll, rejectAll;
        QString line;
        QStringList sent;
        int pending;
    };
    const QString me = QStringLiteral("Me");
    const QString sara = QStringLiteral("Sara");
    const QString accept = media::showCamLine(me, QStringLiteral("7"), sara);
    const QString reject = media::cancelCamLine(me, QStringLiteral("7"), sara);
    // With accept-all on, requests for another room, for a camera that is not ours, or from
    // ourselves are still dropped: nothing is sent and nothing is queued.
    const Case cases[] = {
        {"queued without options", false, false, chk(me, sara), {}, 1},
        {"accept all answers at once", true, false, chk(me, sara), {accept}, 0},
        {"accept all wins over reject all", true, true, chk(me, sara), {accept}, 0},
        {"reject all answers at once", false, true, chk(me, sara), {reject}, 0},
        {"another room", true, false, chk(me, sara, "3", "1", "8"), {}, 0},
        {"another user's camera", true, false, chk(QStringLiteral("Ali"), sara), {}, 0},
        {"a request from oneself", true, false, chk(me, me), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty sent list and a reset publisher with only its own
        // options, so no earlier queue or answer carries over.
        ctx.sent.clear();
        cam.pub.reset();
        cam.pub.acceptAll = c.acceptAll;
        cam.pub.rejectAll = c.rejectAll;
        dispatcher.handle(c.line);
        EXPECT_EQ(ctx.sent, c.sent);
        EXPECT_EQ(cam.pub.pending().size(), c.pending);
    }
    // Pins the start of the accept line's text, so a change in showCamLine's field layout shows up
    // here.
    EXPECT_TRUE(accept.startsWith(QStringLiteral("*ShoCam(XX)*<Mv(@)Mv>*Sfile*0Me*Sfile*17*Sfile*2Sara*Sfile*3")));
}

TEST_F(WebcamHandlers, ARequesterIsQueuedOnceAndNotWhenAlreadyWatching)
{
    // The first request carries avatar 5 and rank 10; the repeat with default values does not
    // replace it, so the queued entry keeps 5 and 10.
    dispatcher.handle(chk(QStringLiteral("Me"), QStringLiteral("Sara"), QStringLiteral("5"), QStringLiteral("10")));
    dispatcher.handle(chk(QStringLiteral("Me"), QStringLiteral("Sara")));
    ASSERT_EQ(cam.pub.pending().size(), 1);
    EXPECT_EQ(cam.pub.pending().first(), (CamRequest{"Sara", "5", "10"}));
    EXPECT_EQ(cam.panelRefreshes, 1); // the second request leaves the panel as it shows

    // Accepting moves Sara from pending to viewers; a further request from a current viewer is
    // then not queued at all.
    ASSERT_TRUE(cam.pub.accept());
    dispatcher.handle(chk(QStringLiteral("Me"), QStringLiteral("Sara")));
    EXPECT_TRUE(cam.pub.pending().isEmpty());
    EXPECT_EQ(cam.pub.viewers().size(), 1);
}

TEST_F(WebcamHandlers, AnAvatarThatIsNoNumberQueuesButDoesNotRefreshThePanel)
{
    // An avatar of "x" is no number: the request is still queued, but the dispatcher counts one
    // dropped error and the panel is not refreshed.
    dispatcher.handle(chk(QStringLiteral("Me"), QStringLiteral("Sara"), QStringLiteral("x")));
    EXPECT_EQ(cam.pub.pending().size(), 1);
    EXPECT_EQ(cam.panelRefreshes, 0);
    EXPECT_EQ(dispatcher.droppedErrors(), 1);
}

TEST_F(WebcamHandlers, GrantsAndBatchesReachOnlyTheirAddressees)
{
    const QString room = QStringLiteral("7");
    QStringList ten;
    // Ten addresses make one batch, the same size at which addFrame produces a batch below.
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("http://127.0.0.1:1/UpCam/frame.php?f=%1").arg(i);
    const QString batch = media::sendVideoLine(QStringLiteral("Ali"), room, media::batchText(ten));

    // A batch from a publisher who has not granted us is dropped, so no frame row is stored.
    dispatcher.handle(batch); // not granted yet
    EXPECT_EQ(cam.view.frameRows(), 0);
    dispatcher.handle(media::showCamLine(QStringLiteral("Ali"), room, QStringLiteral("Sara"))); // for someone else
    // A grant addressed to Me but sent in room 8 is ignored just like one addressed to Sara.
    dispatcher.handle(media::showCamLine(QStringLiteral("Ali"), QStringLiteral("8"), QStringLiteral("Me")));
    EXPECT_FALSE(cam.view.isGranted(QStringLiteral("Ali")));

    dispatcher.handle(media::showCamLine(QStringLiteral("Ali"), room, QStringLiteral("Me")));
    dispatcher.handle(media::showCamLine(QStringLiteral("Ali"), room, QStringLiteral("Me")));
    EXPECT_EQ(cam.view.granted(), QStringList{QStringLiteral("Ali")}); // listed once
    dispatcher.handle(batch);
    EXPECT_EQ(cam.view.frames(QStringLiteral("Ali")), ten); // ten rows, once, in order
    // Sara never granted Me, so her batch adds nothing and the total stays at Ali's ten rows.
    dispatcher.handle(media::sendVideoLine(QStringLiteral("Sara"), room, media::batchText(ten)));
    EXPECT_EQ(cam.view.frameRows(), 10);
}

TEST_F(WebcamHandlers, CameraOffMarksTheListAndForgetsThePublisher)
{
    const QString room = QStringLiteral("7");
    dispatcher.handle(media::showCamLine(QStringLiteral("Ali"), room, QStringLiteral("Me")));
    dispatcher.handle(media::sendVideoLine(QStringLiteral("Ali"), room, media::batchText({"a", "b"})));
    // Camera on in room 7 marks Ali with flag 1; the same line for room 8 is ignored, and neither
    // calls publisherStopped.
    dispatcher.handle(media::camButtonLine(true, QStringLiteral("Ali"), room));
    dispatcher.handle(media::camButtonLine(true, QStringLiteral("Ali"), QStringLiteral("8")));
    EXPECT_EQ(cam.camColumn, QStringList{"Ali=1"});
    EXPECT_TRUE(cam.stopped.isEmpty());

    // Camera off marks 0 for both Ali and Me, but only Ali, whose camera we watched, reaches
    // publisherStopped, which clears Ali's grant and frames.
    dispatcher.handle(media::camButtonLine(false, QStringLiteral("Ali"), room));
    dispatcher.handle(media::camButtonLine(false, QStringLiteral("Me"), room)); // our own off: no viewer of ours
    EXPECT_EQ(cam.camColumn, (QStringList{"Ali=1", "Ali=0", "Me=0"}));
    EXPECT_EQ(cam.stopped, QStringList{QStringLiteral("Ali")});
    EXPECT_FALSE(cam.view.isGranted(QStringLiteral("Ali")));
    EXPECT_EQ(cam.view.frameRows(), 0);
}

// ---- The publisher's lists --------------------------------------------------------

TEST(CamPublishingTest, AcceptRejectIgnoreTakeTheFirstRequest)
{
    // Three requesters are queued in arrival order; accept, reject and ignore each take the front
    // of the queue, so they remove A, B and C in that order.
    CamPublishing pub;
    for (const char *name : {"A", "B", "C"})
        EXPECT_EQ(pub.incoming({name, "1", "0"}), CamPublishing::Answer::Queued);
    EXPECT_EQ(pub.accept()->name, QStringLiteral("A"));
    EXPECT_EQ(pub.reject()->name, QStringLiteral("B"));
    EXPECT_EQ(pub.ignore()->name, QStringLiteral("C"));
    // With the queue empty, accept returns an empty result, and only A, the accepted one, is a
    // viewer.
    EXPECT_FALSE(pub.accept());
    ASSERT_EQ(pub.viewers().size(), 1);
    EXPECT_EQ(pub.viewers().first().name, QStringLiteral("A"));
    // A viewer who left, or was kicked, may ask again.
    pub.forgetUser(QStringLiteral("A"));
    EXPECT_EQ(pub.incoming({"A", "1", "0"}), CamPublishing::Answer::Queued);
}

TEST(CamPublishingTest, TheTenthFrameMakesOneBatchInUploadOrder)
{
    CamPublishing pub;
    QString batch;
    // The first nine frames are kept and addFrame returns nothing for each of them.
    for (int i = 1; i <= 9; ++i)
        EXPECT_FALSE(pub.addFrame(QStringLiteral("r%1").arg(i)));
    EXPECT_EQ(pub.frames().size(), 9);
    // The tenth frame returns the batch text and empties the frame store for the next ten.
    const auto tenth = pub.addFrame(QStringLiteral("r10"));
    ASSERT_TRUE(tenth);
    EXPECT_TRUE(pub.frames().isEmpty());
    // Each reference is wrapped as <1>ref<2>@, in upload order, and batchEntries reads the same
    // ten back.
    EXPECT_EQ(*tenth, QStringLiteral("<1>r1<2>@<1>r2<2>@<1>r3<2>@<1>r4<2>@<1>r5<2>@<1>r6<2>@<1>r7<2>@<1>r8<2>@<1>r9<2>@"
                                     "<1>r10<2>@"));
    QStringList back;
    for (int i = 1; i <= 10; ++i)
        back << QStringLiteral("r%1").arg(i);
    EXPECT_EQ(media::batchEntries(*tenth), back);
}

TEST(CamPublishingTest, RequestListsStayBounded)
{
    CamPublishing pub;
    // Fifty more distinct requesters than kMaxPending are offered; the queue stops growing at
    // kMaxPending.
    for (int i = 0; i < CamPublishing::kMaxPending + 50; ++i)
        pub.incoming({QString::number(i), "0", "0"});
    EXPECT_EQ(pub.pending().size(), CamPublishing::kMaxPending);
}

// ---- The viewer's stores: bounded and cleared ---------------------------------------

TEST(CamViewingTest, FramesPerPublisherAndPublishersAreBounded)
{
    media::CamViewing view;
    view.grant(QStringLiteral("Ali"));
    // 200 batches of ten give 2000 frames for one publisher; only the newest
    // kMaxFramesPerPublisher are kept, so the last one is "199-9".
    for (int batch = 0; batch < 200; ++batch) {
        QStringList refs;
        for (int i = 0; i < 10; ++i)
            refs << QStringLiteral("%1-%2").arg(batch).arg(i);
        view.announce(QStringLiteral("Ali"), refs);
    }
    const QStringList kept = view.frames(QStringLiteral("Ali"));
    ASSERT_EQ(kept.size(), media::CamViewing::kMaxFramesPerPublisher);
    EXPECT_EQ(kept.last(), QStringLiteral("199-9")); // the newest stay

    // Granting kMaxPublishers + 20 publishers leaves granted() at kMaxPublishers; each announces
    // one frame, so there is at most one row per kept publisher.
    for (int i = 0; i < media::CamViewing::kMaxPublishers + 20; ++i) {
        view.grant(QStringLiteral("P%1").arg(i));
        view.announce(QStringLiteral("P%1").arg(i), {QStringLiteral("x")});
    }
    EXPECT_EQ(view.granted().size(), media::CamViewing::kMaxPublishers);
    EXPECT_LE(view.frameRows(), media::CamViewing::kMaxPublishers);
    // clear drops grants and frames together.
    view.clear();
    EXPECT_EQ(view.frameRows(), 0);
    EXPECT_TRUE(view.granted().isEmpty());
}

// ---- Texts ------------------------------------------------------------------------

TEST(WebcamTexts, UploadAnswers)
{
    // frameReference takes the text between the first SFILE00 and the SFILE01 after it; leading
    // junk is skipped and a second reference is ignored, while a missing marker, markers in the
    // wrong order or an empty reference give no value.
    struct Case {
        QString answer;
        std::optional<QString> reference;
    } const cases[] = {
        {"SFILE00http://h/UpCam/frame.php?f=1SFILE01", QStringLiteral("http://h/UpCam/frame.php?f=1")},
        {"junkSFILE00abcSFILE01SFILE00zzzSFILE01", QStringLiteral("abc")},
        {"NOT", std::nullopt},
        {"", std::nullopt},
        {"SFILE00abc", std::nullopt},
        {"SFILE01abcSFILE00", std::nullopt},
        {"SFILE00SFILE01", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(media::frameReference(c.answer), c.reference) << c.answer.toStdString();
}

TEST(WebcamTexts, RankStyles)
{
    // Rank 10 has a style, grey and bold; rank 1 has a style that is not bold; rank 12 has none.
    EXPECT_EQ(media::rankStyle("10")->colour, QStringLiteral("#808080"));
    EXPECT_TRUE(media::rankStyle("10")->bold);
    EXPECT_FALSE(media::rankStyle("1")->bold);
    EXPECT_FALSE(media::rankStyle("12"));
}

TEST(WebcamTexts, OnlyOwnHostsServeFrames)
{
    // An address matches a base by scheme, host and port; its path need not lie under the base's
    // path, so /UpCam, /video and /cam.php at the root all pass.
    const QList<QUrl> bases{QUrl("http://127.0.0.1:8380"), QUrl("https://chat.example/tarnelochatwebroot/")};
    struct Case {
        const char *url;
        bool ok;
    } const cases[] = {
        {"http://127.0.0.1:8380/UpCam/frame.php?f=ab", true},
        {"https://chat.example/UpCam/frame.php?f=ab", true},
        {"https://chat.example:443/UpCam/x.jpg", true},
        {"http://127.0.0.1:8381/UpCam/frame.php?f=ab", false},  // another port
        {"https://127.0.0.1:8380/UpCam/frame.php?f=ab", false}, // another scheme
        {"http://evil.example/UpCam/frame.php?f=ab", false},
        {"http://127.0.0.1:8380/video/frames/17.jpg", true}, // the installation's own folders
        {"https://chat.example/cam.php?f=ab", true},
        {"http://evil.example/video/frames/17.jpg", false},
        {"http://u:p@127.0.0.1:8380/UpCam/frame.php", false},
        {"file:///UpCam/x.jpg", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(media::isOwnFrameAddress(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode), bases), c.ok) << c.url;
}

TEST(WebcamTexts, TheTestPictureIsChosenOnlyWhenAskedFor)
{
    QTemporaryDir dir;
    int files = 0;
    auto write = [&dir, &files](const QByteArray &text) {
        // A new file each time: the settings reader keeps what it read of a path.
        const QString path = dir.filePath(QStringLiteral("t%1.ini").arg(++files));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        return path;
    };
    // Without a webcam section the source is "camera"; "test" is taken, and an unknown value makes
    // the whole deployment read fail.
    EXPECT_EQ(readDeploymentFile(write("[deployment]\n")).deployment->webcamSource, QStringLiteral("camera"));
    EXPECT_EQ(readDeploymentFile(write("[webcam]\nsource=test\n")).deployment->webcamSource, QStringLiteral("test"));
    EXPECT_FALSE(readDeploymentFile(write("[webcam]\nsource=tset\n")).deployment);
}

} // namespace
