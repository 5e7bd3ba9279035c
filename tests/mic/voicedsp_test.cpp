// The received-audio buffer and the sample work of the voice streams.

#include "media/receivedaudio.h"
#include "media/voicedsp.h"
#include "media/voiceengine.h"
#include "pulsefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace tarnelo;
using namespace tarnelo::media;

namespace {

// Each sample holds its own index plus `from`, written in host byte order, so any byte that is
// lost, repeated or shifted makes a comparison fail; for example, counting(3, -1) holds -1, 0 and
// 1.
QByteArray counting(int samples, int from = 0)
{
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const qint16 v = qint16(from + i);
        std::memcpy(pcm.data() + 2 * i, &v, 2);
    }
    return pcm;
}

TEST(ReceivedAudio, KeepsHalfSamplesForTheNextRead)
{
    ReceivedAudio buffer;
    const QByteArray pcm = counting(100);
    // Reads that end in the middle of a sample: 3, 5, 1 and the rest.
    buffer.append(pcm.left(3));
    // These pieces end at byte 3 (inside sample 1), byte 8 (a sample boundary) and byte 9 (inside
    // sample 4), so the buffer must hold a stray byte until its partner arrives.
    buffer.append(pcm.mid(3, 5));
    buffer.append(pcm.mid(8, 1));
    buffer.append(pcm.mid(9));
    QByteArray played;
    for (;;) {
        // The loop stops on the first empty chunk, so the buffer must hand out every whole sample
        // it holds before it reports that it is empty.
        const QByteArray chunk = buffer.take(7); // an odd request gets whole samples only
        if (chunk.isEmpty())
            break;
        EXPECT_EQ(chunk.size() % 2, 0);
        played += chunk;
    }
    EXPECT_EQ(played, pcm);
}

TEST(ReceivedAudio, StaysWithinItsBoundDroppingTheOldest)
{
    // A 300 ms bound is 4800 bytes: 300 ms × 8 samples per ms × 2 bytes.
    ReceivedAudio buffer(300);
    EXPECT_EQ(buffer.bound(), 4800);
    // Two seconds arrive at once after a stall: only the newest 300 ms stay.
    buffer.append(counting(16000));
    EXPECT_EQ(buffer.size(), 4800);
    // Of the 16000 samples, the newest 2400 hold 13600 to 15999, and 32000 − 4800 = 27200 bytes
    // are counted as dropped.
    EXPECT_EQ(buffer.takeAll(), counting(2400, 16000 - 2400));
    EXPECT_EQ(buffer.droppedBytes(), 32000 - 4800);
}

TEST(ReceivedAudio, TrimKeepsTheNewestWholeSamples)
{
    ReceivedAudio buffer;
    buffer.append(counting(1000));
    // A bound of 101 bytes keeps 50 whole samples (100 bytes) and returns the 1900 bytes it
    // removed; the 50 kept are the last ones, 950 to 999.
    EXPECT_EQ(buffer.trimTo(101), 2000 - 100);
    EXPECT_EQ(buffer.takeAll(), counting(50, 950));
    // The buffer was emptied by takeAll, so there is nothing to trim.
    EXPECT_EQ(buffer.trimTo(10), 0);
}

TEST(ReceivedAudio, ClearForgetsAHalfSample)
{
    ReceivedAudio buffer;
    buffer.append(QByteArray("\x01\x02\x03", 3));
    // If clear kept the odd byte 0x03, the next append would pair it with 0x04 and move every
    // later sample off by one byte.
    buffer.clear();
    buffer.append(QByteArray("\x04\x05", 2));
    EXPECT_EQ(buffer.takeAll(), QByteArray("\x04\x05", 2));
}

TEST(VoiceDsp, LevelCountsPositivePeaksOnly)
{
    auto pcm = [](std::initializer_list<qint16> s) {
        QByteArray b;
        for (qint16 v : s)
            b.append(reinterpret_cast<const char *>(&v), 2);
        return b;
    };
    EXPECT_EQ(levelOf(pcm({0, 0, 0})), 0);
    // Negative samples, even -32768, count for nothing: only positive peaks reach the level.
    EXPECT_EQ(levelOf(pcm({-32768, -100})), 0);
    EXPECT_EQ(levelOf(pcm({32767, 5})), 100);
    // 16384 is half of 32767 on the 0–100 scale.
    EXPECT_EQ(levelOf(pcm({16384})), 50);
}

TEST(VoiceDsp, ScalingMultipliesEverySampleAndClipsAtTheEnds)
{
    auto pcm = [](std::initializer_list<qint16> s) {
        QByteArray b;
        for (qint16 v : s)
            b.append(reinterpret_cast<const char *>(&v), 2);
        return b;
    };
    // In the 0.5 case, 3 × 0.5 = 1.5 comes out as 2, so the result is rounded, not cut off. At ×8,
    // 4096 gives 32768 and is clipped to 32767, while -4096 gives exactly -32768.
    const struct {
        double factor;
        QByteArray in, out;
    } cases[] = {
        {1.0, pcm({1, -2, 32767}), pcm({1, -2, 32767})},
        {0.5, pcm({100, -100, 3}), pcm({50, -50, 2})},
        {0.0, pcm({100, -32768}), pcm({0, 0})},
        {3.0, pcm({1000, -1000, 20000, -20000}), pcm({3000, -3000, 32767, -32768})},
        {8.0, pcm({4096, -4096}), pcm({32767, -32768})},
    };
    for (const auto &c : cases) {
        QByteArray data = c.in;
        scale16(data, c.factor);
        EXPECT_EQ(data, c.out) << c.factor;
    }
    // A half sample at the end is left as it is.
    QByteArray odd = pcm({10}) + QByteArray(1, '\x7f');
    scale16(odd, 2.0);
    EXPECT_EQ(odd, pcm({20}) + QByteArray(1, '\x7f'));
}

