/*
 * Tests PictureQueue against a local PictureStub and an in-memory store, pinning down download
 * order and outcomes. Each Room joins users with a picture address, and claimRow queues them. Each
 * tick either starts the download of the newest queued row or, once a download is over, hands out
 * its result and moves on. settle waits only for WbDown to fall, so the tests alternate tick and
 * settle. Failed, refused or timed-out downloads leave the picture column empty and add nothing to
 * the store.
 */
#include "picturestub.h"
#include "room/picturequeue.h"
#include "session/deployment.h"
#include "testenv.h"
#include "userfixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarnelo::room;
using tarnelo::test::PictureStub;
using tarnelo::test::user;
using tarnelo::test::waitUntil;

namespace {

// Pictures are bytes starting with "PIC"; anything else holds no picture.
class FakeStore : public PictureStore {
public:
    // Only bytes starting with "PIC" are accepted. The index returned is the position in kept, so
    // the first accepted picture is 0 and the second is 1, the values the tests read back from the
    // picture column.
    std::optional<int> addPicture(const QByteArray &bytes) override
    {
        if (!bytes.startsWith("PIC"))
            return std::nullopt;
        kept.append(bytes);
        return pictureCount() - 1;
    }
    int pictureCount() const override { return static_cast<int>(kept.size()); }
    QList<QByteArray> kept;
};

struct Room {
    PictureStub server;
    UserListModel users;
    FakeStore store;
    // Members are built in declaration order, so users and store exist before the queue receives
    // their addresses.
    PictureQueue queue{&users, &store};
    Room() { queue.setAllowedHosts({QStringLiteral("127.0.0.1")}); }

    int join(const QString &nick, const QString &picture = {})
    {
        const int row = users.addRow(user(nick, {{UserColumn::ImageUrl, picture}}));
        // Only rows with a picture address end up queued: after the three joins of the first test,
        // rows() holds two.
        queue.claimRow(row);
        return row;
    }
    QString picture(const QString &nick) const { return users.text(users.findRow(nick), UserColumn::ImageUrl); }
    // Ticks until the running download is over.
    bool settle(int timeoutMs = 8000)
    {
        // WbDown() is true while a download runs. The picture itself is written only by the next
        // tick, so callers tick again after settling.
        return waitUntil([&] { return !queue.WbDown(); }, timeoutMs);
    }
};

} // namespace

TEST(PictureQueue, DownloadsOneAtATimeNewestFirstAndHandsOutPictures)
{
    Room room;
    room.server.route("/a.png", {200, "PIC-a"});
    room.server.route("/b.png", {200, "PIC-b"});
    room.join(QStringLiteral("ann"), room.server.url("/a.png"));
    room.join(QStringLiteral("bob"), room.server.url("/b.png"));
    room.join(QStringLiteral("cid"));
    // Until its download is handed out, a queued row reads "White"; cid, with no address, stays
    // empty.
    EXPECT_EQ(room.picture(QStringLiteral("ann")), QStringLiteral("White"));
    EXPECT_EQ(room.queue.rows().size(), 2);

    room.queue.tick(); // starts bob's (the last queue row) and nothing else
    EXPECT_TRUE(room.queue.WbDown());
    room.queue.tick(); // still running: no second download
    ASSERT_TRUE(room.settle());
    // Only one request was made although two rows wait, because ann's download starts only after
    // bob's is handed out.
    EXPECT_EQ(room.server.requests(), (QList<QByteArray>{"/b.png"}));
    EXPECT_EQ(room.picture(QStringLiteral("bob")), QStringLiteral("White")); // handed out on the next tick

    room.queue.tick(); // bob's row completes and leaves; ann's starts
    EXPECT_EQ(room.picture(QStringLiteral("bob")), QStringLiteral("0"));
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    // Store indices follow fetch order: bob's picture was kept first (0) and ann's second (1).
    EXPECT_EQ(room.picture(QStringLiteral("ann")), QStringLiteral("1"));
    EXPECT_TRUE(room.queue.rows().isEmpty());
    EXPECT_EQ(room.store.kept, (QList<QByteArray>{"PIC-b", "PIC-a"}));
    // A maximum of one open connection on the stub shows that no two downloads overlapped.
    EXPECT_EQ(room.server.maxOpen(), 1);
    EXPECT_EQ(room.picture(QStringLiteral("cid")), QString());
}

