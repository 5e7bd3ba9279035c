// Ban and mute orders as the service judges them: by whose machine or address is
// banned, not by the name the order gives, and for how long ("-1" alone is for ever).
#include "servicetest.h"

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

QString banOrder(const QString &token, const QString &target, const QString &hdd, const QString &room,
                 const QString &own, const QString &secs = QStringLiteral("-1"))
{
    return LineBuilder(token, wire::sfile2)
        .add(target)
        .add(hdd)
        .add("cpu")
        .add(room)
        .add(own)
        .add(machineFor(own))
        .add(secs)
        .add("1")
        .add("98")
        .build();
}

class BanOrdersTest : public ServiceTest {
protected:
    LoginFields account(const QString &name, const QString &rank)
    {
        admin({"account", "add", service.roomText(), name, "pw" + name, rank, "--privileges", "111111111111111"});
        LoginFields f = as(name);
        f.roomPassword = "pw" + name;
        return f;
    }
    QString loginFrom(const QString &address, const LoginFields &f)
    {
        LineClient c;
        EXPECT_TRUE(c.connectFrom(address, service.controlPort()));
        return c.login(f);
    }
    // Sends a line, then a typing notice, and waits until `watcher` (the sender when
    // none) has the notice: the service has handled the line by then.
    void sendAndSettle(LineClient &c, const QString &name, const QString &line, LineClient *watcher = nullptr)
    {
        LineClient &w = watcher ? *watcher : c;
        const qsizetype from = w.count();
        c.send(line);
        const QString probe = LineBuilder("**Writing(Pub)**", wire::sfile)
                                  .add(name)
                                  .add(service.roomText())
                                  .add(QString::number(++m_probe))
                                  .build();
        c.send(probe);
        ASSERT_TRUE(w.waitForLine(probe, from));
    }
    int m_probe = 0;
    QString banList() const { return service.admin({"ban", "list", service.roomText()}).output; }
};

TEST_F(BanOrdersTest, AMachineOrAddressIsBannedOnlyBelowTheRankOfEverybodyItBelongsTo)
{
    const QString r = service.roomText();
    const LoginFields ownerLogin = account("Boss", "6");
    auto adm = enterFrom("127.0.0.3", account("Adm", "2"));
    // The owner's machine and address as every list in the room shows them.
    const qsizetype fa = adm->count();
    auto owner = enterFrom("127.0.0.2", ownerLogin);
    const auto join = adm->waitFor("**MeMo()**", fa);
    ASSERT_TRUE(join.has_value());
    const QString ownerMachine = wire::field(adm->lines()[*join], wire::sf, 2);
    owner->socket().abort();
    ASSERT_TRUE(adm->waitFor("**MrM**()", fa).has_value());
    // Somebody else at the owner's desk, and a stranger of their own.
    {
        LoginFields twin = as("Twin");
        twin.machine = machineFor("Boss");
        auto t = enterFrom("127.0.0.2", twin);
        auto s = enterFrom("127.0.0.5", as("Stranger"));
    }
    ASSERT_TRUE(waitUntil([&] { return adm->linesWithToken("**MrM**()").size() >= 3; }));

    const QStringList refused{
        // A made-up name with the owner's machine: nobody of that name was ever here.
        banOrder("**Block(ID)**OF", "Ghost", ownerMachine, r, "Adm"),
        // A real name whose machine or address is also the owner's.
        banOrder("**Block(ID)**OF", "Twin", ownerMachine, r, "Adm"),
        banOrder("**Block(IP)**OF", "Twin", "x", r, "Adm"),
        // The owner by name.
        banOrder("**Block(ID)**OF", "Boss", ownerMachine, r, "Adm"),
    };
    for (const QString &line : refused)
        sendAndSettle(*adm, "Adm", line);
    EXPECT_FALSE(banList().contains("ban ")) << banList().toStdString();

    // The stranger's own machine, even named with the owner's value: the service takes
    // the machine from its own record of the name.
    sendAndSettle(*adm, "Adm", banOrder("**Block(ID)**OF", "Stranger", ownerMachine, r, "Adm"));
    const QString bans = banList();
    EXPECT_TRUE(bans.contains("machine " + machineFor("Stranger"))) << bans.toStdString();
    LoginFields again = as("Stranger2");
    again.machine = machineFor("Stranger");
    EXPECT_EQ(loginFrom("127.0.0.9", again), "*Mr2*");
    EXPECT_EQ(loginFrom("127.0.0.2", ownerLogin), "*MRoom*");
}

