// Relay of lines within a room, scopes, rights, leave, keep-alive and bad input.
#include "servicetest.h"

#include <QRegularExpression>

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

// Builds a public chat line. The inner record is name, colour, text, "4", "0", "0" joined with
// wire::fi; it becomes the first field of a "**Msg(All)**" line, and the room is the second.
QString chat(const QString &name, const QString &room, const QString &text)
{
    const QString body =
        LineBuilder(QString(), wire::fi).add(name).add("#FF0000").add(text).add("4").add("0").add("0").fields();
    return LineBuilder("**Msg(All)**", wire::se).add(body).add(room).build();
}

// Builds the same record as chat(), with the recipient added as a seventh field, inside a
// "**Msg(Pri)**" line.
QString privateChat(const QString &name, const QString &to, const QString &room, const QString &text)
{
    const QString body =
        LineBuilder(QString(), wire::fi).add(name).add("#000000").add(text).add("4").add("0").add("0").add(to).fields();
    return LineBuilder("**Msg(Pri)**", wire::se).add(body).add(room).build();
}

// Builds a kick order with the target's name and machine, "cpu", the room, and then the issuer's
// name and machine. The service checks the issuer against the rank of the session sending it.
QString kick(const QString &target, const QString &room, const QString &own)
{
    return LineBuilder("**kickout(00)**", wire::sfile2)
        .add(target)
        .add(machineFor(target))
        .add("cpu")
        .add(room)
        .add(own)
        .add(machineFor(own))
        .build();
}

class RelayTest : public ServiceTest {};

TEST_F(RelayTest, PublicLinesReachEveryoneInTheRoomAsWrittenSenderIncluded)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    auto c = enter(QStringLiteral("علي"));
    const QString line = chat("Sami", service.roomText(), QStringLiteral("<B>مرحبا</B> :12."));
    // Counts are taken before sending, so each wait looks only at lines after them. The sender
    // gets its own line back as well.
    const qsizetype fa = a->count(), fb = b->count(), fc = c->count();
    a->send(line);
    EXPECT_TRUE(a->waitForLine(line, fa));
    EXPECT_TRUE(b->waitForLine(line, fb));
    EXPECT_TRUE(c->waitForLine(line, fc));
}

TEST_F(RelayTest, LinesNeverCrossToAnotherRoom)
{
    // A second room on the same service.
    int other = service.room() + 1;
    // The service is restarted with a second room added. That room's control port is then read
    // from the "room N control PORT " line in the output.
    service.stop();
    ASSERT_TRUE(service.start({"--room", QString::number(other) + ":0"})) << service.output().toStdString();
    const QRegularExpression re(QStringLiteral("room %1 control (\\d+) ").arg(other));
    const auto m = re.match(service.output());
    ASSERT_TRUE(m.hasMatch()) << service.output().toStdString();
    const quint16 otherPort = quint16(m.captured(1).toUInt());

    auto here = enter("Sami");
    LineClient there;
    ASSERT_TRUE(there.connectTo(otherPort));
    LoginFields f = as("Huda");
    f.room = QString::number(other);
    ASSERT_TRUE(there.enter(f));

    // Written for its own room, a line stays there; one naming the other room is dropped.
    const qsizetype fh = here->count(), ft = there.count();
    // The line sent on this room's connection but naming the other room is expected to reach no
    // one.
    here->send(chat("Sami", QString::number(other), "wrong room"));
    const QString ok = chat("Sami", service.roomText(), "right room");
    here->send(ok);
    // Lines on one connection are handled in order, so once "right room" comes back, "wrong room"
    // has already been dealt with.
    ASSERT_TRUE(here->waitForLine(ok, fh));
    const QString marker = chat("Huda", QString::number(other), "end");
    there.send(marker);
    ASSERT_TRUE(there.waitForLine(marker, ft));
    // Huda's own marker is the only thing that reached her room, and "right room" is the only
    // thing that came back to Sami.
    EXPECT_EQ(there.lines().mid(ft), QStringList{marker});
    EXPECT_EQ(here->lines().mid(fh), QStringList{ok});
}

