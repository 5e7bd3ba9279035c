// The room window's sound controls with real widgets under the offscreen platform:
// the device choosers and their menus, a room without a microphone, and the audio
// panel's advanced part (its levels and boost).

#include "media/audiodevices.h"
#include "media/voiceengine.h"
#include "room/audiodevicepanel.h"
#include "room/roomlanguagerows.h"
#include "room/roommenus.h"
#include "session/loginwindow.h"
#include "room/chatsidepanel.h"
#include "room/alertwindows.h"
#include "room/picturequeue.h"
#include "room/roomsettings.h"
#include "room/roomwindow.h"
#include "room/soundplayer.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/connectionform.h"
#include "session/languagetables.h"
#include "session/settingsstore.h"
#include "app/clientapp.h"
#include "session/keystore.h"
#include "dispatch/clientsession.h"
#include "session/windowtexts.h"
#include "roomrig.h"
#include "testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QSoundEffect>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::roomtest;

namespace {

// ---- Devices -----------------------------------------------------------------------

TEST(AudioDevices, MenusHoldAtMostTenEntriesWithTheirIndexAsHint)
{
    Room r;
    QStringList mics, speakers;
    for (int i = 1; i <= 12; ++i)
        mics << QStringLiteral("Mic %1").arg(i);
    speakers << QStringLiteral("Speaker 1") << QStringLiteral("Speaker 2");
    // The stored choices are entry indexes as text: "2" picks the third entry, Mic 2, because
    // entry 0 is the default device. "1" on the output side picks Speaker 1.
    r.w.audioPanel()->DevWaveIn = QStringLiteral("2");
    r.w.audioPanel()->DevWaveOu = QStringLiteral("1");
    r.w.fillDeviceLists(mics, speakers);

    // The combo box takes the whole list, 12 microphones plus the default entry, so 13 items. The
    // menu checked below is capped at ten entries.
    EXPECT_EQ(r.w.audioPanel()->cbb1->count(), 13);
    EXPECT_EQ(r.w.audioPanel()->cbb1->currentIndex(), 2);
    // The ten menu entries are the default entry followed by Mic 1 to Mic 9, so Mic 10 to Mic 12
    // are reachable only through the combo box.
    const QList<QAction *> items = r.w.audioPanel()->btnInDev->menu()->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Default recording device"));
    EXPECT_EQ(items[9]->text(), QStringLiteral("Mic 9"));
    // Each action's tooltip carries its own entry index as a string, which is how a triggered
    // entry is traced back to its place in the list.
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->toolTip(), QString::number(i));
    EXPECT_EQ(r.w.audioPanel()->btnInDev->text(), QStringLiteral("Mic 2"));
    // The output menu holds the default entry plus two speakers, three entries in all, well under
    // the cap.
    EXPECT_EQ(r.w.audioPanel()->btnOutDev->menu()->actions().size(), 3);
    EXPECT_EQ(r.w.audioPanel()->btnOutDev->text(), QStringLiteral("Speaker 1"));
}

TEST(AudioDevices, ChoosingADeviceRemembersItAndRestartsTheVoiceAsItWas)
{
    Room r;
    r.w.fillDeviceLists({QStringLiteral("Mic 1"), QStringLiteral("Mic 2")}, {QStringLiteral("Speaker 1")});
    // The spies are made before voice is switched on, and the voice spy is cleared afterwards, so
    // only the stop and restart caused by the device choice are counted.
    QSignalSpy chosen(&r.w, &TfrmMain::deviceChosen);
    QSignalSpy voice(&r.w, &TfrmMain::voiceChanged);
    r.w.setVoiceOn(true);
    r.w.tmrMic.start();
    voice.clear();

    // Entry 2 of the input menu is Mic 2. Triggering it stores "2" as the choice and moves the
    // combo box to the same index.
    r.w.audioPanel()->btnInDev->menu()->actions().at(2)->trigger();
    EXPECT_EQ(r.w.audioPanel()->DevWaveIn, QStringLiteral("2"));
    EXPECT_EQ(r.w.audioPanel()->btnInDev->text(), QStringLiteral("Mic 2"));
    EXPECT_EQ(r.w.audioPanel()->cbb1->currentIndex(), 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<room::DeviceDirection>(), room::DeviceDirection::Recording);
    // The emitted device index is one below the entry index: entry 2 gives 1. The default entry 0
    // gives -1, which asks for the system default, as checked further on.
    EXPECT_EQ(chosen.at(0).at(1).toInt(), 1);
    ASSERT_EQ(voice.count(), 2); // off, then on again
    EXPECT_FALSE(voice.at(0).at(0).toBool());
    EXPECT_TRUE(voice.at(1).at(0).toBool());
    // The microphone timer is still running after the restart, so the voice comes back in the
    // state it was in before the change.
    EXPECT_TRUE(r.w.tmrMic.isActive());

    // The default entry asks for the system's default device; voice that was off stays off.
    r.w.setVoiceOn(false);
    r.w.tmrMic.stop();
    voice.clear();
    // With voice off, choosing a device stores the choice but emits no voice change and leaves the
    // timer stopped.
    r.w.chooseOutputDevice(0);
    EXPECT_EQ(r.w.audioPanel()->DevWaveOu, QStringLiteral("0"));
    EXPECT_EQ(chosen.last().at(1).toInt(), -1);
    EXPECT_EQ(voice.count(), 0);
    EXPECT_FALSE(r.w.tmrMic.isActive());
    // An entry index past the end of the list is ignored, so the stored choice stays "0".
    r.w.chooseOutputDevice(5); // no such entry
    EXPECT_EQ(r.w.audioPanel()->DevWaveOu, QStringLiteral("0"));
}

