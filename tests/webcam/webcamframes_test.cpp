// The service's frame store: who may upload, which announcements it takes, who is
// served a frame, and that it stays bounded and forgets publishers who go.
#include "webcamframes.h"

#include <gtest/gtest.h>

using namespace tarnelo::service;

namespace {

QByteArray jpeg(int n)
{
    // A real JPEG start is enough for the store; the number makes contents differ.
    return QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray::number(n);
}

struct FramesTest : ::testing::Test {
    WebcamFrames frames;
    QHash<QString, QStringList> sessions{{"10.0.0.1", {"Ali"}}, {"10.0.0.2", {"Sara"}}, {"10.0.0.3", {"Bob"}}};
    QStringList publishingAt{"10.0.0.1"};

    void SetUp() override
    {
        frames.setUploaderCheck([this](const QString &a) { return publishingAt.contains(a); });
        frames.setSessionLookup(
            [this](int room, const QString &a) { return room == 5 ? sessions.value(a) : QStringList(); });
    }
    QStringList upload(int count, const QString &address = QStringLiteral("10.0.0.1"))
    {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            if (const auto id = frames.upload(address, jpeg(i)))
                ids << *id;
        return ids;
    }
};

TEST_F(FramesTest, UploadsAreTakenOnlyFromPublishersAndOnlyJpeg)
{
    EXPECT_TRUE(frames.upload("10.0.0.1", jpeg(1)));
    EXPECT_FALSE(frames.upload("10.0.0.2", jpeg(1)));                            // nobody publishes there
    EXPECT_FALSE(frames.upload("10.0.0.1", QByteArray("\x89PNG\r\n\x1a\n", 8))); // not a JPEG
    EXPECT_FALSE(frames.upload("10.0.0.1", QByteArray()));
    EXPECT_FALSE(frames.upload("10.0.0.1", jpeg(1) + QByteArray(WebcamFrames::kMaxFrameBytes, 'x')));
}

TEST_F(FramesTest, FramesAreServedToThePublisherAndGrantedViewersOnly)
{
    const QStringList ids = upload(10);
    ASSERT_EQ(ids.size(), 10);
    EXPECT_FALSE(frames.frame(ids[0], "10.0.0.2")); // not announced yet
    // Only the uploader's own frames can be announced, and only by a session there.
    EXPECT_FALSE(frames.announce(5, "Sara", "10.0.0.2", ids));
    ASSERT_TRUE(frames.announce(5, "Ali", "10.0.0.1", ids));
    EXPECT_FALSE(frames.announce(5, "Ali", "10.0.0.1", ids)); // once only

    EXPECT_EQ(frames.frame(ids[3], "10.0.0.1"), jpeg(3));
    EXPECT_FALSE(frames.frame(ids[3], "10.0.0.2"));
    frames.grant(5, "Ali", "Sara");
    EXPECT_EQ(frames.frame(ids[3], "10.0.0.2"), jpeg(3));
    EXPECT_FALSE(frames.frame(ids[3], "10.0.0.3")); // Bob was not granted
    EXPECT_FALSE(frames.frame(QStringLiteral("0123"), "10.0.0.2"));

    frames.revoke(5, "Ali", "Sara");
    EXPECT_FALSE(frames.frame(ids[3], "10.0.0.2"));
}

TEST_F(FramesTest, StoresStayBoundedAndForgetPublishersWhoGo)
{
    // Uploaded but never announced: only the newest few wait.
    upload(WebcamFrames::kPendingPerAddress * 3);
    EXPECT_EQ(frames.pendingFrames(), WebcamFrames::kPendingPerAddress);

    for (int round = 0; round < 20; ++round) {
        const QStringList ids = upload(10);
        ASSERT_TRUE(frames.announce(5, "Ali", "10.0.0.1", ids));
    }
    EXPECT_EQ(frames.publishedFrames(), WebcamFrames::kFramesPerPublisher);
    frames.grant(5, "Ali", "Sara");
    frames.grant(5, "Bob", "Sara");
    frames.dropPublisher(5, "Ali");
    EXPECT_EQ(frames.publishedFrames(), 0);
    EXPECT_EQ(frames.grants(), 1);
    frames.dropUser(5, "Sara"); // as a viewer
    EXPECT_EQ(frames.grants(), 0);
}

TEST(FrameAddress, IdOf)
{
    const QString id = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(WebcamFrames::idOf("http://h:1/UpCam/frame.php?f=" + id), id);
    EXPECT_EQ(WebcamFrames::idOf("http://h:1/UpCam/frame.php?f=" + id + "&x=1"), QString());
    EXPECT_EQ(WebcamFrames::idOf("http://h:1/UpCam/frame.php?f=XYZ"), QString());
}

} // namespace
