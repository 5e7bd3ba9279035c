// Scripted users and the demo seed.
#include "servicetest.h"

#include <QSet>
#include <QTemporaryDir>

#include <demo.h>
#include <store.h>

namespace tarnelo::test {
namespace {

class BotsTest : public ServiceTest {
protected:
    QStringList serviceArgs() const override { return {"--bots", "4", "--rate", "25"}; }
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

} // namespace
} // namespace tarnelo::test
