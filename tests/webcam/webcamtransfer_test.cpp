// Frame uploads and downloads against a small in-process web server: one upload at a
// time with the form the service reads, a pause after a failure and then uploads
// again; one download at a time, in order, the newest batch replacing an older one.
#include "media/webcamtransfer.h"
#include "session/serviceaddress.h"
#include "pictureupload.h"
#include "testenv.h"
#include "webserver.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

struct Transfer : ::testing::Test {
    service::WebServer web;
    QNetworkAccessManager network;
    QStringList answers; // the upload answers, in turn
    QList<QByteArray> received;
    QStringList fetched;

    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(web.listen(QHostAddress::LocalHost, 0, {}, {}, &error)) << error.toStdString();
        web.addPostRoute(QStringLiteral("/UpCam/up.php"), [this](const service::WebRequest &r) {
            received << service::multipartPart(r.contentType, r.body, "image").value_or(QByteArray("(none)"));
            return service::WebReply::html(answers.isEmpty() ? QStringLiteral("NOT") : answers.takeFirst());
        });
        web.addRoute(QStringLiteral("/UpCam/frame.php"), [this](const service::WebRequest &r) {
            fetched << r.value(QStringLiteral("f"));
            return service::WebReply{200, "image/jpeg", "JPEG-" + r.value(QStringLiteral("f")).toLatin1()};
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(web.port()); }
};

TEST_F(Transfer, AFailedUploadPausesThenUploadsGoOn)
{
    QTemporaryDir dir;
    media::FrameUploader uploader(network, media::camUploadUrl(base() + QLatin1Char('/')),
                                  dir.filePath(QStringLiteral("temp.dat")));
    uploader.setRetryPause(60000);
    QStringList references;
    int failures = 0;
    QObject::connect(&uploader, &media::FrameUploader::uploaded, [&](const QString &r) { references << r; });
    QObject::connect(&uploader, &media::FrameUploader::failed, [&] { ++failures; });

    answers = {QStringLiteral("NOT"), QStringLiteral("SFILE00ref-2SFILE01")};
    ASSERT_TRUE(uploader.post("frame-1"));
    EXPECT_FALSE(uploader.ready());
    EXPECT_FALSE(uploader.post("frame-1b")); // one upload in flight
    ASSERT_TRUE(waitUntil([&] { return failures == 1; }));
    EXPECT_FALSE(uploader.ready()); // the pause holds the next frame back
    EXPECT_FALSE(uploader.post("frame-2"));

    uploader.setRetryPause(0);
    ASSERT_TRUE(uploader.ready());
    ASSERT_TRUE(uploader.post("frame-2"));
    ASSERT_TRUE(waitUntil([&] { return references.size() == 1; }));
    EXPECT_EQ(references, QStringList{QStringLiteral("ref-2")});
    EXPECT_EQ(received, (QList<QByteArray>{"frame-1", "frame-2"}));
    EXPECT_TRUE(uploader.ready());
    QFile temp(dir.filePath(QStringLiteral("temp.dat")));
    ASSERT_TRUE(temp.open(QIODevice::ReadOnly));
    EXPECT_EQ(temp.readAll(), QByteArray("frame-2"));

    // A service that is not there at all: a failure, not a stall.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    const quint16 port = gone.serverPort();
    gone.close();
    media::FrameUploader nowhere(network, media::camUploadUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), {});
    nowhere.setRetryPause(0);
    bool failed = false;
    QObject::connect(&nowhere, &media::FrameUploader::failed, [&] { failed = true; });
    ASSERT_TRUE(nowhere.post("frame-3"));
    ASSERT_TRUE(waitUntil([&] { return failed; }));
    EXPECT_TRUE(nowhere.ready());
}

TEST_F(Transfer, DownloadsOneAtATimeInOrderNewestBatchFirst)
{
    media::FrameFetcher fetcher(network, {QUrl(base())});
    QList<QByteArray> frames;
    QObject::connect(&fetcher, &media::FrameFetcher::frame, [&](const QByteArray &data) { frames << data; });
    auto batch = [this](const QString &prefix) {
        QStringList refs;
        for (int i = 0; i < 4; ++i)
            refs << base() + QStringLiteral("/UpCam/frame.php?f=%1%2").arg(prefix).arg(i);
        return refs;
    };
    QStringList first = batch(QStringLiteral("a"));
    first.insert(1, QStringLiteral("http://elsewhere.example/UpCam/frame.php?f=x")); // not ours: dropped
    fetcher.setBatch(first);
    EXPECT_EQ(fetcher.waiting(), 4);
    EXPECT_EQ(fetcher.refused(), 1);

    ASSERT_TRUE(fetcher.fetchNext());
    EXPECT_FALSE(fetcher.fetchNext()); // one request in flight
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 1 && !fetcher.busy(); }));
    ASSERT_TRUE(fetcher.fetchNext());
    ASSERT_TRUE(waitUntil([&] { return frames.size() == 2 && !fetcher.busy(); }));

    // A newer batch arrives: what is left of the older one is skipped.
    fetcher.setBatch(batch(QStringLiteral("b")));
    while (fetcher.fetchNext())
        ASSERT_TRUE(waitUntil([&] { return !fetcher.busy(); }));
    EXPECT_EQ(fetched, (QStringList{"a0", "a1", "b0", "b1", "b2", "b3"}));
    EXPECT_EQ(frames.first(), QByteArray("JPEG-a0"));
    EXPECT_EQ(frames.last(), QByteArray("JPEG-b3"));
}

