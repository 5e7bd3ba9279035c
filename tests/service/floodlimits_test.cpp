// What one connection or one address may cost the room: keep-alives and lines too long
// to relay count against the flooder, wrong passwords slow and then stop an address
// (not the owner elsewhere), one address gets only its share of the room's places, and
// an upload body is read only from an address with a session, a few at a time.
// Clients come from different loopback addresses (127.0.0.1, .2, .3), as from
// different machines.
#include "servicetest.h"

#include <QElapsedTimer>
#include <QFile>

namespace tarnelo::test {
namespace {

// A control connection from a chosen local address.
std::unique_ptr<LineClient> connectFrom(quint16 port, const QString &address)
{
    auto c = std::make_unique<LineClient>();
    c->socket().bind(QHostAddress(address));
    EXPECT_TRUE(c->connectTo(port));
    return c;
}

// Whether the service's log says `text`, soon (its output comes through a pipe).
bool logged(ServiceFixture &service, const QString &text)
{
    return waitUntil([&] { return service.output().contains(text); }, 3000);
}

class FloodLimitTest : public ServiceTest {};

TEST_F(FloodLimitTest, KeepAliveFloodEndsTheFloodersConnectionNotTheRoom)
{
    auto flooder = enter("Troll");
    auto other = enter("Huda");
    QByteArray stream;
    for (int i = 0; i < 5000; ++i)
        stream += wire::encodeLine("**ChAck**" + sep());
    flooder->sendRaw(stream);
    EXPECT_TRUE(flooder->waitDisconnected());
    // Answered at most what the keep-alive bucket held, not the flood (the answers
    // still unsent when the connection is cut go with it).
    EXPECT_LT(flooder->linesWithToken("**ChAck**").size(), 100);
    EXPECT_TRUE(other->waitForLine("**MrM**()" + sep() + "*Sfile*0Troll*Sfile*1"));
    EXPECT_TRUE(other->connected());
    EXPECT_TRUE(logged(service, "Troll (127.0.0.1) disconnected for flooding")) << service.output().toStdString();

    // A client's own timer, even a short one, is nowhere near the bucket.
    for (int i = 0; i < 15; ++i) {
        const qsizetype before = other->count();
        other->send("**ChAck**" + sep());
        ASSERT_TRUE(other->waitFor("**ChAck**", before).has_value()) << i;
        waitUntil([] { return false; }, 100);
    }
    EXPECT_TRUE(other->connected());
}

TEST_F(FloodLimitTest, LinesTooLongToRelayCountAgainstTheSender)
{
    const QString r = service.roomText();
    struct Case {
        const char *what;
        QString sender;
        QByteArray text; // goes into a public message
    } const cases[] = {
        // Fits as it comes in; three times longer after each byte became a
        // replacement character.
        {"too long after repair", "Sami", QByteArray(6000, '\xff')},
        // Over the limit as it comes in: the reader skips it.
        {"too long as sent", "Salim", QByteArray(20000, 'a')},
    };
    auto reader = enter("Huda");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto sender = enter(c.sender);
        const QString body = wire::LineBuilder(QString(), wire::fi).add(c.sender).add("#000000").add("TEXT").fields();
        const QByteArray raw =
            wire::LineBuilder("**Msg(All)**", wire::se).add(body).add(r).build().toUtf8().replace("TEXT", c.text) +
            "\r\n";
        for (int i = 0; i < 200 && sender->connected(); ++i) {
            sender->sendRaw(raw);
            sender->socket().waitForBytesWritten(100);
        }
        EXPECT_TRUE(sender->waitDisconnected());
        EXPECT_TRUE(reader->connected());
    }
    EXPECT_TRUE(logged(service, "Sami (127.0.0.1) disconnected for flooding")) << service.output().toStdString();
    EXPECT_TRUE(logged(service, "Salim (127.0.0.1) disconnected for flooding")) << service.output().toStdString();
}

class PasswordGuessTest : public ServiceTest {
protected:
    // Three wrong passwords free, the fourth locks the address for ten minutes.
    QStringList serviceArgs() const override { return {"--password-tries", "3:4:600"}; }

