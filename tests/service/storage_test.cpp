// What the service stores survives a restart and a crash.
#include "servicetest.h"

#include <store.h>

namespace tarnelo::test {
namespace {

// Adds nothing to ServiceTest, so each test starts on the fresh service that SetUp starts.
class StorageTest : public ServiceTest {};

TEST_F(StorageTest, AccountsAndBansSurviveARestart)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Ali", "secret", "3"});
    admin({"ban", "add", r, "name", "Banned"});
    // The restart comes only after both admin calls have reported success, so anything missing
    // afterwards was lost across the restart.
    ASSERT_TRUE(service.restart()) << service.output().toStdString();

    LineClient ali;
    ASSERT_TRUE(ali.connectTo(service.controlPort()));
    LoginFields f = as("Ali");
    f.roomPassword = "secret";
    // The rank "3" given when the account was created must come back in ent field 1 of the first
    // line.
    EXPECT_EQ(ali.login(f), "*MRoom*");
    EXPECT_EQ(wire::field(ali.lines()[0], wire::ent, 1), "3");
    LineClient banned;
    ASSERT_TRUE(banned.connectTo(service.controlPort()));
    // "*Mr2*" is the refusal a banned login gets, the same answer a machine ban produces.
    EXPECT_EQ(banned.login(as("Banned")), "*Mr2*");
}

TEST_F(StorageTest, BanAndSettingsMadeInTheRoomSurviveACrash)
{
    const QString r = service.roomText();
    // Rank 4 account whose ban and settings orders the test expects to take effect.
    admin({"account", "add", r, "Mod", "modpw", "4"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    auto target = enter("Troll");
    // The order names the target and its real machine, and the moderator with his own machine. The
    // other values are passed as they stand.
    const QString ban = wire::LineBuilder("**Block(ID)**", wire::sfile2)
                            .add("Troll")
                            .add(machineFor("Troll"))
                            .add("cpu")
                            .add(r)
                            .add("Mod")
                            .add(machineFor("Mod"))
                            .add("-1")
                            .add("123456")
                            .add("236")
                            .build();
    mod->send(ban);
    const QString voice = wire::LineBuilder("**Voice(Setting)**", wire::sfile)
                              .add("1")
                              .add("10")
                              .add("20")
                              .add("30")
                              .add("40")
                              .add("50")
                              .add(r)
                              .add("Mod")
                              .build();
    mod->send(voice);
    // Both have been answered once they come back to the sender.
    ASSERT_TRUE(mod->waitForLine(voice));
    // The kill waits for the voice echo and for the target's disconnection, so it hits a service
    // that has already acted on both orders.
    EXPECT_TRUE(target->waitDisconnected());
    // A kill, not an orderly stop: after restart the service must find what was stored at that
    // instant.
    service.kill();
    ASSERT_TRUE(service.restart()) << service.output().toStdString();

    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    // A new name on the banned machine shows the ban holds the machine, not just the name.
    LoginFields tf = as("Troll2"); // another name, the same machine
    tf.machine = machineFor("Troll");
    EXPECT_EQ(again.login(tf), "*Mr2*");
    const auto listed = service.admin({"ban", "list", r});
    EXPECT_TRUE(listed.output.contains("machine " + machineFor("Troll"))) << listed.output.toStdString();

    // The new talk policy and durations are the room's settings now.
    service::Store store;
    // Opens the service's database directly through Store to read the room's stored settings list.
    ASSERT_TRUE(store.open(service.dbPath()));
    const auto room = store.room(service.room());
    ASSERT_TRUE(room.has_value());
    // The six voice values keep their order and fill settings positions 23 to 28.
    EXPECT_EQ(room->settings.mid(23, 6), (QStringList{"1", "10", "20", "30", "40", "50"}));
}

// The room's settings are what the administrators sent, whatever the editor would
// have let them type; only a value that would split the settings page is refused.
TEST_F(StorageTest, SettingsAreKeptAsTheyCome)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Owner", "ownerpw", "4"});
    LoginFields of = as("Owner");
    of.roomPassword = "ownerpw";
    auto owner = enter(of);
    const QString title(101, QLatin1Char('t'));
    const QString design = wire::LineBuilder("**Design(Setting)**", wire::sfile2)
                               .add("not a colour")
                               .add("clRed")
                               .add("")
                               .add("")
                               .add("")
                               .add("15")
                               .add("1")
                               .add(title)
                               .add("Hi")
                               .add("1")
                               .add(r)
                               .add("Owner")
                               .build();
    const QString voice = wire::LineBuilder("**Voice(Setting)**", wire::sfile)
                              .add("0")
                              .add("99999")
                              .add("12x")
                              .add("")
                              .add("")
                              .add("")
                              .add(r)
                              .add("Owner")
                              .build();
    owner->send(design);
    owner->send(voice);
    ASSERT_TRUE(owner->waitForLine(design));
    ASSERT_TRUE(owner->waitForLine(voice));
    // The carriage return inside the value is what gets this line refused; it must not be echoed
    // back.
    const QString broken = wire::LineBuilder("**Private(Setting)**", wire::sfile)
                               .add("1\r2")
                               .add(r)
                               .add("Owner")
                               .build();
    owner->send(broken);
    // A valid line sent after the broken one; its echo shows the broken line has been handled, so
    // its absence can then be checked.
    const QString after = wire::LineBuilder("**Private(Setting)**", wire::sfile).add("2").add(r).add("Owner").build();
    owner->send(after);
    ASSERT_TRUE(owner->waitForLine(after));
    EXPECT_FALSE(owner->lines().contains(broken));

    service::Store store;
    ASSERT_TRUE(store.open(service.dbPath()));
    const auto room = store.room(service.room());
    ASSERT_TRUE(room.has_value());
    // Each value is stored as sent, "not a colour" included. Position 37 holds "2" from the later
    // line, not the refused "1\r2".
    EXPECT_EQ(room->settings.value(14), "not a colour");
    EXPECT_EQ(room->settings.value(19), "15");
    EXPECT_EQ(room->settings.value(21), title);
    EXPECT_EQ(room->settings.mid(24, 2), (QStringList{"99999", "12x"}));
    EXPECT_EQ(room->settings.value(37), "2");
}

} // namespace
} // namespace tarnelo::test
