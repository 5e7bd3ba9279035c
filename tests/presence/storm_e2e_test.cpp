// A hostile room sends joins and leaves by the thousand to the real client (login
// window, connection form, dispatcher, room window with its own sound player), over
// a real socket on 127.0.0.1. The client must keep its keep-alive going, show what
// comes after the storm, list only who is there and not play a sound per line.

#include "dispatch/clientsession.h"
#include "dispatch/dispatcher.h"
#include "dispatch/roomentrywindow.h"
#include "room/chatcontroller.h"
#include "room/roomstatusbar.h"
#include "room/roomwindow.h"
#include "room/soundplayer.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/connectionform.h"
#include "session/loginwindow.h"
#include "session/wire.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "stormserver.h"
#include "testenv.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

const QString kRoom = QStringLiteral("7");

// The client, logged in to `server` and in its room with Omar, whose record came with
// the room's page.
struct StormRoom {
    StormRoom() : client(deployment(address), address, QStringLiteral("DISK-STORM"))
    {
        room = client.room();
        // The window's own player plays what the session asks for: a sound's cost is
        // part of the storm, and the asking is counted here.
        client.session()->setSoundPlayer([this](const QString &file) {
            asked << file;
            room->PlaySnd(file);
        });
        // Time stands still for the sound gate: what bounds the sounds below is the
        // gate's rule, not how fast this machine is.
        client.session()->soundGate().setClock([this] { return now; });
        QObject::connect(client.session(), &ClientSession::lineHandled, [this](const QString &line) {
            if (line.startsWith(QLatin1String("**MeMo()**")) || line.startsWith(QLatin1String("**MrM**()")))
                handled << line;
        });
    }

    static Deployment deployment(const ServiceFixture &address)
    {
        Deployment d = testDeployment(address);
        d.keepAliveMs = 200;
        return d;
    }

    bool enter()
    {
        client.login()->EDPort->setText(QString::number(server.port()));
        client.login()->EDRoom->setText(kRoom);
        client.login()->edtName->setText(QStringLiteral("Ali"));
        client.login()->btnLogin->click();
        if (!waitUntil([&] { return server.loginSeen() && !client.soc()->hasQueuedLines(); }, 10000))
            return false;
        const QString record = wire::sf(0) + QStringLiteral("%1") + wire::sf(1);
        client.entry()->pageArrived(record.arg(QStringLiteral("Ali")) + QLatin1Char('\n') +
                                    record.arg(QStringLiteral("Omar")));
        return room->isVisible() && client.soc()->tmr1.isActive();
    }

    ServiceFixture address; // the room's address only: the room is the storm server
    StormServer server;
    RoomClient client;
    TfrmMain *room = nullptr;
    QStringList asked;
    QStringList handled;
    qint64 now = 0;
};

