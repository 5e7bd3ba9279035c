// The room window speaks one language at a time, its menus work from the first
// showing, and network text never turns into markup or shortcuts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSlider>
#include <QCheckBox>
#include <QLayout>
#include <QTabBar>
#include <QToolButton>

#include "app/clientapp.h"
#include "room/audiodevicepanel.h"
#include "room/chatmenu.h"
#include "room/composerbar.h"
#include "room/privatetabs.h"
#include "room/roomwindow.h"
#include "session/keystore.h"
#include "session/plaintooltip.h"
#include "session/usersettings.h"
#include "clientprogram.h"
#include "languagecheck.h"
#include "testenv.h"

using namespace tarnelo;

namespace {

// A client program with a stored language, its room window made but not entered.
using Program = test::ClientProgram;

// The language entries name their language in it; the device lists show the system's
// names; the room's title is the room's own.
void expectOneLanguage(QWidget *window, bool arabic)
{
    test::LanguageOptions options;
    options.skip = {QStringLiteral("LG1"), QStringLiteral("LG2"), QStringLiteral("cbb1"), QStringLiteral("cbb2"),
                    QStringLiteral("lblTitle")};
    options.checkFit = false;
    test::expectOneLanguage(window, arabic, options);
}

// Switches Arabic, then English, then back to Arabic through the two menu entries, so text left
// stale after either switch fails under the matching trace.
TEST(RoomLanguage, EveryTextOfTheRoomWindowIsInTheChosenLanguage)
{
    // Code "1" starts the program in Arabic, as the first trace and the right-to-left direction
    // show; the other tests use "2" for English.
    Program arabicFirst(QStringLiteral("1"));
    TfrmMain &room = arabicFirst.room();
    {
        SCOPED_TRACE("Arabic from the start");
        expectOneLanguage(&room, true);
        EXPECT_EQ(room.layoutDirection(), Qt::RightToLeft);
    }
    // The same trigger must also flip the layout direction, which is checked right after the
    // texts.
    room.menus->LG2->trigger();
    {
        SCOPED_TRACE("English from the menu");
        expectOneLanguage(&room, false);
        EXPECT_EQ(room.layoutDirection(), Qt::LeftToRight);
    }
    room.menus->LG1->trigger();
    {
        SCOPED_TRACE("back to Arabic");
        expectOneLanguage(&room, true);
    }
}

TEST(RoomLanguage, TheAudioPanelsLevelsSpeakTheInterfaceLanguage)
{
    Program program(QStringLiteral("1"));
    TfrmMain &room = program.room();
    // The window is shown so that isVisible can become true for the panel's controls;
    // processEvents lets the advanced part lay out before the assert.
    room.show();
    room.menus->MenuItem4->trigger(); // the audio panel
    room::AudioDevicePanel *panel = room.audioPanel();
    // Only the advanced view shows the boost slider, whose texts are checked below.
    panel->setAdvanced(true);
    QApplication::processEvents();
    ASSERT_TRUE(panel->tbBoost->isVisible());
    // The label is looked up by object name on each call, so the checks after the switch read the
    // panel's current label rather than a pointer kept from before.
    const auto label = [&] { return panel->findChild<QLabel *>(QStringLiteral("lblMicLevel")); };
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(panel->CheckBox1->text(), QStringLiteral("تعزيز الصوت"));
    EXPECT_EQ(label()->text(), QStringLiteral("مستوى الميكروفون"));
    // Accessible names of the sliders are checked beside the visible captions, because a switch
    // could update one and miss the other.
    EXPECT_EQ(panel->tbMicLevel->accessibleName(), QStringLiteral("مستوى الميكروفون"));
    EXPECT_EQ(panel->tbBoost->accessibleName(), QStringLiteral("تعزيز الصوت"));
    expectOneLanguage(&room, true);
    // The panel stays open across the switch; its four texts must turn English without reopening
    // it.
    room.menus->LG2->trigger();
    EXPECT_EQ(panel->CheckBox1->text(), QStringLiteral("Audio Boost"));
    EXPECT_EQ(label()->text(), QStringLiteral("Microphone level"));
    EXPECT_EQ(panel->tbMicLevel->accessibleName(), QStringLiteral("Microphone level"));
    EXPECT_EQ(panel->tbBoost->accessibleName(), QStringLiteral("Audio Boost"));
    expectOneLanguage(&room, false);
    room.hide();
}

TEST(RoomLanguage, RunTimeCaptionsFollowTheLanguage)
{
    Program program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    // A visitor's picture share is refused in the interface's language.
    room.chatSide->chatMenu->saveToFile->trigger(); // wired before any showing
    // The refusal text is read back from the private tabs' last message box; code "2" makes the
    // first answer English.
    EXPECT_EQ(program.app->privateTabs()->lastMessageBox(),
              QStringLiteral("Sharing pictures is only for registered names"));
    // After switching to Arabic, the same action must give the Arabic refusal, so the caption is
    // chosen at trigger time and not fixed at startup.
    room.menus->LG1->trigger();
    room.chatSide->chatMenu->saveToFile->trigger();
    EXPECT_EQ(program.app->privateTabs()->lastMessageBox(),
              QStringLiteral("ميزة مشاركة الصور متاحة فقط للأسماء المسجلة"));

    // The talk button after a lost connection keeps the interface's language.
    room.menus->LG2->trigger();
    // resetTalkControls sets the talk button's caption again, as after a lost connection; it is
    // run once per language to show the caption follows the current one.
    room.resetTalkControls();
    EXPECT_EQ(room.userSide->btnTalk->text(), QStringLiteral("Talk"));
    room.menus->LG1->trigger();
    room.resetTalkControls();
    EXPECT_EQ(room.userSide->btnTalk->text(), QStringLiteral("تحدث"));
}

TEST(RoomLanguage, ThePauseMarkStaysWhileTheChatIsPaused)
{
    Program program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    room::ChatSidePanel &side = *room.chatSide;

    // Pausing checks the button and puts "Text Paused" on the flood mark.
    side.btnPause->click();
    ASSERT_TRUE(side.btnPause->isChecked());
    EXPECT_EQ(side.pnlNoFlood->text(), QStringLiteral("Text Paused"));
    // Sending too fast while paused must not take the pause mark away.
    side.flagAntiFlood();
    room.ticker().tickNow();
    EXPECT_FALSE(side.pnlNoFlood->isHidden());
    EXPECT_EQ(side.pnlNoFlood->text(), QStringLiteral("Text Paused"));
    EXPECT_FALSE(side.pnlTPC->isHidden());

    // After unpausing, the same two steps show "Anti-Flood" and then hide the mark on the tick.
    side.btnPause->click();
    EXPECT_FALSE(side.btnPause->isChecked());
    side.flagAntiFlood();
    EXPECT_EQ(side.pnlNoFlood->text(), QStringLiteral("Anti-Flood"));
    room.ticker().tickNow();
    EXPECT_TRUE(side.pnlNoFlood->isHidden());
}

TEST(RoomLanguage, TheChatMenuActsOnEveryTabFromTheFirstShowing)
{
    Program program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    chat::PrivateChats &chats = program.app->privateTabs()->chats();
    // The main tab plus Sara and Omar make 3 tabs, and the last opened, Omar, is the active one.
    chats.PrOpen(QStringLiteral("Sara"));
    chats.PrOpen(QStringLiteral("Omar"));
    ASSERT_EQ(room.chatSide->PTab->count(), 3);
    // closeConversation acts on the active tab, so the main tab and Sara at index 1 remain.
    room.chatSide->chatMenu->closeConversation->trigger(); // the active one: Omar
    ASSERT_EQ(room.chatSide->PTab->count(), 2);
    EXPECT_EQ(room.chatSide->PTab->tabText(1), QStringLiteral("Sara"));
    // With Omar reopened and the main tab at index 0 selected, closeOthers must keep only that
    // tab, taking the count from 3 to 1.
    chats.PrOpen(QStringLiteral("Omar"));
    room.chatSide->PTab->setCurrentIndex(0);
    room.chatSide->chatMenu->closeOthers->trigger();
    EXPECT_EQ(room.chatSide->PTab->count(), 1);
}

TEST(RoomLanguage, NetworkTextIsShownAsItIs)
{
    Program program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    room::RoomStatusBar &bar = *room.statusBar;
    // setPlainText is what keeps '&' from being read as a shortcut marker; an empty mnemonic shows
    // no Alt shortcut was made from "&J".
    bar.setPlainText(bar.btnTalking, QStringLiteral("Talking User : Tom&Jerry"));
    // No shortcut is made of the name, and the text reads back unchanged.
    EXPECT_TRUE(QKeySequence::mnemonic(bar.btnTalking->text()).isEmpty());
    // plainText returns the text exactly as it was given, ampersand included.
    EXPECT_EQ(room::RoomStatusBar::plainText(bar.btnTalking), QStringLiteral("Talking User : Tom&Jerry"));
    // A language switch keeps the speaker's name whole.
    room.menus->LG1->trigger();
    // Only the caption before the colon is translated; the name after it stays as it was.
    EXPECT_EQ(room::RoomStatusBar::plainText(bar.btnTalking), QStringLiteral("المتحدث الان : Tom&Jerry"));
}

TEST(RoomLanguage, TheAttemptCounterReadsLeftToRightInArabic)
{
    Program program(QStringLiteral("1"));
    TfrmMain &room = program.room();
    room.show();
    room.showReconnectPanel();
    // The count "7" is placed beside the limit label; the positions compared below are left edges
    // in the panel's coordinates.
    room.setAttemptLabel(QStringLiteral("7"));
    QApplication::processEvents();
    room::ReconnectPanel &panel = *room.reconnectPanel;
    const QLabel *limit = panel.findChild<QLabel *>(QStringLiteral("Label4"));
    const QLabel *caption = panel.findChild<QLabel *>(QStringLiteral("Label3"));
    ASSERT_TRUE(limit && caption);
    // mapTo the panel gives each label's left edge in one coordinate system, so labels in nested
    // layouts can be compared.
    const int countX = panel.lblAttemps->mapTo(&panel, QPoint(0, 0)).x();
    const int limitX = limit->mapTo(&panel, QPoint(0, 0)).x();
    const int captionX = caption->mapTo(&panel, QPoint(0, 0)).x();
    // The number pair keeps left-to-right order inside the right-to-left window, while the caption
    // still sits rightmost.
    EXPECT_LT(countX, limitX);   // "7 / 50", not "50 / 7"
    EXPECT_GT(captionX, limitX); // the Arabic caption comes first, on the right
    room.hide();
}

TEST(RoomLanguage, TheCaretIsInTheComposerWhenTheRoomShows)
{
    Program program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    room.show();
    QApplication::processEvents();
    EXPECT_EQ(room.focusWidget(), room.chatSide->txtMessage);
    program.app->privateTabs()->chats().PrOpen(QStringLiteral("Sara"));
    // Focus is moved to the menu bar first, so the next check shows that selecting tab 0 is what
    // brings the caret back to the composer.
    room.menus->mnuFile->setFocus();
    room.chatSide->PTab->setCurrentIndex(0);
    EXPECT_EQ(room.focusWidget(), room.chatSide->txtMessage);
    room.hide();
}

TEST(RoomWindowFit, EveryControlStaysUsableAtTheSmallestSize)
{
    // Both languages are checked, since Arabic and English captions need different widths at the
    // same minimum size.
    for (const char *lang : {"1", "2"}) {
        SCOPED_TRACE(lang);
        Program program(QString::fromLatin1(lang));
        TfrmMain &room = program.room();
        room.show();
        room.resize(room.minimumSize());
        room::RoomStatusBar &bar = *room.statusBar;
        // Names of 60 and 40 characters cannot fit at the minimum size, so the bar must shorten
        // them.
        bar.setPlainText(bar.btnRoomName, QStringLiteral("Room Name : ") + QString(60, QLatin1Char('R')));
        bar.setPlainText(bar.btnTalking, QStringLiteral("Talking User : ") + QString(40, QLatin1Char('T')));
        // btn2 unfolds the font row, which must stay visible even at the smallest size.
        program.app->composer()->btn2->click(); // the font panel unfolded
        QApplication::processEvents();

        EXPECT_GE(room.chatSide->txtMessage->width(), 140);
        EXPECT_TRUE(program.app->composer()->fontRow()->isVisible());
        for (QPushButton *button : bar.findChildren<QPushButton *>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            // A doubled ampersand is drawn as one '&', so it is collapsed before measuring to
            // match the drawn width.
            const QString text = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
            // The icon's width counts only when an icon is set; for example 80 pixels of text plus
            // a 16-pixel icon need a button at least 96 wide.
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width();
            const int needed = button->fontMetrics().horizontalAdvance(text) + icon;
            EXPECT_LE(needed, button->width()); // shown whole or elided, never cut
        }
        // A long name is elided and kept whole in the hint.
        EXPECT_TRUE(bar.btnRoomName->text().endsWith(QChar(0x2026)));
        // The visible name ends in an ellipsis (U+2026), while the tooltip keeps the full name,
        // passed through plainToolTip.
        EXPECT_EQ(bar.btnRoomName->toolTip(), plainToolTip(room::RoomStatusBar::plainText(bar.btnRoomName)));
        room.hide();
    }
}

} // namespace
