// A storm of malformed, forged and half-right lines does not stop the service.
#include "servicetest.h"

#include <QRandomGenerator>

namespace tarnelo::test {
namespace {

// No extra set-up: each test uses the fresh service from ServiceTest.
class StormTest : public ServiceTest {};

TEST_F(StormTest, ServiceSurvivesEveryKindOfLineWithBrokenFields)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Boss", "bosspw", "6"});
    LoginFields bf = as("Boss");
    bf.roomPassword = "bosspw";
    auto boss = enter(bf);
    auto visitor = enter("Sami");
    auto watcher = enter("Huda");

    // Includes the empty token, so lines with no recognised start are sent too.
    const QStringList tokens = {
        "**Msg(All)**", "**Msg(Pri)**", "*CancelPrv(XX)*", "*IgorPrv(XX)*", "**Writing(Pub)**", "**Writing(Pri)**",
        "**Clear(Text)**", "**Pupmsg(Pho)**", "**Pupmsg(Pub)**", "**Pupmsg(pri)**", "**ViewdProfile**",
        "**Change(Icons)**", "**Change(State)**", "**Ma(0)**", "**Ma(1)**", "**Mute(Btn)**", "**GiveMic**",
        "**DuplexTalk**", "**LowerHand**(ONLY)", "**NewTimMic**(1)", "**NewTimMic**(2)", "**kickout(00)**",
        "**Block(ID)**", "**Block(IP)**", "**Block(ID)**OF", "**Block(IP)**OF", "**BL(Srv22)**", "**DelBlock()**",
        "**Mute(01)**", "**Mute(00)**", "**Mute(Auto)**", "**Design(Setting)**", "**Voice(Setting)**",
        "**WebCam(Setting)**", "**Emoticons(Setting)**", "**Private(Setting)**", "**advanced(Setting)**",
        "**Cam(Btn)**", "**Adm(Del)**", "**vote(SEND)**", "**vote(USR)**", "**vote(END)**", "*ChkCam(XX)*",
        "*ShoCam(XX)*", "*CancelCam(XX)*", "*SendVideo*", "**ChAck**", "*كسامموريونايككسبسمة*(2)", ""};
    // Edge values: empty, an over-long number, a 300-character string, and names of users both
    // present and absent.
    const QStringList values = {"", r, "Boss", "Sami", "Huda", "Nobody", "-1", "99999999999999999999", "1", "0",
                                QStringLiteral("↕↕↕"), "<Mv(@)Mv>", QString(300, 'x')};
    using wire::MarkerFn;
    const MarkerFn families[] = {wire::sfile, wire::sfile2, wire::se, wire::fi, wire::sf, wire::ent};
    // The fixed seed makes every run send the same 3000 lines, so a failure can be reproduced.
    QRandomGenerator random(4242);
    LineClient *senders[] = {visitor.get(), watcher.get()};
    for (int i = 0; i < 3000; ++i) {
        const QString token = tokens[random.bounded(int(tokens.size()))];
        const int family = random.bounded(6);
        wire::LineBuilder b(token, families[family]);
        // Each family has markers up to its own largest index.
        const int n = random.bounded(family == 0 ? 11 : family == 5 ? 13 : 14);
        for (int k = 0; k < n; ++k)
            b.add(values[random.bounded(int(values.size()))]);
        QString line = b.build();
        // About one line in ten is cut at a random length from 0 to its full size, so half-built
        // lines arrive too.
        if (random.bounded(10) == 0)
            line.truncate(random.bounded(int(line.size()) + 1));
        // Both senders entered by name only, without a room password, unlike Boss.
        senders[random.bounded(2)]->send(line);
        // A condition that never holds turns waitUntil into a 10 ms pause every 200 lines.
        if (i % 200 == 0)
            waitUntil([] { return false; }, 10);
    }
    // The owner's orders with random fields pass the rights check; they name a user
    // who is not there, so that nobody in the room is banned from this machine.
    for (int i = 0; i < 300; ++i) {
        wire::LineBuilder b(tokens[random.bounded(int(tokens.size()))], wire::sfile2);
        for (int k = 0; k < 12; ++k)
            b.add(k == 0   ? QString("Nobody")
                  : k == 3 ? r
                  : k == 4 ? QString("Boss")
                           : values[random.bounded(int(values.size()))]);
        boss->send(b.build());
    }

    // Still serving: a new user gets in and the boss's chat reaches it.
    auto late = enter("Omar");
    // The chat body is built from fi fields alone with no token, then carried as one se field of a
    // Msg(All) line.
    const QString body =
        wire::LineBuilder(QString(), wire::fi).add("Boss").add("#000000").add("hi").add("1").add("6").add("0").fields();
    const QString hello = wire::LineBuilder("**Msg(All)**", wire::se).add(body).add(r).build();
    boss->send(hello);
    EXPECT_TRUE(late->waitForLine(hello, 0, 10000));
    EXPECT_TRUE(service.running()) << service.output().toStdString();
    // A successful admin call shows the administration path still answers after the storm.
    const auto pageCheck = service.admin({"room", "list"});
    EXPECT_TRUE(pageCheck.ok());
}

}  // namespace
}  // namespace tarnelo::test