TEST(PictureQueue, EveryRowOfTheNicknameGetsThePicture)
{
    Room room;
    room.server.route("/d.png", {200, "PIC-d"});
    room.join(QStringLiteral("dup"), room.server.url("/d.png"));
    // This row goes through addRow only, with no claimRow, yet ends with index 0, because a
    // finished download is handed to every row of the nickname.
    room.users.addRow(user(QStringLiteral("dup"))); // a second row, no picture of its own
    room.queue.tick();
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    EXPECT_EQ(room.users.text(0, UserColumn::ImageUrl), QStringLiteral("0"));
    EXPECT_EQ(room.users.text(1, UserColumn::ImageUrl), QStringLiteral("0"));
}

TEST(PictureQueue, DownloadsWithoutAPictureGiveTheAvatarBackAndTheQueueMovesOn)
{
    struct Case {
        const char *name;
        PictureStub::Reply reply;
    };
    // The error cases carry bodies starting with "PIC", which FakeStore would accept, so the count
    // of 1 below proves the status is checked and not only the body.
    const std::vector<Case> cases = {
        {"a page that is not a picture", {200, "<html><body>hello</body></html>", "text/html"}},
        {"an empty answer", {200, ""}},
        {"not found", {404, "PIC-but-an-error-page"}},
        {"server error", {500, "PIC-x"}},
    };
    for (const Case &c : cases) {
        // A fresh Room per case keeps store counts and request lists from carrying over.
        Room room;
        room.server.route("/good.png", {200, "PIC-good"});
        room.server.route("/bad", c.reply);
        room.join(QStringLiteral("early"), room.server.url("/good.png"));
        room.join(QStringLiteral("broken"), room.server.url("/bad"));
        room.queue.tick();
        ASSERT_TRUE(room.settle()) << c.name;
        room.queue.tick(); // broken's row completes without a picture; early's starts
        EXPECT_EQ(room.picture(QStringLiteral("broken")), QString()) << c.name;
        ASSERT_TRUE(room.settle()) << c.name;
        room.queue.tick();
        EXPECT_EQ(room.picture(QStringLiteral("early")), QStringLiteral("0")) << c.name;
        EXPECT_EQ(room.store.pictureCount(), 1) << c.name;
        EXPECT_TRUE(room.queue.rows().isEmpty()) << c.name;
    }
}

TEST(PictureQueue, NoPictureNeverHandsOutTheLastPictureOfSomebodyElse)
{
    Room room;
    room.server.route("/one.png", {200, "PIC-one"});
    room.server.route("/none", {200, "nothing"});
    room.join(QStringLiteral("first"), room.server.url("/one.png"));
    room.queue.tick();
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    ASSERT_EQ(room.picture(QStringLiteral("first")), QStringLiteral("0"));
    room.join(QStringLiteral("second"), room.server.url("/none"));
    room.queue.tick();
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    // The second download stored nothing, so its column stays empty instead of showing index 0 of
    // first's picture.
    EXPECT_EQ(room.picture(QStringLiteral("second")), QString());
}

