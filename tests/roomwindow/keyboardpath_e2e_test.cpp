// The whole way through the client with the keyboard alone, against the real service,
// in both interface languages: log in, write in the room, find a user in the list, open
// the user menu and a private conversation, take and give back the microphone, walk the
// menus, open and close the audio panel. Each step is done with keys only (no clicks,
// no calls on the windows) and checked by what the service relays or the window shows.

#include "dispatch/clientsession.h"
#include "room/audiodevicepanel.h"
#include "room/chatsidepanel.h"
#include "room/roomkeys.h"
#include "room/roommenus.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "room/usersidepanel.h"
#include "roomclient.h"
#include "servicefixture.h"
#include "session/loginwindow.h"
#include "session/wire.h"
#include "testenv.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// Presses a key where the keyboard is, as the platform delivers it to the active window.
void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no keyboard focus";
    QTest::keyClick(target, key, mods);
}

// Tab until `widget` has the focus; false when it is not met once round the window.
::testing::AssertionResult tabTo(QWidget *widget, bool back = false)
{
    QStringList passed;
    for (int i = 0; i < 80; ++i) {
        QWidget *focus = QApplication::focusWidget();
        if (focus == widget)
            return ::testing::AssertionSuccess();
        if (!focus)
            break;
        QString name = focus->objectName() + QLatin1Char('/') + QLatin1String(focus->metaObject()->className());
        for (QWidget *p = focus->parentWidget(); p && focus->objectName().isEmpty(); p = p->parentWidget())
            name += QLatin1Char('<') + p->objectName() + QLatin1Char(':') + QLatin1String(p->metaObject()->className());
        passed << name;
        QTest::keyClick(focus, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    passed.removeDuplicates();
    return ::testing::AssertionFailure() << "Tab passed " << passed.join(QStringLiteral(", ")).toStdString();
}

// The window takes the keyboard back (the test platform gives the activation to every
// window that shows, the microphone notice included; a desktop does not).
void activate(QWidget *window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

} // namespace

TEST(KeyboardPath, FromTheLoginToTheAudioPanelWithoutAMouse)
{
    for (const char *code : {"2", "1"}) {
        const QString language = QString::fromLatin1(code);
        const bool arabic = language == QLatin1String("1");
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        ServiceFixture service;
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        RoomClient sara(service, QStringLiteral("DISK-KS"), language);
        ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
        QStringList saraHeard;
        QObject::connect(sara.session(), &ClientSession::lineHandled, [&](const QString &line) { saraHeard << line; });
        RoomClient ali(service, QStringLiteral("DISK-KA"), language);
        TfrmLogin *login = ali.login();

        // 1-4. The login window: the name, the rank choice by arrows, back to guest, Enter.
        login->show();
        activate(login);
        login->edtName->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(login->edtName, QStringLiteral("Ali"));
        ASSERT_EQ(login->edtName->text(), QStringLiteral("Ali"));
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), login->rankPictures[0]);
        const Qt::Key next = arabic ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key previous = arabic ? Qt::Key_Right : Qt::Key_Left;
        press(next);
        ASSERT_EQ(login->rank(), login::Rank::Member);
        press(previous);
        ASSERT_EQ(login->rank(), login::Rank::Guest);
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return ali.room() && ali.room()->isVisible() && ali.entries > 0; }, 20000));
        ASSERT_TRUE(waitUntil([&] { return ali.lists(QStringLiteral("Sara")); }));
        TfrmMain *room = ali.room();
        activate(room);

        // 5-6. The composer: type and send with Enter; the service relays it to Sara.
        QLineEdit *composer = room->chatSide->txtMessage;
        ASSERT_TRUE(tabTo(composer));
        QTest::keyClicks(composer, QStringLiteral("hello by keys"));
        press(Qt::Key_Return);
        ASSERT_TRUE(
            waitUntil([&] { return saraHeard.join(QLatin1Char('\n')).contains(QLatin1String("hello by keys")); }));

        // 7-8. The user list by Tab (forward, round by the status bar and the menus: the
        // page inside the chat view moves the focus on by itself, later than a test
        // can wait for), and the arrows to Sara.
        room::UserListView *list = room->lv1();
        ASSERT_TRUE(tabTo(list));
        EXPECT_GE(list->selectedRow(), 0); // Tab lands on a user
        press(Qt::Key_End);
        for (int i = 0; i < 5 && list->selectedNickname() != QLatin1String("Sara"); ++i)
            press(Qt::Key_Up);
        ASSERT_EQ(list->selectedNickname(), QStringLiteral("Sara"));

        // 9. Shift+F10: Sara's user menu; Escape closes it.
        QMenu *userMenu = list->findChild<QMenu *>(QStringLiteral("ULMenu"));
        press(Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(userMenu->isVisible());
        EXPECT_FALSE(userMenu->actions().isEmpty());
        // Opened from the keyboard, it starts on its first entry (what a reader is told).
        ASSERT_NE(userMenu->activeAction(), nullptr);
        EXPECT_TRUE(userMenu->activeAction()->isVisible() && userMenu->activeAction()->isEnabled());
        press(Qt::Key_Escape);
        EXPECT_FALSE(userMenu->isVisible());
        activate(room);

        // 10. Enter on Sara: the private conversation.
        list->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Return);
        QTabBar *tabs = room->chatSide->PTab;
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Sara"));

        // 11-12. Talk from the keyboard: Tab to it, Space takes the microphone and the
        // button keeps the focus and says so; Space again gives it back.
        QPushButton *talk = room->userSide->btnTalk;
        ASSERT_TRUE(tabTo(talk));
        press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return sara.column(QStringLiteral("Ali"), room::UserColumn::Mic) == "1"; }));
        ASSERT_TRUE(waitUntil([&] { return talk->isEnabled() && !talk->accessibleDescription().isEmpty(); }));
        EXPECT_EQ(room->focusWidget(), talk);
        EXPECT_EQ(talk->accessibleDescription(),
                  arabic ? QStringLiteral("معك المايك") : QStringLiteral("you have the microphone"));
        activate(room);
        press(Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return sara.column(QStringLiteral("Ali"), room::UserColumn::Mic) == "0"; }));
        ASSERT_TRUE(waitUntil([&] { return talk->isEnabled(); }));
        EXPECT_EQ(room->focusWidget(), talk);

        // 13. Ctrl+T from the composer takes it again, and gives it back.
        activate(room);
        composer->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return sara.column(QStringLiteral("Ali"), room::UserColumn::Mic) == "1"; }));
        ASSERT_TRUE(waitUntil([&] { return talk->isEnabled(); }));
        activate(room);
        press(Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(waitUntil([&] { return sara.column(QStringLiteral("Ali"), room::UserColumn::Mic) == "0"; }));

        // 14-17. F10: the menus; along the bar and back; Audio Settings with Enter.
        ASSERT_TRUE(waitUntil([&] { return talk->isEnabled(); }));
        activate(room);
        room::RoomMenus *bar = room->menus;
        press(Qt::Key_F10);
        ASSERT_TRUE(bar->FileMenu->isVisible());
        press(next);
        ASSERT_TRUE(bar->OptionsMenu->isVisible());
        press(previous);
        ASSERT_TRUE(bar->FileMenu->isVisible());
        for (int i = 0; i < 8 && bar->FileMenu->activeAction() != bar->MenuItem4; ++i)
            press(Qt::Key_Down);
        ASSERT_EQ(bar->FileMenu->activeAction(), bar->MenuItem4);
        press(Qt::Key_Return);
        ASSERT_TRUE(room->audioPanel()->isVisible());

        // 18. Escape folds the panel.
        activate(room);
        room->audioPanel()->tbVolume->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_Escape);
        EXPECT_FALSE(room->audioPanel()->isVisible());
    }
}
