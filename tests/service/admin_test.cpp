// The admin command line, and a user coming back while the service still holds the
// old connection.
#include "servicetest.h"

namespace tarnelo::test {
namespace {

// AdminTest adds nothing to ServiceTest, so each test gets a fresh running service and its room
// with no accounts.
class AdminTest : public ServiceTest {};

// The commands run in order against one database, so later cases see earlier results: "Ali"
// already exists when the differently cased "ali" is refused, and the final list shows whether the
// refused commands left anything behind.
TEST_F(AdminTest, CommandsChangeTheRoomAndBadOnesFailWithoutChanges)
{
    const QString r = service.roomText();
    struct Case {
        QStringList args;
        bool ok;
        // An empty string is contained in any output, so cases with "" check only the success
        // flag.
        const char *expectInOutput;
    };
    const std::vector<Case> cases = {
        {{"account", "add", r, "Ali", "secret", "2"}, true, "ok"},
        {{"account", "add", r, "ali", "other", "1"}, false, ""}, // the same name in another case
        {{"account", "add", r, "Bad", "pw", "12"}, false, "rank"},
        {{"account", "add", r, "Bad", "pw", "2", "--privileges", "111"}, false, "15"},
        {{"account", "add", "7", "Ali", "secret", "2"}, false, "room"},
        {{"account", "list", r}, true, "Ali rank 2"},
        {{"room", "set", r, "53", "x"}, false, "slot"},
        {{"room", "set", r, "15", "#102030"}, true, "ok"},
        {{"room", "add", r}, false, "exists"},
        {{"ban", "add", r, "shoe", "x"}, false, "name, machine or address"},
        {{"ban", "add", r, "address", "10.0.0.9", "--minutes", "30"}, true, "ban "},
        {{"ban", "list", r}, true, "address 10.0.0.9"},
        {{"name", "add", "Reg", "pw"}, true, "ok"},
        {{"list"}, true, "account Ali rank 2 password secret"},
        {{"frobnicate"}, false, ""},
        {{"help"}, true, "account add ROOM NAME PASSWORD RANK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto result = service.admin(c.args);
        EXPECT_EQ(result.ok(), c.ok) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains(QString::fromLatin1(c.expectInOutput))) << result.output.toStdString();
    }
    // Exactly one "account " line means the refused "ali" and "Bad" adds stored nothing.
    const auto list = service.admin({"list"});
    EXPECT_EQ(list.output.count("account "), 1) << list.output.toStdString();
    const auto room = service.admin({"room", "list"});
    EXPECT_TRUE(room.output.contains(QStringLiteral("room %1 ").arg(r)));
}

TEST_F(AdminTest, BanAndUnbanTakeEffectWhileTheServiceRuns)
{
    const QString r = service.roomText();
    const auto added = service.admin({"ban", "add", r, "name", "Sami"});
    ASSERT_TRUE(added.ok());
    LineClient c;
    ASSERT_TRUE(c.connectTo(service.controlPort()));
    // While the name ban exists, the login is refused with "*Mr2*" instead of reaching the room.
    EXPECT_EQ(c.login(as("Sami")), "*Mr2*");
    // Lifting the ban needs the id printed by the add command, read as the second space-separated
    // word of its trimmed output.
    const QString id = added.out.trimmed().section(' ', 1, 1);
    ASSERT_TRUE(service.admin({"ban", "del", id}).ok());
    // Entering right after the deletion shows the ban is lifted without restarting the service.
    auto in = enter("Sami");
    EXPECT_TRUE(in->connected());
}

class GhostTest : public ServiceTest {
protected:
    // Connections count as stale after half the idle time (3 s here).
    QStringList serviceArgs() const override { return {"--idle-timeout", "6"}; }
};

TEST_F(GhostTest, ComingBackOverAStaleConnectionEndsItSoTheNextAttemptGetsIn)
{
    auto old = enter("Sami");
    auto other = enter("Huda");
    // Fresh: the second login of the same user is refused and the first stays.
    LineClient early;
    ASSERT_TRUE(early.connectTo(service.controlPort()));
    // "*Mr1*" is the answer when the name is already in the room; the first connection must
    // survive the attempt.
    EXPECT_EQ(early.login(as("Sami")), "*Mr1*");
    EXPECT_TRUE(old->connected());

    // Silent for a while, as a connection whose other end has gone away.
    const qsizetype fo = other->count();
    // Thirty-five pauses of about 100 ms wait roughly 3.5 s, past the 3 s stale mark; the acks
    // keep "other" active while "old" sends nothing.
    for (int i = 0; i < 35; ++i) {
        other->send("**ChAck**" + sep());
        waitUntil([] { return false; }, 100);
    }
    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    // This attempt is still refused, but it makes the service end the stale connection.
    EXPECT_EQ(again.login(as("Sami")), "*Mr1*");
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Sami*Sfile*1";
    // Both the remaining member and the old client itself must receive the leave notice naming
    // Sami.
    EXPECT_TRUE(other->waitForLine(leave, fo));
    EXPECT_TRUE(old->waitForLine(leave)) << "the stale client is told it is out";
    EXPECT_TRUE(old->waitDisconnected());

    // With the stale connection gone, a third attempt enters the room.
    LineClient last;
    ASSERT_TRUE(last.connectTo(service.controlPort()));
    EXPECT_EQ(last.login(as("Sami")), "*MRoom*");
}

} // namespace
} // namespace tarnelo::test