    QString loginFrom(const QString &address, const QString &name, const QString &password)
    {
        auto c = connectFrom(service.controlPort(), address);
        LoginFields f = as(name);
        f.roomPassword = password;
        return c->login(f);
    }
};

TEST_F(PasswordGuessTest, WrongPasswordsSlowThenStopTheAddressNotTheOwnerElsewhere)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Owner", "right", "6"});
    admin({"account", "add", r, "Mod", "modpw", "2"});
    admin({"room", "password", r, "1", "members"});
    const QString guesser = "127.0.0.2";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(loginFrom(guesser, "Owner", "guess" + QString::number(i)), "*Master-Error*") << i;
    // Right away even the right password from there is not looked at...
    EXPECT_EQ(loginFrom(guesser, "Owner", "right"), "*Master-Error*");
    // ...while the owner at home gets in, and a guest from there too.
    auto owner = connectFrom(service.controlPort(), "127.0.0.1");
    LoginFields of = as("Owner");
    of.roomPassword = "right";
    EXPECT_TRUE(owner->enter(of));
    auto guest = connectFrom(service.controlPort(), guesser);
    EXPECT_TRUE(guest->enter(as("Visitor")));

    // Slowed, not locked: after the pause a right password counts again.
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(loginFrom(guesser, "Mod", "modpw"), "*MRoom*");

    // One more wrong one and the address's passwords are refused for a while.
    EXPECT_EQ(loginFrom(guesser, "Owner", "guess3"), "*Master-Error*");
    waitUntil([] { return false; }, 1200);
    EXPECT_EQ(loginFrom(guesser, "Late", "members"), "*Master-Error*");
    EXPECT_EQ(loginFrom("127.0.0.3", "Late", "members"), "*MRoom*");
    EXPECT_TRUE(logged(service, "3 wrong passwords from 127.0.0.2 (last for Owner); its passwords wait 1 s"))
        << service.output().toStdString();
    EXPECT_TRUE(
        logged(service, "4 wrong passwords from 127.0.0.2 (last for Owner); its passwords are refused for 600 s"))
        << service.output().toStdString();
}

class SessionsPerAddressTest : public ServiceTest {
protected:
    QStringList serviceArgs() const override { return {"--sessions-per-address", "2"}; }
};

TEST_F(SessionsPerAddressTest, OneAddressTakesItsShareOfTheRoomNotAllOfIt)
{
    const QString r = service.roomText();
    admin({"account", "add", r, "Owner", "right", "6"});
    const quint16 port = service.controlPort();
    std::vector<std::unique_ptr<LineClient>> in;
    for (const QString name : {"Guest1", "Guest2"}) {
        in.push_back(connectFrom(port, "127.0.0.2"));
        EXPECT_TRUE(in.back()->enter(as(name))) << name.toStdString();
    }
    EXPECT_EQ(connectFrom(port, "127.0.0.2")->login(as("Guest3")), "*Mr4*");
    // Another address still gets in, and so does the room's owner (below).
    in.push_back(connectFrom(port, "127.0.0.3"));
    EXPECT_TRUE(in.back()->enter(as("Guest4")));
    // A place given back can be taken again.
    in.front()->socket().disconnectFromHost();
    EXPECT_TRUE(in[1]->waitFor("**MrM**()").has_value());
    in.push_back(connectFrom(port, "127.0.0.2"));
    EXPECT_TRUE(in.back()->enter(as("Guest5")));
    in.push_back(connectFrom(port, "127.0.0.2"));
    LoginFields of = as("Owner");
    of.roomPassword = "right";
    EXPECT_TRUE(in.back()->enter(of));
    EXPECT_TRUE(logged(service, "Guest3 refused, 127.0.0.2 already has 2 sessions")) << service.output().toStdString();
}

