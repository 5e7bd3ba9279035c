// Speaking to the room with real audio devices: a PulseAudio of the test's own gives
// the speaker a microphone fed with tone bursts and the listener a speaker recorded
// with parec; the sound goes through the real service's voice port.

#include "media/voiceengine.h"
#include "pulsefixture.h"
#include "room/alertwindows.h"
#include "room/audiodevicepanel.h"
#include "room/roomstatusbar.h"
#include "room/usersidepanel.h"
#include "roomclient.h"

#include <QCheckBox>
#include <QLabel>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>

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
        // Integration machines have PulseAudio (the setup installs it): there its absence
        // is a fault to see, not a reason to pass quietly.
        if (!pulse && onIntegrationRun())
            FAIL() << "no PulseAudio for real audio devices (CI is set): " << whyNot.toStdString();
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
        // What the speaker's engine recorded, and each frame it wrote to the voice port.
        QByteArray recorded;
        QList<QByteArray> sent;
        RoomClient speaker(service, processing ? "DISK-S2" : "DISK-S1");
        speaker.room()->voice().setStageProbe([&](media::VoiceEngine::Stage stage, const QByteArray &bytes) {
            if (stage == media::VoiceEngine::Stage::Recorded)
                recorded += bytes;
            else if (stage == media::VoiceEngine::Stage::Sent)
                sent << bytes;
        });
        RoomClient listener(service, processing ? "DISK-L2" : "DISK-L1");
        const QString sami = processing ? "Sami2" : "Sami1";
        ASSERT_TRUE(speaker.enter(sami));
        ASSERT_TRUE(listener.enter(processing ? "Huda2" : "Huda1"));
        QCheckBox *speech = speaker.room()->audioPanel()->chkSpeech;
        EXPECT_FALSE(speech->isChecked()) << "the room hears the microphone as it is unless asked otherwise";
        if (processing)
            speech->click();
        EXPECT_EQ(speaker.room()->voice().speechProcessing(), processing);

        // The talk button asks; the service's answer opens the send stream on the
        // speaker's client and the receive stream on the listener's.
        speaker.room()->userSide->btnTalk->click();
        ASSERT_TRUE(waitUntil(
            [&] { return speaker.room()->voice().isRecording() && listener.room()->voice().isPlaying(); }, 10000));
        EXPECT_EQ(speaker.room()->userSide->btnTalk->text(), QStringLiteral("Stop"));
        EXPECT_TRUE(speaker.sounds.contains("talk.wav"));
        // A machine with a microphone is not told that it has none.
        const TfrmNotification *notice = speaker.startup->alerts()->notification();
        EXPECT_TRUE(!notice || notice->lblN->text() != QStringLiteral("No microphone found"));

        int loudest = 0;
        QObject::connect(&speaker.room()->voice(), &media::VoiceEngine::levelChanged,
                         [&loudest](int level) { loudest = std::max(loudest, level); });
        ASSERT_TRUE(pulse->startRecording());
        speak(toneBursts(440, 8000, 3000, 250, 250));
        waitUntil([] { return false; }, 500);
        const QByteArray heard = pulse->takeRecorded();
        ASSERT_GT(heard.size(), 16000) << "parec recorded under a second";
        const ToneMeasure tone = measureTone(heard, 8000);
        EXPECT_NEAR(tone.frequency, 440, 10);
        EXPECT_GT(tone.rms, 300) << "the listener's speaker stayed nearly silent";
        EXPECT_GT(speaker.room()->voice().sentBytes(), 16000);
        EXPECT_GT(loudest, 10) << "the level bar never moved";
        // Without the processing every frame on the wire is a piece of the recording,
        // byte for byte; with it no sounding frame is.
        int sounding = 0, soundingAsRecorded = 0, asRecorded = 0;
        for (const QByteArray &frame : sent) {
            const bool found = recorded.contains(frame);
            asRecorded += found;
            if (media::levelOf(frame) > 5) {
                ++sounding;
                soundingAsRecorded += found;
            }
        }
        ASSERT_GT(sounding, 5);
        if (processing) {
            EXPECT_EQ(soundingAsRecorded, 0);
        } else {
            EXPECT_EQ(soundingAsRecorded, sounding);
            EXPECT_EQ(asRecorded, sent.size());
        }
        EXPECT_TRUE(speaker.room()->userSide->vstprbrVoice->isVisibleTo(speaker.room()));

        // Giving the microphone back stops the sending.
        speaker.room()->userSide->btnTalk->click();
        EXPECT_TRUE(waitUntil([&] { return !speaker.room()->voice().isRecording(); }, 5000));
        EXPECT_EQ(speaker.room()->userSide->btnTalk->text(), QStringLiteral("Talk"));
    }
}

