// The service's side of webcams, over real sockets: who may switch a camera on, where
// requests, grants and frame batches go, and which addresses get a frame. Clients
// come from different loopback addresses (127.0.0.1, .2, .3), as from different
// machines.
#include "../service/servicetest.h"

#include "media/webcam.h"

#include <QElapsedTimer>
#include <QUrl>
#include <algorithm>

namespace tarnelo::test {
namespace {

// Starts the real service and connects line clients bound to different loopback addresses, so the
// service sees each user as a separate machine, while frames travel as raw HTTP to the service's
// web port. Whether a line got through is checked with reaches, which sends it and then a marker
// line from a chosen client, and looks at what the receiver got before the marker. Each upload
// returns a frame reference that is fetched again by GET from each address, where status 200 or
// 404 shows who may see the frame. The cases cover grants and refusals, camera off, a publisher
// disconnecting, per-address and total frame memory, and the room's webcam policy and ban.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

// One HTTP request from a chosen local address.
HttpReply http(quint16 port, const QString &from, const QByteArray &head, const QByteArray &body = {})
{
    QTcpSocket socket;
    // Binding before connecting makes the service see the chosen loopback address as the source.
    socket.bind(QHostAddress(from));
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A failed connect gives status 0 and an empty body.
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(head + body);
    QByteArray all;
    QElapsedTimer clock;
    clock.start();
    // Reads until the service closes the connection or five seconds pass.
    while (socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 5000) {
        socket.waitForReadyRead(100);
        all += socket.readAll();
    }
    // Picks up anything that arrived as the state changed to unconnected.
    all += socket.readAll();
    HttpReply reply;
    const qsizetype split = all.indexOf("\r\n\r\n");
    // The status code is the three characters after "HTTP/1.1 ": for "HTTP/1.1 404 ..." mid(9, 3)
    // is "404".
    reply.status = all.mid(9, 3).toInt();
    // The body is everything after the first blank line; with no blank line it is empty.
    reply.body = split < 0 ? QByteArray() : all.mid(split + 4);
    return reply;
}

// Clients post frames to their web base URL + "/UpCam/up.php"; the root address is
// taken as well.
const QByteArray kUnderWebBase = "/tarnelochatwebroot/UpCam/up.php";
const QByteArray kAtRoot = "/UpCam/up.php";

HttpReply upload(quint16 port, const QString &from, const QByteArray &jpeg, const QByteArray &path = kUnderWebBase)
{
    const QByteArray boundary = "----tarnelo";
    // One multipart part named image carries the frame bytes; Content-Length is taken from the
    // finished body.
    QByteArray body = "--" + boundary +
                      "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"temp.dat\"\r\n"
                      "Content-Type: file\r\n\r\n" +
                      jpeg + "\r\n--" + boundary + "--\r\n";
    const QByteArray head = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nContent-Type: multipart/form-data; boundary=" + boundary +
                            "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    return http(port, from, head, body);
}

HttpReply get(quint16 port, const QString &from, const QString &url)
{
    const QUrl u(url);
    const QByteArray head = "GET " + u.path(QUrl::FullyEncoded).toLatin1() + "?" + u.query().toLatin1() +
                            " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                            "\r\nConnection: close\r\n\r\n";
    return http(port, from, head);
}

QByteArray jpeg(int n)
{
    // A fixed four-byte prefix plus the frame number, so each frame's bytes differ and a fetched
    // body shows which frame came back.
    return QByteArray("\xff\xd8\xff\xe0", 4) + "frame " + QByteArray::number(n);
}

class WebcamServiceTest : public ServiceTest {
protected:
    // The checks below send a marker line after every order, faster than a person
    // writes: no line budget here.
    QStringList serviceArgs() const override { return {"--line-rate", "0"}; }

