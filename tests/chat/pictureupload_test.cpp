// The service's picture upload: what it takes, what it stores, what it answers.

#include "lineclient.h"
#include "pictureupload.h"
#include "room/composer.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// A real picture of one pixel, written out to 108 bytes (what follows a complete
// picture is not read), in the given format.
QByteArray picture(const char *format, qsizetype size = 108)
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    QByteArray data = buffer.data();
    // Pads with 0x01 bytes up to size. A size of 0, or one below the encoded length, returns the
    // encoding unchanged.
    if (data.size() < size)
        data.append(QByteArray(size - data.size(), '\x01'));
    return data;
}
// The 108-byte padded PNG. The quota and folder-size arithmetic of the limited fixtures below
// relies on this length.
const QByteArray kPng = picture("PNG");

// multipartPart finds a part by the name in its Content-Disposition and returns its body up to the
// CRLF before the next boundary line. "--with--XyZ inside" stays in the body because it does not
// begin a line with "--XyZ".
TEST(PictureUploadForm, PartsByNameAndPictureKinds)
{
    const QByteArray type = "multipart/form-data; boundary=XyZ";
    const QByteArray body = "--XyZ\r\nContent-Disposition: form-data; name=\"other\"\r\n\r\nnope\r\n"
                            "--XyZ\r\nContent-Disposition: form-data; name=\"image1\"; filename=\"a.png\"\r\n"
                            "Content-Type: file\r\n\r\nDATA\r\n--with--XyZ inside\r\n--XyZ--\r\n";
    EXPECT_EQ(service::multipartPart(type, body, "image1"), QByteArray("DATA\r\n--with--XyZ inside"));
    EXPECT_EQ(service::multipartPart(type, body, "other"), QByteArray("nope"));
    // A missing part, a non-multipart type, or a part that no boundary closes all yield nothing.
    EXPECT_FALSE(service::multipartPart(type, body, "image2"));
    EXPECT_FALSE(service::multipartPart("text/plain", body, "image1"));
    EXPECT_FALSE(
        service::multipartPart(type, "--XyZ\r\nContent-Disposition: form-data; name=\"image1\"\r\n\r\n", "image1"));

    // The kind is judged from the leading bytes only. SVG and HTML text have no kind and give an
    // empty string.
    EXPECT_EQ(service::pictureKind(kPng), QStringLiteral("png"));
    EXPECT_EQ(service::pictureKind("\xff\xd8\xff\xe0rest"), QStringLiteral("jpg"));
    EXPECT_EQ(service::pictureKind("GIF89a..."), QStringLiteral("gif"));
    EXPECT_EQ(service::pictureKind("<svg onload=alert(1)>"), QString());
    EXPECT_EQ(service::pictureKind("<html>"), QString());
}

// A whole GIF of one pixel, as the smallest pictures on the web are written.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                      43);