TEST(PresenceStorm, ThousandsOfJoinsAndLeavesLeaveTheRoomAlive)
{
    StormRoom r;
    ASSERT_TRUE(r.enter());
    const int keepAlivesBefore = r.server.keepAlives();
    const qint64 minimumPairs = 5000;
    // The storm goes on until at least 5,000 pairs are out and the client has sent two
    // keep-alives meanwhile; a client that stops answering while it is flooded keeps
    // it going until the cap.
    const qint64 cap = 400000;
    r.server.startStorm(kRoom, [&] {
        return r.server.pairsSent() < cap &&
               (r.server.pairsSent() < minimumPairs || r.server.keepAlives() - keepAlivesBefore < 2);
    });
    ASSERT_TRUE(waitUntil([&] { return r.server.stormOver(); }, 60000));
    EXPECT_GE(r.server.keepAlives() - keepAlivesBefore, 2) << "pairs sent: " << r.server.pairsSent();
    EXPECT_LT(r.server.pairsSent(), cap);

    // Every storm line reaches the client; then, a sound's gap later, one more join
    // and a chat line.
    ASSERT_TRUE(waitUntil([&] { return r.handled.size() == 2 * r.server.pairsSent(); }, 30000))
        << "presence lines handled: " << r.handled.size() << " of " << 2 * r.server.pairsSent();
    r.now += SoundGate::kDefaultGapMs;
    r.server.send({StormServer::joinLine(QStringLiteral("Late"), kRoom),
                   StormServer::chatLine(QStringLiteral("Sara"), QStringLiteral("after-the-storm"), kRoom)});
    const chat::ChatDocument &chat = r.room->chat().publicDocument();
    ASSERT_TRUE(waitUntil([&] { return chat.last().contains(QStringLiteral("after-the-storm")); }));

    // Every line was handled, in the order it came: each storm user joined and left.
    ASSERT_EQ(r.handled.size(), 2 * r.server.pairsSent() + 1);
    for (qsizetype i = 0; i + 1 < r.handled.size(); i += 2) {
        const QString name = QStringLiteral("storm%1").arg((i / 2) % 50);
        ASSERT_TRUE(r.handled[i].startsWith(QLatin1String("**MeMo()**"))) << i;
        ASSERT_TRUE(r.handled[i].contains(wire::sf(0) + name + wire::sf(1))) << i;
        ASSERT_EQ(r.handled[i + 1], StormServer::leaveLine(name)) << i;
    }

    // Only who is there is listed, and the count says so.
    const room::UserListModel &users = r.client.users();
    ASSERT_EQ(users.count(), 3);
    EXPECT_EQ(users.text(0, room::UserColumn::Nickname), QStringLiteral("Ali"));
    EXPECT_EQ(users.text(1, room::UserColumn::Nickname), QStringLiteral("Omar"));
    EXPECT_EQ(users.text(2, room::UserColumn::Nickname), QStringLiteral("Late"));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(users.findRow(QStringLiteral("storm%1").arg(i)), -1) << i;
    EXPECT_EQ(r.room->statusBar->btnCount->text(), QStringLiteral("Room Count : 3"));

    // One sound of each kind for the whole storm (time stood still), and the join
    // after it; each sound file was loaded once.
    EXPECT_EQ(r.asked.count(QStringLiteral("add.wav")), 2) << r.asked.size();
    EXPECT_EQ(r.asked.count(QStringLiteral("leave.wav")), 1);
    EXPECT_EQ(r.room->sounds().loads(), 2);

    // The notices went to the chat, which keeps its newest entries only.
    EXPECT_LE(chat.count(), chat.historyLimit());
    EXPECT_GT(chat.droppedCount(), 0);
    EXPECT_TRUE(chat.html().contains(QStringLiteral("<B>Late</B> has joined the room.")));
    EXPECT_EQ(r.client.ends, 0);
    EXPECT_TRUE(r.client.soc()->isConnected());
}

TEST(PresenceStorm, TheListIsRepaintedOncePerTurnNotPerLine)
{
    StormRoom r;
    ASSERT_TRUE(r.enter());
    room::UserListView *list = r.room->lv1();
    ASSERT_FALSE(list->inBatch());
    // A burst that arrives in one piece is handled between two turns of the loop.
    QStringList burst;
    for (int i = 0; i < 20; ++i)
        burst << StormServer::joinLine(QStringLiteral("guest%1").arg(i), kRoom);
    burst << StormServer::leaveLine(QStringLiteral("guest3"));
    bool heldDuringBurst = false;
    QObject::connect(r.client.session(), &ClientSession::lineHandled, [&](const QString &line) {
        if (line == StormServer::leaveLine(QStringLiteral("guest3")))
            heldDuringBurst = list->inBatch() && !list->updatesEnabled();
    });
    r.server.send(burst);
    ASSERT_TRUE(waitUntil([&] { return r.handled.size() == burst.size(); }));
    EXPECT_TRUE(heldDuringBurst);
    // The model changed at once; the list is drawn again once the loop had its turn.
    EXPECT_EQ(r.client.users().count(), 2 + 19);
    EXPECT_EQ(r.client.users().findRow(QStringLiteral("guest3")), -1);
    ASSERT_TRUE(waitUntil([&] { return !list->inBatch(); }));
    EXPECT_TRUE(list->updatesEnabled());
}

} // namespace
