// The microphone on the service: who may give orders over the queue, turns that run
// out, who may connect to the voice port and whose sound is heard, two speakers mixed.
#include "servicetest.h"

#include <scripteduser.h>

#include <QRegularExpression>

#include <cstring>

namespace tarnelo::test {
namespace {

using wire::LineBuilder;

// Builds the line a user sends to ask for the microphone; the service's answers replace the room
// with the queue place, so the tests expect "1" for the holder, "2" for the next in line and "-1"
// for a duplex partner.
QString raise(const QString &name, const QString &room)
{
    return LineBuilder("**Ma(1)**", wire::sfile).add(name).add(room).build();
}

// Returns `samples` 16-bit values all equal to `sample`, copied in host byte order, so 800 samples
// make 1600 bytes.
QByteArray constantPcm(qint16 sample, int samples)
{
    // Leaving the buffer uninitialized is fine because the loop writes every one of its bytes.
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i)
        std::memcpy(pcm.data() + 2 * i, &sample, 2);
    return pcm;
}

// Reads the bytes back two at a time; the `i + 1 < size` test drops an odd trailing byte, so 1601
// bytes still give 800 samples.
QList<qint16> samplesOf(const QByteArray &pcm)
{
    QList<qint16> s;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        qint16 v;
        std::memcpy(&v, pcm.constData() + i, 2);
        s << v;
    }
    return s;
}

// Appends whatever is readable until at least `size` bytes have arrived or the timeout passes, so
// the result can be longer than asked or, on timeout, shorter; callers must check its size.
QByteArray readAtLeast(QTcpSocket &s, qsizetype size, int timeoutMs = 5000)
{
    QByteArray got;
    waitUntil(
        [&] {
            got += s.readAll();
            return got.size() >= size;
        },
        timeoutMs);
    return got;
}

