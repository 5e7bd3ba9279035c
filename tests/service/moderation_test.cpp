// Mutes: what a muted user may still do, and that a mute outlives the connection.
#include "servicetest.h"

#include <QRegularExpression>
#include <algorithm>

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

QString chat(const QString &name, const QString &room, const QString &text)
{
    const QString body =
        LineBuilder(QString(), wire::fi).add(name).add("#000000").add(text).add("1").add("0").add("0").fields();
    return LineBuilder("**Msg(All)**", wire::se).add(body).add(room).build();
}

QString muteLine(const QString &token, const QString &target, const QString &room, const QString &own,
                 const QString &secs, const QString &flags)
{
    LineBuilder b(token, wire::sfile2);
    b.add(target)
        .add(machineFor(target))
        .add("cpu")
        .add(room)
        .add(own)
        .add(machineFor(own))
        .add(secs)
        .add("1")
        .add("236");
    for (const QChar f : flags)
        b.add(QString(f));
    return b.build();
}

class MuteTest : public ServiceTest {};

TEST_F(MuteTest, MutedTextIsNotRelayedAndTheMuteSurvivesAReconnect)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "2"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    auto user = enter("Sami");

    const QString mute = muteLine("**Mute(01)**", "Sami", r, "Mod", "600", "1000");
    mod->send(mute);
    ASSERT_TRUE(user->waitForOrder(mute, "Mod"));

    // The muted text goes nowhere; a private line still does.
    qsizetype fm = mod->count();
    user->send(chat("Sami", r, "muted words"));
    const QString typing = LineBuilder("**Writing(Pub)**", wire::sfile).add("Sami").add(r).build();
    user->send(typing);
    ASSERT_TRUE(mod->waitForLine(typing, fm));
    EXPECT_EQ(mod->lines().mid(fm), QStringList{typing});

    // An early end-of-mute from the client itself is not believed.
    const QString early =
        LineBuilder("**Mute(Auto)**", wire::sfile2).add("Sami").add(machineFor("Sami")).add(r).build();
    user->send(early);

    // Coming back does not lift it: the join record shows the mute and its seconds.
    user->socket().abort();
    ASSERT_TRUE(mod->waitFor("**MrM**()", fm).has_value());
    fm = mod->count();
    auto back = enter("Sami");
    const auto join = mod->waitFor("**MeMo()**", fm);
    ASSERT_TRUE(join.has_value());
    const QString record = mod->lines()[*join];
    EXPECT_EQ(wire::field(record, wire::sf, 16), "1");
    EXPECT_EQ(wire::field(record, wire::sf, 17), "0");
    const int left = wire::field(record, wire::sf, 20).toInt();
    EXPECT_GT(left, 590);
    EXPECT_LE(left, 600);
    fm = mod->count();
    back->send(chat("Sami", r, "still muted"));
    back->send(typing);
    ASSERT_TRUE(mod->waitForLine(typing, fm));
    EXPECT_EQ(mod->lines().mid(fm), QStringList{typing});

    // The moderator lifts it.
    const QString unmute = muteLine("**Mute(00)**", "Sami", r, "Mod", "", "");
    mod->send(unmute);
    ASSERT_TRUE(back->waitForOrder(unmute, "Mod"));
    const QString free = chat("Sami", r, "free again");
    back->send(free);
    EXPECT_TRUE(mod->waitForLine(free, fm));
}

TEST_F(MuteTest, TimedMuteEndsByItselfAndTheClientsEndLineIsRelayed)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "2"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    const qsizetype joined = mod->count();
    auto user = enter("Sami");
    const auto record = mod->waitFor("**MeMo()**", joined);
    ASSERT_TRUE(record.has_value());
    mod->send(muteLine("**Mute(01)**", "Sami", r, "Mod", "1", "1111"));
    ASSERT_TRUE(user->waitFor("**Mute(01)**").has_value());
    waitUntil([] { return false; }, 1200);
    const qsizetype fm = mod->count(), fu = user->count();
    const QString over = LineBuilder("**Mute(Auto)**", wire::sfile2).add("Sami").add(machineFor("Sami")).add(r).build();
    user->send(over);
    // The others get the machine as their lists show it; the client itself its own.
    const QString seen = LineBuilder("**Mute(Auto)**", wire::sfile2)
                             .add("Sami")
                             .add(wire::field(mod->lines()[*record], wire::sf, 2))
                             .add(r)
                             .build();
    EXPECT_TRUE(mod->waitForLine(seen, fm));
    EXPECT_TRUE(user->waitForLine(over, fu));
    const QString words = chat("Sami", r, "talking again");
    user->send(words);
    EXPECT_TRUE(mod->waitForLine(words, fm));
}

