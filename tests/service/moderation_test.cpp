// Mutes: what a muted user may still do, and that a mute outlives the connection.
#include "servicetest.h"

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
    ASSERT_TRUE(user->waitForLine(mute));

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
    ASSERT_TRUE(back->waitForLine(unmute));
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
    auto user = enter("Sami");
    mod->send(muteLine("**Mute(01)**", "Sami", r, "Mod", "1", "1111"));
    ASSERT_TRUE(user->waitFor("**Mute(01)**").has_value());
    waitUntil([] { return false; }, 1200);
    const qsizetype fm = mod->count();
    const QString over = LineBuilder("**Mute(Auto)**", wire::sfile2).add("Sami").add(machineFor("Sami")).add(r).build();
    user->send(over);
    EXPECT_TRUE(mod->waitForLine(over, fm));
    const QString words = chat("Sami", r, "talking again");
    user->send(words);
    EXPECT_TRUE(mod->waitForLine(words, fm));
}

} // namespace
} // namespace tarnelo::test
