// What a hostile client cannot do to the room: flood it, claim another rank, share
// pictures as a guest, outgrow the line limit through UTF-8 repair, or learn the
// others' addresses and machines.
#include "servicetest.h"

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

QString chat(const QString &name, const QString &text, const QString &rank = "0", const QString &badge = "0",
             const QString &room = {})
{
    const QString body =
        LineBuilder(QString(), wire::fi).add(name).add("#FF0000").add(text).add("4").add(rank).add(badge).fields();
    return LineBuilder("**Msg(All)**", wire::se).add(body).add(room).build();
}

QString privateChat(const QString &name, const QString &to, const QString &text, const QString &rank,
                    const QString &badge, const QString &room)
{
    const QString body = LineBuilder(QString(), wire::fi)
                             .add(name)
                             .add("#000000")
                             .add(text)
                             .add("4")
                             .add(rank)
                             .add(badge)
                             .add(to)
                             .fields();
    return LineBuilder("**Msg(Pri)**", wire::se).add(body).add(room).build();
}

// Sends a keep-alive and waits for its answer: every line written before it has been
// handled by then.
void settle(LineClient &c)
{
    const qsizetype from = c.count();
    c.send("**ChAck**" + sep());
    ASSERT_TRUE(c.waitFor("**ChAck**", from).has_value());
}

class FloodTest : public ServiceTest {
protected:
    // Twenty lines at once and next to nothing after that: what passes is what the
    // bucket held, however fast the lines come.
    QStringList serviceArgs() const override { return {"--line-rate", "20:0.001"}; }
};

TEST_F(FloodTest, ABurstPassesTheRestIsDroppedAndAPersistentFlooderIsDisconnected)
{
    auto flooder = enter("Troll");
    auto reader = enter("Huda");
    const QString r = service.roomText();
    const qsizetype from = reader->count();
    for (int i = 0; i < 50; ++i)
        flooder->send(chat("Troll", QString::number(i), "0", "0", r));
    settle(*flooder);
    // Another kind of line has its own bucket, and the reader's own lines go round.
    const QString own = chat("Huda", "still here", "0", "0", r);
    reader->send(own);
    ASSERT_TRUE(reader->waitForLine(own, from));
    QStringList flooded;
    for (const QString &l : reader->lines().mid(from))
        if (wire::field(l, wire::fi, 0) == QLatin1String("Troll"))
            flooded << wire::field(l, wire::fi, 2);
    QStringList first20;
    for (int i = 0; i < 20; ++i)
        first20 << QString::number(i);
    EXPECT_EQ(flooded, first20);

    // Going on into an empty bucket ends the flooder's connection, not the reader's.
    for (int i = 0; i < 200 && flooder->connected(); ++i) {
        flooder->send(chat("Troll", "more " + QString::number(i), "0", "0", r));
        waitUntil([] { return false; }, 1);
    }
    EXPECT_TRUE(flooder->waitDisconnected());
    EXPECT_TRUE(reader->waitForLine("**MrM**()" + sep() + "*Sfile*0Troll*Sfile*1", from));
    EXPECT_TRUE(reader->connected());
    EXPECT_TRUE(service.output().contains("Troll")) << service.output().toStdString();
    EXPECT_TRUE(service.output().contains("flooding")) << service.output().toStdString();
}

class GuardTest : public ServiceTest {};

TEST_F(GuardTest, RankAndBadgeInChatLinesAreTheSendersOwn)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "2", "--badge", "3"});
    auto guest = enter("Guest");
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);

    struct Case {
        LineClient *from;
        QString line;
        QString rank, badge;
    };
    const Case cases[] = {
        {guest.get(), chat("Guest", "I am the owner", "9", "7", r), "0", "0"},
        {guest.get(), privateChat("Guest", "Mod", "psst", "6", "2", r), "0", "0"},
        {mod.get(), chat("Mod", "modest", "0", "0", r), "2", "3"},
        // A rank written inside the text cannot stand in for the real field either.
        {guest.get(), chat("Guest", "a" + wire::fi(4) + "9" + wire::fi(5) + "7", "0", "0", r), "0", "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const qsizetype from = mod->count();
        c.from->send(c.line);
        const auto at = mod->waitFor(wire::messageToken(c.line), from);
        ASSERT_TRUE(at.has_value());
        const QString got = mod->lines()[*at];
        EXPECT_EQ(wire::field(got, wire::fi, 4), c.rank);
        EXPECT_EQ(wire::field(got, wire::fi, 5), c.badge);
        EXPECT_EQ(wire::field(got, wire::fi, 0), wire::field(c.line, wire::fi, 0));
        EXPECT_EQ(wire::field(got, wire::se, 1), r);
    }
}