    std::unique_ptr<LineClient> enterFrom(const QString &name, const QString &address)
    {
        auto c = std::make_unique<LineClient>();
        // Bound before connecting, like the HTTP helper, so each user comes from its own address.
        c->socket().bind(QHostAddress(address));
        EXPECT_TRUE(c->connectTo(service.controlPort()));
        EXPECT_TRUE(c->enter(as(name))) << name.toStdString();
        return c;
    }
    // Sends `line` from `sender`, then a typing mark as a marker; true when `to` got
    // `line` before the marker.
    // `machineOf`: the sender whose own machine in the line reaches the others opaque.
    bool reaches(LineClient &sender, const QString &line, LineClient &to, const QString &machineOf = {})
    {
        // Only lines received after this count are searched.
        const qsizetype from = to.count();
        sender.send(line);
        const QString marker =
            wire::LineBuilder("**Writing(Pub)**", wire::sfile).add(m_markerName).add(service.roomText()).build();
        // The marker goes out after the line, so if the line was relayed it is already in the
        // receiver's list when the marker arrives; reaches needs setMarker to have been called.
        m_marker->send(marker);
        EXPECT_TRUE(to.waitForLine(marker, from));
        const QStringList got = to.lines().mid(from);
        return std::any_of(got.begin(), got.end(), [&](const QString &l) {
            // With machineOf set, the relayed copy differs from the sent text, so isRelayedOrder
            // compares the two instead of plain equality.
            return machineOf.isEmpty() ? l == line : isRelayedOrder(l, line, machineOf);
        });
    }
    void setMarker(LineClient *client, const QString &name)
    {
        m_marker = client;
        m_markerName = name;
    }

private:
    LineClient *m_marker = nullptr;
    QString m_markerName;
};

TEST_F(WebcamServiceTest, FramesGoOnlyToGrantedViewersAndGoWithThePublisher)
{
    const QString r = service.roomText();
    auto ali = enterFrom("Ali", "127.0.0.1");
    auto sara = enterFrom("Sara", "127.0.0.2");
    auto bob = enterFrom("Bob", "127.0.0.3");
    setMarker(ali.get(), "Ali");
    const quint16 web = service.webPort();

    // Nobody publishes yet: no upload is taken, a request goes nowhere.
    for (const QByteArray &path : {kUnderWebBase, kAtRoot})
        EXPECT_EQ(upload(web, "127.0.0.1", jpeg(0), path).body, QByteArray("NOT")) << path.toStdString();
    const QString ask = media::chkCamLine("Ali", "3", "0", r, "Sara", machineFor("Sara"));
    // Ali is not publishing yet, so Sara's request is not delivered to Ali.
    EXPECT_FALSE(reaches(*sara, ask, *ali, "Sara"));

    ASSERT_TRUE(reaches(*ali, media::camButtonLine(true, "Ali", r), *bob));
    EXPECT_TRUE(reaches(*sara, ask, *ali, "Sara"));
    EXPECT_TRUE(reaches(*ali, media::showCamLine("Ali", r, "Sara"), *sara));

    QStringList refs;
    for (int i = 0; i < 10; ++i) {
        // Odd frames go to the root path and even ones under the web base; both must return a
        // reference.
        const HttpReply reply = upload(web, "127.0.0.1", jpeg(i), i % 2 ? kAtRoot : kUnderWebBase);
        const auto ref = media::frameReference(QString::fromUtf8(reply.body));
        ASSERT_TRUE(ref) << reply.body.toStdString();
        refs << *ref;
    }
    for (const QByteArray &path : {kUnderWebBase, kAtRoot}) // Bob does not publish
        EXPECT_EQ(upload(web, "127.0.0.3", jpeg(99), path).body, QByteArray("NOT")) << path.toStdString();

    // Another user cannot announce Ali's frames; Ali's batch reaches Sara, not Bob.
    EXPECT_FALSE(reaches(*bob, media::sendVideoLine("Bob", r, media::batchText(refs)), *sara));
    const QString batch = media::sendVideoLine("Ali", r, media::batchText(refs));
    EXPECT_TRUE(reaches(*ali, batch, *sara));
    // Bob was never granted, so Ali's batch must not show up among Bob's lines either.
    EXPECT_FALSE(bob->lines().contains(batch));

    // Sara, the granted viewer, and Ali, the publisher, fetch frame 4; Bob's address gets 404.
    EXPECT_EQ(get(web, "127.0.0.2", refs[4]).body, jpeg(4));
    EXPECT_EQ(get(web, "127.0.0.1", refs[4]).body, jpeg(4));
    EXPECT_EQ(get(web, "127.0.0.3", refs[4]).status, 404);

    // A refusal takes the grant back.
    EXPECT_TRUE(reaches(*ali, media::cancelCamLine("Ali", r, "Sara"), *sara));
    // A refusal makes the frame 404 for Sara; a new grant makes it fetchable again.
    EXPECT_EQ(get(web, "127.0.0.2", refs[4]).status, 404);
    EXPECT_TRUE(reaches(*ali, media::showCamLine("Ali", r, "Sara"), *sara));
    EXPECT_EQ(get(web, "127.0.0.2", refs[4]).status, 200);

    // Camera off: the frames are gone.
    EXPECT_TRUE(reaches(*ali, media::camButtonLine(false, "Ali", r), *sara));
    // After camera off, even the publisher's own address gets 404.
    EXPECT_EQ(get(web, "127.0.0.2", refs[4]).status, 404);
    EXPECT_EQ(get(web, "127.0.0.1", refs[4]).status, 404);
}

TEST_F(WebcamServiceTest, ThePublisherLeavingTakesFramesAlong)
{
    const QString r = service.roomText();
    auto ali = enterFrom("Ali", "127.0.0.1");
    auto sara = enterFrom("Sara", "127.0.0.2");
    setMarker(sara.get(), "Sara");
    const quint16 web = service.webPort();
    ASSERT_TRUE(reaches(*ali, media::camButtonLine(true, "Ali", r), *sara));
    ASSERT_TRUE(reaches(*ali, media::showCamLine("Ali", r, "Sara"), *sara));
    QStringList refs;
    for (int i = 0; i < 10; ++i)
        refs << *media::frameReference(QString::fromUtf8(upload(web, "127.0.0.1", jpeg(i)).body));
    ASSERT_TRUE(reaches(*ali, media::sendVideoLine("Ali", r, media::batchText(refs)), *sara));
    ASSERT_EQ(get(web, "127.0.0.2", refs[9]).body, jpeg(9));

    const qsizetype before = sara->count();
    ali->socket().disconnectFromHost();
    // Once the line the service sends Sara after Ali's disconnect has arrived, Ali's frames are no
    // longer served.
    ASSERT_TRUE(sara->waitFor("**MrM**()", before));
    EXPECT_EQ(get(web, "127.0.0.2", refs[9]).status, 404);
}

class WebcamMemoryTest : public WebcamServiceTest {
protected:
    // An address may hold 1 MB of frames, all addresses together 1.5 MB.
    QStringList serviceArgs() const override { return {"--line-rate", "0", "--frame-memory", "1000000:1500000"}; }
};

TEST_F(WebcamMemoryTest, FramesOfOneAddressAndOfAllAreBoundedOldestFirst)
{
    const QString r = service.roomText();
    auto ali = enterFrom("Ali", "127.0.0.1");
    auto sara = enterFrom("Sara", "127.0.0.2");
    auto bob = enterFrom("Bob", "127.0.0.3");
    setMarker(sara.get(), "Sara");
    const quint16 web = service.webPort();
    for (auto [who, name] : {std::pair{ali.get(), "Ali"}, std::pair{bob.get(), "Bob"}}) {
        // Ali and Bob both switch their cameras on and grant Sara, so Sara receives every batch.
        ASSERT_TRUE(reaches(*who, media::camButtonLine(true, name, r), *sara));
        ASSERT_TRUE(reaches(*who, media::showCamLine(name, r, "Sara"), *sara));
    }
    // Frames of 300 KB, each announced as it comes, as a publishing client does.
    auto publish = [&](LineClient &who, const QString &name, const QString &from, int n) {
        const auto ref =
            media::frameReference(QString::fromUtf8(upload(web, from, jpeg(n) + QByteArray(300000, 'x')).body));
        EXPECT_TRUE(ref.has_value()) << n;
        EXPECT_TRUE(ref && reaches(who, media::sendVideoLine(name, r, media::batchText({*ref})), *sara)) << n;
        return ref.value_or(QString());
    };
    auto held = [&](const QStringList &refs, const QString &from) {
        QList<bool> got;
        for (const QString &ref : refs)
            got << (get(web, from, ref).status == 200);
        return got;
    };
    QStringList aliRefs, bobRefs;
    for (int i = 0; i < 5; ++i)
        aliRefs << publish(*ali, "Ali", "127.0.0.1", i);
    // Three fit the address's share: the oldest two went.
    EXPECT_EQ(held(aliRefs, "127.0.0.1"), (QList<bool>{false, false, true, true, true}));
    for (int i = 0; i < 3; ++i)
        bobRefs << publish(*bob, "Bob", "127.0.0.3", 10 + i);
    // Five fit in all: Bob's frames took the place of Ali's oldest.
    EXPECT_EQ(held(bobRefs, "127.0.0.3"), (QList<bool>{true, true, true}));
    // Frames are a little over 300,000 bytes, so three fit in 1,000,000 and four in 1,500,000;
    // after Bob's three, only Ali's newest is left.
    EXPECT_EQ(held(aliRefs, "127.0.0.1"), (QList<bool>{false, false, false, false, true}));
    // Sara still gets Ali's newest frame whole.
    EXPECT_EQ(get(web, "127.0.0.2", aliRefs[4]).body, jpeg(4) + QByteArray(300000, 'x'));
}

TEST_F(WebcamServiceTest, WhoMayPublishFollowsTheRoomPolicyAndTheWebcamBan)
{
    const QString r = service.roomText();
    // Adds an account Mod in the room with password modpw and level 2; Mod enters with it from the
    // default address.
    admin({"account", "add", r, "Mod", "modpw", "2"});
    LoginFields mf = as("Mod");
    mf.roomPassword = "modpw";
    auto mod = enter(mf);
    auto guest = enterFrom("Guest", "127.0.0.2");
    setMarker(mod.get(), "Mod");

    struct Case {
        const char *policy;
        bool guestMay, adminMay;
    } const cases[] = {{"0", true, true}, {"1", false, true}, {"2", false, true}, {"3", false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.policy);
        admin({"room", "set", r, "29", c.policy});
        EXPECT_EQ(reaches(*guest, media::camButtonLine(true, "Guest", r), *mod), c.guestMay);
        EXPECT_EQ(reaches(*mod, media::camButtonLine(true, "Mod", r), *guest), c.adminMay);
        // Both cameras go off at the end of each case, so the next policy is tried with no camera
        // on.
        reaches(*guest, media::camButtonLine(false, "Guest", r), *mod);
        reaches(*mod, media::camButtonLine(false, "Mod", r), *guest);
    }

    // A webcam ban: no camera, no asking to watch.
    admin({"room", "set", r, "29", "0"});
    wire::LineBuilder mute("**Mute(01)**", wire::sfile2);
    mute.add("Guest").add(machineFor("Guest")).add("cpu").add(r).add("Mod").add(machineFor("Mod")).add("600");
    mute.add("1").add("236").add("0").add("0").add("0").add("1");
    // The relayed ban hides Mod's machine, hence the comparison by Mod's machine.
    ASSERT_TRUE(reaches(*mod, mute.build(), *guest, "Mod"));
    EXPECT_FALSE(reaches(*guest, media::camButtonLine(true, "Guest", r), *mod));
    ASSERT_TRUE(reaches(*mod, media::camButtonLine(true, "Mod", r), *guest));
    // The banned guest can neither ask to watch Mod's camera nor receive Mod's grant.
    EXPECT_FALSE(reaches(*guest, media::chkCamLine("Mod", "3", "0", r, "Guest", machineFor("Guest")), *mod, "Guest"));
    EXPECT_FALSE(reaches(*mod, media::showCamLine("Mod", r, "Guest"), *guest));
}

} // namespace
} // namespace tarnelo::test
