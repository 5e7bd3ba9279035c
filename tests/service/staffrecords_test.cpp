// What the room's records give away: the ban lists, the login history and the
// administration report go only to staff in the room who hold the page's privilege,
// with machines and addresses opaque; and no line the service relays carries a real
// machine, BIOS serial or address. Every user comes from a loopback address of their
// own, as users on their own machines would.
#include "servicetest.h"

#include <QRegularExpression>

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

QString banOrder(const QString &token, const QString &target, const QString &hdd, const QString &cpu,
                 const QString &room, const QString &own, const QString &ip, const QString &kind = QString())
{
    LineBuilder b(token, wire::sfile2);
    b.add(target).add(hdd).add(cpu).add(room).add(own).add(machineFor(own)).add("-1").add(ip).add("98");
    if (!kind.isEmpty())
        b.add(kind);
    return b.build();
}

class StaffRecordsTest : public ServiceTest {
protected:
    std::unique_ptr<LineClient> staff(const QString &address, const QString &name, const QString &rank,
                                      const QString &privileges)
    {
        admin({"account", "add", service.roomText(), name, "pw" + name, rank, "--privileges", privileges});
        LoginFields f = as(name);
        f.roomPassword = "pw" + name;
        return enterFrom(address, f);
    }
    QString url(const QString &page) const
    {
        return service.webBase() + page + (page.contains('?') ? "&" : "?") + "room=" + service.roomText() +
               "&time=1&in=1&to=100";
    }
    // Real values a page or a line must never show.
    static QStringList realValuesOf(const QString &name, const QString &address)
    {
        return {machineFor(name), "UUID-" + machineFor(name), address};
    }
};

TEST_F(StaffRecordsTest, RecordPagesOnlyForStaffWithThePagesPrivilegeAndOpaque)
{
    const QString r = service.roomText();
    // Rank 2 and 3 without the three record privileges (ban lists 7, log 8, report 15).
    auto adm = staff("127.0.0.3", "Adm", "2", "111111000111110");
    auto sup = staff("127.0.0.8", "Sup", "3", "111111000111110");
    auto mod = staff("127.0.0.4", "Mod", "3", "111111111111111");
    auto guest = enterFrom("127.0.0.6", as("Huda"));
    auto sami = enterFrom("127.0.0.5", as("Sami"));
    const qsizetype fm = mod->count();
    const QString ban = banOrder("**Block(ID)**", "Sami", "x", "y", r, "Mod", "4321");
    mod->send(ban);
    ASSERT_TRUE(sami->waitDisconnected());
    ASSERT_TRUE(mod->waitFor("**MrM**()", fm).has_value());

    const QStringList pages{"getBlock.php?type=ID", "getBlock.php?type=IP", "getlogs.php", "getAlogs.php"};
    struct Asker {
        const char *address, *who;
        bool served;
    };
    const Asker askers[] = {
        {"127.0.0.9", "nobody in the room", false},
        {"127.0.0.6", "a guest", false},
        {"127.0.0.3", "rank 2 without the privileges", false},
        {"127.0.0.8", "rank 3 without the privileges", false},
        {"127.0.0.4", "staff with the privileges", true},
    };
    for (const Asker &a : askers) {
        for (const QString &page : pages) {
            const WebPage got = fetchPageFrom(a.address, url(page));
            EXPECT_EQ(got.status, a.served ? 200 : 404) << a.who << " " << page.toStdString();
            if (!a.served) {
                EXPECT_FALSE(got.body.contains("Sami")) << a.who << " " << page.toStdString();
            }
        }
    }

    // What the staff get: the rows, with nothing real in them.
    const QString machines = QString::fromUtf8(fetchPageFrom("127.0.0.4", url("getBlock.php?type=ID")).body);
    EXPECT_TRUE(machines.contains("&lt;1&gt;Sami&lt;2&gt;")) << machines.toStdString();
    const QString history = QString::fromUtf8(fetchPageFrom("127.0.0.4", url("getlogs.php")).body);
    EXPECT_TRUE(history.contains("&lt;1&gt;Huda&lt;2&gt;")) << history.toStdString();
    for (const auto &[name, address] : {std::pair<QString, QString>{"Sami", "127.0.0.5"}, {"Huda", "127.0.0.6"},
                                        {"Mod", "127.0.0.4"}}) {
        for (const QString &real : realValuesOf(name, address)) {
            EXPECT_FALSE(machines.contains(real)) << real.toStdString();
            EXPECT_FALSE(history.contains(real)) << real.toStdString();
        }
    }
    // Sami's history row: address, machine and BIOS serial, each opaque.
    const QString row = history.section("&lt;1&gt;Sami&lt;2&gt;", 1).section('\n', 0, 0);
    const QRegularExpression opaqueRow("^(a[0-9A-F]{20})&lt;3&gt;.*&lt;8&gt;(m[0-9A-F]{20})&lt;9&gt;(b[0-9A-F]{20})&lt;10&gt;");
    EXPECT_TRUE(opaqueRow.match(row).hasMatch()) << row.toStdString();

    // A machine banned from the command line, under no name: the row's opaque machine
    // is taken back by the unban from the list.
    admin({"ban", "add", r, "machine", machineFor("Omar")});
    const QString list = QString::fromUtf8(fetchPageFrom("127.0.0.4", url("getBlock.php?type=ID")).body);
    EXPECT_FALSE(list.contains(machineFor("Omar")));
    const QString omarRow = list.section("&lt;1&gt;&lt;2&gt;", 1).section("&lt;6&gt;", 1);
    const QString hdd = omarRow.section("&lt;7&gt;", 0, 0);
    ASSERT_TRUE(QRegularExpression("^m[0-9A-F]{20}$").match(hdd).hasMatch()) << list.toStdString();
    LineClient omar;
    ASSERT_TRUE(omar.connectFrom("127.0.0.7", service.controlPort()));
    EXPECT_EQ(omar.login(as("Omar")), "*Mr2*");
    const qsizetype fm2 = mod->count();
    const QString unban = banOrder("**DelBlock()**", "", hdd, "", r, "Mod", "", "ID");
    mod->send(unban);
    ASSERT_TRUE(mod->waitFor("**DelBlock()**", fm2).has_value());
    LineClient back;
    ASSERT_TRUE(back.connectFrom("127.0.0.7", service.controlPort()));
    EXPECT_TRUE(back.enter(as("Omar")));
    Q_UNUSED(adm);
    Q_UNUSED(sup);
    Q_UNUSED(guest);
}