TEST_F(RelayTest, ForgedSenderAndUnknownOrServiceOnlyLinesAreDropped)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    const QString room = service.roomText();
    const qsizetype fb = b->count();
    // Sami claims to be Huda. This line and each of the five after it is expected to be dropped.
    a->send(chat("Huda", room, "I am not Huda"));
    a->send("**Unknown(Line)**" + sep() + "*Sfile*0x*Sfile*1" + room + "*Sfile*2");
    a->send("**MeMo()**" + sep() + "Sf(00)leGhostSf(01)le");
    a->send("**MrM**()" + sep() + "*Sfile*0Huda*Sfile*1");
    a->send("**Adm(Pri)**" + sep() + "*Sfile*01*Sfile*1X*Sfile*2pw*Sfile*3");
    a->send("**Pupmsg(Sr1)**" + sep() + "support");
    const QString last = chat("Sami", room, "last");
    a->send(last);
    // The last line marks the end: Huda must see it and nothing before it.
    ASSERT_TRUE(b->waitForLine(last, fb));
    EXPECT_EQ(b->lines().mid(fb), QStringList{last});
}

TEST_F(RelayTest, PrivateLinesGoOnlyToTheTwoUsers)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    auto c = enter("Omar");
    const QString room = service.roomText();
    const qsizetype fa = a->count(), fb = b->count(), fc = c->count();
    const QString line = privateChat("Sami", "Huda", room, "secret");
    a->send(line);
    // The cancel names the sender, the refuser and the room, and reaches both of the two users.
    const QString cancel = LineBuilder("*CancelPrv(XX)*", wire::se).add("Sami").add("Huda").add(room).build();
    // The refusal is written by the one who refuses: Huda, once the line reached her.
    ASSERT_TRUE(b->waitForLine(line, fb));
    b->send(cancel);
    EXPECT_TRUE(a->waitForLine(cancel, fa));
    EXPECT_TRUE(b->waitForLine(cancel, fb));
    // Each of the two sees exactly the private line and then the cancel.
    EXPECT_EQ(a->lines().mid(fa), (QStringList{line, cancel}));
    EXPECT_EQ(b->lines().mid(fb), (QStringList{line, cancel}));
    const QString pub = chat("Sami", room, "public");
    a->send(pub);
    // Omar's only line is the public one, so neither the private line nor the cancel reached him.
    ASSERT_TRUE(c->waitForLine(pub, fc));
    EXPECT_EQ(c->lines().mid(fc), QStringList{pub});
}

TEST_F(RelayTest, OrdersNeedTheRightAndAKickEndsTheTarget)
{
    const QString room = service.roomText();
    // Mod's account has rank 2, which lets it kick a guest.
    admin({"account", "add", room, "Mod", "modpw", "2"});
    auto visitor = enter("Sami");
    auto target = enter("Huda");
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);

    // A visitor's kick, and a moderator's kick of a higher rank, go nowhere.
    const qsizetype ft = target->count();
    visitor->send(kick("Huda", room, "Sami"));
    // Huda, a guest, tries to kick Mod, who ranks above her.
    target->send(kick("Mod", room, "Huda"));
    const QString marker = chat("Sami", room, "still here");
    visitor->send(marker);
    // The marker goes out after both kicks, so once it arrives neither kick has been relayed.
    ASSERT_TRUE(target->waitForLine(marker, ft));
    EXPECT_TRUE(target->linesWithToken("**kickout(00)**").isEmpty());
    EXPECT_TRUE(target->connected());

    const qsizetype fv = visitor->count();
    const QString order = kick("Huda", room, "Mod");
    mod->send(order);
    // The order reaches the target and the onlookers as coming from Mod.
    EXPECT_TRUE(target->waitForOrder(order, "Mod", ft));
    EXPECT_TRUE(visitor->waitForOrder(order, "Mod", fv));
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Huda*Sfile*1";
    EXPECT_TRUE(target->waitForLine(leave, ft)) << "the kicked client learns it has been taken out";
    EXPECT_TRUE(visitor->waitForLine(leave, fv));
    EXPECT_TRUE(target->waitDisconnected());
    // Exactly one leave is announced, even though the kick and the closed connection both end
    // Huda's session.
    EXPECT_EQ(visitor->lines().mid(fv).count(leave), 1);
}