// The loudest sample of 16-bit sound.
int peakOf(const QByteArray &pcm16)
{
    int peak = 0;
    const auto *s = reinterpret_cast<const qint16 *>(pcm16.constData());
    for (qsizetype i = 0; i < pcm16.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

TEST_F(VoiceE2E, TheMicrophoneLevelAndTheBoostSetHowLoudTheRoomIsHeard)
{
    QByteArray recorded;
    QList<QByteArray> sent;
    RoomClient speaker(service, "DISK-LV1");
    speaker.room()->voice().setStageProbe([&](media::VoiceEngine::Stage stage, const QByteArray &bytes) {
        if (stage == media::VoiceEngine::Stage::Recorded)
            recorded += bytes;
        else if (stage == media::VoiceEngine::Stage::Sent)
            sent << bytes;
    });
    RoomClient listener(service, "DISK-LV2");
    ASSERT_TRUE(speaker.enter("Sami"));
    ASSERT_TRUE(listener.enter("Huda"));
    speaker.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return speaker.room()->voice().isRecording() && listener.room()->voice().isPlaying(); },
                          10000));
    const auto round = [&] {
        recorded.clear();
        sent.clear();
        EXPECT_TRUE(pulse->startRecording());
        speak(toneBursts(440, 8000, 2000, 250, 250, 6000));
        waitUntil([] { return false; }, 500);
        return peakOf(pulse->takeRecorded());
    };
    const int asSaid = round();
    ASSERT_GT(asSaid, 3000) << "the listener's speaker stayed nearly silent";

    // The speaker's microphone at half, the listener's boost at three times: the room
    // hears the speaker half as loud on the wire and one and a half times as loud in
    // the end.
    room::AudioDevicePanel *mine = speaker.room()->audioPanel();
    mine->tbMicLevel->setValue(25);
    room::AudioDevicePanel *theirs = listener.room()->audioPanel();
    theirs->CheckBox1->click();
    theirs->tbBoost->setValue(3000);
    ASSERT_EQ(listener.room()->voice().playbackBoost(), 3000);
    const int changed = round();
    QByteArray wire;
    for (const QByteArray &frame : sent)
        wire += frame;
    ASSERT_FALSE(wire.isEmpty());
    EXPECT_NEAR(double(peakOf(wire)) / peakOf(recorded), 0.5, 0.05);
    EXPECT_NEAR(double(changed) / asSaid, 1.5, 0.2) << asSaid << " then " << changed;
}

TEST_F(VoiceE2E, SpeakerMuteSilencesTheRoomAtOnceAndComesBackWithTheServicesAnswer)
{
    RoomClient speaker(service, "DISK-MS");
    RoomClient listener(service, "DISK-ML");
    ASSERT_TRUE(speaker.enter("Sami4"));
    ASSERT_TRUE(listener.enter("Huda4"));
    speaker.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return listener.room()->voice().isPlaying(); }, 10000));

    QPushButton *mute = listener.room()->userSide->btnMute;
    mute->click();
    EXPECT_TRUE(mute->isChecked());
    EXPECT_TRUE(mute->isEnabled());
    EXPECT_FALSE(listener.room()->voice().isOn()) << "the sound stops without waiting for the service";
    EXPECT_TRUE(waitUntil([&] { return speaker.column("Huda4", room::UserColumn::Mute) == "1"; }));

    mute->click();
    EXPECT_TRUE(mute->isChecked()) << "still muted until the service answers";
    EXPECT_FALSE(mute->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return !mute->isChecked() && mute->isEnabled(); }));
    EXPECT_TRUE(waitUntil([&] { return listener.room()->voice().isPlaying(); }));
    EXPECT_EQ(speaker.column("Huda4", room::UserColumn::Mute), "0");
}

