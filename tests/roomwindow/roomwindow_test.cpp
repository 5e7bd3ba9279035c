// The room window with real widgets under the offscreen platform: room settings on
// its buttons, the send failure path over the real connection
// form, the look and titles from the settings slots, the language rows, the frame,
// sounds and the ticker.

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

// ---- ChangeSetting -----------------------------------------------------------------

TEST(ChangeSetting, AQueuedMemberLosesTheButtonAndGivesTheMicrophoneBack)
{
    Room r;
    // Every later step in this test changes one of these inputs at a time: talk policy 2, RTBA 1
    // and a talk hint of 1 together are the case where the button is taken away and a line is
    // sent.
    r.settings.store(room::kWhoTalks, QStringLiteral("2"));
    // The stored count is expected to reach the se6 slider, so the same ChangeSetting call both
    // applies the policy and copies this number (45) into it.
    r.settings.store(room::kTalkMembers, QStringLiteral("45"));
    r.w.RTBA = QStringLiteral("1");
    r.w.userSide->setTalkHint(QStringLiteral("1"));
    // Group 1 is the talk group; group 2 is the webcam and group 3 the emoticons in the tests
    // below.
    r.w.ChangeSetting(1);
    EXPECT_FALSE(r.w.userSide->btnTalk->isEnabled());
    // The sent list is compared as a whole, so this also proves exactly one line went out for the
    // queued member.
    EXPECT_EQ(r.sent, QStringList({QStringLiteral("**Ma(0)**<Mv(@)Mv>*Sfile*0Ali*Sfile*17*Sfile*2")}));
    EXPECT_EQ(r.w.userSide->se6->value(), 45);

    // An administrator keeps it; nothing is sent.
    r.w.RTBA = QStringLiteral("2");
    // Only RTBA changed (to 2), so the button comes back and the sent count stays at one.
    r.w.ChangeSetting(1);
    EXPECT_TRUE(r.w.userSide->btnTalk->isEnabled());
    EXPECT_EQ(r.sent.size(), 1);

    // Microphone disabled for everyone, idle user: disabled, still nothing sent.
    r.settings.store(room::kWhoTalks, QStringLiteral("3"));
    // With the hint back at 0 there is no microphone to give back, so policy 3 disables the button
    // without sending anything.
    r.w.userSide->setTalkHint(QStringLiteral("0"));
    r.w.ChangeSetting(1);
    EXPECT_FALSE(r.w.userSide->btnTalk->isEnabled());
    EXPECT_EQ(r.sent.size(), 1);
}

TEST(ChangeSetting, AMicrophoneBanOutlastsARoomThatLetsEveryoneTalk)
{
    Room r;
    // Policy 0 with RTBA 2 would leave the button enabled on its own, so a disabled button here
    // can only come from MU3.
    r.settings.store(room::kWhoTalks, QStringLiteral("0"));
    r.w.RTBA = QStringLiteral("2");
    r.w.MU3 = QStringLiteral("1");
    // Running every group at once also shows the webcam and emoticon groups add no sent line in
    // this state.
    r.w.ChangeSetting(-1);
    EXPECT_FALSE(r.w.userSide->btnTalk->isEnabled());
    EXPECT_TRUE(r.sent.isEmpty());
}

TEST(ChangeSetting, WebcamPolicyClosesTheOwnWebcamWhereItIsNotAllowed)
{
    Room r;
    // The spy counts emissions of closeOwnWebcam, so each ChangeSetting call that takes the camera
    // away can be seen to ask for the close once.
    QSignalSpy closes(&r.w, &TfrmMain::closeOwnWebcam);
    r.w.RTBA = QStringLiteral("1");
    // With RTBA 1, publish policy 1 still allows the camera, and policy 2 below does not.
    r.settings.store(room::kWhoPublishes, QStringLiteral("1"));
    r.w.ChangeSetting(2);
    EXPECT_TRUE(r.w.chatSide->btnCam->isEnabled());
    EXPECT_EQ(closes.count(), 0);
    r.settings.store(room::kWhoPublishes, QStringLiteral("2"));
    r.w.ChangeSetting(2);
    EXPECT_FALSE(r.w.chatSide->btnCam->isEnabled());
    EXPECT_EQ(closes.count(), 1);
}

TEST(ChangeSetting, EmoticonButtonFollowsTheSwitchAndTheGroups)
{
    Room r;
    r.settings.store(room::kEmoticonsOff, QStringLiteral("0"));
    // The five group keys are consecutive, starting at kEmoticonGroup1; all are stored as off
    // here.
    for (int g = 0; g < 5; ++g)
        r.settings.store(room::kEmoticonGroup1 + g, QStringLiteral("0"));
    r.w.ChangeSetting(3);
    EXPECT_FALSE(r.w.chatSide->btnSml->isEnabled());
    // Both ways of disabling the button set a picture property, and the two values differ (1 here,
    // 42 below), so the test tells the two reasons apart by that property alone.
    EXPECT_EQ(r.w.chatSide->btnSml->property("picture").toInt(), 1);

    // Turning on a single group, the third one, is enough to enable the button.
    r.settings.store(room::kEmoticonGroup1 + 2, QStringLiteral("1"));
    r.w.ChangeSetting(3);
    EXPECT_TRUE(r.w.chatSide->btnSml->isEnabled());

    r.settings.store(room::kEmoticonsOff, QStringLiteral("1"));
    r.w.ChangeSetting(3);
    EXPECT_FALSE(r.w.chatSide->btnSml->isEnabled());
    EXPECT_EQ(r.w.chatSide->btnSml->property("picture").toInt(), 42);
}

