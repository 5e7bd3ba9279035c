// What belongs to whom: a profile to its registered name (the same in every room), a
// shared room password to the owner's rank.
#include "servicetest.h"

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

// Profile change line with eleven fields: the real name first, an empty eighth field and the
// sender's own name tenth.
QString profileLine(const QString &own, const QString &realName)
{
    LineBuilder b("**change(account)**", wire::sfile2);
    b.add(realName).add("gender").add("birth").add("place").add("town").add("single").add("work");
    b.add("").add("about").add(own).add("mood");
    return b.build();
}

// Line asking to change a room password: current, new, an empty field, room, sender and sender's
// machine.
QString rankPasswordLine(const QString &current, const QString &next, const QString &room, const QString &own)
{
    return LineBuilder("**change(Password)admin**", wire::sfile2)
        .add(current)
        .add(next)
        .add("")
        .add(room)
        .add(own)
        .add(machineFor(own))
        .build();
}

class OwnershipTest : public ServiceTest {
protected:
    // Takes the text between the `*En(07)*` and `*En(08)*` markers of the profile page; an empty
    // result means no saved name.
    QString realNameOn(const QString &name)
    {
        const QString page = pageText(service.webBase() + "get-setting-colorNo.php?name=" + name);
        return page.section("*En(07)*", 1).section("*En(08)*", 0, 0);
    }
    // The reply to a password line.
    QString answer(LineClient &c, const QString &line)
    {
        const qsizetype from = c.count();
        c.send(line);
        QString token;
        waitUntil([&] {
            for (const QString &l : c.lines().mid(from))
                if (wire::messageToken(l).contains("CHANGE_")) {
                    token = wire::messageToken(l);
                    return true;
                }
            return false;
        });
        return token;
    }
    // Logs in on a fresh connection only for the reply token; the connection closes when `c` goes
    // out of scope.
    QString loginToken(LoginFields f)
    {
        LineClient c;
        EXPECT_TRUE(c.connectTo(service.controlPort()));
        return c.login(f);
    }
};

TEST_F(OwnershipTest, OnlyANameWithItsOwnPasswordSavesAProfileGuestsHaveNone)
{
    const QString r = service.roomText();
    admin({"name", "add", "Nour", "nourpw"});
    admin({"account", "add", r, "Owner", "ownerpw", "6"});
    admin({"room", "password", r, "1", "members1"});
    LoginFields nf = as("Nour");
    nf.namePassword = "nourpw";
    auto nour = enter(nf);
    LoginFields of = as("Owner");
    of.roomPassword = "ownerpw";
    auto owner = enter(of);
    auto guest = enter("Sami");
    LoginFields mf = as("Huda");
    mf.roomPassword = "members1";
    auto member = enter(mf);

    struct Case {
        LineClient *from;
        QString name;
        bool kept;
    };
    const Case cases[] = {
        {nour.get(), "Nour", true},
        {owner.get(), "Owner", true},
        {guest.get(), "Sami", false},
        // A member by the room's shared password: the name is anybody's.
        {member.get(), "Huda", false},
    };
    for (const Case &c : cases) {
        c.from->send(profileLine(c.name, "Real " + c.name));
        // Sent before this probe, handled before its echo.
        const QString probe = LineBuilder("**Writing(Pub)**", wire::sfile).add(c.name).add(r).build();
        const qsizetype from = c.from->count();
        c.from->send(probe);
        ASSERT_TRUE(c.from->waitForLine(probe, from));
        // Only names with their own password keep the real name; for the others the page shows
        // nothing.
        EXPECT_EQ(realNameOn(c.name), c.kept ? "Real " + c.name : QString()) << c.name.toStdString();
    }
}

TEST_F(OwnershipTest, SharedRoomPasswordsChangeOnlyAtTheOwnersRank)
{
    const QString r = service.roomText();
    admin({"room", "password", r, "1", "members1"});
    admin({"room", "password", r, "6", "owners66"});
    admin({"account", "add", r, "Ali", "alipw1", "1"});
    LoginFields member = as("Sami");
    member.roomPassword = "members1";
    auto sami = enter(member);
    // A member who came in with the shared password cannot change it for everybody.
    EXPECT_EQ(answer(*sami, rankPasswordLine("members1", "mine2", r, "Sami")), "*NOT_CHANGE_ADMIN*");
    LoginFields other = as("Omar");
    other.roomPassword = "members1";
    // The old shared password still admits, and the asked-for one does not, so nothing was
    // changed.
    EXPECT_EQ(loginToken(other), "*MRoom*");
    other.roomPassword = "mine2";
    EXPECT_NE(loginToken(other), "*MRoom*");

    // A member account changes its own.
    LoginFields ali = as("Ali");
    ali.roomPassword = "alipw1";
    auto aliClient = enter(ali);
    // An account of rank 1 may change its own password.
    EXPECT_EQ(answer(*aliClient, rankPasswordLine("alipw1", "alipw2", r, "Ali")), "*OK_CHANGE_ADMIN*");

    // The owner's rank changes the shared password it came in with.
    LoginFields boss = as("Boss");
    boss.roomPassword = "owners66";
    auto bossClient = enter(boss);
    // Boss has no account; the shared rank 6 password alone allows changing it.
    EXPECT_EQ(answer(*bossClient, rankPasswordLine("owners66", "owners77", r, "Boss")), "*OK_CHANGE_ADMIN*");
    LoginFields next = as("Boss2");
    next.roomPassword = "owners77";
    // A new login with the new shared password enters the room.
    EXPECT_EQ(loginToken(next), "*MRoom*");
}

} // namespace
} // namespace tarnelo::test