// Unlike picture(), adds no padding, so the bytes are exactly the encoder's output.
QByteArray pictureOf(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// decodesAs accepts only bytes that are a whole picture of the stated kind, with check sums that
// fit and a side no larger than kMaxPictureSide. Bytes after a complete picture are allowed.
TEST(PictureCheck, WholePicturesWithinTheSizeDecodeAndNothingElse)
{
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QByteArray jpeg = pictureOf(photo, "JPEG"), png = pictureOf(photo, "PNG");
    // One pixel over the limit must fail, while exactly kMaxPictureSide wide, two rows high, must
    // pass.
    QImage wide(service::kMaxPictureSide + 1, 1, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QImage widest(service::kMaxPictureSide, 2, QImage::Format_RGB32);
    widest.fill(Qt::blue);
    QByteArray gifCorrupt = kGif;
    gifCorrupt[37] = '\x0b'; // a code size the format does not have
    QByteArray pngBadSum = png;
    pngBadSum[png.indexOf("IDAT") + 10] ^= 0x55; // the chunk's check sum no longer fits

    struct Case {
        const char *what;
        QByteArray data;
        QString kind;
        bool decodes;
    };
    const Case cases[] = {
        {"jpeg", jpeg, "jpg", true},
        {"png", png, "png", true},
        {"gif", kGif, "gif", true},
        {"png padded after its end", png + QByteArray(64, '\x01'), "png", true},
        {"png at the widest", pictureOf(widest, "PNG"), "png", true},
        {"jpeg cut short", jpeg.left(jpeg.size() / 2), "jpg", false},
        {"png cut short", png.left(png.size() / 2), "png", false},
        {"gif cut short", kGif.left(30), "gif", false},
        {"gif without its end", kGif.chopped(1), "gif", false},
        {"gif with a corrupt frame", gifCorrupt, "gif", false},
        {"png with a wrong check sum", pngBadSum, "png", false},
        {"png wider than allowed", pictureOf(wide, "PNG"), "png", false},
        {"jpeg wider than allowed", pictureOf(wide, "JPEG"), "jpg", false},
        {"png taken for a jpeg", png, "jpg", false},
        {"jpeg taken for a gif", jpeg, "gif", false},
        {"signature only", QByteArray("\xff\xd8\xff\xe0", 4), "jpg", false},
        {"empty", QByteArray(), "png", false},
        {"unknown kind", png, "bmp", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(service::decodesAs(c.data, c.kind), c.decodes) << c.what;
}

// Pictures as other programs write them: interlaced PNG, progressive JPEG, animated GIF
// (the picture fuzzer starts from the same files).
TEST(PictureCheck, PicturesOfOtherWritersDecode)
{
    const QDir seeds(QStringLiteral(TARNELO_PICTURE_SEEDS));
    const QStringList files = seeds.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.gif")},
                                              QDir::Files);
    // An empty seed folder would make the loop pass vacuously, so it stops the test.
    ASSERT_FALSE(files.isEmpty()) << seeds.path().toStdString();
    for (const QString &name : files) {
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray data = file.readAll();
        const QString kind = service::pictureKind(data);
        EXPECT_EQ(kind, QFileInfo(name).suffix()) << name.toStdString();
        EXPECT_TRUE(service::decodesAs(data, kind)) << name.toStdString();
        // Dropping the last 12 bytes must make every seed fail, so a truncated real-world picture
        // is not accepted.
        EXPECT_FALSE(service::decodesAs(data.left(data.size() - 12), kind)) << name.toStdString() << " cut short";
    }
}

// A PNG of 200 bytes whose text chunk claims 1.6 GB: refused without the decoder setting
// that much memory aside (it did, and filled it, before reading a byte of the chunk).
TEST(PictureCheck, AChunkThatClaimsMoreThanTheUploadCostsNoMemory)
{
    QFile file(QStringLiteral(TARNELO_PICTURE_SEEDS "/huge-text-chunk.png.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_EQ(service::pictureKind(data), QStringLiteral("png"));
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_FALSE(service::decodesAs(data, QStringLiteral("png")));
    getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the process's peak resident size in kilobytes, so this bounds how far the peak
    // rose during the call: under 256 * 1024 kB, far below the 1.6 GB the chunk claims.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024) << "kB more at the peak";
}

// Starts the service with serviceArgs() and, unless withSession() is overridden to false, enters a
// room, because uploads are taken only from an address with a session. Subclasses override both to
// change the limits or start without a session.
struct Upload : ::testing::Test {
    virtual QStringList serviceArgs() const { return {}; }
    void SetUp() override
    {
        ASSERT_TRUE(service.start(serviceArgs())) << service.output().toStdString();
        if (withSession())
            enterRoom();
    }
    virtual bool withSession() const { return true; }
    // Uploads are taken only from an address with a session in a room.
    void enterRoom()
    {
        // Kept as a member so the connection, and with it the session, lasts for the whole test.
        session = std::make_unique<LineClient>();
        ASSERT_TRUE(session->connectTo(service.controlPort()));
        LoginFields f;
        f.name = QStringLiteral("Sami");
        f.room = service.roomText();
        ASSERT_TRUE(session->enter(f));
    }
    std::unique_ptr<LineClient> session;
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(service.webPort()); }

    // The client's own upload: the reference, or empty when none came.
    QString upload(const QByteArray &data)
    {
        QString reference;
        bool done = false;
        QObject context;
        // The callback captures locals by reference and fills them when a reference comes back.
        chat::uploadPicture(net, base(), data, QStringLiteral("x.png"), &context, [&](const QString &r) {
            reference = r;
            done = true;
        });
        // Failures call nothing: give the reply time to arrive.
        waitUntil([&] { return done; }, 3000);
        return reference;
    }
    // The service's own answer to a form with `data` in part "image1".
    QByteArray post(const QByteArray &data, const QString &path = QStringLiteral("/mndkasda/up.php"))
    {
        // The form is parented to the reply so it lives until the request is done and goes when
        // the reply is deleted.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"image1\"; filename=\"x.png\""));
        part.setBody(data);
        form->append(part);
        QNetworkReply *reply = net.post(QNetworkRequest(QUrl(base() + path)), form);
        form->setParent(reply);
        waitUntil([&] { return reply->isFinished(); });
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
    QByteArray get(const QString &url, int *status = nullptr)
    {
        QNetworkReply *reply = net.get(QNetworkRequest(QUrl(url)));
        waitUntil([&] { return reply->isFinished(); });
        // The status is read only when the caller asks for it, which lets 404 checks ignore the
        // body.
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    ServiceFixture service;
    QNetworkAccessManager net;
};

// Two uploads of the same bytes must get different addresses, and the stored bytes come back
// unchanged with status 200.
TEST_F(Upload, StoresAPictureUnderAFreshNameAndServesIt)
{
    const QString first = upload(kPng);
    const QString second = upload(kPng);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(base() + QStringLiteral("/mndkasda/pics/")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".png")));
    int status = 0;
    EXPECT_EQ(get(first, &status), kPng);
    EXPECT_EQ(status, 200);
    // Still there after a restart.
    ASSERT_TRUE(service.restart());
    EXPECT_EQ(get(first, &status), kPng);
}

struct LimitedUpload : Upload {
    // Three pictures an hour; room for three of kPng's 108 bytes on the disk.
    QStringList serviceArgs() const override { return {"--picture-limits", "3:100000:350"}; }
    bool withSession() const override { return false; }
};

// Before entering a room, both paths answer ERROR and the client upload gives no reference.
// Afterwards each path takes three and refuses the fourth, so the two paths are counted
// separately.
TEST_F(LimitedUpload, OnlyFromASessionWithinTheQuotaPerHour)
{
    // Chat pictures and profile pictures follow the same rules.
    const QString paths[] = {QStringLiteral("/mndkasda/up.php"), QStringLiteral("/PCUPC/up.php")};
    for (const QString &path : paths)
        EXPECT_EQ(post(kPng, path), QByteArray("ERROR")) << path.toStdString();
    EXPECT_TRUE(upload(kPng).isEmpty());
    enterRoom();
    for (const QString &path : paths) {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(post(kPng, path).startsWith("SFILE00http://")) << path.toStdString() << i;
        EXPECT_EQ(post(kPng, path), QByteArray("ERROR")) << path.toStdString();
    }
}

// 250 bytes holds two of kPng's 108 (216) but not three (324), so storing the third removes the
// first, the oldest.
struct CappedUpload : Upload {
    QStringList serviceArgs() const override { return {"--picture-limits", "10:100000:250"}; }
};

TEST_F(CappedUpload, TheOldestPicturesGoWhenTheFolderIsFull)
{
    const QString first = upload(kPng);
    const QString second = upload(kPng);
    const QString third = upload(kPng);
    ASSERT_FALSE(third.isEmpty());
    int status = 0;
    get(first, &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(get(second, &status), kPng);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(get(third, &status), kPng);
    // More than the whole folder holds is never taken.
    EXPECT_EQ(post(QByteArray(300, '\x01').prepend(kPng)), QByteArray("ERROR"));
}

TEST_F(Upload, RefusesWhatIsNotAPicture)
{
    // Script text has no picture kind, and a PNG head followed by 6 MiB of zeros is refused as
    // well.
    EXPECT_EQ(post("<script>alert(1)</script>"), QByteArray("ERROR"));
    EXPECT_EQ(post(QByteArray(6 * 1024 * 1024, '\0').prepend(kPng)), QByteArray("ERROR"));
    EXPECT_TRUE(post(kPng).startsWith("SFILE00http://"));
    // Three bytes of a GIF signature are not a picture, so the client callback never runs and the
    // reference stays empty.
    EXPECT_TRUE(upload("GIF").isEmpty());
    int status = 0;
    get(base() + QStringLiteral("/mndkasda/pics/../service.db"), &status);
    EXPECT_EQ(status, 404);
    get(base() + QStringLiteral("/mndkasda/up.php"), &status);
    EXPECT_EQ(status, 404);
}

TEST_F(Upload, OnlyPicturesThatDecodeAreKeptAndNoneIsTakenForAPage)
{
    const QByteArray page = "<html><body><script>alert(document.cookie)</script></body></html>";
    // A picture's first bytes in front of a page.
    for (const QByteArray &head : {QByteArray("\x89PNG\r\n\x1a\n", 8), QByteArray("GIF89a"), QByteArray("GIF87a"),
                                   QByteArray("\xff\xd8\xff\xe0", 4)})
        EXPECT_EQ(post(head + page), QByteArray("ERROR")) << head.toHex().toStdString();
    // A real picture's signature on a cut-off picture.
    EXPECT_EQ(post(picture("PNG").left(40)), QByteArray("ERROR"));
    // Real pictures of each kind are kept and served as what they are, never sniffed.
    for (const char *format : {"PNG", "JPEG"}) {
        // A size of 0 sends the encoder's exact output, so the served body can be compared byte
        // for byte.
        const QByteArray data = picture(format, 0);
        const QByteArray answer = post(data);
        ASSERT_TRUE(answer.startsWith("SFILE00")) << format << " " << answer.toStdString();
        // The address starts after the 7 characters of "SFILE00" and ends where "SFILE01" begins.
        const QString address = QString::fromLatin1(answer.mid(7, answer.indexOf("SFILE01") - 7));
        QByteArray headers;
        // Fetched with its raw headers so the content type and the nosniff header can be checked
        // directly.
        const WebPage got = fetchPageFrom(QStringLiteral("127.0.0.1"), address, &headers);
        EXPECT_EQ(got.status, 200) << format;
        EXPECT_EQ(got.body, data) << format;
        EXPECT_TRUE(headers.contains("\r\nX-Content-Type-Options: nosniff")) << headers.toStdString();
        EXPECT_TRUE(headers.contains("\r\nContent-Type: image/")) << headers.toStdString();
    }
}

} // namespace