// Field 05 of a profile page, the talk time, in seconds ("N Secs").
int talkSecondsOf(const QString &page)
{
    // Compiled once; a page without the field gives -1, which keeps a missing field apart from a
    // real 0 seconds.
    static const QRegularExpression field(QStringLiteral("\\*En\\(05\\)\\*(\\d+) Secs\\*En\\(06\\)\\*"));
    const QRegularExpressionMatch m = field.match(page);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The condition never holds, so this always waits the full `ms`, giving the service time to handle
// what was sent.
void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Starts every connection before waiting, then waits for all of them at once; returns false if any
// is not connected within waitUntil's default timeout.
bool connectAll(std::initializer_list<QTcpSocket *> sockets, quint16 port)
{
    for (QTcpSocket *s : sockets)
        s->connectToHost("127.0.0.1", port);
    const bool ok = waitUntil([&] {
        return std::all_of(sockets.begin(), sockets.end(),
                           [](QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; });
    });
    // Runs even after a failed wait, so the caller always pays the 200 ms.
    settle(200); // the service sees them
    return ok;
}

class MicQueueTest : public ServiceTest {
protected:
    // Adds a room account with the given rank and privilege string and password "pw", then logs in
    // with that password.
    std::unique_ptr<LineClient> account(const QString &name, const QString &rank, const QString &privileges)
    {
        admin({"account", "add", service.roomText(), name, "pw", rank, "--privileges", privileges});
        LoginFields f = as(name);
        f.roomPassword = "pw";
        return enter(f);
    }
};

TEST_F(MicQueueTest, OrdersOverTheQueueNeedRankTwoAndTheMicrophonePrivilege)
{
    const QString r = service.roomText();
    auto holder = enter("Sami");
    holder->send(raise("Sami", r));
    ASSERT_TRUE(holder->waitFor("**Ma(1)**").has_value());
    auto listener = enter("Huda");

    struct Case {
        const char *who, *rank, *privileges;
        bool relayed;
    };
    // The privilege strings differ only at their fourth character; just the last case has both
    // rank 2 and a "1" there.
    const Case cases[] = {
        {"Member4", "1", "   1           ", false}, // the privilege without the rank
        {"Admin0", "2", "111 11111111111", false},  // the rank without the privilege
        {"Admin4", "2", "   1           ", true},
    };
    for (const Case &c : cases) {
        auto mod = account(c.who, c.rank, c.privileges);
        for (const char *token : {"**LowerHand**(ONLY)", "**NewTimMic**(2)", "**GiveMic**"}) {
            const QString line = LineBuilder(token, wire::sfile).add("Huda").add(c.who).add(r).add("0").build();
            // Counting from here keeps copies of the same line from earlier cases from passing the
            // check.
            const qsizetype from = listener->count();
            mod->send(line);
            // A line that must not arrive is waited for only 600 ms, so each dropped order costs
            // little time.
            EXPECT_EQ(listener->waitForLine(line, from, c.relayed ? 5000 : 600), c.relayed) << c.who << " " << token;
        }
    }
}

TEST_F(MicQueueTest, AHolderWhoTalksPastTheTurnIsCutOffAndTheQueueMovesUp)
{
    const QString r = service.roomText();
    admin({"room", "set", r, "24", "1"}); // guests talk for one second
    auto sami = enter("Sami");
    auto huda = enter("Huda");
    sami->send(raise("Sami", r));
    huda->send(raise("Huda", r));
    // Huda is second in the queue, so Sami holds the microphone with a one-second turn.
    ASSERT_TRUE(huda->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Huda").add("2").build()));
    // Nobody gives it back: the service does, and Huda holds it after the shift.
    const QString cut = LineBuilder("**Ma(0)**", wire::sfile).add("Sami").add(r).build();
    // Up to 10 s for the service itself to send Sami's release, searched from the first line Huda
    // received.
    ASSERT_TRUE(huda->waitForLine(cut, 0, 10000));
    auto omar = enter("Omar");
    omar->send(raise("Omar", r));
    // Omar is placed second, which shows Huda moved up to hold the microphone.
    EXPECT_TRUE(omar->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Omar").add("2").build()));
}

TEST_F(MicQueueTest, TalkTimeAddsUpEveryEndedTurnIntoTheProfile)
{
    const QString r = service.roomText();
    const QString profile = service.webBase() + "get-setting-colorNo.php?name=Sami";
    auto sami = enter("Sami");
    auto huda = enter("Huda");
    // A fresh name still has the field, reading "0 Secs".
    EXPECT_EQ(talkSecondsOf(pageText(profile)), 0);

    // A turn given back by the holder.
    sami->send(raise("Sami", r));
    ASSERT_TRUE(huda->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Sami").add("1").build()));
    // Waiting in the queue is not talking.
    huda->send(raise("Huda", r));
    ASSERT_TRUE(sami->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Huda").add("2").build()));
    // Holds the turn for a little over 2 s; the bounds below allow 2 or 3 seconds after rounding.
    settle(2100);
    const QString release = LineBuilder("**Ma(0)**", wire::sfile).add("Sami").add(r).build();
    sami->send(release);
    ASSERT_TRUE(huda->waitForLine(release));
    const int first = talkSecondsOf(pageText(profile));
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 3);

    // A turn that ends with the stay: Huda leaves while holding it.
    const QString hudaProfile = service.webBase() + "get-setting-colorNo.php?name=Huda";
    // Huda got the microphone on Sami's release and keeps it at least one second before leaving.
    settle(1100);
    const qsizetype before = sami->count();
    huda->socket().abort();
    ASSERT_TRUE(sami->waitFor("**MrM**()", before).has_value());
    EXPECT_GE(talkSecondsOf(pageText(hudaProfile)), 1);
    // Sami's total is unchanged, so Huda's ended turn was credited only to Huda.
    EXPECT_EQ(talkSecondsOf(pageText(profile)), first);
}

TEST_F(MicQueueTest, VoicePortAdmitsOnlyLoggedInAddressesTwoConnectionsEach)
{
    QTcpSocket stranger;
    stranger.connectToHost("127.0.0.1", service.voicePort());
    // Nobody is logged in yet, so the voice port closes this connection.
    EXPECT_TRUE(waitUntil([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }));

    auto sami = enter("Sami");
    QTcpSocket a, b, c;
    ASSERT_TRUE(connectAll({&a, &b}, service.voicePort()));
    c.connectToHost("127.0.0.1", service.voicePort());
    EXPECT_TRUE(waitUntil([&] { return c.state() == QAbstractSocket::UnconnectedState; }));
    // Gives the service time to act before checking the first two were not closed as well.
    settle(200);
    EXPECT_EQ(a.state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(b.state(), QAbstractSocket::ConnectedState);
}

TEST_F(MicQueueTest, OnlyAConnectionOpenedAfterTheTurnIsHeard)
{
    const QString r = service.roomText();
    auto sami = enter("Sami");
    auto huda = enter("Huda");
    QTcpSocket early, ears;
    ASSERT_TRUE(connectAll({&early, &ears}, service.voicePort()));
    sami->send(raise("Sami", r));
    ASSERT_TRUE(huda->waitFor("**Ma(1)**").has_value());

    // Sound on a connection opened before the turn is given: it must reach no listener.
    early.write(constantPcm(500, 800));
    early.flush();
    settle(400);
    EXPECT_TRUE(ears.readAll().isEmpty());

    QTcpSocket mouth;
    // Opened after Sami got the microphone, so its sound is relayed byte for byte to the listener.
    ASSERT_TRUE(connectAll({&mouth}, service.voicePort()));
    const QByteArray sent = constantPcm(700, 800);
    mouth.write(sent);
    mouth.flush();
    EXPECT_EQ(readAtLeast(ears, sent.size()), sent);
}

TEST_F(MicQueueTest, HolderAndDuplexPartnerAreMixedSampleBySampleWithClipping)
{
    const QString r = service.roomText();
    auto sami = enter("Sami");
    auto huda = enter("Huda");
    auto mod = account("Mod", "2", "111111111111111");
    sami->send(raise("Sami", r));
    ASSERT_TRUE(huda->waitFor("**Ma(1)**").has_value());
    // A moderator with every privilege makes Huda speak together with the holder.
    mod->send(LineBuilder("**DuplexTalk**", wire::sfile).add("Huda").add("Mod").add(r).add("0").build());
    ASSERT_TRUE(huda->waitForLine(LineBuilder("**Ma(1)**", wire::sfile).add("Huda").add("-1").build()));

    QTcpSocket one, two, ears;
    // Opened after both speakers have the microphone, as the previous test requires for being
    // heard.
    ASSERT_TRUE(connectAll({&one, &two, &ears}, service.voicePort()));
    struct Case {
        qint16 a, b, heard;
    };
    // Traced: 1000 + 2000 = 3000; 30000 + 20000 = 50000 clips to 32767; -30000 + -20000 = -50000
    // clips to -32768.
    for (const Case &c : {Case{1000, 2000, 3000}, Case{30000, 20000, 32767}, Case{-30000, -20000, -32768}}) {
        one.write(constantPcm(c.a, 800));
        one.flush();
        two.write(constantPcm(c.b, 800));
        two.flush();
        // 1600 bytes are 800 mixed samples, one per pair of samples sent.
        const QList<qint16> heard = samplesOf(readAtLeast(ears, 1600));
        ASSERT_EQ(heard.size(), 800);
        EXPECT_EQ(heard.count(c.heard), 800) << c.a << " + " << c.b;
    }
}

TEST_F(MicQueueTest, AScriptedUserTakesTheMicrophoneSpeaksAndGivesItBack)
{
    auto huda = enter("Huda");
    QTcpSocket ears;
    ASSERT_TRUE(connectAll({&ears}, service.voicePort()));
    service::ScriptedUserOptions o;
    o.port = service.controlPort();
    o.room = service.room();
    o.name = "Bot-Voice";
    // No chat lines, so the only activity is taking the microphone and speaking.
    o.chatPerMinute = 0;
    o.speakEveryMs = 300;
    o.speakForMs = 1000;
    service::ScriptedUser bot(o);
    bot.start();

    const auto given = huda->waitFor("**Ma(1)**", 0, 10000);
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(huda->lines().at(*given), LineBuilder("**Ma(1)**", wire::sfile).add("Bot-Voice").add("1").build());
    // One second of sound, then the microphone is free again.
    const QByteArray heard = readAtLeast(ears, 16000, 8000);
    EXPECT_GE(heard.size(), 16000);
    // More than 4000 nonzero bytes rules out silence.
    EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](char b) { return b != 0; }), 4000) << "it said nothing";
    EXPECT_TRUE(huda->waitForLine(
        LineBuilder("**Ma(0)**", wire::sfile).add("Bot-Voice").add(service.roomText()).build(), *given, 8000));
    EXPECT_GE(bot.turnsSpoken(), 1);
}

} // namespace
} // namespace tarnelo::test
