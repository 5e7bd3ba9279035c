// The voice port: the holder's bytes reach the listeners unchanged and in order.
#include "servicetest.h"

namespace tarnelo::test {
namespace {

class VoiceTest : public ServiceTest {};

QByteArray readAllWithin(QTcpSocket &s, qsizetype size, int timeoutMs = 10000)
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

TEST_F(VoiceTest, HoldersStreamReachesListenersInOrderAndNotTheSpeaker)
{
    auto speaker = enter("Sami");
    auto listener = enter("Huda");
    auto other = enter("Omar");
    const QString r = service.roomText();
    speaker->send(wire::LineBuilder("**Ma(1)**", wire::sfile).add("Sami").add(r).build());
    ASSERT_TRUE(speaker->waitFor("**Ma(1)**").has_value());

    QTcpSocket ears1, ears2, mouth, intruder;
    for (QTcpSocket *s : {&ears1, &ears2, &mouth, &intruder})
        s->connectToHost("127.0.0.1", service.voicePort());
    ASSERT_TRUE(waitUntil([&] {
        return ears1.state() == QAbstractSocket::ConnectedState && ears2.state() == QAbstractSocket::ConnectedState &&
               mouth.state() == QAbstractSocket::ConnectedState && intruder.state() == QAbstractSocket::ConnectedState;
    }));
    waitUntil([] { return false; }, 200); // let the service see the connections

    // 2 s of 8 kHz 16-bit PCM in 100 ms buffers, each byte telling its place.
    QByteArray sent;
    for (int i = 0; i < 20 * 1600; ++i)
        sent += char((i * 7 + i / 251) & 0xff);
    for (int off = 0; off < sent.size(); off += 1600) {
        mouth.write(sent.mid(off, 1600));
        mouth.flush();
        waitUntil([] { return false; }, 5);
    }
    const QByteArray heard1 = readAllWithin(ears1, sent.size());
    const QByteArray heard2 = readAllWithin(ears2, sent.size());
    EXPECT_EQ(heard1.size(), sent.size());
    EXPECT_TRUE(heard1 == sent);
    EXPECT_TRUE(heard2 == sent);

    // Somebody who does not hold the microphone is not heard, and nothing goes back
    // to the speaker's connection.
    intruder.write(QByteArray(3200, 'X'));
    intruder.flush();
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(ears1.readAll().isEmpty());
    EXPECT_TRUE(mouth.readAll().isEmpty());

    // Once the microphone is released the old send connection is not heard either.
    speaker->send(wire::LineBuilder("**Ma(0)**", wire::sfile).add("Sami").add(r).build());
    ASSERT_TRUE(listener->waitFor("**Ma(0)**").has_value());
    mouth.write(QByteArray(1600, 'Y'));
    mouth.flush();
    waitUntil([] { return false; }, 500);
    EXPECT_TRUE(ears2.readAll().isEmpty());
    (void)other;
}

} // namespace
} // namespace tarnelo::test