TEST_F(GuardTest, GuestsPictureMessagesAreRefusedMembersWithAProfileShare)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "2", "--badge", "3"});
    auto guest = enter("Guest");
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    auto photo = [&](const QString &name) {
        return LineBuilder("**Pupmsg(Pho)**", wire::sfile).add(name).add("http://127.0.0.1/x.png").add(r).build();
    };
    const QString img = "<IMG src=\"http://127.0.0.1/x.png\">";
    const qsizetype from = mod->count();
    guest->send(photo("Guest"));
    guest->send(chat("Guest", img, "0", "0", r));
    guest->send(privateChat("Guest", "Mod", img, "0", "0", r));
    const QString plain = chat("Guest", "words only", "0", "0", r);
    guest->send(plain);
    ASSERT_TRUE(mod->waitForLine(plain, from));
    EXPECT_EQ(mod->lines().mid(from), QStringList{plain});

    const QString modPhoto = photo("Mod");
    mod->send(modPhoto);
    EXPECT_TRUE(guest->waitForLine(modPhoto));
}

TEST_F(GuardTest, LineLengthIsCheckedAfterUtf8Repair)
{
    const QString r = service.roomText();
    auto sender = enter("Sami");
    auto reader = enter("Huda");
    auto raw = [](const QString &line, int invalidBytes) {
        return line.toUtf8().replace("TEXT", QByteArray(invalidBytes, '\xff')) + "\r\n";
    };
    const QString message = chat("Sami", "TEXT", "0", "0", r);
    const QString status = LineBuilder("**Change(State)**", wire::sfile).add("Sami").add(r).add("TEXT").build();
    const qsizetype from = reader->count();
    // 6000 bytes in, 18000 after each byte became a replacement character: too long
    // for every client, so it goes nowhere. 3000 bytes (9000 repaired) still go round.
    sender->sendRaw(raw(message, 6000));
    sender->sendRaw(raw(status, 6000));
    sender->sendRaw(raw(message, 3000));
    const QString after = chat("Sami", "after", "0", "0", r);
    sender->send(after);
    ASSERT_TRUE(reader->waitForLine(after, from));
    const QStringList got = reader->lines().mid(from);
    ASSERT_EQ(got.size(), 2) << got.join('\n').size();
    EXPECT_EQ(wire::field(got[0], wire::fi, 2), QString(3000, QChar::ReplacementCharacter));
    // Nothing over the limit came to the reader at all.
    EXPECT_EQ(reader->droppedLines(), 0);
}