TEST_F(Transfer, RelativeReferencesAreFetchedFromTheWebcamFolder)
{
    // The service may announce a frame by its file name alone, or by a path on its own
    // server: both are fetched from there. A reference that names another server is not
    // made ours by the folder.
    media::FrameFetcher fetcher(network, {QUrl(base())});
    QList<QByteArray> frames;
    QStringList references;
    QObject::connect(&fetcher, &media::FrameFetcher::frame, [&](const QByteArray &data, const QString &reference) {
        frames << data;
        references << reference;
    });
    const QStringList batch{
        QStringLiteral("frame.php?f=r1"),
        QStringLiteral("/UpCam/frame.php?f=r2"),
        QStringLiteral("//elsewhere.example/UpCam/frame.php?f=x1"),
        base() + QStringLiteral("/UpCam/frame.php?f=r3"),
        QStringLiteral("http://elsewhere.example/UpCam/frame.php?f=x2"),
        QStringLiteral(" "),
    };
    // Without a folder a relative reference leads nowhere.
    fetcher.setBatch(batch);
    EXPECT_EQ(fetcher.waiting(), 1);

    fetcher.setFolder(media::camFolderUrl(base() + QLatin1Char('/')));
    const int refusedBefore = fetcher.refused();
    fetcher.setBatch(batch);
    EXPECT_EQ(fetcher.waiting(), 3);
    EXPECT_EQ(fetcher.refused() - refusedBefore, 3);
    while (fetcher.fetchNext())
        ASSERT_TRUE(waitUntil([&] { return !fetcher.busy(); }));
    EXPECT_EQ(fetched, (QStringList{"r1", "r2", "r3"}));
    EXPECT_EQ(frames, (QList<QByteArray>{"JPEG-r1", "JPEG-r2", "JPEG-r3"}));
    // The viewer hears of each frame by the reference it was announced with.
    EXPECT_EQ(references, (QStringList{batch[0], batch[1], batch[3]}));
}

TEST(ServiceAddress, ReferencesResolveInsideTheirFolder)
{
    const QUrl folder = serviceFolder(QStringLiteral("http://chat.example:8380/root/"), QStringLiteral("UpCam"));
    EXPECT_EQ(folder, QUrl(QStringLiteral("http://chat.example:8380/root/UpCam/")));
    EXPECT_EQ(serviceFolder(QStringLiteral("http://chat.example:8380/root"), QStringLiteral("UpCam")), folder);
    const struct {
        const char *reference, *address;
    } cases[] = {
        {"f1.jpg", "http://chat.example:8380/root/UpCam/f1.jpg"},
        {"sub/f1.jpg", "http://chat.example:8380/root/UpCam/sub/f1.jpg"},
        {"/UpCam/f1.jpg", "http://chat.example:8380/UpCam/f1.jpg"},
        {"../f1.jpg", "http://chat.example:8380/root/f1.jpg"},
        {"  f1.jpg ", "http://chat.example:8380/root/UpCam/f1.jpg"},
        {"//other.example/f1.jpg", "http://other.example/f1.jpg"},
        {"https://other.example/f1.jpg", "https://other.example/f1.jpg"},
        {"javascript:alert(1)", "javascript:alert(1)"},
        {"", ""},
        {"http://[bad", ""},
    };
    for (const auto &c : cases) {
        const QUrl address = resolveServiceAddress(folder, QString::fromUtf8(c.reference));
        if (*c.address)
            EXPECT_EQ(address.toString(), QString::fromUtf8(c.address)) << c.reference;
        else
            EXPECT_FALSE(address.isValid()) << c.reference;
    }
    // Nothing to resolve against: only complete addresses come through.
    EXPECT_FALSE(resolveServiceAddress(QUrl(), QStringLiteral("f1.jpg")).isValid());
    EXPECT_TRUE(resolveServiceAddress(QUrl(), QStringLiteral("http://h/f1.jpg")).isValid());
}

} // namespace