TEST_F(RelayTest, DisconnectAnnouncesTheLeaveOnce)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    const qsizetype fa = a->count();
    b->socket().abort();
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Huda*Sfile*1";
    ASSERT_TRUE(a->waitForLine(leave, fa));
    // The 300 ms pause gives any second leave time to arrive before the count is checked.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(a->lines().mid(fa), QStringList{leave});
    // The name is free again.
    auto again = enter("Huda");
    EXPECT_TRUE(again->connected());
}

TEST_F(RelayTest, KeepAliveIsAnsweredToTheSenderOnly)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    const qsizetype fa = a->count(), fb = b->count();
    // The keep-alive comes back unchanged to Sami. Huda's marker then shows it never went to her.
    a->send("**ChAck**" + sep());
    EXPECT_TRUE(a->waitForLine("**ChAck**" + sep(), fa));
    const QString marker = chat("Huda", service.roomText(), "x");
    b->send(marker);
    ASSERT_TRUE(b->waitForLine(marker, fb));
    EXPECT_EQ(b->lines().mid(fb), QStringList{marker});
}

TEST_F(RelayTest, RaisedHandIsAnsweredByTheServiceAndTheQueueMovesOnRelease)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    const QString room = service.roomText();
    const qsizetype fa = a->count();
    a->send(LineBuilder("**Ma(1)**", wire::sfile).add("Sami").add(room).build());
    b->send(LineBuilder("**Ma(1)**", wire::sfile).add("Huda").add(room).build());
    // In the service's answer the field after the name is the user's place in the queue: 1 holds
    // the microphone, 2 waits.
    const QString samiHolds = "**Ma(1)**" + sep() + "*Sfile*0Sami*Sfile*11*Sfile*2";
    const QString hudaWaits = "**Ma(1)**" + sep() + "*Sfile*0Huda*Sfile*12*Sfile*2";
    EXPECT_TRUE(a->waitForLine(samiHolds, fa));
    EXPECT_TRUE(a->waitForLine(hudaWaits, fa));
    EXPECT_TRUE(b->waitForLine(samiHolds));
    // Huda's own place too, before counting what comes after the leave.
    EXPECT_TRUE(b->waitForLine(hudaWaits));
    // The holder leaves: the service releases the microphone before the leave.
    const qsizetype fb = b->count();
    a->socket().abort();
    const QString release = LineBuilder("**Ma(0)**", wire::sfile).add("Sami").add(room).build();
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Sami*Sfile*1";
    ASSERT_TRUE(b->waitForLine(leave, fb));
    // The release must come before the leave, and nothing else may come between them.
    EXPECT_EQ(b->lines().mid(fb), (QStringList{release, leave}));
    // Huda holds it now, as the page shows.
    LineClient c;
    ASSERT_TRUE(c.connectTo(service.controlPort()));
    ASSERT_TRUE(c.enter(as("Omar")));
    // Omar's entry must send Huda a "**MeMo()**" join record after fb; only its arrival is
    // checked.
    const auto join = b->waitFor("**MeMo()**", fb);
    ASSERT_TRUE(join.has_value());
}