TEST(PictureQueue, ADownloadThatNeverAnswersTimesOut)
{
    Room room;
    // A 300 ms timeout against a route that never answers. settle gets 10 s below, so the download
    // can only end through the queue's own timeout.
    room.queue.setTimeoutMs(300);
    room.server.route("/slow", {200, "", "image/png", {}, true});
    room.server.route("/fast.png", {200, "PIC-fast"});
    room.join(QStringLiteral("fast"), room.server.url("/fast.png"));
    room.join(QStringLiteral("slow"), room.server.url("/slow"));
    room.queue.tick();
    ASSERT_TRUE(waitUntil([&] { return room.server.requests().size() == 1; }));
    EXPECT_TRUE(room.queue.WbDown());
    QSignalSpy finished(&room.queue, &PictureQueue::downloadFinished);
    ASSERT_TRUE(room.settle(10000));
    ASSERT_EQ(finished.size(), 1);
    // The second argument of downloadFinished is false for the timed-out download.
    EXPECT_FALSE(finished.first().at(1).toBool());
    room.queue.tick();
    EXPECT_EQ(room.picture(QStringLiteral("slow")), QString());
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    EXPECT_EQ(room.picture(QStringLiteral("fast")), QStringLiteral("0"));
}

TEST(PictureQueue, OnlyThisInstallationsHostsAreAsked)
{
    Room room;
    room.server.route("/ok.png", {200, "PIC-ok"});
    // Same server under a name that is not allowed, and other schemes.
    const QString foreign = QStringLiteral("http://localhost:%1/ok.png").arg(room.server.port());
    room.join(QStringLiteral("local"), room.server.url("/ok.png"));
    room.join(QStringLiteral("foreign"), foreign);
    // The query holds "http" only as text, and the file scheme must still be refused.
    room.join(QStringLiteral("file"), QStringLiteral("file:///etc/passwd?http"));
    room.queue.tick(); // file and foreign finish at once; local starts
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    EXPECT_EQ(room.server.requests(), (QList<QByteArray>{"/ok.png"}));
    EXPECT_EQ(room.picture(QStringLiteral("local")), QStringLiteral("0"));
    EXPECT_EQ(room.picture(QStringLiteral("foreign")), QString());
    EXPECT_EQ(room.picture(QStringLiteral("file")), QString());
}

TEST(PictureQueue, RedirectsStayOnAllowedHosts)
{
    Room room;
    // /moved points to an allowed address and is followed. /away points to localhost, so only the
    // redirect itself is requested.
    room.server.route("/moved", {302, "", "text/plain", room.server.url("/real.png").toUtf8()});
    room.server.route("/real.png", {200, "PIC-real"});
    room.server.route("/away", {302, "", "text/plain",
                                QStringLiteral("http://localhost:%1/real.png").arg(room.server.port()).toUtf8()});
    room.join(QStringLiteral("away"), room.server.url("/away"));
    room.join(QStringLiteral("moved"), room.server.url("/moved"));
    // Both rows are processed, each round of tick and settle handing out one download or starting
    // the next.
    for (int i = 0; i < 4; ++i) {
        room.queue.tick();
        ASSERT_TRUE(room.settle());
    }
    room.queue.tick();
    EXPECT_EQ(room.picture(QStringLiteral("moved")), QStringLiteral("0"));
    EXPECT_EQ(room.picture(QStringLiteral("away")), QString());
    // Three requests in all: moved, as the newest row, went first, and the localhost target of
    // /away was never asked.
    EXPECT_EQ(room.server.requests(), (QList<QByteArray>{"/moved", "/real.png", "/away"}));
}

TEST(PictureQueue, ResetLetsANewRoomEntryMoveOn)
{
    Room room;
    room.server.route("/stuck", {200, "", "image/png", {}, true});
    room.server.route("/next.png", {200, "PIC-next"});
    room.join(QStringLiteral("stuck"), room.server.url("/stuck"));
    room.queue.tick();
    ASSERT_TRUE(waitUntil([&] { return room.server.requests().size() == 1; }));
    // resetDownload drops the hung download so that WbDown falls at once; without it, the next row
    // would wait behind a request that never ends.
    room.queue.resetDownload();
    EXPECT_FALSE(room.queue.WbDown());
    // Clearing removes stuck's row, so next's row is the only one queued.
    room.users.clear();
    room.join(QStringLiteral("next"), room.server.url("/next.png"));
    room.queue.tick(); // the newest row first
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    EXPECT_EQ(room.picture(QStringLiteral("next")), QStringLiteral("0"));
}