TEST_F(BanOrdersTest, OnlyMinusOneIsForEverOtherTimesAreClampedAndNonNumbersRefused)
{
    const QString r = service.roomText();
    auto mod = enter(account("Mod", "4"));
    // Ten years at most.
    const qint64 max = 10LL * 365 * 24 * 3600;
    struct Case {
        QString secs;
        bool taken;
        qint64 low, high; // the ban's seconds left; -1 for ever
    };
    const Case cases[] = {
        {"9223372036854775807", true, max - 5, max},
        {"99999999999999999999999", true, max - 5, max},
        {"-5", true, 0, 1},
        {"0", true, 0, 1},
        {"1e3", false, 0, 0},
        {"0x10", false, 0, 0},
        {" 60", false, 0, 0},
        {"600", true, 595, 600},
        {"-1", true, -1, -1},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString name = QStringLiteral("User%1").arg(++n);
        auto user = enter(name);
        const qsizetype from = user->count();
        sendAndSettle(*mod, "Mod", banOrder("**Block(ID)**", name, "x", r, "Mod", c.secs));
        EXPECT_EQ(user->waitFor("**Block(ID)**", from, c.taken ? 5000 : 300).has_value(), c.taken)
            << c.secs.toStdString();
        const QString listed = banList();
        const auto at = listed.indexOf("machine " + machineFor(name));
        EXPECT_EQ(at >= 0, c.taken) << c.secs.toStdString() << "\n" << listed.toStdString();
        if (!c.taken || at < 0)
            continue;
        // The relayed order carries the time the service applies.
        const auto got = user->waitFor("**Block(ID)**", from);
        ASSERT_TRUE(got.has_value());
        const qint64 relayed = wire::field(user->lines()[*got], wire::sfile2, 6).toLongLong();
        EXPECT_GE(relayed, c.low) << c.secs.toStdString();
        EXPECT_LE(relayed, c.high) << c.secs.toStdString();
    }

    // A mute of the largest number lasts (ten years), it does not end at once.
    auto sami = enter("Sami");
    auto watcher = enter("Huda");
    const qsizetype fs = sami->count();
    LineBuilder mute("**Mute(01)**", wire::sfile2);
    mute.add("Sami").add("x").add("cpu").add(r).add("Mod").add(machineFor("Mod")).add("9223372036854775807");
    mute.add("1").add("98").add("1").add("1").add("1").add("1");
    sendAndSettle(*mod, "Mod", mute.build());
    const auto muted = sami->waitFor("**Mute(01)**", fs);
    ASSERT_TRUE(muted.has_value());
    EXPECT_EQ(wire::field(sami->lines()[*muted], wire::sfile2, 6), QString::number(max));
    const QString words = LineBuilder("**Msg(All)**", wire::se)
                              .add(LineBuilder(QString(), wire::fi)
                                       .add("Sami")
                                       .add("#000000")
                                       .add("still here")
                                       .add("1")
                                       .add("0")
                                       .add("0")
                                       .fields())
                              .add(r)
                              .build();
    const qsizetype fw = watcher->count();
    sendAndSettle(*sami, "Sami", words, watcher.get());
    for (const QString &line : watcher->lines().mid(fw))
        EXPECT_NE(wire::messageToken(line), "**Msg(All)**") << line.toStdString();
    // The mute of "1e3" is refused: nothing changes.
    const qsizetype fw2 = watcher->count();
    LineBuilder bad("**Mute(01)**", wire::sfile2);
    bad.add("Huda").add("x").add("cpu").add(r).add("Mod").add(machineFor("Mod")).add("1e3");
    bad.add("1").add("98").add("1").add("1").add("1").add("1");
    sendAndSettle(*mod, "Mod", bad.build(), watcher.get());
    EXPECT_FALSE(watcher->waitFor("**Mute(01)**", fw2, 200).has_value());
}

} // namespace
} // namespace tarnelo::test