TEST_F(VoiceE2E, TheHoldersOwnClientGivesTheMicrophoneBackWhenTheTurnRunsOut)
{
    service.admin({"room", "set", service.roomText(), "24", "2"}); // guests talk for two seconds
    RoomClient speaker(service, "DISK-TS");
    RoomClient listener(service, "DISK-TL");
    ASSERT_TRUE(speaker.enter("Sami5"));
    ASSERT_TRUE(listener.enter("Huda5"));
    QStringList written;
    QObject::connect(speaker.soc(), &TfrmSoc::lineWritten, [&written](const QString &line) { written << line; });
    speaker.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return listener.column("Sami5", room::UserColumn::Mic) == "1"; }));
    // The countdown runs on every client; only the holder's own sends the release, before
    // the service would cut it off.
    const QString release = wire::LineBuilder("**Ma(0)**", wire::sfile).add("Sami5").add(service.roomText()).build();
    EXPECT_TRUE(waitUntil([&] { return written.contains(release); }, 4500));
    EXPECT_TRUE(waitUntil([&] { return listener.column("Sami5", room::UserColumn::Mic) == "0"; }));
    EXPECT_EQ(listener.room()->statusBar->btnTalking->text(), QStringLiteral("Mic free."));
}

TEST_F(VoiceE2E, DeviceListsFollowHotPlugAndAVanishedSpeakerFallsBackToTheDefault)
{
    RoomClient speaker(service, "DISK-HS");
    RoomClient listener(service, "DISK-HL");
    ASSERT_TRUE(speaker.enter("Sami3"));
    ASSERT_TRUE(listener.enter("Huda3"));
    room::AudioDevicePanel *panel = listener.room()->audioPanel();
    const qsizetype before = panel->outputs().entries.size();

    QString module;
    ASSERT_TRUE(pulse->pactl(
        {"load-module", "module-null-sink", "sink_name=plugged", "sink_properties=device.description=Plugged"},
        &module));
    ASSERT_TRUE(waitUntil([&] { return panel->outputs().entries.contains("Plugged"); }, 10000))
        << panel->outputs().entries.join(", ").toStdString();
    EXPECT_EQ(panel->outputs().entries.size(), before + 1);

    // The listener plays on the plugged device; it goes away while speech comes in.
    listener.room()->chooseOutputDevice(int(panel->outputs().entries.indexOf("Plugged")));
    speaker.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return speaker.room()->voice().isRecording() && listener.room()->voice().isPlaying(); },
                          10000));
    ASSERT_TRUE(pulse->pactl({"unload-module", module.trimmed()}));
    ASSERT_TRUE(waitUntil([&] { return !panel->outputs().entries.contains("Plugged"); }, 10000));
    EXPECT_TRUE(listener.room()->voice().isPlaying()) << "the conversation goes on";
    EXPECT_TRUE(listener.room()->voice().isReceiveConnected());

    ASSERT_TRUE(pulse->startRecording());
    speak(toneBursts(660, 8000, 2000, 250, 250));
    waitUntil([] { return false; }, 500);
    const ToneMeasure tone = measureTone(pulse->takeRecorded(), 8000);
    EXPECT_NEAR(tone.frequency, 660, 10) << "the default speaker plays it now";
    EXPECT_GT(tone.rms, 300);
}

} // namespace
