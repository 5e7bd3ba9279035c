// Talking on a machine without a microphone, through a real tarnelo-service: the turn
// runs as on any other machine (the same lines, the room sees the user speaking), the
// user is told that nothing can be recorded, and the device list says the same instead
// of offering a default microphone that does not exist.

#include "dispatch/michandlers.h"
#include "media/audiodevices.h"
#include "media/voiceengine.h"
#include "room/alertwindows.h"
#include "room/audiodevicepanel.h"
#include "room/usersidepanel.h"
#include "roomclient.h"
#include "session/connectionform.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

TEST(NoMicrophone, TheTurnGoesOnAsUsualAndTheUserIsToldInTheInterfaceLanguage)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    const struct {
        const char *lang, *name, *disk;
        QString notice, defaultEntry;
    } cases[] = {
        {"2", "Sami", "DISK-NM1", QStringLiteral("No microphone found"), QStringLiteral("Default recording device")},
        {"1", "Rami", "DISK-NM2", QStringLiteral("لم يُعثر على ميكروفون"), QStringLiteral("جهاز التسجيل الافتراضي")},
    };
    RoomClient huda(service, "DISK-NM0");
    ASSERT_TRUE(huda.enter("Huda"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lang);
        const QString name = QString::fromLatin1(c.name);
        RoomClient speaker(service, QString::fromLatin1(c.disk), QString::fromLatin1(c.lang));
        speaker.room()->voice().setDevices(std::make_shared<media::WithoutInputDevices>());
        ASSERT_TRUE(speaker.enter(name));

        // The audio panel: no microphone to choose, and it says so.
        room::AudioDevicePanel *panel = speaker.room()->audioPanel();
        EXPECT_EQ(panel->btnInDev->text(), c.notice);
        EXPECT_FALSE(panel->btnInDev->isEnabled());
        EXPECT_FALSE(panel->cbb1->isEnabled());
        EXPECT_EQ(panel->cbb1->count(), 1);
        EXPECT_EQ(panel->cbb1->findText(c.defaultEntry), -1);
        for (const QAction *item : panel->btnInDev->menu()->actions()) {
            EXPECT_NE(item->text(), c.defaultEntry);
            EXPECT_FALSE(item->isEnabled());
        }

        QStringList written;
        QObject::connect(speaker.soc(), &TfrmSoc::lineWritten, [&](const QString &line) {
            if (line != TfrmSoc::keepAliveLine()) // the connection's own heartbeat goes on meanwhile
                written << line;
        });
        speaker.room()->userSide->btnTalk->click();
        // The service gives the turn and the room sees the user speaking, as always.
        ASSERT_TRUE(waitUntil([&] { return huda.column(name, room::UserColumn::Mic) == "1"; }));
        ASSERT_TRUE(waitUntil([&] { return speaker.room()->voice().isSendConnected(); }));
        EXPECT_EQ(speaker.room()->voice().direction(), media::VoiceEngine::Direction::Send);
        EXPECT_FALSE(speaker.room()->voice().isRecording());
        // The user is told, without a window that waits for an answer.
        TfrmNotification *notice = speaker.startup->alerts()->notification();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->lblN->text(), c.notice);
        EXPECT_FALSE(notice->isModal());

        // Giving the microphone back is the usual line too.
        ASSERT_TRUE(waitUntil([&] { return speaker.room()->userSide->btnTalk->isEnabled(); }));
        speaker.room()->userSide->btnTalk->click();
        ASSERT_TRUE(waitUntil([&] { return huda.column(name, room::UserColumn::Mic) == "0"; }));
        EXPECT_EQ(written, QStringList({mic::raiseHandLine(name, service.roomText()),
                                        mic::releaseLine(name, service.roomText())}));
    }
}

} // namespace