// An upload's head from an address, its body held back: the answer, if the service
// gives one without waiting for the body.
struct HeldUpload {
    QTcpSocket socket;
    QByteArray reply;
    bool start(quint16 port, const QString &from, qsizetype length)
    {
        socket.bind(QHostAddress(from));
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000))
            return false;
        socket.write("POST /mndkasda/up.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                     "Content-Type: multipart/form-data; boundary=b\r\nContent-Length: " +
                     QByteArray::number(length) + "\r\n\r\n");
        return socket.waitForBytesWritten(5000);
    }
    // True when the service has closed the connection within `ms` (without an answer).
    bool closed(int ms)
    {
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(ms);
        reply += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
    // True when an answer came within `ms`.
    bool answered(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms && !reply.contains("\r\n\r\n")) {
            socket.waitForReadyRead(50);
            reply += socket.readAll();
        }
        return reply.contains("\r\n\r\n");
    }
};

class UploadIntakeTest : public ServiceTest {
protected:
    // No minimum rate here: the bodies are held back on purpose to keep their places.
    QStringList serviceArgs() const override { return {"--upload-limits", "2:3:0"}; }
};

TEST_F(UploadIntakeTest, BodiesAreReadOnlyFromSessionsAndOnlyAFewAtATime)
{
    const quint16 port = service.controlPort(), web = service.webPort();
    const qsizetype big = 4 * 1024 * 1024;
    // No session at .5: refused on the head, before any of the body came.
    HeldUpload anonymous;
    ASSERT_TRUE(anonymous.start(web, "127.0.0.5", big));
    ASSERT_TRUE(anonymous.answered(3000));
    EXPECT_TRUE(anonymous.reply.endsWith("\r\n\r\nERROR")) << anonymous.reply.toStdString();

    auto a = connectFrom(port, "127.0.0.2");
    ASSERT_TRUE(a->enter(as("Ali")));
    auto b = connectFrom(port, "127.0.0.3");
    ASSERT_TRUE(b->enter(as("Badr")));
    auto c = connectFrom(port, "127.0.0.4");
    ASSERT_TRUE(c->enter(as("Chadi")));

    // Two bodies at once from .2 are awaited; a third from there is not.
    HeldUpload first, second, third;
    ASSERT_TRUE(first.start(web, "127.0.0.2", big));
    ASSERT_TRUE(second.start(web, "127.0.0.2", big));
    EXPECT_FALSE(first.answered(300));
    EXPECT_FALSE(second.answered(300));
    ASSERT_TRUE(third.start(web, "127.0.0.2", big));
    EXPECT_TRUE(third.answered(3000));
    EXPECT_TRUE(third.reply.endsWith("\r\n\r\nERROR")) << third.reply.toStdString();
    // In all three: .3 gets the last place. .4, holding none, still gets one: .2 holds
    // the most, and of its bodies the slowest goes (both brought nothing: the older).
    HeldUpload fromB, fromC;
    ASSERT_TRUE(fromB.start(web, "127.0.0.3", big));
    EXPECT_FALSE(fromB.answered(300));
    ASSERT_TRUE(fromC.start(web, "127.0.0.4", big));
    EXPECT_FALSE(fromC.answered(300));
    EXPECT_TRUE(first.closed(5000));
    EXPECT_FALSE(second.closed(300));
    EXPECT_TRUE(logged(service, "is cut off for 127.0.0.4")) << service.output().toStdString();
    EXPECT_TRUE(service.output().contains("uploads: all 3 places taken; a body from 127.0.0.2 (0 bytes in"))
        << service.output().toStdString();
    // Now every address holds one place: nobody's is taken for a second one.
    for (const char *from : {"127.0.0.3", "127.0.0.4"}) {
        HeldUpload more;
        ASSERT_TRUE(more.start(web, from, big));
        EXPECT_TRUE(more.answered(3000)) << from;
        EXPECT_TRUE(more.reply.endsWith("\r\n\r\nERROR")) << more.reply.toStdString();
    }
    EXPECT_FALSE(second.closed(300));
    EXPECT_FALSE(fromB.closed(0));
    EXPECT_FALSE(fromC.closed(0));

    // A place given back (the uploader went away) can be taken again.
    fromB.socket.abort();
    ASSERT_TRUE(waitUntil([&] {
        HeldUpload attempt;
        if (!attempt.start(web, "127.0.0.4", 10) || attempt.answered(200))
            return false;
        // Admitted: the body follows and the route answers it.
        attempt.socket.write(QByteArray(10, 'x'));
        return attempt.answered(3000) && attempt.reply.endsWith("\r\n\r\nERROR");
    }));
}