TEST_F(RelayTest, OversizedAndMalformedLinesAreDroppedAndTheConnectionGoesOn)
{
    auto a = enter("Sami");
    auto b = enter("Huda");
    const qsizetype fb = b->count();
    // An oversized line, bytes that are not valid UTF-8 around a separator, empty lines, and a
    // 100000-byte run ended only by the next "\n". All of them must be dropped without closing the
    // connection.
    a->sendRaw(QByteArray(20000, 'x') + "\r\n");
    a->sendRaw(QByteArray("\xff\xfe<Mv(@)Mv>\r\n\r\n\n"));
    a->sendRaw(QByteArray(100000, 'y')); // no line end yet
    a->sendRaw(QByteArray("\n"));
    const QString after = chat("Sami", service.roomText(), "after");
    a->send(after);
    ASSERT_TRUE(b->waitForLine(after, fb));
    // Huda sees only the line sent after all the bad input.
    EXPECT_EQ(b->lines().mid(fb), QStringList{after});
}

class IdleTest : public ServiceTest {
protected:
    // Passes an idle timeout of 1 to the service.
    QStringList serviceArgs() const override { return {"--idle-timeout", "1"}; }
};

TEST_F(IdleTest, SilentClientIsDroppedAndItsLeaveAnnounced)
{
    auto silent = enter("Sami");
    auto talker = enter("Huda");
    const qsizetype ft = talker->count();
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Sami*Sfile*1";
    // Huda keeps talking; Sami says nothing.
    bool gone = false;
    // Up to 40 rounds of 150 ms. Huda's keep-alives keep her connection active while Sami stays
    // silent.
    for (int i = 0; i < 40 && !gone; ++i) {
        talker->send("**ChAck**" + sep());
        gone = talker->waitForLine(leave, ft, 150);
    }
    EXPECT_TRUE(gone);
    EXPECT_TRUE(silent->waitDisconnected());
    // Only the silent client is dropped.
    EXPECT_TRUE(talker->connected());
}

class SlowReaderTest : public ServiceTest {
protected:
    // The writer here is a busy room, not one flooder: no line budget.
    QStringList serviceArgs() const override { return {"--write-limit", "65536", "--line-rate", "0"}; }
};

TEST_F(SlowReaderTest, ReaderThatFallsBehindIsDisconnectedAndTheRoomGoesOn)
{
    // Sami's connection takes in next to nothing and Sami stops reading altogether.
    LineClient slow;
    // A 4096-byte receive buffer keeps the amount the operating system takes in for Sami small.
    slow.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    ASSERT_TRUE(slow.connectTo(service.controlPort()));
    ASSERT_TRUE(slow.enter(as("Sami")));
    // A 1-byte read buffer with signals blocked means Sami's client never drains the socket, so
    // lines pile up on the service's side.
    slow.socket().setReadBufferSize(1);
    slow.socket().blockSignals(true);
    auto fast = enter("Huda");
    auto sender = enter("Omar");

    const QString room = service.roomText();
    // Each line carries 12000 characters, so ten of them go past the 65536-byte write limit in one
    // round.
    const QString big = chat("Omar", room, QString(12000, QLatin1Char('z')));
    const QString leave = "**MrM**()" + sep() + "*Sfile*0Sami*Sfile*1";
    bool dropped = false;
    qsizetype seen = fast->count();
    // Up to 400 rounds of ten lines with a 20 ms pause each. The seen index moves forward so each
    // of Huda's lines is checked once for Sami's leave.
    for (int round = 0; round < 400 && !dropped; ++round) {
        for (int i = 0; i < 10; ++i)
            sender->send(big);
        waitUntil([] { return false; }, 20);
        const QStringList &all = fast->lines();
        for (; seen < all.size() && !dropped; ++seen)
            dropped = all[seen] == leave;
    }
    EXPECT_TRUE(dropped) << "fast got " << fast->count() << " sender got " << sender->count() << " slow state "
                         << slow.socket().state() << "\n"
                         << service.output().toStdString();
    const QString after = chat("Omar", room, "after");
    sender->send(after);
    // The room still relays after the drop; Huda gets up to 15000 ms to see the line after the
    // part already read.
    EXPECT_TRUE(fast->waitForLine(after, seen, 15000));
}

} // namespace
} // namespace tarnelo::test