TEST_F(GuardTest, AddressAndMachineTravelOpaqueStableAndStillBan)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "4"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);

    auto joinOf = [&](const QString &name) {
        const qsizetype from = mod->count();
        auto c = enter(name);
        const auto at = mod->waitFor("**MeMo()**", from);
        EXPECT_TRUE(at.has_value());
        return std::make_pair(std::move(c), at ? mod->lines()[*at] : QString());
    };
    auto [troll, record] = joinOf("Troll");
    const QString address = wire::field(record, wire::sf, 1);
    const QString machine = wire::field(record, wire::sf, 2);
    const QString bios = wire::field(record, wire::sf, 3);
    for (const QString &real : {QString("127%2E0%2E0%2E1"), QString("127.0.0.1"), machineFor("Troll"),
                                QString("UUID%2D" + machineFor("Troll"))}) {
        EXPECT_FALSE(record.contains(real)) << real.toStdString();
    }
    EXPECT_FALSE(address.isEmpty());
    EXPECT_NE(machine, bios);

    // The same values after leaving and coming back, for the masked display and bans.
    troll->socket().disconnectFromHost();
    ASSERT_TRUE(mod->waitFor("**MrM**()").has_value());
    troll.reset();
    auto [again, record2] = joinOf("Troll");
    EXPECT_EQ(wire::field(record2, wire::sf, 1), address);
    EXPECT_EQ(wire::field(record2, wire::sf, 2), machine);
    EXPECT_EQ(wire::field(record2, wire::sf, 3), bios);
    again->socket().disconnectFromHost();
    const qsizetype gone = mod->count();
    ASSERT_TRUE(mod->waitFor("**MrM**()", gone).has_value());

    // A ban by machine with the opaque value, the user no longer in the room, is a ban
    // of the real machine.
    const QString ban = LineBuilder("**Block(ID)**", wire::sfile2)
                            .add("Troll")
                            .add(machine)
                            .add(bios)
                            .add(r)
                            .add("Mod")
                            .add(machineFor("Mod"))
                            .add("-1")
                            .add("123456")
                            .add("236")
                            .build();
    mod->send(ban);
    ASSERT_TRUE(mod->waitForLine(ban, gone));
    const auto listed = service.admin({"ban", "list", r});
    EXPECT_TRUE(listed.output.contains("machine " + machineFor("Troll"))) << listed.output.toStdString();
    LineClient banned;
    ASSERT_TRUE(banned.connectTo(service.controlPort()));
    LoginFields tf = as("Troll2");
    tf.machine = machineFor("Troll");
    EXPECT_EQ(banned.login(tf), "*Mr2*");
}

// An order carries the target's machine as the moderator's list shows it: only the
// target gets its own real machine in it (so that its client knows the order is for
// it); the rest of the room keeps the opaque value.
TEST_F(GuardTest, TheTargetOfAnOrderAloneGetsItsRealMachineTheModeratorsStaysOpaque)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Mod", "modpw", "4"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    auto watcher = enter("Huda");
    const qsizetype from = mod->count();
    auto troll = enter("Troll");
    const auto at = mod->waitFor("**MeMo()**", from);
    ASSERT_TRUE(at.has_value());
    const QString record = mod->lines()[*at];
    const QString machine = wire::field(record, wire::sf, 2);
    const QString bios = wire::field(record, wire::sf, 3);
    const QString kick = LineBuilder("**kickout(00)**", wire::sfile2)
                             .add("Troll")
                             .add(machine)
                             .add(bios)
                             .add(r)
                             .add("Mod")
                             .add(machineFor("Mod"))
                             .build();
    const qsizetype fw = watcher->count(), ft = troll->count();
    mod->send(kick);
    // The others get the order as sent, but for the moderator's machine: opaque.
    const auto seen = watcher->waitFor("**kickout(00)**", fw);
    ASSERT_TRUE(seen.has_value());
    const QString relayed = watcher->lines()[*seen];
    const QString modMachine = wire::field(relayed, wire::sfile2, 5);
    EXPECT_FALSE(modMachine.isEmpty());
    EXPECT_NE(modMachine, machineFor("Mod"));
    EXPECT_EQ(QString(relayed).replace(modMachine, machineFor("Mod")), kick);
    const auto got = troll->waitFor("**kickout(00)**", ft);
    ASSERT_TRUE(got.has_value());
    const QString own = troll->lines()[*got];
    EXPECT_EQ(wire::field(own, wire::sfile2, 1), machineFor("Troll"));
    EXPECT_EQ(wire::field(own, wire::sfile2, 2), "UUID-" + machineFor("Troll"));
    EXPECT_EQ(wire::field(own, wire::sfile2, 0), "Troll");
    EXPECT_EQ(wire::field(own, wire::sfile2, 5), modMachine);
    EXPECT_FALSE(own.contains(machineFor("Mod")));
    EXPECT_TRUE(troll->waitDisconnected());
}

} // namespace
} // namespace tarnelo::test