TEST(PictureQueue, AllowedHostsComeFromTheDeployment)
{
    tarnelo::Deployment d;
    d.uploadBase = QStringLiteral("http://Pics.Example.net:8080");
    d.webBase = QStringLiteral("https://chat.example.net/root/");
    d.site = QStringLiteral("https://chat.example.net");
    EXPECT_EQ(PictureQueue::hostsOf(d), (QStringList{"pics.example.net", "chat.example.net"}));
}

TEST(PictureQueue, AnAddressIsFetchedAndKeptOnce)
{
    Room room;
    room.server.route("/same.png", {200, "PIC-same"});
    room.join(QStringLiteral("one"), room.server.url("/same.png"));
    room.join(QStringLiteral("two"), room.server.url("/same.png"));
    for (int i = 0; i < 3; ++i) {
        room.queue.tick();
        ASSERT_TRUE(room.settle());
    }
    EXPECT_EQ(room.picture(QStringLiteral("one")), QStringLiteral("0"));
    EXPECT_EQ(room.picture(QStringLiteral("two")), QStringLiteral("0"));
    // A reconnect fills the list again: nothing is fetched or stored twice.
    room.users.clear();
    room.join(QStringLiteral("one"), room.server.url("/same.png"));
    room.queue.tick();
    // The address was fetched before, so this tick hands out the kept index without starting a
    // download.
    EXPECT_FALSE(room.queue.WbDown());
    EXPECT_EQ(room.picture(QStringLiteral("one")), QStringLiteral("0"));
    EXPECT_EQ(room.server.requests().size(), 1);
    EXPECT_EQ(room.store.pictureCount(), 1);
}

TEST(PictureQueue, PicturesOfUsersWhoLeftAreNotFetched)
{
    // A room where people come and go by the thousand: a visit that is over before
    // its picture was fetched leaves nothing queued and asks nothing. A download
    // already running finishes, and a user still there keeps the place in the queue.
    Room room;
    room.server.route("/stay.png", {200, "PIC-stay"});
    room.server.route("/run.png", {200, "PIC-run"});
    room.join(QStringLiteral("stays"), room.server.url("/stay.png"));
    // Each visitor is claimed and then removed at once: 100 queued rows for users who have left,
    // 102 rows with stays and runner.
    for (int i = 0; i < 100; ++i) {
        room.join(QStringLiteral("visitor%1").arg(i), room.server.url(QStringLiteral("/v%1.png").arg(i)));
        room.users.removeUser(QStringLiteral("visitor%1").arg(i));
    }
    room.join(QStringLiteral("runner"), room.server.url("/run.png"));
    EXPECT_EQ(room.queue.rows().size(), 102);
    room.queue.tick(); // the runner's download starts; the visitors' rows go
    EXPECT_TRUE(room.queue.WbDown());
    // The first tick dropped the departed visitors' rows, 102 down to 2: runner's, now running,
    // and stays'.
    EXPECT_EQ(room.queue.rows().size(), 2);
    room.users.removeUser(QStringLiteral("runner")); // leaves while it runs
    ASSERT_TRUE(room.settle());
    room.queue.tick(); // the runner's row is done; the one who stayed starts
    ASSERT_TRUE(room.settle());
    room.queue.tick();
    EXPECT_TRUE(room.queue.rows().isEmpty());
    EXPECT_EQ(room.server.requests(), (QList<QByteArray>{"/run.png", "/stay.png"}));
    // The runner's picture, fetched first, took index 0 even though the runner had left, so the
    // one who stayed gets 1.
    EXPECT_EQ(room.picture(QStringLiteral("stays")), QStringLiteral("1"));
}
