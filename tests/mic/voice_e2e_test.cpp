// Speaking to the room with real audio devices: a PulseAudio of the test's own gives
// the speaker a microphone fed with tone bursts and the listener a speaker recorded
// with parec; the sound goes through the real service's voice port.

#include "media/voiceengine.h"
#include "pulsefixture.h"
#include "room/audiodevicepanel.h"
#include "room/usersidepanel.h"
#include "roomclient.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

class VoiceE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pulse = new PulseAudioFixture;
        if (!pulse->start(&whyNot)) {
            delete pulse;
            pulse = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete pulse;
        pulse = nullptr;
    }
    void SetUp() override
    {
        if (!pulse)
            GTEST_SKIP() << "no PulseAudio for real audio devices: " << whyNot.toStdString();
        ASSERT_TRUE(service.start()) << service.output().toStdString();
    }

    // Feeds `pcm` into the microphone in 20 ms pieces at the pace of real time, while the
    // clients run.
    static void speak(const QByteArray &pcm)
    {
        constexpr qsizetype piece = 320;
        QElapsedTimer clock;
        clock.start();
        for (qsizetype at = 0; at < pcm.size(); at += piece) {
            const qint64 due = at / 16; // bytes at 16000 a second, in ms
            waitUntil([&] { return clock.elapsed() >= due; }, 1000);
            pulse->feed(pcm.mid(at, piece));
        }
    }

    static inline PulseAudioFixture *pulse = nullptr;
    static inline QString whyNot;
    ServiceFixture service;
};

TEST_F(VoiceE2E, TheListenerPlaysTheToneTheSpeakerSays)
{
    for (bool processing : {false, true}) {
        SCOPED_TRACE(processing ? "with speech processing" : "without speech processing");
        RoomClient speaker(service, processing ? "DISK-S2" : "DISK-S1");
        RoomClient listener(service, processing ? "DISK-L2" : "DISK-L1");
        const QString sami = processing ? "Sami2" : "Sami1";
        ASSERT_TRUE(speaker.enter(sami));
        ASSERT_TRUE(listener.enter(processing ? "Huda2" : "Huda1"));
        speaker.room()->audioPanel()->chkSpeech->setChecked(processing);
        EXPECT_EQ(speaker.room()->voice().speechProcessing(), processing);

        // The talk button asks; the service's answer opens the send stream on the
        // speaker's client and the receive stream on the listener's.
        speaker.room()->userSide->btnTalk->click();
        ASSERT_TRUE(waitUntil(
            [&] { return speaker.room()->voice().isRecording() && listener.room()->voice().isPlaying(); }, 10000));
        EXPECT_EQ(speaker.room()->userSide->btnTalk->text(), QStringLiteral("Stop"));
        EXPECT_TRUE(speaker.sounds.contains("talk.wav"));

        ASSERT_TRUE(pulse->startRecording());
        speak(toneBursts(440, 8000, 3000, 250, 250));
        waitUntil([] { return false; }, 500);
        const QByteArray heard = pulse->takeRecorded();
        ASSERT_GT(heard.size(), 16000) << "parec recorded under a second";
        const ToneMeasure tone = measureTone(heard, 8000);
        EXPECT_NEAR(tone.frequency, 440, 10);
        EXPECT_GT(tone.rms, 300) << "the listener's speaker stayed nearly silent";
        EXPECT_GT(speaker.room()->voice().sentBytes(), 16000);

        // Giving the microphone back stops the sending.
        speaker.room()->userSide->btnTalk->click();
        EXPECT_TRUE(waitUntil([&] { return !speaker.room()->voice().isRecording(); }, 5000));
        EXPECT_EQ(speaker.room()->userSide->btnTalk->text(), QStringLiteral("Talk"));
    }
}

} // namespace