QByteArray seedPicture()
{
    QFile file(QStringLiteral(TARNELO_PICTURE_SEEDS "/small.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SlowBodiesTest : public ServiceTest {
protected:
    // The default places, and a body must bring 4096 bytes a second after 2 s.
    QStringList serviceArgs() const override { return {"--upload-limits", "4:32:4096:2"}; }
};

TEST_F(SlowBodiesTest, TricklingBodiesFromManyAddressesDoNotKeepAnotherUsersPictureOut)
{
    const quint16 port = service.controlPort(), web = service.webPort();
    const QByteArray picture = seedPicture();
    ASSERT_FALSE(picture.isEmpty());
    // Nine addresses with sessions start five bodies each and send one byte of each.
    std::vector<std::unique_ptr<LineClient>> sessions;
    std::vector<std::unique_ptr<HeldUpload>> held;
    for (int i = 0; i < 9; ++i) {
        const QString from = QStringLiteral("127.0.0.%1").arg(10 + i);
        sessions.push_back(connectFrom(port, from));
        ASSERT_TRUE(sessions.back()->enter(as(QStringLiteral("Slow%1").arg(i))));
        for (int j = 0; j < 5; ++j) {
            held.push_back(std::make_unique<HeldUpload>());
            ASSERT_TRUE(held.back()->start(web, from, 4 * 1024 * 1024));
            held.back()->socket.write("-");
        }
    }
    auto lina = connectFrom(port, "127.0.0.20");
    ASSERT_TRUE(lina->enter(as("Lina")));

    // Lina's picture is taken at once, while the trickles are still within their grace.
    const QByteArray reply = uploadPicture(web, "127.0.0.20", picture);
    EXPECT_TRUE(reply.startsWith("SFILE00http://127.0.0.1/mndkasda/pics/")) << reply.toStdString();

    // None of the trickles keeps its place: each is cut off once past the grace.
    EXPECT_TRUE(waitUntil(
        [&] {
            return std::all_of(held.begin(), held.end(),
                               [](const auto &h) { return h->socket.state() == QAbstractSocket::UnconnectedState; });
        },
        30000));
    EXPECT_TRUE(logged(service, "came too slowly (1 of 4194304 bytes in")) << service.output().toStdString();
    // And the places are free again.
    EXPECT_TRUE(uploadPicture(web, "127.0.0.20", picture).startsWith("SFILE00"));
}

TEST_F(SlowBodiesTest, ABodyThatKeepsComingIsReadWhole)
{
    const quint16 port = service.controlPort(), web = service.webPort();
    const QByteArray picture = seedPicture();
    ASSERT_FALSE(picture.isEmpty());
    auto lina = connectFrom(port, "127.0.0.20");
    ASSERT_TRUE(lina->enter(as("Lina")));
    // A body sent in pieces over more than the grace, each second well above the rate.
    const QByteArray body = "--b\r\nContent-Disposition: form-data; name=\"pad\"\r\n\r\n" + QByteArray(40000, 'x') +
                            "\r\n--b\r\nContent-Disposition: form-data; name=\"image1\"; filename=\"a.png\"\r\n"
                            "Content-Type: file\r\n\r\n" +
                            picture + "\r\n--b--\r\n";
    HeldUpload upload;
    ASSERT_TRUE(upload.start(web, "127.0.0.20", body.size()));
    const qsizetype piece = body.size() / 4;
    for (int i = 0; i < 3; ++i) {
        upload.socket.write(body.mid(i * piece, piece));
        upload.socket.waitForBytesWritten(1000);
        EXPECT_FALSE(upload.answered(900)) << i;
    }
    upload.socket.write(body.mid(3 * piece));
    ASSERT_TRUE(upload.answered(5000)) << upload.reply.toStdString();
    EXPECT_TRUE(upload.reply.contains("\r\n\r\nSFILE00")) << upload.reply.toStdString();
}

} // namespace
} // namespace tarnelo::test