TEST(VoiceDsp, ResamplingKeepsTheToneAndTheDuration)
{
    struct Case {
        int from, to;
    };
    for (const Case &c : {Case{48000, 8000}, Case{44100, 8000}, Case{8000, 48000}, Case{8000, 8000}}) {
        Resampler resampler(c.from, c.to);
        QByteArray out;
        const QByteArray in = test::toneBursts(440, c.from, 1000, 1000, 0);
        // In 100 ms pieces, as a device delivers them.
        const qsizetype piece = c.from / 10 * 2;
        for (qsizetype at = 0; at < in.size(); at += piece)
            out += resampler.process(in.mid(at, piece));
        // The input is one second long, so the output must be about `to` samples, within 2%.
        EXPECT_NEAR(double(out.size()) / 2, c.to, c.to * 0.02) << c.from << "→" << c.to;
        EXPECT_NEAR(test::measureTone(out, c.to).frequency, 440, 5) << c.from << "→" << c.to;
    }
}

TEST(VoiceDsp, ChannelsAndSampleFormatsRoundTrip)
{
    const QByteArray mono = counting(50, -25);
    // The values -25 to 24 cover negative, zero and positive samples; each format and channel
    // count must give back the same bytes.
    for (SampleKind kind : {SampleKind::Int16, SampleKind::Int32, SampleKind::Float})
        for (int channels : {1, 2, 6})
            EXPECT_EQ(toMono16(fromMono16(mono, kind, channels), kind, channels), mono) << int(kind) << " " << channels;
}

TEST(VoiceDsp, SpeechProcessingRemovesHumAndKeepsSpeechBand)
{
    SpeechProcessor processor;
    // 50 Hz hum under a 1 kHz tone: after a second the hum is far below the tone.
    QByteArray signal = test::toneBursts(1000, kWireRate, 2000, 2000, 0, 4000);
    const QByteArray hum = test::toneBursts(50, kWireRate, 2000, 2000, 0, 8000);
    for (qsizetype i = 0; i < signal.size(); i += 2) {
        qint16 a, b;
        std::memcpy(&a, signal.constData() + i, 2);
        std::memcpy(&b, hum.constData() + i, 2);
        // Each hum sample is added onto the tone sample in place.
        const qint16 sum = qint16(a + b);
        std::memcpy(signal.data() + i, &sum, 2);
    }
    QByteArray processed;
    // Each frame is processed in place and added on in order; the last frame may be shorter than
    // kWireFrameBytes.
    for (qsizetype at = 0; at < signal.size(); at += kWireFrameBytes) {
        QByteArray frame = signal.mid(at, kWireFrameBytes);
        processor.process(frame);
        processed += frame;
    }
    // Only the last 16000 bytes are measured, giving the filter the earlier audio to settle.
    const QByteArray lastSecond = processed.right(16000);
    EXPECT_NEAR(test::measureTone(lastSecond, kWireRate, 30, 2000).frequency, 1000, 5);
}

TEST(MicFrames, ASteadyToneIsSentAsRecordedUnlessSpeechProcessingIsChosen)
{
    // Five seconds of a held 1 kHz tone, as a singer or an instrument gives it, arriving
    // in pieces that do not line up with the 100 ms frames.
    const QByteArray tone = test::toneBursts(1000, kWireRate, 5000, 5000, 0, 8000);
    auto run = [&](MicFrames &frames) {
        QByteArray sent;
        // 322 bytes (161 samples) does not divide a frame, so MicFrames has to carry the remainder
        // from one take to the next.
        for (qsizetype at = 0; at < tone.size(); at += 322)
            for (const QByteArray &frame : frames.take(tone.mid(at, 322))) {
                EXPECT_EQ(frame.size(), kWireFrameBytes);
                sent += frame;
            }
        return sent;
    };

    MicFrames asRecorded;
    EXPECT_FALSE(asRecorded.processing()) << "off unless the user asks for it";
    // Equal bytes also means no byte is left pending at the end, because the tone is a whole
    // number of frames.
    EXPECT_EQ(run(asRecorded), tone) << "every byte as it was recorded";

    MicFrames processed;
    processed.setProcessing(true);
    const QByteArray cleaned = run(processed);
    ASSERT_EQ(cleaned.size(), tone.size());
    // The processed tail must be under a tenth of the raw tail's RMS.
    const double held = test::measureTone(tone.right(16000), kWireRate).rms;
    EXPECT_LT(test::measureTone(cleaned.right(16000), kWireRate).rms, held / 10)
        << "the processing takes a steady sound for noise";
    EXPECT_LT(levelOf(cleaned.right(kWireFrameBytes)), levelOf(tone.right(kWireFrameBytes)));

    // Switched off again, the next frames are what was recorded.
    processed.setProcessing(false);
    // The run before this one left nothing pending, so this run starts on a frame boundary.
    EXPECT_EQ(run(processed), tone);
}

TEST(VoicePort, IsTheRoomPlus2500AndRefusesWhatIsNoPort)
{
    // The room number plus 2500: 117 gives 2617.
    EXPECT_EQ(voicePort("0"), quint16(2500));
    EXPECT_EQ(voicePort("117"), quint16(2617));
    EXPECT_EQ(voicePort("63035"), quint16(65535));
    // 63036 + 2500 = 65536, which does not fit in 16 bits.
    EXPECT_EQ(voicePort("63036"), std::nullopt);
    EXPECT_EQ(voicePort("-1"), std::nullopt);
    EXPECT_EQ(voicePort("x"), std::nullopt);
}

} // namespace