TEST(ChangeSetting, OtherGroupsDoNothingAndMinusOneDoesAllThree)
{
    Room r;
    r.settings.store(room::kWhoTalks, QStringLiteral("3"));
    r.settings.store(room::kWhoPublishes, QStringLiteral("3"));
    r.settings.store(room::kEmoticonsOff, QStringLiteral("1"));
    // All three settings are at values that would disable their buttons, so buttons still enabled
    // after 0, 4 and -2 prove those groups are ignored.
    for (int group : {0, 4, -2}) {
        r.w.ChangeSetting(group);
        EXPECT_TRUE(r.w.userSide->btnTalk->isEnabled());
        EXPECT_TRUE(r.w.chatSide->btnCam->isEnabled());
        EXPECT_TRUE(r.w.chatSide->btnSml->isEnabled());
    }
    // -1 applies the talk, webcam and emoticon groups in one call, and all three buttons drop.
    r.w.ChangeSetting(-1);
    EXPECT_FALSE(r.w.userSide->btnTalk->isEnabled());
    EXPECT_FALSE(r.w.chatSide->btnCam->isEnabled());
    EXPECT_FALSE(r.w.chatSide->btnSml->isEnabled());
}

// ---- Send failure --------------------------------------------------------------------

struct Connected : Room {
    // The real connection form is built with a default Deployment and an empty string, so sends
    // take its actual failure path.
    TfrmSoc soc{Deployment{}, QString()};
    Connected()
    {
        // Attaching the fixture's login window and alert sink lets the connection form react to
        // the room's failure.
        soc.attach(&login, &w, &alerts);
        // SendString reports whatever sendFromRoom returns; the tests below expect false, which
        // starts the failure handling.
        w.setSender([this](const QString &line) { return soc.sendFromRoom(line); });
        // Two users are added so the reconnect path can be seen to clear the list (count 0) and
        // the kick and hidden paths to keep it (count 2).
        w.lv1()->users()->addRow(user(QStringLiteral("Ali")));
        w.lv1()->users()->addRow(user(QStringLiteral("Sara")));
        w.userSide->setTalkHint(QStringLiteral("1"));
        // These lines put the window into a talking state: Stop caption, both buttons disabled,
        // speakers muted and voice on, which the failure handling is expected to reset.
        w.userSide->btnTalk->setText(QStringLiteral("Stop"));
        w.userSide->btnTalk->setEnabled(false);
        w.userSide->btnMute->setChecked(true);
        w.userSide->btnMute->setEnabled(false);
        w.setVoiceOn(true);
        // The window must be shown; a hidden window skips the failure handling.
        w.show();
    }
};

TEST(SendFailure, AFailedWriteInTheRoomStartsReconnecting)
{
    Connected r;
    // One failed write is enough: the reconnect panel shows with attempt count 0 and the main
    // panel is disabled.
    EXPECT_FALSE(r.w.SendString(QStringLiteral("**Ma(1)**<Mv(@)Mv>")));
    EXPECT_FALSE(r.w.reconnectPanel->isHidden());
    EXPECT_EQ(r.w.reconnectPanel->lblAttemps->text(), QStringLiteral("0"));
    EXPECT_FALSE(r.w.pnlMain->isEnabled());
    EXPECT_EQ(r.w.lv1()->users()->count(), 0);
    EXPECT_FALSE(r.w.isVoiceOn());
    // The buttons are enabled for when the room area comes back.
    EXPECT_TRUE(r.w.userSide->btnTalk->isEnabledTo(r.w.pnlMain));
    EXPECT_EQ(r.w.userSide->talkHint(), QStringLiteral("0"));
    EXPECT_EQ(r.w.userSide->btnTalk->text(), QStringLiteral("Talk")); // the English interface's caption
    EXPECT_TRUE(r.w.userSide->btnMute->isEnabledTo(r.w.pnlMain));
    // The speakers stay muted: the reconnect reads the button to tell the service again.
    EXPECT_TRUE(r.w.userSide->btnMute->isChecked());
    EXPECT_TRUE(r.w.isSpeakerMuted());
    // The connection form's ReConnect flag is set alongside the window changes.
    EXPECT_TRUE(r.soc.ReConnect);

    // Already reconnecting: the attempt count goes on.
    r.w.setAttemptLabel(QStringLiteral("7"));
    r.w.sendStatus(1);
    EXPECT_EQ(r.w.reconnectPanel->lblAttemps->text(), QStringLiteral("7"));
}

TEST(SendFailure, AKickedUserDoesNotReconnectButABannedOneDoes)
{
    {
        Connected r;
        // A kick recorded on the connection form turns the failed write into a no-op for the
        // window: panel hidden, list kept, no reconnect.
        r.soc.markRemoved(RemovedBy::Kick);
        EXPECT_FALSE(r.w.SendString(QStringLiteral("**ChAck**<Mv(@)Mv>")));
        EXPECT_TRUE(r.w.reconnectPanel->isHidden());
        EXPECT_TRUE(r.w.pnlMain->isEnabled());
        EXPECT_EQ(r.w.lv1()->users()->count(), 2);
        EXPECT_FALSE(r.soc.ReConnect);
    }
    {
        // The room window's own send stops only for a kick.
        Connected r;
        // A ban does not block the reconnect from the room's own send, unlike a kick.
        r.soc.markRemoved(RemovedBy::Ban);
        r.w.SendString(QStringLiteral("**ChAck**<Mv(@)Mv>"));
        EXPECT_FALSE(r.w.reconnectPanel->isHidden());
        EXPECT_TRUE(r.soc.ReConnect);
    }
}

TEST(SendFailure, AHiddenRoomWindowStaysAsItIs)
{
    Connected r;
    // Hiding the window before the failed write shows the failure handling only acts on a visible
    // window.
    r.w.hide();
    EXPECT_FALSE(r.w.SendString(QStringLiteral("**ChAck**<Mv(@)Mv>")));
    EXPECT_TRUE(r.w.reconnectPanel->isHidden());
    EXPECT_EQ(r.w.lv1()->users()->count(), 2);
    EXPECT_FALSE(r.soc.ReConnect);
}

