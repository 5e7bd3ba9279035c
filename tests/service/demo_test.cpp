// Scripted users and the demo seed.
#include "servicetest.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include "admin/accountlist.h"

#include <accountlines.h>
#include <demo.h>
#include <scriptedplan.h>
#include <scripteduser.h>
#include <store.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tarnelo::test {
namespace {

class BotsTest : public ServiceTest {
protected:
    // A busy room (ten messages a second), so that every kind of action shows at once.
    QStringList serviceArgs() const override { return {"--bots", "4", "--rate", "600"}; }
};

TEST_F(BotsTest, ScriptedUsersJoinChatAndChangeStatus)
{
    auto watcher = enter("Watcher");
    QSet<QString> seen;
    const bool busy = waitUntil(
        [&] {
            for (const QString &l : watcher->lines())
                seen.insert(wire::messageToken(l));
            return seen.contains("**Msg(All)**") && seen.contains("**Change(State)**");
        },
        20000);
    EXPECT_TRUE(busy) << QStringList(seen.values()).join(' ').toStdString();
    // Their chat is what a client writes: the sender field names a bot of this room.
    for (const QString &l : watcher->linesWithToken("**Msg(All)**")) {
        EXPECT_TRUE(wire::field(l, wire::fi, 0).startsWith("Bot-")) << l.toStdString();
        EXPECT_EQ(wire::field(l, wire::se, 1), service.roomText());
    }
}

// Scripted users started here, after the watcher, so that it sees every avatar they
// announce: on joining, on changing it, and in each message.
TEST_F(ServiceTest, ScriptedUsersShowTheAvatarTheyAnnounce)
{
    auto watcher = enter("Watcher");
    std::vector<std::unique_ptr<service::ScriptedUser>> users;
    for (quint32 seed = 1; seed <= 3; ++seed) {
        service::ScriptedUserOptions o;
        o.port = service.controlPort();
        o.room = service.room();
        o.name = service::botName(int(seed) - 1);
        o.chatPerMinute = 1200;
        o.rejoin = false;
        o.seed = seed;
        users.push_back(std::make_unique<service::ScriptedUser>(o));
        users.back()->start();
    }

    QMap<QString, QString> announced; // name -> avatar, as the room was last told
    QMap<QString, QString> joinedWith;
    QSet<QString> wroteWithOwnAvatar;
    qsizetype seen = 0;
    const bool done = waitUntil(
        [&] {
            const QStringList &lines = watcher->lines();
            for (; seen < lines.size(); ++seen) {
                const QString &l = lines[seen];
                const QString token = wire::messageToken(l);
                if (token == "**MeMo()**") {
                    const QString name = wire::field(l, wire::sf, 0);
                    announced[name] = wire::field(l, wire::sf, 6);
                    joinedWith[name] = announced[name];
                } else if (token == "**Change(Icons)**") {
                    announced[wire::field(l, wire::sfile, 0)] = wire::field(l, wire::sfile, 2);
                } else if (token == "**Msg(All)**") {
                    const QString name = wire::field(l, wire::fi, 0);
                    EXPECT_TRUE(announced.contains(name)) << l.toStdString();
                    EXPECT_EQ(wire::field(l, wire::fi, 3), announced.value(name)) << l.toStdString();
                    wroteWithOwnAvatar.insert(name);
                }
            }
            return wroteWithOwnAvatar.size() == 3 && seen > 200;
        },
        20000);
    ASSERT_TRUE(done) << seen;
    // Each arrived with a picture of its own, not the default one.
    const QSet<QString> first(joinedWith.begin(), joinedWith.end());
    EXPECT_EQ(first.size(), 3);
    EXPECT_FALSE(first.contains("0"));
    for (quint32 seed = 1; seed <= 3; ++seed)
        EXPECT_EQ(joinedWith.value(service::botName(int(seed) - 1)), QString::number(service::scriptedAvatar(seed)));
}

TEST(ScriptedPlan, TheDemoRoomIsCalmButAlive)
{
    // Six scripted users sharing the demo's pace, followed for three hours of their
    // own clock: public messages, status and avatar changes, departures per minute.
    constexpr int kMinutes = 180;
    std::vector<int> chatsPerMinute(kMinutes, 0);
    QMap<service::ScriptedAction, int> totals;
    for (quint32 seed = 1; seed <= quint32(service::kDemoScriptedUsers); ++seed) {
        const service::ScriptedPlan plan(service::kDemoChatPerMinute / service::kDemoScriptedUsers);
        ASSERT_TRUE(plan.active());
        QRandomGenerator random(seed);
        qint64 clockMs = 0;
        while (true) {
            const service::ScriptedStep step = plan.next(random);
            ASSERT_GE(step.delayMs, 20);
            clockMs += step.delayMs;
            if (clockMs >= kMinutes * 60000LL)
                break;
            ++totals[step.action];
            if (step.action == service::ScriptedAction::Chat)
                ++chatsPerMinute[clockMs / 60000];
            if (step.action == service::ScriptedAction::Leave) {
                const int away = plan.awayMs(random);
                EXPECT_GE(away, service::ScriptedPlan::kMinAwayMs);
                clockMs += away;
            }
        }
    }
    const double chatRate = double(totals[service::ScriptedAction::Chat]) / kMinutes;
    EXPECT_GE(chatRate, 2.5); // a little under the pace: nobody writes while away
    EXPECT_LE(chatRate, 5.5);
    // Never a flood: even the busiest minute can be read.
    EXPECT_LE(*std::max_element(chatsPerMinute.begin(), chatsPerMinute.end()), 10);
    // And people come and go and change their status now and then.
    const double leaves = double(totals[service::ScriptedAction::Leave]) / kMinutes;
    EXPECT_GE(leaves, 0.4);
    EXPECT_LE(leaves, 2.0);
    EXPECT_GE(double(totals[service::ScriptedAction::Status]) / kMinutes, 0.5);
    EXPECT_GT(totals[service::ScriptedAction::Avatar], 0);
}

TEST(ScriptedPlan, RateSetsThePaceAndZeroStopsIt)
{
    struct Case {
        double chatPerMinute;
        bool rejoin;
    };
    for (const Case c : {Case{60, true}, Case{600, false}, Case{0.5, true}}) {
        SCOPED_TRACE(c.chatPerMinute);
        const service::ScriptedPlan plan(c.chatPerMinute, c.rejoin);
        QRandomGenerator random(7);
        qint64 clockMs = 0;
        int chats = 0, leaves = 0;
        for (int i = 0; i < 20000; ++i) {
            const service::ScriptedStep step = plan.next(random);
            clockMs += step.delayMs;
            chats += step.action == service::ScriptedAction::Chat;
            leaves += step.action == service::ScriptedAction::Leave;
        }
        const double perMinute = chats / (clockMs / 60000.0);
        EXPECT_NEAR(perMinute, c.chatPerMinute, c.chatPerMinute * 0.1);
        const double leavesPerMinute = leaves / (clockMs / 60000.0);
        // A fast talker still stays for minutes at a time.
        EXPECT_LE(leavesPerMinute, c.rejoin ? 0.3 : 0.0);
    }
    EXPECT_FALSE(service::ScriptedPlan(0).active());
}

TEST(ScriptedUserLines, MessagesCarryTheUsersOwnAvatar)
{
    QSet<QString> avatars;
    for (quint32 seed = 1; seed <= 44; ++seed) {
        service::ScriptedUserOptions o;
        o.room = 5;
        o.name = service::botName(int(seed) - 1);
        o.seed = seed;
        const service::ScriptedUser user(o);
        const QString line = user.chatLine("hello");
        EXPECT_EQ(wire::field(line, wire::fi, 3), QString::number(user.avatar()));
        EXPECT_EQ(wire::field(line, wire::fi, 0), o.name);
        EXPECT_EQ(wire::field(line, wire::se, 1), "5");
        avatars.insert(wire::field(line, wire::fi, 3));
    }
    // Never the default picture, and no two alike among 44 of them.
    EXPECT_EQ(avatars.size(), 44);
    EXPECT_FALSE(avatars.contains("0"));
}

TEST(DemoSeed, DemoRoomHasAnAccountOfEveryRankAndIsSeededOnce)
{
    QTemporaryDir dir;
    service::Store store;
    ASSERT_TRUE(store.open(dir.filePath("demo.db")));
    QString error;
    ASSERT_TRUE(service::seedDemo(store, &error)) << error.toStdString();
    const auto room = store.room(service::kDemoRoom);
    ASSERT_TRUE(room.has_value());
    EXPECT_EQ(room->controlPort, service::kDemoControlPort);
    QSet<int> ranks;
    for (const service::Account &a : store.accounts(service::kDemoRoom))
        ranks.insert(a.rank);
    EXPECT_EQ(ranks, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(store.registeredNamePassword(service::kDemoRegisteredName), service::kDemoRegisteredPassword);

    // A second start keeps what the room's staff changed.
    ASSERT_TRUE(store.removeAccount(service::kDemoRoom, "Member"));
    ASSERT_TRUE(service::seedDemo(store, &error));
    EXPECT_FALSE(store.account(service::kDemoRoom, "Member").has_value());
}

TEST(DemoSeed, TheSalesRoomOfTheDirectoryIsThereAndComesBackToAnOlderDatabase)
{
    QTemporaryDir dir;
    service::Store store;
    ASSERT_TRUE(store.open(dir.filePath("demo.db")));
    QString error;
    ASSERT_TRUE(service::seedDemo(store, &error)) << error.toStdString();
    auto sales = store.room(service::kDemoSalesRoom);
    ASSERT_TRUE(sales.has_value());
    // The directory's menu opens room 15003 on port 15003.
    EXPECT_EQ(sales->number, 15003);
    EXPECT_EQ(sales->controlPort, 15003);
    EXPECT_EQ(sales->settings.value(1), QStringLiteral("Sales Room"));
    EXPECT_EQ(sales->settings.value(0), QStringLiteral("غرفة المبيعات"));
    const auto rooms = service::demoRooms();
    EXPECT_TRUE(rooms.contains(std::pair<int, quint16>{15003, 15003}));
    EXPECT_TRUE(rooms.contains(std::pair<int, quint16>{service::kDemoRoom, service::kDemoControlPort}));

    // A demo database made before the sales room existed gets it at the next start,
    // and its demo room stays as it was.
    ASSERT_TRUE(store.removeRoom(service::kDemoSalesRoom));
    ASSERT_TRUE(store.removeAccount(service::kDemoRoom, "Member"));
    ASSERT_TRUE(service::seedDemo(store, &error)) << error.toStdString();
    EXPECT_TRUE(store.room(service::kDemoSalesRoom).has_value());
    EXPECT_FALSE(store.account(service::kDemoRoom, "Member").has_value());
}

TEST(DemoSeed, PanelShowsEveryDemoAccountOnceUnderItsOwnName)
{
    QTemporaryDir dir;
    service::Store store;
    ASSERT_TRUE(store.open(dir.filePath("demo.db")));
    QString error;
    ASSERT_TRUE(service::seedDemo(store, &error)) << error.toStdString();
    // The panel puts its owner row "Master" on top of the page's accounts: that row is
    // the room's owner, and no other row may carry its name.
    const admin::AccountList list =
        admin::parseAccountList(service::accounts::accountPageLines(store.accounts(service::kDemoRoom)));
    QStringList names;
    for (const admin::AccountRow &row : list.rows)
        names << row.name.toLower();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(' ').toStdString();
    const auto owner = store.account(service::kDemoRoom, "Master");
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->rank, 6);
    EXPECT_EQ(store.room(service::kDemoRoom)->settings.value(2), QStringLiteral("Master"));
}

} // namespace
} // namespace tarnelo::test