QString order(const QString &token, const QString &target, const QString &room, const QString &own,
              const QString &secs = QStringLiteral("-1"), const QString &kind = QString())
{
    LineBuilder b(token, wire::sfile2);
    b.add(target).add(machineFor(target)).add("cpu-" + target).add(room).add(own).add(machineFor(own));
    if (token != QLatin1String("**kickout(00)**") && token != QLatin1String("**Mute(00)**"))
        b.add(secs).add("4321").add("98");
    if (!kind.isEmpty())
        b.add(kind);
    return b.build();
}

class BanTest : public ServiceTest {
protected:
    std::unique_ptr<LineClient> staff(const QString &name, const QString &rank)
    {
        admin({"account", "add", service.roomText(), name, "pw" + name, rank, "--privileges", "111111111111111"});
        LoginFields f = as(name);
        f.roomPassword = "pw" + name;
        return enter(f);
    }
    QString list(const QString &type)
    {
        return pageText(service.webBase() + "getBlock.php?room=" + service.roomText() + "&time=1&type=" + type);
    }
};

TEST_F(BanTest, BanListPagesServeTheBansInForceAndUnbanLiftsOneList)
{
    const QString r = service.roomText();
    auto mod = staff("Mod", "3");
    auto sara = enter("Sami");
    mod->send(order("**Block(ID)**", "Sami", r, "Mod", "3600"));
    ASSERT_TRUE(sara->waitDisconnected());
    // An absent user, banned by address from a list.
    auto huda = enter("Huda");
    huda->socket().abort();
    ASSERT_TRUE(mod->waitFor("**MrM**()").has_value());
    const qsizetype fm = mod->count();
    const QString absent = order("**Block(IP)**OF", "Huda", r, "Mod");
    mod->send(absent);
    ASSERT_TRUE(mod->waitFor("**Block(IP)**OF", fm).has_value());

    const QString machines = list("ID");
    const QString row = "&lt;0&gt;1&lt;1&gt;Sami&lt;2&gt;4321&lt;3&gt;98&lt;4&gt;Mod&lt;5&gt;";
    EXPECT_TRUE(machines.contains(row)) << machines.toStdString();
    // Machines show as the user list shows them, never the real ones.
    const QString hdd = machines.section("&lt;6&gt;", 1).section("&lt;7&gt;", 0, 0);
    EXPECT_TRUE(QRegularExpression("^m[0-9A-F]{20}$").match(hdd).hasMatch()) << hdd.toStdString();
    EXPECT_FALSE(machines.contains(machineFor("Sami")));
    const int remain = machines.section("&lt;8&gt;", 1).section("&lt;9&gt;", 0, 0).toInt();
    EXPECT_GT(remain, 3590);
    EXPECT_LE(remain, 3600);
    EXPECT_FALSE(machines.contains("Huda"));
    const QString addresses = list("IP");
    // The banned address as the user list shows it: opaque.
    const QString address = addresses.section("&lt;1&gt;Huda&lt;2&gt;", 1).section("&lt;3&gt;", 0, 0);
    EXPECT_TRUE(QRegularExpression("^a[0-9A-F]{20}$").match(address).hasMatch()) << addresses.toStdString();
    EXPECT_TRUE(addresses.contains("&lt;3&gt;98&lt;4&gt;Mod&lt;5&gt;"));
    EXPECT_FALSE(addresses.contains("127.0.0.1"));
    EXPECT_TRUE(addresses.contains("&lt;8&gt;-1&lt;9&gt;"));
    EXPECT_FALSE(addresses.contains("Sami"));

    // Both are refused at the door.
    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    EXPECT_EQ(again.login(as("Sami")), "*Mr2*");

    // Unbanning from the address list leaves the machine list alone.
    const qsizetype fu = mod->count();
    mod->send(order("**DelBlock()**", "Huda", r, "Mod", "-1", "IP"));
    ASSERT_TRUE(mod->waitFor("**DelBlock()**", fu).has_value());
    EXPECT_FALSE(list("IP").contains("Huda"));
    EXPECT_TRUE(list("ID").contains("Sami"));
    mod->send(order("**DelBlock()**", "Sami", r, "Mod", "-1", "ID"));
    ASSERT_TRUE(waitUntil([&] { return !list("ID").contains("Sami"); }));
    auto back = enter("Sami");
    EXPECT_TRUE(back->connected());
    EXPECT_EQ(pageText(service.webBase() + "getBlock.php?room=" + r + "&type=XX"),
              pageText(service.webBase() + "nothing"));
}