TEST(StatusLines, StatusMenuItemsSendTheirState)
{
    Room r;
    // The items are triggered in order, so item index and state number coincide in the expected
    // lines.
    for (QAction *item : r.w.menus->statusItems)
        item->trigger();
    ASSERT_EQ(r.sent.size(), 6);
    // Each line differs only in the number arg fills in; item 3, for example, sends the line with
    // 3 in that place.
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(r.sent[state],
                  QStringLiteral("**Change(State)**<Mv(@)Mv>*Sfile*0Ali*Sfile*17*Sfile*2%1*Sfile*3").arg(state));
    // The fourth status item carries the name Phone2, so it can be found by name as well as by
    // index.
    EXPECT_EQ(r.w.menus->statusItems[3]->objectName(), QStringLiteral("Phone2"));
}

TEST(StatusLines, TheStatusMenuMarksTheStatusTheServiceEchoed)
{
    Room r;
    room::UserRecord own = user(QStringLiteral("Ali"));
    // The own user's row is stored with state 2, which the menu must mark.
    own[room::UserColumn::IcState] = QStringLiteral("2");
    const int row = r.w.lv1()->users()->addRow(own);
    // Each call also checks that every status item is checkable, so the marks are real check
    // states.
    auto checked = [&r] {
        QList<int> marks;
        for (int state = 0; state < 6; ++state) {
            EXPECT_TRUE(r.w.menus->statusItems[state]->isCheckable());
            if (r.w.menus->statusItems[state]->isChecked())
                marks << state;
        }
        return marks;
    };
    // The marks are refreshed when the menu is about to show, so the signal is emitted by hand
    // before every read.
    emit r.w.menus->Status1->aboutToShow();
    EXPECT_EQ(checked(), QList<int>{2}); // Busy
    // Choosing Away asks the service; the mark follows its echo, not the click.
    r.w.menus->statusItems[1]->trigger();
    ASSERT_EQ(r.sent.size(), 1);
    emit r.w.menus->Status1->aboutToShow();
    EXPECT_EQ(checked(), QList<int>{2});
    // Once the row's state column changes to 1, as an echo would, the next showing moves the mark
    // to Away.
    r.w.lv1()->users()->setText(row, room::UserColumn::IcState, QStringLiteral("1"));
    emit r.w.menus->Status1->aboutToShow();
    EXPECT_EQ(checked(), QList<int>{1});
}

TEST(MenuBar, AButtonWhoseMenuClosedLooksAsBefore)
{
    Room r;
    r.w.show();
    // The cursor is put in the middle of the window so the button is not really under the mouse
    // when the menu closes.
    QCursor::setPos(r.w.mapToGlobal(QPoint(r.w.width() / 2, r.w.height() / 2))); // away from the bar
    for (QToolButton *button : {r.w.menus->mnuFile, r.w.menus->mnuOptions, r.w.menus->menuHelp}) {
        // The image grabbed before the hover flag is set is the look the button must return to.
        const QImage before = button->grab().toImage();
        // The mouse was on the button when its menu opened, and the menu took it.
        button->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_NE(button->grab().toImage(), before) << button->objectName().toStdString(); // drawn raised
        // aboutToHide is expected to clear the hover look, so the grab must equal the one taken
        // before.
        emit button->menu()->aboutToHide();
        EXPECT_EQ(button->grab().toImage(), before) << button->objectName().toStdString();
    }
    r.w.hide();
}

// ---- Look, titles and local options -------------------------------------------------------