TEST_F(StaffRecordsTest, RelayedUnbansAndBansFromTheListsCarryNoRealIdentifiers)
{
    const QString r = service.roomText();
    auto mod = staff("127.0.0.4", "Mod", "3", "111111111111111");
    auto watcher = enterFrom("127.0.0.6", as("Huda"));
    {
        auto sami = enterFrom("127.0.0.5", as("Sami"));
        mod->send(banOrder("**Block(ID)**", "Sami", "x", "y", r, "Mod", "4321"));
        ASSERT_TRUE(sami->waitDisconnected());
    }
    // The order as a list row used to give it: the real serials of the banned user, the
    // real address, and the moderator's own machine.
    const qsizetype fw = watcher->count(), fm = mod->count();
    const QString unban = banOrder("**DelBlock()**", "Sami", machineFor("Sami"), "UUID-" + machineFor("Sami"), r,
                                   "Mod", "127.0.0.5", "ID");
    mod->send(unban);
    const auto seen = watcher->waitFor("**DelBlock()**", fw);
    ASSERT_TRUE(seen.has_value());
    const QString relayed = watcher->lines()[*seen];
    for (const QString &real : realValuesOf("Sami", "127.0.0.5") + realValuesOf("Mod", "127.0.0.4"))
        EXPECT_FALSE(relayed.contains(real)) << real.toStdString() << " in " << relayed.toStdString();
    EXPECT_EQ(wire::field(relayed, wire::sfile2, 0), "Sami");
    EXPECT_EQ(wire::field(relayed, wire::sfile2, 9), "ID");
    // The moderator gets his own machine back, the others' values stay opaque.
    const auto echo = mod->waitFor("**DelBlock()**", fm);
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(wire::field(mod->lines()[*echo], wire::sfile2, 5), machineFor("Mod"));
    EXPECT_FALSE(mod->lines()[*echo].contains(machineFor("Sami")));
    // And the unban still lifts the ban.
    LineClient back;
    ASSERT_TRUE(back.connectFrom("127.0.0.5", service.controlPort()));
    EXPECT_TRUE(back.enter(as("Sami")));

    // "Ban Machine" from a history row of somebody gone, with the real values.
    back.socket().abort();
    ASSERT_TRUE(watcher->waitFor("**MrM**()", watcher->count()).has_value());
    const qsizetype fw2 = watcher->count();
    mod->send(banOrder("**Block(ID)**OF", "Sami", machineFor("Sami"), "UUID-" + machineFor("Sami"), r, "Mod",
                       "127.0.0.5"));
    const auto seen2 = watcher->waitFor("**Block(ID)**OF", fw2);
    ASSERT_TRUE(seen2.has_value());
    const QString relayed2 = watcher->lines()[*seen2];
    for (const QString &real : realValuesOf("Sami", "127.0.0.5") + realValuesOf("Mod", "127.0.0.4"))
        EXPECT_FALSE(relayed2.contains(real)) << real.toStdString() << " in " << relayed2.toStdString();
}

} // namespace
} // namespace tarnelo::test