TEST_F(BanTest, OrdersNeedTheRankAboveTheTargetAndMastersCannotActOnEachOther)
{
    const QString r = service.roomText();
    auto master = staff("Master", "4");
    auto girl = staff("Girl", "5");
    auto admin2 = staff("Adm", "2");
    auto sami = enter("Sami");
    // The account of somebody not present counts too.
    admin({"account", "add", r, "Boss", "pwBoss", "6"});

    const QStringList dropped{
        order("**kickout(00)**", "Girl", r, "Master"), order("**Block(ID)**", "Master", r, "Girl"),
        order("**Mute(01)**", "Master", r, "Girl"),    order("**kickout(00)**", "Master", r, "Adm"),
        order("**Block(IP)**OF", "Boss", r, "Master"), order("**Block(ID)**", "Adm", r, "Sami"),
        order("**Block(ID)**OF", "Nobody", r, "Sami"),
    };
    for (const QString &line : dropped)
        (line.contains("*Sfile04Master") ? master
         : line.contains("*Sfile04Girl") ? girl
         : line.contains("*Sfile04Adm")  ? admin2
                                         : sami)
            ->send(line);
    // An allowed order behind them: everything before it has been looked at.
    const QString kick = order("**kickout(00)**", "Sami", r, "Girl");
    girl->send(kick);
    ASSERT_TRUE(master->waitForOrder(kick, "Girl"));
    for (const QString &line : dropped) {
        const QString by = wire::field(line, wire::sfile2, 4);
        EXPECT_FALSE(std::any_of(master->lines().begin(), master->lines().end(),
                                 [&](const QString &got) { return isRelayedOrder(got, line, by); }))
            << line.toStdString();
    }
    EXPECT_TRUE(girl->connected());
    EXPECT_TRUE(master->connected());
    EXPECT_TRUE(sami->waitDisconnected());
    EXPECT_FALSE(list("ID").contains("Nobody"));
    EXPECT_FALSE(list("IP").contains("Boss"));
}

TEST_F(BanTest, AMuteOutlivesTheServiceAndEndsWhenItsTimeIsOver)
{
    const QString r = service.roomText();
    auto mod = staff("Mod", "3");
    auto sami = enter("Sami");
    const QString mute = muteLine("**Mute(01)**", "Sami", r, "Mod", "3", "0011");
    mod->send(mute);
    ASSERT_TRUE(sami->waitForOrder(mute, "Mod"));
    mod.reset();
    sami.reset();
    ASSERT_TRUE(service.restart()) << service.output().toStdString();

    auto watcher = enter("Huda");
    const qsizetype fw = watcher->count();
    auto back = enter("Sami");
    const auto join = watcher->waitFor("**MeMo()**", fw);
    ASSERT_TRUE(join.has_value());
    const QString record = watcher->lines()[*join];
    EXPECT_EQ(wire::field(record, wire::sf, 18), "1");
    EXPECT_EQ(wire::field(record, wire::sf, 19), "1");
    EXPECT_EQ(wire::field(record, wire::sf, 16), "0");

    // Once the time is over, a new login finds no mute.
    back.reset();
    ASSERT_TRUE(watcher->waitFor("**MrM**()", fw).has_value());
    waitUntil([] { return false; }, 3000);
    const qsizetype fw2 = watcher->count();
    auto later = enter("Sami");
    const auto join2 = watcher->waitFor("**MeMo()**", fw2);
    ASSERT_TRUE(join2.has_value());
    EXPECT_EQ(wire::field(watcher->lines()[*join2], wire::sf, 18), "0");
}

// The unban line of a ban list row: the row's user, machine and address.
QString unbanRow(const QString &room, const QString &own, const QString &name, const QString &hdd,
                 const QString &ip, const QString &kind)
{
    return LineBuilder("**DelBlock()**", wire::sfile2)
        .add(name)
        .add(hdd)
        .add(QString())
        .add(room)
        .add(own)
        .add(machineFor(own))
        .add("-1")
        .add(ip)
        .add(QString())
        .add(kind)
        .build();
}

QString between(const QString &page, int field)
{
    return page.section(QStringLiteral("&lt;%1&gt;").arg(field), 1).section(QStringLiteral("&lt;%1&gt;").arg(field + 1), 0, 0);
}