TEST(RoomLookOnTheWindow, SlotsRepaintTheWindowAndRetitleIt)
{
    Room r;
    QStringList block;
    // The block has 53 fields, all empty except the ones set below.
    for (int i = 0; i < 53; ++i)
        block << QString();
    block[room::kArabicName] = QStringLiteral("غرفة الأصدقاء");
    block[room::kEnglishName] = QStringLiteral("Friends");
    block[room::kTitleColour] = QStringLiteral("$00302010");
    block[room::kBackColour] = QStringLiteral("clMoneyGreen");
    block[room::kFrameColour] = QStringLiteral("$00FF870F");
    block[room::kBorderColour] = QStringLiteral("clNavy");
    block[room::kFontColour] = QStringLiteral("clMaroon");
    block[room::kFlatFrames] = QStringLiteral("1");
    // The fields are joined with CRLF, the separator AddSetting splits on.
    r.settings.AddSetting(block.join(QStringLiteral("\r\n")));

    // The titles carry the room's first name in either interface; the status bar's
    // room name follows the interface language.
    EXPECT_EQ(r.w.windowTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(r.w.lblTitle->text(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(r.w.statusBar->btnRoomName->text(), QStringLiteral("Room Name : Friends"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("غرفة الأصدقاء"));
    // Code 1 is the Arabic interface here, so the status bar's room name switches to the Arabic
    // caption and name.
    r.w.setLanguageCode(QStringLiteral("1"));
    EXPECT_EQ(r.w.windowTitle(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(r.w.lblTitle->text(), QStringLiteral("غرفة الأصدقاء"));
    EXPECT_EQ(r.w.statusBar->btnRoomName->text(), QStringLiteral("اسم الغرفة : غرفة الأصدقاء"));
    const QString sheet = r.w.styleSheet();
    // The colour $00302010 becomes #102030: the three byte pairs are read in reverse order, and
    // $00FF870F likewise becomes #0F87FF below.
    EXPECT_TRUE(sheet.contains(QStringLiteral("#pnlTT #lblTitle { color: #102030; }")));
    // Named colours are mapped too: clMoneyGreen to #C0DCC0, clNavy to #000080 and clMaroon to
    // #800000.
    EXPECT_TRUE(sheet.contains(QStringLiteral("background: #C0DCC0")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QMenu::item:selected { background: #0F87FF; }")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("border: 1px solid #000080")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("color: #800000")));
    // A flat-frames value of 1 leaves gradients out of the style sheet; value 0 below brings one
    // ending in the frame colour.
    EXPECT_FALSE(sheet.contains(QStringLiteral("qlineargradient"))); // flat frames
    // The list's selection colour follows the frame colour, #0F87FF.
    EXPECT_EQ(r.w.lv1()->selectionColor(), QColor(QStringLiteral("#0F87FF")));

    // The room's name also names the program.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("غرفة الأصدقاء"));

    // A stored room title takes the window title over from the room name.
    r.settings.store(room::kRoomTitle, QStringLiteral("Evening room"));
    EXPECT_EQ(r.w.windowTitle(), QStringLiteral("Evening room"));
    // Titles come from the network: shown as one line of plain text.
    r.settings.store(room::kRoomTitle, QStringLiteral("<img src=\"http://x/y.png\"><b>Evening</b>\r\n\u202Eroom"));
    // The CRLF becomes one space and the U+202E control is dropped, while the markup is kept as
    // literal characters.
    EXPECT_EQ(r.w.windowTitle(), QStringLiteral("<img src=\"http://x/y.png\"><b>Evening</b> room"));
    EXPECT_EQ(r.w.lblTitle->text(), r.w.windowTitle());
    // The label's plain-text format keeps the markup from being rendered.
    EXPECT_EQ(r.w.lblTitle->textFormat(), Qt::PlainText);
    // The tab and U+2066 in the name collapse to one space in the display name, the same way as
    // the title above.
    block[room::kArabicName] = QStringLiteral("<i>Tea</i>\t\u2066room");
    r.settings.AddSetting(block.join(QStringLiteral("\r\n")));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("<i>Tea</i> room"));
    r.settings.store(room::kFlatFrames, QStringLiteral("0"));
    EXPECT_TRUE(r.w.styleSheet().contains(QStringLiteral("stop:1 #0F87FF")));
}

TEST(LocalOptions, EachItemTogglesItsOwnMark)
{
    Room r;
    // Only the no-sound-while-talking option starts on; the other three start off.
    EXPECT_FALSE(r.w.noSoundAlerts());
    EXPECT_TRUE(r.w.noSoundWhileTalking());
    EXPECT_FALSE(r.w.noRoomNotices());
    EXPECT_FALSE(r.w.imagesDisabled());
    // Each trigger flips only its own option, so no-sound-while-talking goes from on to off and
    // the untouched room-notices option stays off.
    r.w.menus->mnuNoSoundAlerts->trigger();
    r.w.menus->DisableImg->trigger();
    r.w.menus->MnuNoSoundWTalk->trigger();
    EXPECT_TRUE(r.w.noSoundAlerts());
    EXPECT_TRUE(r.w.imagesDisabled());
    EXPECT_FALSE(r.w.noSoundWhileTalking());
    EXPECT_FALSE(r.w.noRoomNotices());
    EXPECT_TRUE(r.sent.isEmpty()); // local options are never sent
}

TEST(LocalOptions, RejectingPrivateMessagesMovesButtonAndMenuTogether)
{
    Room r;
    // The menu item and the btnNPvt button share one state, changed from either side.
    r.w.menus->MenuItem17->trigger();
    EXPECT_TRUE(r.w.chatSide->btnNPvt->isChecked());
    EXPECT_TRUE(r.w.rejectsPrivateMessages());
    r.w.chatSide->btnNPvt->click();
    EXPECT_FALSE(r.w.menus->MenuItem17->isChecked());
    // Each change gives one notification, in order: rejected from the menu, then allowed from the
    // button.
    EXPECT_EQ(r.alerts.notifications,
              QStringList({QStringLiteral("Private Messages rejected"), QStringLiteral("Private Messages allowed")}));
    EXPECT_TRUE(r.sent.isEmpty());
}

// ---- Language rows --------------------------------------------------------------------

TEST(RoomLanguageRows, BothTablesNameTheSameControlsInTheSameOrder)
{
    const QList<lang::Row> arabic = lang::roomWindowArabic();
    const QList<lang::Row> english = lang::roomWindowEnglish();
    // The two tables must line up row for row, since the same index is used for both languages.
    ASSERT_EQ(arabic.size(), english.size());
    for (int i = 0; i < arabic.size(); ++i) {
        EXPECT_EQ(arabic[i].window, QStringLiteral("TfrmMain"));
        // Only the Arabic rows' window name is checked; control and property must match the
        // English row at the same index.
        EXPECT_EQ(arabic[i].control, english[i].control);
        EXPECT_EQ(arabic[i].property, english[i].property);
    }
    // The room window's rows follow the login window's in the full tables.
    QWidget room;
    // The object name must be TfrmMain for the rows to be applied to this widget.
    room.setObjectName(QStringLiteral("TfrmMain"));
    WindowTexts texts(nullptr);
    texts.addWindow(&room, lang::roomWindowRows());
    const QList<lang::Row> table = texts.table(true);
    // The last arabic.size() rows of the full table must begin with the room window's first row,
    // so the room rows sit at the end.
    EXPECT_EQ(table.mid(table.size() - arabic.size()).first().control, arabic.first().control);
}

TEST(RoomLanguageRows, SwitchingLanguageRewritesTheRoomWindow)
{
    Room r;
    r.settings.store(room::kArabicName, QStringLiteral("غرفة"));
    r.settings.store(room::kEnglishName, QStringLiteral("Room"));
    r.w.lv1()->users()->addRow(user(QStringLiteral("Ali")));
    r.w.statusBar->btnTalking->setText(QStringLiteral("Talking User : Ali"));
    WindowTexts texts(nullptr);
    texts.addWindow(&r.w, lang::roomWindowRows());
    // The dynamic-rows callback rewrites texts built at run time, such as the status bar captions,
    // and the menu-check callback marks the language entry.
    texts.setDynamicRows([&](const QString &code) { r.w.applyDynamicRows(code); });
    texts.setMenuCheck([&](const QString &code) { r.w.setLanguageCode(code); });

    // Code 1 gives the Arabic texts and a right-to-left layout.
    lang::Lang(texts, QStringLiteral("1"));
    EXPECT_TRUE(r.w.menus->LG1->isChecked());
    EXPECT_EQ(r.w.menuLanguage(), QStringLiteral("1"));
    EXPECT_EQ(r.w.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(r.w.menus->mnuFile->text(), QStringLiteral("ملف"));
    EXPECT_EQ(r.w.menus->MenuItem1->text(), QStringLiteral("مسح النص"));
    EXPECT_EQ(r.w.menus->MenuItem3->title(), QStringLiteral("اللغة"));
    EXPECT_EQ(r.w.menus->Status1->title(), QStringLiteral("الحالة"));
    EXPECT_EQ(r.w.menus->statusItems[0]->text(), QStringLiteral("متواجد"));
    EXPECT_EQ(r.w.chatSide->btnSend->text(), QStringLiteral("ارسال"));
    EXPECT_EQ(r.w.userSide->btnMute->text(), QStringLiteral("كتم"));
    EXPECT_EQ(r.w.chatSide->PTab->tabText(0), QStringLiteral("الجميع"));
    EXPECT_EQ(r.w.reconnectPanel->lblReconnect->text(), QStringLiteral("اعادة الاتصال ..."));
    // Label3 has no member, so it is found by object name.
    EXPECT_EQ(r.w.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("المحاولات : "));
    // The status bar captions are rebuilt with live values: the Arabic room name, the one user
    // added above, and the talking user carried over from the English caption.
    EXPECT_EQ(r.w.statusBar->btnRoomName->text(), QStringLiteral("اسم الغرفة : غرفة"));
    EXPECT_EQ(r.w.statusBar->btnUserName->text(), QStringLiteral("اسم المستخدم : Ali"));
    EXPECT_EQ(r.w.statusBar->btnCount->text(), QStringLiteral("عدد الزوار : 1"));
    EXPECT_EQ(r.w.statusBar->btnTalking->text(), QStringLiteral("المتحدث الان : Ali"));
    EXPECT_EQ(r.w.userSide->btnTalk->text(), QStringLiteral("تحدث"));

    // Code 2 returns the English texts and a left-to-right layout, and the talking user is kept
    // through both switches.
    lang::Lang(texts, QStringLiteral("2"));
    EXPECT_TRUE(r.w.menus->LG2->isChecked());
    EXPECT_EQ(r.w.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(r.w.menus->mnuFile->text(), QStringLiteral("File"));
    EXPECT_EQ(r.w.menus->Status1->title(), QStringLiteral("Status"));
    EXPECT_EQ(r.w.statusBar->btnRoomName->text(), QStringLiteral("Room Name : Room"));
    EXPECT_EQ(r.w.statusBar->btnTalking->text(), QStringLiteral("Talking User : Ali"));
    EXPECT_EQ(r.w.userSide->btnTalk->text(), QStringLiteral("Talk"));

    // French: no text changes, but the run-time texts follow the checked entry.
    lang::Lang3(texts);
    EXPECT_TRUE(r.w.menus->LG3->isChecked());
    EXPECT_EQ(r.w.menuLanguage(), QStringLiteral("3"));
    EXPECT_EQ(r.w.menus->mnuFile->text(), QStringLiteral("File"));
    EXPECT_EQ(r.w.statusBar->btnCount->text(), QStringLiteral("Nombre de salles : 1"));
    // The third entry is expected to be checked while it stays hidden.
    EXPECT_FALSE(r.w.menus->LG3->isVisible());
}

TEST(RoomLanguageRows, TheMenuEntriesAskForTheirLanguage)
{
    Room r;
    // The spy records the code each language entry asks for, in trigger order.
    QSignalSpy chosen(&r.w, &TfrmMain::languageMenuChosen);
    r.w.menus->LG1->trigger();
    r.w.menus->LG4->trigger();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("1"));
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("4"));
}

// ---- Frame --------------------------------------------------------------------------

TEST(Frame, SizeLimitsAndTheWorkAreaMaximise)
{
    Room r;
    // Sizes are checked against the work area of the window's own screen.
    const QRect area = r.w.screen()->availableGeometry();
    // 871×526, on a screen with less room than that as large as the screen.
    const QSize initial = QSize(871, 526).boundedTo(area.size());
    // The minimum is 700×500; the last step of this test relies on it.
    EXPECT_EQ(r.w.minimumSize(), QSize(700, 500));
    EXPECT_EQ(r.w.size(), initial);
    EXPECT_TRUE(area.contains(r.w.frameGeometry()));
    r.w.show();
    // The first showing fills the work area.
    ASSERT_TRUE(test::waitUntil([&] { return r.w.isMaximized(); }));
    EXPECT_FALSE(r.w.SHON);
    ASSERT_TRUE(test::waitUntil([&] { return r.w.frameGeometry().size() == area.size(); }));
    // restoreBounds keeps the geometry the window had before it was maximised, the bounds each
    // second TBMaxClick returns to.
    const QRect created = r.w.restoreBounds();
    EXPECT_EQ(created.size(), initial);

    // Maximise toggles back to the creation bounds, and again.
    r.w.TBMaxClick();
    ASSERT_TRUE(test::waitUntil([&] { return !r.w.isMaximized() && r.w.size() == initial; }));
    EXPECT_EQ(r.w.geometry(), created);
    r.w.TBMaxClick();
    ASSERT_TRUE(test::waitUntil([&] { return r.w.isMaximized(); }));
    r.w.TBMaxClick();
    ASSERT_TRUE(test::waitUntil([&] { return !r.w.isMaximized() && r.w.geometry() == created; }));

    // A resize below the minimum is clamped to 700×500.
    r.w.resize(300, 200);
    EXPECT_EQ(r.w.size(), QSize(700, 500));
}

TEST(Frame, ShowingAppendsTheWaitingWelcomeOnceAndHonoursTheBans)
{
    Room r;
    // With both MU3 and MU4 set, the first show disables the talk and webcam buttons.
    r.w.MU3 = QStringLiteral("1");
    r.w.MU4 = QStringLiteral("1");
    // The waiting welcome is appended to the public chat on show and then cleared, so a second
    // show has nothing to add.
    r.w.WELCOM = QStringLiteral("<div class=\"wl3\">hello</div>");
    r.w.show();
    EXPECT_FALSE(r.w.userSide->btnTalk->isEnabled());
    EXPECT_FALSE(r.w.chatSide->btnCam->isEnabled());
    EXPECT_TRUE(r.w.WELCOM.isEmpty());
    EXPECT_EQ(r.w.chat().publicDocument().count(), 1);
    EXPECT_TRUE(r.w.chat().publicDocument().last().contains(QStringLiteral("hello")));
    // Showing also starts the ticker and tmrTyping.
    EXPECT_TRUE(r.w.ticker().isRunning());
    EXPECT_TRUE(r.w.tmrTyping.isActive());
    r.w.hide();
    // After hide and show the public document still holds one entry, because WELCOM is already
    // empty.
    r.w.show();
    EXPECT_EQ(r.w.chat().publicDocument().count(), 1);
}

// ---- Sounds, flashing, ticker ---------------------------------------------------------------

TEST(Sounds, OneSoundAtATimeAndMissingFilesAreNoSound)
{
    Room r;
    // A WAV name is played through a QSoundEffect loaded from the sounds folder.
    r.w.PlaySnd(QStringLiteral("add.wav"));
    EXPECT_EQ(r.w.playingSound(), QStringLiteral("add.wav"));
    QSoundEffect *add = r.w.sounds().effect(QStringLiteral("add.wav"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->source().toLocalFile().endsWith(QStringLiteral("sounds/add.wav")));
    // An MP3 name goes to the mp1 media player, and starting it stops the WAV effect.
    r.w.PlaySnd(QStringLiteral("mention.mp3"));
    EXPECT_EQ(r.w.playingSound(), QStringLiteral("mention.mp3"));
    ASSERT_NE(r.w.mp1(), nullptr);
    EXPECT_TRUE(r.w.mp1()->source().toLocalFile().endsWith(QStringLiteral("sounds/mention.mp3")));
    EXPECT_FALSE(add->isPlaying());
    // A missing file stops what played and plays nothing.
    r.w.PlaySnd(QStringLiteral("nothing-here.wav"));
    EXPECT_TRUE(r.w.playingSound().isEmpty());
    EXPECT_NE(r.w.mp1()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(r.w.sounds().effect(QStringLiteral("nothing-here.wav")), nullptr);
    // A name with a parent-folder step also plays nothing and leaves no name recorded as playing.
    r.w.PlaySnd(QStringLiteral("../web/1.html"));
    EXPECT_TRUE(r.w.playingSound().isEmpty());
}

TEST(Sounds, EachFileIsLoadedOnceHoweverOftenItPlays)
{
    // A busy room asks for the same few sounds again and again: the effect of a WAV
    // file and the player's source are made once, not per sound.
    Room r;
    // Seven calls per round over 50 rounds make 350 plays of three distinct files, so a load per
    // distinct file gives exactly 3.
    const char *sequence[] = {"add.wav", "leave.wav", "add.wav", "mention.mp3", "leave.wav", "mention.mp3", "add.wav"};
    for (int round = 0; round < 50; ++round)
        for (const char *file : sequence)
            r.w.PlaySnd(QString::fromLatin1(file));
    EXPECT_EQ(r.w.sounds().loads(), 3);
    // The last name in the sequence is add.wav, so that is the one recorded as playing.
    EXPECT_EQ(r.w.playingSound(), QStringLiteral("add.wav"));
    // Asking twice returns the same pointer, which shows the effect is cached rather than rebuilt.
    EXPECT_EQ(r.w.sounds().effect(QStringLiteral("add.wav")), r.w.sounds().effect(QStringLiteral("add.wav")));
    EXPECT_NE(r.w.sounds().effect(QStringLiteral("leave.wav")), nullptr);
    EXPECT_EQ(r.w.sounds().effect(QStringLiteral("mention.mp3")), nullptr); // not a WAV file
}

TEST(Sounds, AMentionShowsTheToastPlaysItsSoundAndFlashes)
{
    Room r;
    // The alert text has three parts separated by CR; it produces one toast, the mention sound and
    // one flash.
    r.w.mentionAlert(QStringLiteral("غرفة\rSara\rذكر اسمك بالمحادثة العامة"));
    EXPECT_EQ(r.alerts.mentions.size(), 1);
    EXPECT_EQ(r.w.playingSound(), QStringLiteral("mention.mp3"));
    EXPECT_EQ(r.w.flashCount(), 1); // the room window is not the active window
    // Flash(false) does not add a flash, so the count stays at one.
    r.w.Flash(false);
    EXPECT_EQ(r.w.flashCount(), 1);
}

TEST(Ticker, HidesTheAntiFloodPanelAndBlinksUnreadTabs)
{
    Room r;
    r.w.chatSide->PTab->addTab(QStringLiteral("Sara"));
    // Tab 1 is marked unread, which makes each tick toggle its highlight.
    r.w.chatSide->setTabTag(1, 1);
    // An anti-flood mark with an empty hint is taken down by the next tick.
    r.w.chatSide->showAntiFlood(QStringLiteral("Anti-Flood"), QString());
    r.w.ticker().tickNow();
    EXPECT_TRUE(r.w.chatSide->pnlNoFlood->isHidden());
    EXPECT_TRUE(r.w.chatSide->isTabHighlighted(1));
    EXPECT_FALSE(r.w.chatSide->isTabHighlighted(0));
    // The second tick turns the highlight off again, so the unread tab blinks once per two ticks.
    r.w.ticker().tickNow();
    EXPECT_FALSE(r.w.chatSide->isTabHighlighted(1));

    // Paused chat: the panel carries a hint and stays.
    r.w.chatSide->showAntiFlood(QStringLiteral("Text Paused"), QStringLiteral("Passe"));
    r.w.ticker().tickNow();
    EXPECT_FALSE(r.w.chatSide->pnlNoFlood->isHidden());

    // Selecting the tab stops the blinking.
    EXPECT_TRUE(r.w.chatSide->isTabHighlighted(1));
    // Selecting the tab clears its highlight at once, and the following tick does not bring it
    // back.
    r.w.chatSide->PTab->setCurrentIndex(1);
    EXPECT_FALSE(r.w.chatSide->isTabHighlighted(1));
    r.w.ticker().tickNow();
    EXPECT_FALSE(r.w.chatSide->isTabHighlighted(1));

    // While reconnecting only the picture queue moves.
    r.w.chatSide->showAntiFlood(QStringLiteral("Anti-Flood"), QString());
    // With the room area disabled the tick leaves the anti-flood panel up although its hint is
    // empty.
    r.w.setRoomAreaEnabled(false);
    r.w.ticker().tickNow();
    EXPECT_FALSE(r.w.chatSide->pnlNoFlood->isHidden());
}

// A quiet room's ticker sleeps after a tick with nothing to do; a marked tab, the
// anti-flood mark or a queued picture wakes it, and it sleeps again once they are done.
TEST(Ticker, SleepsInAQuietRoomAndWakesForWork)
{
    Room r;
    r.w.show();
    room::UiTicker &ticker = r.w.ticker();
    // The ticker was started by show, and the first tick with nothing to do stops it.
    ASSERT_TRUE(ticker.isRunning());
    ticker.tickNow();
    EXPECT_FALSE(ticker.isRunning());

    r.w.chatSide->PTab->addTab(QStringLiteral("Sara"));
    r.w.chatSide->setTabTag(1, 1);
    // Marking a tab unread restarts a sleeping ticker at once, without waiting for a tick.
    EXPECT_TRUE(ticker.isRunning());
    ticker.tickNow();
    EXPECT_TRUE(ticker.isRunning()); // still blinking
    // Clearing the mark lets the next tick find no work and stop.
    r.w.chatSide->setTabTag(1, 0);
    ticker.tickNow();
    EXPECT_FALSE(ticker.isRunning());

    // The anti-flood mark wakes the ticker, and the one tick that takes it down also puts the
    // ticker to sleep.
    r.w.chatSide->showAntiFlood(QStringLiteral("Anti-Flood"), QString());
    EXPECT_TRUE(ticker.isRunning());
    ticker.tickNow(); // takes the mark down
    EXPECT_TRUE(r.w.chatSide->pnlNoFlood->isHidden());
    EXPECT_FALSE(ticker.isRunning());

    // A queued picture wakes the ticker; the loop keeps ticking until the queue runs out of work
    // and the ticker stops itself.
    r.w.lv1()->pictureQueue()->enqueue(QStringLiteral("ftp://elsewhere.test/a.png"), QStringLiteral("Sara"));
    EXPECT_TRUE(ticker.isRunning());
    ASSERT_TRUE(test::waitUntil([&] {
        ticker.tickNow();
        return !ticker.isRunning();
    }));
    EXPECT_FALSE(r.w.lv1()->pictureQueue()->hasWork());

    // Stopped (the window closed): work does not start it.
    ticker.stop();
    r.w.chatSide->setTabTag(1, 1);
    EXPECT_FALSE(ticker.isRunning());
    r.w.hide();
}

TEST(Controls, TheDesignNamesAreTheObjectNames)
{
    Room r;
    for (const char *name :
         {"pnlTT",  "lblTitle",  "barMMenu",     "mnuFile",      "mnuOptions",  "menuHelp",    "pnlMain",
          "lv1",    "btnTalk",   "btnMute",      "lblTTime",     "se6",         "btnInDev",    "btnOutDev",
          "cbb1",   "cbb2",      "PTab",         "pnlPublic",    "pnlNoFlood",  "txtMessage",  "btnSml",
          "btnCam", "btnSend",   "pnlTB",        "btnCount",     "btnRoomName", "btnUserName", "btnTalking",
          "btnVer", "btnStatus", "PnlReconnect", "lblReconnect", "lblAttemps"}) {
        // SCOPED_TRACE adds the name to any failure, so a missing control is named in the output.
        SCOPED_TRACE(name);
        // findChild searches all descendants by object name.
        EXPECT_NE(r.w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr);
    }
    for (const char *name : {"MenuItem1",
                             "MenuItem2",
                             "LG1",
                             "LG2",
                             "LG3",
                             "LG4",
                             "MenuItem4",
                             "MenuItem14",
                             "MenuItem17",
                             "Available1",
                             "Sleeping2",
                             "mnuNoSoundAlerts",
                             "MnuNoSoundWTalk",
                             "ShowRoomNotices1",
                             "DisableImg",
                             "mnuChangePW",
                             "MenuItem20",
                             "MenuItem31",
                             "F1",
                             "MenuItem33"}) {
        SCOPED_TRACE(name);
        // Menu entries are QActions, so they are looked up separately from the widgets.
        EXPECT_NE(r.w.findChild<QAction *>(QString::fromLatin1(name)), nullptr);
    }
}

// ---- Wiring in the program ------------------------------------------------------------

TEST(ProgramStart, TheRoomWindowIsMadeHiddenAndServesTheConnectionAndTheSettings)
{
    // IsolatedHome gives the program a home folder of its own, so the stored settings below are
    // the only ones read.
    test::IsolatedHome home;
    {
        // The store sits in its own block and is synced, so the values are on disk before
        // ClientApp reads them.
        KeyStore store(settingsKeyPath());
        store.setValue(QStringLiteral("LANG"), QStringLiteral("1"));
        store.setValue(QStringLiteral("DevWaveIn"), QStringLiteral("0"));
        store.setValue(QStringLiteral("FontSize"), QStringLiteral("14"));
        store.sync();
    }
    ClientApp startup(Deployment{}, home.path());
    ASSERT_TRUE(startup.start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_117Room_215003Room_3")},
                              HardwareInfo{}));
    TfrmMain *room = startup.room();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->isVisible());
    // The session's room surface and the room window are the same object.
    EXPECT_EQ(&startup.session()->room(), static_cast<RoomWindowSurface *>(room));
    // The stored FontSize of 14 is read into the window at start.
    EXPECT_EQ(room->FontSize, 14);
    // The stored language checks its menu entry and writes the room window's texts.
    EXPECT_TRUE(room->menus->LG1->isChecked());
    EXPECT_EQ(startup.session()->roomLanguage(), QStringLiteral("1"));
    EXPECT_EQ(room->menus->mnuFile->text(), QStringLiteral("ملف"));

    // The language menu switches every window.
    room->menus->LG2->trigger();
    EXPECT_EQ(startup.login()->Lang, QStringLiteral("2"));
    EXPECT_EQ(room->menus->mnuFile->text(), QStringLiteral("File"));

    // The room's sends go through the connection form: not connected and not shown,
    // so nothing else happens.
    EXPECT_FALSE(room->SendString(QStringLiteral("**ChAck**<Mv(@)Mv>")));
    EXPECT_TRUE(room->reconnectPanel->isHidden());

    // A device choice is written back when the program ends.
    room->fillDeviceLists({QStringLiteral("Mic 1"), QStringLiteral("Mic 2")}, {QStringLiteral("Speaker")});
    // The chosen indexes (2 for input, 1 for output) are what the exit writes as DevWaveIn and
    // DevWaveOu.
    room->chooseInputDevice(2);
    room->chooseOutputDevice(1);
    room->menus->MenuItem14->trigger(); // File, Exit: closes the login window, which writes the settings
    EXPECT_FALSE(startup.login()->isVisible());
    // A new KeyStore on the same path reads what the exit wrote to disk.
    KeyStore written(settingsKeyPath());
    EXPECT_EQ(written.value(QStringLiteral("DevWaveIn")), QStringLiteral("2"));
    EXPECT_EQ(written.value(QStringLiteral("DevWaveOu")), QStringLiteral("1"));
    EXPECT_EQ(written.value(QStringLiteral("LANG")), QStringLiteral("2"));
}

TEST(ProgramStart, SpeechProcessingIsOffUntilChosenAndTheChoiceIsKept)
{
    test::IsolatedHome home;
    const QStringList args{QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_117Room_215003Room_3")};
    // The three runs share one home folder, so each run starts with the value the run before
    // wrote: off, then on, then off again after two flips.
    for (const bool stored : {false, true, false}) {
        SCOPED_TRACE(stored ? "chosen in the run before" : "not chosen");
        ClientApp startup(Deployment{}, home.path());
        ASSERT_TRUE(startup.start(args, HardwareInfo{}));
        // The checkbox and the voice engine must agree at start and after every click.
        QCheckBox *speech = startup.room()->audioPanel()->chkSpeech;
        EXPECT_EQ(speech->isChecked(), stored);
        EXPECT_EQ(startup.room()->voice().speechProcessing(), stored);
        // The user changes it; it is written at once, without waiting for a clean exit.
        speech->click();
        EXPECT_EQ(startup.room()->voice().speechProcessing(), !stored);
        // The click alone writes the value: 1 after turning it on, 0 after turning it off.
        EXPECT_EQ(KeyStore(settingsKeyPath()).value(QStringLiteral("SpeechProcessing")),
                  stored ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

TEST(ProgramStart, TheRoomWindowsCloseButtonEndsTheProgramWithTheSettingsWritten)
{
    test::IsolatedHome home;
    ClientApp startup(Deployment{}, home.path());
    ASSERT_TRUE(startup.start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_117Room_215003Room_3")},
                              HardwareInfo{}));
    TfrmMain *room = startup.room();
    // The spy counts the login window's closing signal, which shows the program is ending.
    QSignalSpy ending(startup.login(), &TfrmLogin::closing); // what ends the program's event loop
    startup.login()->hide();
    room->show();
    // With another window still open, closing the room window cannot end the program just by being
    // the last window.
    QWidget other; // another window of the program still open
    other.show();
    room->FontSize = 15;
    room->ColorHtml = QStringLiteral("#123456");
    room->fillDeviceLists({QStringLiteral("Mic 1"), QStringLiteral("Mic 2")}, {QStringLiteral("Speaker")});
    room->chooseInputDevice(1);
    // Pending events are processed so the shown windows and device lists have settled before the
    // close.
    QApplication::processEvents();

    // close returning true means the close was accepted, and the closing signal is emitted exactly
    // once.
    EXPECT_TRUE(room->close()); // the frame's close button
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(room->isVisible());
    // The values set on the window just before closing are the ones found on disk.
    KeyStore written(settingsKeyPath());
    EXPECT_EQ(written.value(QStringLiteral("FontSize")), QStringLiteral("15"));
    EXPECT_EQ(written.value(QStringLiteral("ColorHtml")), QStringLiteral("#123456"));
    EXPECT_EQ(written.value(QStringLiteral("DevWaveIn")), QStringLiteral("1"));
}

TEST(Frame, TheUserPanelKeepsBetween292And450Pixels)
{
    Room r;
    r.w.show();
    QApplication::processEvents();
    QWidget *panel = r.w.userSide;
    EXPECT_EQ(panel->objectName(), QStringLiteral("pnlUsers"));
    // Events are processed before each read so the splitter's layout has been applied.
    const auto width = [&] {
        QApplication::processEvents();
        return panel->width();
    };
    EXPECT_GE(width(), 292);
    EXPECT_LE(width(), 450);
    // Dragging the splitter either way stops at the bounds.
    r.w.spl1->setSizes({100, r.w.spl1->width() - 100});
    EXPECT_EQ(width(), 292);
    // Asking for 800 pixels stops at the 450 upper bound.
    r.w.spl1->setSizes({800, 100});
    EXPECT_EQ(width(), 450);
    // A wide window gives the room to the chat, not to the list.
    r.w.showNormal();
    r.w.resize(1600, 700);
    EXPECT_LE(width(), 450);
    // Even at the window's minimum size the panel keeps its lower bound of 292.
    r.w.resize(TfrmMain::kMinimumWidth, TfrmMain::kMinimumHeight);
    EXPECT_GE(width(), 292);
}

} // namespace
