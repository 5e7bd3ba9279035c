// Login replies of the service, one case per refusal condition.
#include "servicetest.h"

#include <session/connectionform.h>

namespace tarnelo::test {
namespace {

// One row of the table. Each row runs on a fresh connection against the service prepared in SetUp.
struct LoginCase {
    const char *label;
    // Edits the default fields; every row sets the name, and the fields it leaves alone keep their
    // defaults.
    std::function<void(LoginFields &)> change;
    QString expectedLine; // "%1" stands for the room; empty: only the token counts
    // Checked only when expectedLine is empty, as for the one-letter name, whose full reply line
    // is not compared.
    QString expectedToken;
};

class LoginTable : public ServiceTest {
protected:
    void SetUp() override
    {
        // Must run first: the service has to be up before the admin commands below change its
        // room.
        ServiceTest::SetUp();
        const QString r = service.roomText();
        admin({"account", "add", r, "Ali", "secret", "2"});
        // machineFor yields only hex digits, so no test client's machine can equal this lock. The
        // right password therefore still gets *Master-Error*.
        admin({"account", "add", r, "Locked", "lockpw", "1", "--lock", "SOMEOTHERMACHINE"});
        admin({"name", "add", "Reg", "regpw"});
        // Rank 1 comes with this password; the matching row expects 1 in the middle field of its
        // *MRoom* reply.
        admin({"room", "password", r, "1", "roompw"});
        admin({"ban", "add", r, "name", "Banned"});
        admin({"ban", "add", r, "address", "10.9.8.7"});
        // Given room 0 rather than r. The row for this machine expects *Mr7*, not the *Mr2* that
        // the room bans give.
        admin({"ban", "add", "0", "machine", machineFor("Exiled")});
        // One minute outlasts the test, so Expired still gets *Mr2*.
        admin({"ban", "add", r, "name", "Expired", "--minutes", "1"});
    }
};

TEST_F(LoginTable, EachConditionGetsItsReply)
{
    // Accepted rows answer *MRoom* with the rank in the middle EnT field: 0 for visitors, 2 for
    // Ali, 1 for the room password. Refusals are a token alone, except name kicks, which echo the
    // name as the service cleaned it: "Sa  mi" comes back as "Sa mi", "50%off" as "50off",
    // "AbSf(01)le" as "Ab".
    const std::vector<LoginCase> cases = {
        {"visitor",
         [](LoginFields &f) { f.name = "Visitor"; },
         "*MRoom*" + sep() + "<EnT(0)>000000000000000<EnT(1)>0<EnT(2)>",
         {}},
        {"account with its password",
         [](LoginFields &f) { f.name = "Ali", f.roomPassword = "secret"; },
         "*MRoom*" + sep() + "<EnT(0)>111111         <EnT(1)>2<EnT(2)>",
         {}},
        {"account name typed in other case",
         [](LoginFields &f) { f.name = "ALI", f.roomPassword = "secret"; },
         "*MRoom*" + sep() + "<EnT(0)>111111         <EnT(1)>2<EnT(2)>",
         {}},
        {"account without password", [](LoginFields &f) { f.name = "Ali"; }, "*Mr1RR*" + sep(), {}},
        {"account with wrong password",
         [](LoginFields &f) { f.name = "Ali", f.roomPassword = "nope"; },
         "*Master-Error*" + sep(),
         {}},
        {"locked account from another machine",
         [](LoginFields &f) { f.name = "Locked", f.roomPassword = "lockpw"; },
         "*Master-Error*" + sep(),
         {}},
        {"registered name without name password", [](LoginFields &f) { f.name = "Reg"; }, "*Mr1RR*" + sep(), {}},
        {"registered name, wrong name password",
         [](LoginFields &f) { f.name = "Reg", f.namePassword = "x"; },
         "*Master-Error*" + sep(),
         {}},
        {"registered name with its password",
         [](LoginFields &f) { f.name = "Reg", f.namePassword = "regpw"; },
         "*MRoom*" + sep() + "<EnT(0)>000000000000000<EnT(1)>0<EnT(2)>",
         {}},
        {"name password for a name nobody registered",
         [](LoginFields &f) { f.name = "Nobody", f.namePassword = "x"; },
         "*Master-Error*" + sep(),
         {}},
        {"room password of rank 1",
         [](LoginFields &f) { f.name = "Guest", f.roomPassword = "roompw"; },
         "*MRoom*" + sep() + "<EnT(0)>               <EnT(1)>1<EnT(2)>",
         {}},
        {"wrong room password",
         [](LoginFields &f) { f.name = "Guest", f.roomPassword = "nope"; },
         "*Master-Error*" + sep(),
         {}},
        {"banned name", [](LoginFields &f) { f.name = "Banned"; }, "*Mr2*" + sep(), {}},
        {"banned name in other case", [](LoginFields &f) { f.name = "BANNED"; }, "*Mr2*" + sep(), {}},
        {"ban that has not run out", [](LoginFields &f) { f.name = "Expired"; }, "*Mr2*" + sep(), {}},
        {"machine banned from the program", [](LoginFields &f) { f.name = "Exiled"; }, "*Mr7*" + sep(), {}},
        {"unknown version hash",
         [](LoginFields &f) { f.name = "Old", f.version = "0123456789abcdef"; },
         "**new(version)**" + sep(),
         {}},
        {"foreign client tag", [](LoginFields &f) { f.name = "Other", f.clientTag = "OTHERCL"; }, "*Mr7*" + sep(), {}},
        {"digest that does not fit the machine",
         [](LoginFields &f) { f.name = "Forger", f.digest = "00"; },
         "*Mr7*" + sep(),
         {}},
        {"another room's number", [](LoginFields &f) { f.name = "Lost", f.room = "1"; }, "*Mrss*" + sep(), {}},
        {"name with a leading space",
         [](LoginFields &f) { f.name = " Sami"; },
         "*Mr(Kick)RR*" + sep() + "fi(00)leSamifi(01)le",
         {}},
        {"one-letter name", [](LoginFields &f) { f.name = "S"; }, {}, "*Mr(Kick)RR*"},
        {"name with a field marker",
         [](LoginFields &f) { f.name = "AbSf(01)le"; },
         "*Mr(Kick)RR*" + sep() + "fi(00)leAbfi(01)le",
         {}},
        {"name with a percent sign",
         [](LoginFields &f) { f.name = "50%off"; },
         "*Mr(Kick)RR*" + sep() + "fi(00)le50offfi(01)le",
         {}},
        {"name with two spaces",
         [](LoginFields &f) { f.name = "Sa  mi"; },
         "*Mr(Kick)RR*" + sep() + "fi(00)leSa mifi(01)le",
         {}},
        {"Arabic name",
         [](LoginFields &f) { f.name = QStringLiteral("سامي"); },
         "*MRoom*" + sep() + "<EnT(0)>000000000000000<EnT(1)>0<EnT(2)>",
         {}},
    };
    for (const LoginCase &c : cases) {
        SCOPED_TRACE(c.label);
        LoginFields f = as(QString());
        c.change(f);
        // A fresh client per row, so the reply this row checks is always its first line received.
        LineClient client;
        ASSERT_TRUE(client.connectTo(service.controlPort()));
        const QString token = client.login(f);
        ASSERT_FALSE(token.isEmpty()) << "no reply";
        const QString first = client.lines().first();
        if (!c.expectedLine.isEmpty())
            EXPECT_EQ(first.toStdString(), c.expectedLine.toStdString());
        else
            EXPECT_EQ(token.toStdString(), c.expectedToken.toStdString());
        // Any token but *MRoom* is a refusal and must close the connection; an accepted row must
        // go on to *MrROpE3*.
        if (token != QLatin1String("*MRoom*"))
            EXPECT_TRUE(client.waitDisconnected()) << "a refused connection is closed";
        else
            EXPECT_TRUE(client.waitFor("*MrROpE3*").has_value());
    }
}

TEST_F(ServiceTest, AcceptedLoginAnswersOnceThenAnnouncesTheJoinToOthersOnly)
{
    auto first = enter("Sami");
    auto second = std::make_unique<LineClient>();
    ASSERT_TRUE(second->connectTo(service.controlPort()));
    // Taken before Huda logs in, so the join record is searched for only among lines after it.
    const qsizetype before = first->count();
    ASSERT_TRUE(second->enter(as("Huda")));

    const QStringList mine = second->lines();
    // Exactly the accepted reply and *MrROpE3*; a join record for itself would make three.
    ASSERT_EQ(mine.size(), 2) << mine.join('\n').toStdString();
    EXPECT_EQ(wire::messageToken(mine[0]), "*MRoom*");
    EXPECT_EQ(mine[1], "*MrROpE3*" + sep());

    const auto join = first->waitFor("**MeMo()**", before);
    ASSERT_TRUE(join.has_value());
    const QString record = first->lines()[*join];
    EXPECT_EQ(wire::field(record, wire::sf, 0), "Huda");
    // Address and machine travel as opaque values, never the real ones.
    EXPECT_NE(wire::field(record, wire::sf, 2), machineFor("Huda"));
    EXPECT_FALSE(wire::field(record, wire::sf, 2).isEmpty());
    EXPECT_EQ(wire::field(record, wire::sf, 6), "3");  // icon
    EXPECT_EQ(wire::field(record, wire::sf, 11), "0"); // rank
    // The same fifteen zeros as in a visitor's *MRoom* reply.
    EXPECT_EQ(wire::field(record, wire::sf, 12), "000000000000000");
    EXPECT_EQ(wire::field(record, wire::sf, 13), "0"); // mic
    EXPECT_EQ(wire::field(record, wire::sf, 25), service.roomText());
    // Field 25, the room, is the last value; the record ends with the marker after it.
    EXPECT_TRUE(record.endsWith("Sf(26)le"));
    // The joining client never gets its own join record.
    EXPECT_TRUE(second->linesWithToken("**MeMo()**").isEmpty());
}

TEST_F(ServiceTest, SameNameFromAnotherMachineOrTheSameMachineIsRefused)
{
    auto inside = enter("Sami");
    LineClient other;
    ASSERT_TRUE(other.connectTo(service.controlPort()));
    LoginFields f = as("sami"); // names are one person whatever the letter case
    // Differs from machineFor("sami"), so this is the case of the same name from another machine.
    f.machine = "ANOTHERMACHINE";
    EXPECT_EQ(other.login(f), "*Mr0*");

    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    // Same name and the same derived machine as the session inside: a different refusal, *Mr1*.
    EXPECT_EQ(again.login(as("Sami")), "*Mr1*");
    // The one inside stays.
    EXPECT_TRUE(inside->connected());
    // No leave record reached the one inside, so neither refusal ended its session.
    EXPECT_TRUE(inside->linesWithToken("**MrM**()").isEmpty());
}

TEST_F(ServiceTest, FullRoomRefusesVisitorsButNotTheOwner)
{
    const QString r = service.roomText();
    // After this setting Sami alone fills the room: Huda is refused with *Mr4*, while the rank 6
    // account below still enters.
    admin({"room", "set", r, "4", "1"});
    admin({"account", "add", r, "Boss", "bosspw", "6"});
    auto first = enter("Sami");
    LineClient second;
    ASSERT_TRUE(second.connectTo(service.controlPort()));
    EXPECT_EQ(second.login(as("Huda")), "*Mr4*");
    LoginFields boss = as("Boss");
    boss.roomPassword = "bosspw";
    auto owner = enter(boss);
    // The owner's reply carries its rank, 6, and fifteen 1s in field 0 where a visitor has fifteen
    // 0s.
    EXPECT_EQ(wire::field(owner->lines()[0], wire::ent, 1), "6");
    EXPECT_EQ(wire::field(owner->lines()[0], wire::ent, 0), "111111111111111");
}

TEST_F(ServiceTest, LockedRoomGivesItsReasonToThoseItKeepsOut)
{
    const QString r = service.roomText();
    admin({"room", "set", r, "42", "1"});
    // The text set here comes back to each refused visitor inside its *Mr5* reply, Arabic
    // included.
    admin({"room", "set", r, "43", "مغلقة للصيانة"});
    // This password lets members in while the room keeps Visitor out.
    admin({"room", "password", r, "1", "members"});
    LineClient visitor;
    ASSERT_TRUE(visitor.connectTo(service.controlPort()));
    visitor.login(as("Visitor"));
    EXPECT_EQ(visitor.lines().value(0), "*Mr5*" + sep() + QStringLiteral("<EnT(0)>مغلقة للصيانة<EnT(1)>"));

    LoginFields member = as("Member");
    member.roomPassword = "members";
    enter(member);

    admin({"room", "set", r, "42", "2"}); // gate: administrators only
    LineClient late;
    ASSERT_TRUE(late.connectTo(service.controlPort()));
    LoginFields member2 = as("Member2");
    member2.roomPassword = "members";
    // With the gate raised, the member password is refused as well, with the same *Mr5* token.
    EXPECT_EQ(late.login(member2), "*Mr5*");
}

TEST_F(ServiceTest, LinesBeforeTheLoginAreIgnoredAndTheLoginStillWorks)
{
    LineClient c;
    ASSERT_TRUE(c.connectTo(service.controlPort()));
    // A chat line sent before any login must get no answer; the login after it still succeeds.
    c.send("**Msg(All)**" + sep() + "Se(00)nDhelloSe(01)nD" + service.roomText() + "Se(02)nD");
    c.send("garbage without separator");
    EXPECT_EQ(c.login(as("Sami")), "*MRoom*");
    EXPECT_EQ(wire::messageToken(c.lines()[0]), "*MRoom*");
}

} // namespace
} // namespace tarnelo::test