TEST(AudioDevices, TheSystemListStartsWithTheDefaultEntry)
{
    Room r;
    // The lists are read from the machine's real devices, so the expectations below adapt to
    // whether any microphone is present.
    r.w.GetAudioDevice();
    ASSERT_FALSE(r.w.audioPanel()->inputs().entries.isEmpty());
    // A machine without a microphone (a build server, often) has no default one either.
    const QStringList microphones = r.w.voice().devices().inputNames();
    EXPECT_EQ(r.w.audioPanel()->inputs().entries.first(), microphones.isEmpty()
                                                              ? QStringLiteral("No microphone found")
                                                              : QStringLiteral("Default recording device"));
    EXPECT_EQ(r.w.audioPanel()->inputs().devices, microphones);
    EXPECT_EQ(r.w.audioPanel()->outputs().entries.first(), QStringLiteral("Default reading device"));
    // The ten-entry cap on the menu holds for real device lists as well as for the filled ones
    // above.
    EXPECT_LE(r.w.audioPanel()->btnInDev->menu()->actions().size(), 10);
}

TEST(AudioDevices, WithoutAMicrophoneThePanelSaysSoAndATurnTellsTheUser)
{
    Room r;
    room::AudioDevicePanel *panel = r.w.audioPanel();
    panel->DevWaveIn = QStringLiteral("2"); // chosen while a microphone was plugged in
    // The device source is swapped for one that reports no inputs, while the earlier choice "2" is
    // kept in the panel.
    r.w.voice().setDevices(std::make_shared<media::WithoutInputDevices>());
    QSignalSpy chosen(&r.w, &TfrmMain::deviceChosen);

    // Language code "2" carries the English texts and "1" the Arabic ones; each case gives the
    // placeholder text and the default entry it must not show.
    const struct {
        const char *lang;
        QString none, defaultEntry;
    } cases[] = {
        {"2", QStringLiteral("No microphone found"), QStringLiteral("Default recording device")},
        {"1", QStringLiteral("لم يُعثر على ميكروفون"), QStringLiteral("جهاز التسجيل الافتراضي")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        // Switching the language rebuilds the device texts, so the placeholder has to survive
        // every rebuild in both languages.
        r.w.setLanguageCode(QString::fromLatin1(c.lang));
        EXPECT_FALSE(panel->inputs().available);
        EXPECT_EQ(panel->btnInDev->text(), c.none);
        EXPECT_FALSE(panel->btnInDev->isEnabled());
        EXPECT_FALSE(panel->cbb1->isEnabled());
        ASSERT_EQ(panel->cbb1->count(), 1);
        EXPECT_EQ(panel->cbb1->itemText(0), c.none);
        const QList<QAction *> items = panel->btnInDev->menu()->actions();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0]->text(), c.none);
        EXPECT_FALSE(items[0]->isEnabled());
        // The placeholder takes the place of the default entry rather than being added next to it.
        EXPECT_NE(items[0]->text(), c.defaultEntry);
        // The speakers keep their list.
        EXPECT_TRUE(panel->outputs().available);
        EXPECT_TRUE(panel->btnOutDev->isEnabled());

        // Nothing to choose: no device change, and the earlier choice is kept for later.
        r.w.chooseInputDevice(0);
        EXPECT_EQ(chosen.count(), 0);
        EXPECT_EQ(panel->DevWaveIn, QStringLiteral("2"));

        // A turn starts as usual and the user reads why nobody hears them.
        r.alerts.notifications.clear();
        r.w.audioSend();
        EXPECT_EQ(r.alerts.notifications, QStringList({c.none}));
        // The turn goes ahead in the send direction and counts as voice on, but nothing is
        // recorded because there is no input device.
        EXPECT_EQ(r.w.voice().direction(), media::VoiceEngine::Direction::Send);
        EXPECT_TRUE(r.w.isVoiceOn());
        EXPECT_FALSE(r.w.voice().isRecording());
        // Listening says nothing.
        r.w.audioReceive();
        // Receiving adds no notice, so the single notice from sending is still the only one.
        EXPECT_EQ(r.alerts.notifications.size(), 1);
        r.w.audioOff();
    }
    EXPECT_TRUE(r.sent.isEmpty()); // the window itself sends no line of its own for it
}