TEST_F(BanTest, BansFromTheCommandLineAndFromTheListsAreLiftedEitherWay)
{
    const QString r = service.roomText();
    auto mod = staff("Mod", "3");
    admin({"ban", "add", r, "machine", "MACHINE-CLI"});
    admin({"ban", "add", r, "address", "10.9.8.7"});

    // A command-line ban names nobody: its value stands in the column of its kind.
    const QString machines = list("ID");
    EXPECT_EQ(between(machines, 1), "") << machines.toStdString();
    const QString machineShown = between(machines, 6); // opaque, as every machine on the pages
    EXPECT_FALSE(machineShown.isEmpty());
    EXPECT_FALSE(machines.contains("MACHINE-CLI"));
    const QString addresses = list("IP");
    const QString shown = between(addresses, 2);
    EXPECT_EQ(between(addresses, 1), "") << addresses.toStdString();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(addresses.contains("10.9.8.7")); // the page shows addresses as the lists do

    // The panel lifts them with the values of their rows.
    mod->send(unbanRow(r, "Mod", "", machineShown, "", "ID"));
    mod->send(unbanRow(r, "Mod", "", "", shown, "IP"));
    EXPECT_TRUE(waitUntil([&] { return !list("ID").contains("&lt;0&gt;") && !list("IP").contains("&lt;0&gt;"); }));
    EXPECT_EQ(service.admin({"ban", "list", r}).out.trimmed(), "");

    // A ban made in the room, lifted from the command line.
    auto sami = enter("Sami");
    mod->send(order("**Block(ID)**", "Sami", r, "Mod", "3600"));
    ASSERT_TRUE(sami->waitDisconnected());
    const QString id = between(list("ID"), 0);
    ASSERT_FALSE(id.isEmpty());
    admin({"ban", "del", id});
    EXPECT_FALSE(list("ID").contains("Sami"));
    EXPECT_TRUE(enter("Sami")->connected());
}

TEST_F(BanTest, AMachineOrAddressBanNeverKeepsOutARankAtOrAboveWhoeverMadeIt)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Adm", "pwAdm", "2"});
    admin({"account", "add", r, "Super", "pwSuper", "3"});
    // Sees every departure, so that each login below starts with its name out of the room.
    auto watcher = enter("Watcher");
    auto gone = [&](std::unique_ptr<LineClient> &c) {
        const qsizetype from = watcher->count();
        c.reset();
        ASSERT_TRUE(watcher->waitFor("**MrM**()", from).has_value());
    };
    auto login = [&](const QString &name, const QString &password, const QString &machine,
                     const QString &from = QStringLiteral("127.0.0.1")) {
        LoginFields f = as(name);
        f.roomPassword = password;
        f.machine = machine;
        auto c = std::make_unique<LineClient>();
        EXPECT_TRUE(c->connectFrom(from, service.controlPort()));
        const QString reply = c->login(f);
        if (reply == "*MRoom*")
            gone(c);
        return reply;
    };
    const QString shared = machineFor("Boss");

    // The owner bans a guest who uses the owner's own machine.
    auto owner = staff("Boss", "6");
    LoginFields g = as("Guest");
    g.machine = shared;
    auto guest = enter(g);
    owner->send(order("**Block(ID)**", "Guest", r, "Boss", "3600"));
    ASSERT_TRUE(guest->waitDisconnected());
    gone(owner);

    struct Case {
        const char *name, *password;
        const char *reply;
    };
    const Case machineBan[] = {
        {"Boss", "pwBoss", "*MRoom*"}, // the owner is not locked out
        {"Boss", "wrong", "*Mr2*"},    // the right password is part of the account
        {"Adm", "pwAdm", "*Mr2*"},     // a lower account on that machine is
        {"Guest", "", "*Mr2*"},
    };
    for (const Case &c : machineBan)
        EXPECT_EQ(login(c.name, c.password, shared), c.reply) << c.name;

    // An address ban by a rank 3 on an address nobody above it has used yet; then the
    // owner and the banner come from there too.
    const QString samisAddress = QStringLiteral("127.0.0.5");
    auto super = enter([&] {
        LoginFields f = as("Super");
        f.roomPassword = "pwSuper";
        return f;
    }());
    auto sami = enterFrom(samisAddress, as("Sami"));
    super->send(order("**Block(IP)**", "Sami", r, "Super", "3600"));
    ASSERT_TRUE(sami->waitDisconnected());
    gone(super);
    const Case addressBan[] = {
        {"Super", "pwSuper", "*MRoom*"},
        {"Boss", "pwBoss", "*MRoom*"},
        {"Adm", "pwAdm", "*Mr2*"},
        {"Huda", "", "*Mr2*"},
    };
    for (const Case &c : addressBan)
        EXPECT_EQ(login(c.name, c.password, machineFor(c.name), samisAddress), c.reply) << c.name;

    // A ban from the command line holds for every rank.
    admin({"ban", "add", r, "machine", shared});
    EXPECT_EQ(login("Boss", "pwBoss", shared), "*Mr2*");
}

} // namespace
} // namespace tarnelo::test