TEST(Frame, AdvancedAudioSettingsUnfoldThePanelAboveItsBottomEdge)
{
    Room r;
    r.w.show();
    r.w.menus->MenuItem4->trigger(); // the audio panel
    QApplication::processEvents();
    room::AudioDevicePanel *panel = r.w.audioPanel();
    ASSERT_TRUE(panel->isVisible());
    // Both edges are mapped into window coordinates and are recomputed on every call, so each
    // reading reflects the layout after the last processEvents.
    const auto top = [&] { return panel->mapTo(&r.w, QPoint(0, 0)).y(); };
    const auto bottom = [&] { return panel->mapTo(&r.w, QPoint(0, panel->height())).y(); };
    // Folded, the panel is 99 pixels tall and the speech checkbox stays hidden.
    EXPECT_EQ(panel->height(), 99);
    EXPECT_FALSE(panel->chkSpeech->isVisible());
    const int folded = top(), edge = bottom();

    panel->BtnADVAudio->click();
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 240);
    EXPECT_EQ(bottom(), edge);
    // Unfolding to 240 pixels adds 141 (240 − 99). Since the bottom edge stays fixed, the whole
    // growth goes upward and the top moves up by 141.
    EXPECT_EQ(top(), folded - 141);
    EXPECT_TRUE(panel->chkSpeech->isVisible());

    panel->BtnADVAudio->click();
    QApplication::processEvents();
    EXPECT_EQ(panel->height(), 99);
    EXPECT_EQ(top(), folded);
    EXPECT_FALSE(panel->chkSpeech->isVisible());
    r.w.hide();
}

TEST(Frame, TheAdvancedAudioLevelsSetTheMicrophoneAndTheBoost)
{
    Room r;
    r.w.show();
    r.w.menus->MenuItem4->trigger();
    room::AudioDevicePanel *panel = r.w.audioPanel();
    panel->BtnADVAudio->click();
    QApplication::processEvents();
    media::VoiceEngine &voice = r.w.voice();
    // As they start: the microphone as recorded, the room as received, the boost off.
    EXPECT_EQ(panel->tbMicLevel->minimum(), 0);
    EXPECT_EQ(panel->tbMicLevel->maximum(), 50);
    EXPECT_EQ(panel->tbMicLevel->value(), 50);
    EXPECT_EQ(panel->tbBoost->minimum(), 100);
    EXPECT_EQ(panel->tbBoost->maximum(), 8000);
    // The boost slider starts at 1000, matching the engine's starting boost, and stays disabled
    // until the checkbox is ticked.
    EXPECT_EQ(panel->tbBoost->value(), 1000);
    EXPECT_FALSE(panel->CheckBox1->isChecked());
    EXPECT_FALSE(panel->tbBoost->isEnabled());
    EXPECT_EQ(voice.microphoneLevel(), 100);
    EXPECT_EQ(voice.playbackBoost(), 1000);

    // The microphone's level is twice the position, from the keyboard too.
    panel->tbMicLevel->setValue(20);
    // The level is twice the slider position: 20 gives 40.
    EXPECT_EQ(voice.microphoneLevel(), 40);
    panel->tbMicLevel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel->tbMicLevel, Qt::Key_Left);
    // A Left key press steps the focused slider down by one, from 20 to 19, which gives a level of
    // 38.
    EXPECT_EQ(voice.microphoneLevel(), 38);

    // The boost counts only while "Audio Boost" is ticked.
    panel->CheckBox1->click();
    EXPECT_TRUE(panel->tbBoost->isEnabled());
    panel->tbBoost->setValue(3000);
    EXPECT_EQ(voice.playbackBoost(), 3000);
    panel->CheckBox1->click();
    // Unticking the checkbox puts the engine back to 1000, but the slider keeps its 3000. Ticking
    // it again reapplies that value.
    EXPECT_EQ(voice.playbackBoost(), 1000);
    EXPECT_FALSE(panel->tbBoost->isEnabled());
    panel->CheckBox1->click();
    EXPECT_EQ(voice.playbackBoost(), 3000);
    r.w.hide();
}

} // namespace
