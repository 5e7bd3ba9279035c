// The program's room window driven from the keyboard alone, as a screen-reader user
// does: the menus from F10 and a lone Alt in both reading directions, the saved
// messages on their keys, the focused control's own menu, Escape on the audio panel,
// and the talk button, which keeps the focus and says where the user stands.

#include "app/clientapp.h"
#include "dispatch/clientsession.h"
#include "dispatch/michandlers.h"
#include "room/chatnotice.h"
#include "room/audiodevicepanel.h"
#include "room/chatsidepanel.h"
#include "room/composerbar.h"
#include "room/roomkeys.h"
#include "room/roommenus.h"
#include "room/roomsettings.h"
#include "room/roomstatusbar.h"
#include "room/roomwindow.h"
#include "room/talkstate.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "room/usersidepanel.h"
#include "session/loginwindow.h"
#include "session/wire.h"
#include "testenv.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

room::UserRecord user(const QString &nickname)
{
    room::UserRecord record;
    record[room::UserColumn::Nickname] = nickname;
    record[room::UserColumn::Type] = QStringLiteral("0"); // a visitor: listed with a name
    return record;
}

// The program with its room window shown and active, a few users listed, and every
// line the room writes recorded instead of sent.
struct KeyRoom {
    test::IsolatedHome home;
    ClientApp startup{Deployment{}, home.path()};
    TfrmMain *room = nullptr;
    room::RoomKeys *keys = nullptr;
    QStringList sent;

    explicit KeyRoom(const QString &language = QStringLiteral("2"))
    {
        EXPECT_TRUE(startup.start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_117Room_215003Room_3")},
                                  HardwareInfo{}));
        room = startup.room();
        keys = room->findChild<room::RoomKeys *>();
        startup.login()->edtName->setText(QStringLiteral("Ali"));
        startup.session()->settings().store(room::kWhoTalks, QStringLiteral("0"));
        room->setSender([this](const QString &line) {
            sent << line;
            return true;
        });
        for (const char *name : {"Ali", "Sara", "Omar"})
            room->lv1()->users()->addRow(user(QString::fromLatin1(name)));
        room->setLanguageCode(language);
        room->show();
        room->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(room));
    }
    ~KeyRoom()
    {
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->hide();
    }
    QLineEdit *composer() const { return room->chatSide->txtMessage; }
    // Closes every open menu and gives the window back the keyboard (the test platform
    // does not hand the activation back to it by itself when a menu goes).
    void closeMenus() const
    {
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->hide();
        room->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(room));
    }
    void focus(QWidget *widget) const
    {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void handle(const QString &line) { startup.session()->dispatcher().handle(line); }
    // Where the keyboard is, for failure messages.
    static std::string where()
    {
        QWidget *focus = QApplication::focusWidget();
        QWidget *active = QApplication::activeWindow();
        return "focus " +
               (focus ? focus->objectName().toStdString() + "/" + focus->metaObject()->className() : "none") +
               ", active " + (active ? active->objectName().toStdString() : "none");
    }
};

// ---- Menus ---------------------------------------------------------------------------

TEST(RoomKeys, F10AndALoneAltOpenTheMenusAndTheArrowsWalkTheBarInReadingOrder)
{
    struct Case {
        const char *language;
        Qt::Key forward; // towards the next menu on the screen
        Qt::Key back;
    } cases[] = {{"2", Qt::Key_Right, Qt::Key_Left}, {"1", Qt::Key_Left, Qt::Key_Right}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        KeyRoom r{QString::fromLatin1(c.language)};
        ASSERT_NE(r.keys, nullptr);
        room::RoomMenus *bar = r.room->menus;
        QMenu *menus[] = {bar->FileMenu, bar->OptionsMenu, bar->HelpMenu};
        r.focus(r.composer());

        // F10 from the composer: the File menu, its first entry active, and nothing typed.
        QTest::keyClick(r.composer(), Qt::Key_F10);
        ASSERT_EQ(r.keys->openMenuIndex(), 0) << r.where();
        EXPECT_TRUE(bar->FileMenu->isVisible());
        EXPECT_EQ(bar->FileMenu->activeAction(), bar->MenuItem1);
        EXPECT_TRUE(r.composer()->text().isEmpty());
        // The menu opens on the button's side of the screen.
        const QRect button(bar->mnuFile->mapToGlobal(QPoint(0, 0)), bar->mnuFile->size());
        const QRect menu = bar->FileMenu->geometry();
        if (QString::fromLatin1(c.language) == QLatin1String("1"))
            EXPECT_EQ(menu.right(), button.right());
        else
            EXPECT_EQ(menu.left(), button.left());

        // Forward through the bar, round the end, and back.
        const int forwardSteps[] = {1, 2, 0};
        for (int expected : forwardSteps) {
            QTest::keyClick(menus[r.keys->openMenuIndex()], c.forward);
            EXPECT_EQ(r.keys->openMenuIndex(), expected);
        }
        QTest::keyClick(menus[r.keys->openMenuIndex()], c.back);
        EXPECT_EQ(r.keys->openMenuIndex(), 2);
        EXPECT_FALSE(bar->FileMenu->isVisible());

        // On an entry with its own menu, the forward key opens that menu instead.
        QTest::keyClick(menus[2], c.back);
        QTest::keyClick(menus[1], c.back);
        ASSERT_EQ(r.keys->openMenuIndex(), 0) << r.where();
        bar->FileMenu->setActiveAction(bar->MenuItem3->menuAction());
        QTest::keyClick(bar->FileMenu, c.forward);
        EXPECT_EQ(r.keys->openMenuIndex(), 0) << r.where();
        EXPECT_TRUE(bar->MenuItem3->isVisible());
        r.closeMenus();
        ASSERT_EQ(r.keys->openMenuIndex(), -1);

        // A lone Alt does the same; Alt as part of a combination does not.
        // Sent to the window as the platform sends keys: the window, then the focused control.
        r.focus(r.room->lv1());
        QTest::keyClick(r.room->windowHandle(), Qt::Key_Alt);
        EXPECT_EQ(r.keys->openMenuIndex(), 0) << r.where();
        r.closeMenus();
        r.focus(r.composer());
        QTest::keyPress(r.room->windowHandle(), Qt::Key_Alt);
        QTest::keyClick(r.room->windowHandle(), Qt::Key_X, Qt::AltModifier);
        QTest::keyRelease(r.room->windowHandle(), Qt::Key_Alt);
        EXPECT_EQ(r.keys->openMenuIndex(), -1);

        // Enter on an entry runs it: Audio Settings from the keyboard unfolds the panel.
        QTest::keyClick(r.composer(), Qt::Key_F10);
        ASSERT_EQ(r.keys->openMenuIndex(), 0) << r.where();
        bar->FileMenu->setActiveAction(bar->MenuItem4);
        QTest::keyClick(bar->FileMenu, Qt::Key_Return);
        EXPECT_EQ(r.keys->openMenuIndex(), -1);
        EXPECT_TRUE(r.room->audioPanel()->isVisible());
    }
}

// ---- Saved messages and context menus -------------------------------------------------

TEST(RoomKeys, SavedMessagesStayOnTheFunctionKeysWithCtrlF10ForTheTenth)
{
    KeyRoom r;
    TfrmSMessages *saved = r.startup.composer()->savedMessages();
    for (int i = 0; i < 12; ++i)
        saved->edits[size_t(i)]->setText(QStringLiteral("<%1>").arg(i + 1));
    saved->save();
    r.focus(r.composer());
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString typed;  // what the composer gains
        bool menuOpens; // the menu bar
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, QStringLiteral("<1>"), false},
        {Qt::Key_F9, Qt::NoModifier, QStringLiteral("<9>"), false},
        {Qt::Key_F10, Qt::NoModifier, QString(), true},
        {Qt::Key_F10, Qt::ControlModifier, QStringLiteral("<10>"), false},
        {Qt::Key_F12, Qt::NoModifier, QStringLiteral("<12>"), false},
        {Qt::Key_F3, Qt::ControlModifier, QStringLiteral("<3>"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
        r.composer()->clear();
        QTest::keyClick(r.composer(), c.key, c.mods);
        EXPECT_EQ(r.composer()->text(), c.typed);
        EXPECT_EQ(r.keys->openMenuIndex() == 0, c.menuOpens);
        r.closeMenus();
        r.focus(r.composer());
    }
}

TEST(RoomKeys, ShiftF10AndTheMenuKeyOpenTheFocusedControlsOwnMenu)
{
    KeyRoom r;
    QMenu *userMenu = r.room->lv1()->findChild<QMenu *>(QStringLiteral("ULMenu"));
    ASSERT_NE(userMenu, nullptr);
    QMenu *composerMenu = r.startup.composer()->mnuComposer;
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, Qt::NoModifier}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        // On the user list: the user menu of the selected user, beside the row.
        r.room->lv1()->selectRow(1);
        r.focus(r.room->lv1());
        QTest::keyClick(r.room->lv1(), c.key, c.mods);
        ASSERT_TRUE(userMenu->isVisible()) << r.where();
        const QRect row = r.room->lv1()->visualRect(r.room->lv1()->users()->index(1, 0));
        EXPECT_TRUE(QRect(r.room->lv1()->viewport()->mapToGlobal(row.topLeft()), row.size())
                        .contains(userMenu->geometry().topLeft()));
        EXPECT_EQ(r.keys->openMenuIndex(), -1);
        r.closeMenus();

        // In the composer: its own menu, and no saved message typed.
        r.focus(r.composer());
        QTest::keyClick(r.composer(), c.key, c.mods);
        EXPECT_TRUE(composerMenu->isVisible()) << r.where();
        EXPECT_TRUE(r.composer()->text().isEmpty());
        r.closeMenus();
    }
}

TEST(RoomKeys, EnterOnAUserOpensThePrivateConversationAndTheArrowsWalkTheList)
{
    KeyRoom r;
    r.startup.session()->settings().store(room::kWhoPrivate, QStringLiteral("0")); // everyone may talk privately
    room::UserListView *list = r.room->lv1();
    QTabBar *tabs = r.room->chatSide->PTab;
    ASSERT_EQ(tabs->count(), 1);
    list->selectRow(0);
    r.focus(list);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->selectedNickname(), QStringLiteral("Sara"));
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Sara"));
    // Tab into the list with nobody selected lands on the current user.
    list->selectRow(-1);
    r.focus(r.room->menus->menuHelp);
    for (int i = 0; i < 20 && !list->hasFocus(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->selectedRow(), list->currentIndex().row());
    EXPECT_GE(list->selectedRow(), 0);
    // Nobody selected: Enter opens nothing.
    list->selectRow(-1);
    r.focus(list);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(tabs->count(), 2);
}

// ---- Escape, the status bar --------------------------------------------------------------

TEST(RoomKeys, EscapeFoldsTheAudioPanelAndLeavesTheFocusOnItsButton)
{
    KeyRoom r;
    room::UserSidePanel *side = r.room->userSide;
    r.focus(side->btnVOL);
    QTest::keyClick(side->btnVOL, Qt::Key_Space);
    ASSERT_TRUE(side->pnlAudio->isVisible());
    // Into the panel, then out of it with Escape.
    QWidget *inside = side->pnlAudio->tbVolume;
    r.focus(inside);
    ASSERT_TRUE(inside->hasFocus()) << r.where();
    QTest::keyClick(inside, Qt::Key_Escape);
    EXPECT_FALSE(side->pnlAudio->isVisible());
    EXPECT_TRUE(side->btnVOL->hasFocus());
    // With the panel folded, Escape is left to the controls.
    EXPECT_FALSE(r.keys->escapeShortcut->isEnabled());
    // Unfolded again by the mouse, Escape folds it wherever the focus is.
    side->btnVOL->click();
    ASSERT_TRUE(side->pnlAudio->isVisible());
    r.focus(r.composer());
    QTest::keyClick(r.composer(), Qt::Key_Escape);
    EXPECT_FALSE(side->pnlAudio->isVisible());
    EXPECT_EQ(r.room->focusWidget(), r.composer()) << r.where();
}

TEST(RoomKeys, TheStatusButtonIsReachedWithTabAndOpensTheProfileWithSpace)
{
    KeyRoom r;
    QPushButton *status = r.room->statusBar->btnStatus;
    EXPECT_TRUE(status->focusPolicy() & Qt::TabFocus);
    QSignalSpy profile(r.room, &TfrmMain::profileRequested);
    // Tab from the last control before the status bar reaches it.
    bool reached = false;
    r.focus(r.composer());
    for (int i = 0; i < 40 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = status->hasFocus();
    }
    ASSERT_TRUE(reached);
    QTest::keyClick(status, Qt::Key_Space);
    EXPECT_EQ(profile.count(), 1);
}

// ---- Tab order ----------------------------------------------------------------------------

TEST(RoomKeys, TabGoesRoundTheWindowInReadingOrderInBothLanguages)
{
    for (const char *language : {"2", "1"}) {
        SCOPED_TRACE(language);
        KeyRoom r{QString::fromLatin1(language)};
        const bool rtl = QString::fromLatin1(language) == QLatin1String("1");
        ASSERT_EQ(r.room->isRightToLeft(), rtl);
        // The stops of the focus chain, once round the window from the menu bar. The chat
        // view is one stop: Tab inside the page is the page's, and leaves it at its end.
        QWidget *chat = r.room->chatSide->findChild<QWidget *>(QStringLiteral("wb1"));
        auto stopOf = [&](QWidget *w) -> QWidget * {
            for (QWidget *p = w; p; p = p->parentWidget())
                if (p == chat)
                    return chat;
            return w;
        };
        // A user selected: the user buttons above the list take the focus too.
        r.room->lv1()->selectRow(1);
        // A first Tab lets the window put the widgets made after it in place.
        r.focus(r.room->menus->mnuFile);
        QTest::keyClick(r.room->menus->mnuFile, Qt::Key_Tab);
        QList<QWidget *> chain;
        QWidget *w = r.room->menus->mnuFile;
        do {
            const bool stop = w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                              !w->focusProxy() && w->window() == r.room;
            if (stop && (chain.isEmpty() || chain.constLast() != stopOf(w)) && !chain.contains(stopOf(w)))
                chain << stopOf(w);
            w = w->nextInFocusChain();
        } while (w != r.room->menus->mnuFile && chain.size() < 200);
        ASSERT_GT(chain.size(), 10);

        // Tab and Shift+Tab really go from each stop to the next and back.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            if (chain[i] == chat || chain[i + 1] == chat)
                continue;
            SCOPED_TRACE(chain[i]->objectName().toStdString() + " -> " + chain[i + 1]->objectName().toStdString());
            r.focus(chain[i]);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(stopOf(QApplication::focusWidget()), chain[i + 1]) << r.where();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(stopOf(QApplication::focusWidget()), chain[i]) << r.where();
        }

        // The parts come in the order a reader meets them: menus, the user side (on the
        // left in English, on the right in Arabic), the chat side, the status bar.
        QWidget *landmarks[] = {r.room->menus->mnuFile,       r.room->menus->mnuOptions,
                                r.room->menus->menuHelp,      r.room->lv1(),
                                r.room->userSide->btnTalk,    r.room->userSide->btnMute,
                                r.room->chatSide->txtMessage, r.room->chatSide->btnSend,
                                r.room->statusBar->btnStatus};
        int last = -1;
        for (QWidget *landmark : landmarks) {
            const int at = int(chain.indexOf(landmark));
            EXPECT_GT(at, last) << landmark->objectName().toStdString();
            last = std::max(last, at);
        }
        // Whole parts in that order: nothing of the chat side after the status bar, nothing
        // of the user side after the chat side.
        auto partOf = [&](QWidget *stop) {
            const QWidget *parts[] = {r.room->menus, r.room->userSide, r.room->chatSide, r.room->statusBar};
            for (int p = 0; p < 4; ++p)
                if (parts[p]->isAncestorOf(stop))
                    return p;
            return -1;
        };
        int part = 0;
        for (QWidget *stop : chain) {
            const int now = partOf(stop);
            EXPECT_GE(now, part) << stop->objectName().toStdString() << " out of place";
            part = std::max(part, now);
        }
        auto centreX = [&](QWidget *widget) { return widget->mapTo(r.room, widget->rect().center()).x(); };
        EXPECT_EQ(centreX(r.room->lv1()) < centreX(r.room->chatSide->txtMessage), !rtl);
        EXPECT_EQ(centreX(r.room->userSide->btnTalk) < centreX(r.room->userSide->btnMute), !rtl);
        EXPECT_EQ(centreX(r.room->menus->mnuFile) < centreX(r.room->menus->menuHelp), !rtl);
        // Along each row of the window, the stops go the way the row reads.
        for (int i = 0; i + 1 < chain.size(); ++i) {
            QWidget *a = chain[i], *b = chain[i + 1];
            if (a->parentWidget() != b->parentWidget() || a == chat || b == chat)
                continue;
            const QRect ra = a->geometry(), rb = b->geometry();
            if (!(ra.top() < rb.bottom() && rb.top() < ra.bottom()))
                continue; // not on one line
            SCOPED_TRACE(a->objectName().toStdString() + " -> " + b->objectName().toStdString());
            EXPECT_EQ(rb.center().x() > ra.center().x(), !rtl);
        }
    }
}

// ---- Talk ------------------------------------------------------------------------------

TEST(RoomKeys, TalkKeepsTheFocusAndSaysWhereTheUserStands)
{
    struct Case {
        const char *language;
        const char *place;    // the own microphone value the service answers with
        const char *expected; // the talk button's description
    } cases[] = {
        {"2", "1", "you have the microphone"},
        {"2", "3", "waiting, third in the queue"},
        {"1", "1", "معك المايك"},
        {"1", "2", "في الانتظار، رقم 2 في الدور"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.place);
        KeyRoom r{QString::fromLatin1(c.language)};
        QPushButton *talk = r.room->userSide->btnTalk;
        ASSERT_TRUE(talk->isEnabled());
        r.focus(talk);
        QTest::keyClick(talk, Qt::Key_Space);
        ASSERT_EQ(r.sent.size(), 1);
        EXPECT_EQ(r.sent.constFirst(), mic::raiseHandLine(QStringLiteral("Ali"), QStringLiteral("17")));
        // While the service answers the button waits, disabled.
        EXPECT_FALSE(talk->isEnabled());
        r.handle(wire::LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile)
                     .add(QStringLiteral("Ali"))
                     .add(QString::fromLatin1(c.place))
                     .build());
        QApplication::processEvents();
        EXPECT_TRUE(talk->isEnabled());
        EXPECT_EQ(r.room->focusWidget(), talk) << r.where();
        EXPECT_EQ(talk->accessibleDescription(), QString::fromUtf8(c.expected));
        // A reader hears the same through the accessibility interface.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(talk);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8(c.expected));
        // And is told as it happens, wherever the focus is: one notice with the same words.
        const auto notices = talk->parentWidget()->findChildren<chat::ChatNotice *>();
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.constFirst()->text(), QString::fromUtf8(c.expected));
        QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(notices.constFirst());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->role(), QAccessible::Notification);

        // Giving it back: the release line, the focus stays, and the state is gone.
        QTest::keyClick(talk, Qt::Key_Space);
        ASSERT_EQ(r.sent.size(), 2);
        EXPECT_EQ(r.sent.at(1), mic::releaseLine(QStringLiteral("Ali"), QStringLiteral("17")));
        r.handle(wire::LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(QStringLiteral("Ali")).build());
        QApplication::processEvents();
        EXPECT_TRUE(talk->isEnabled());
        EXPECT_EQ(r.room->focusWidget(), talk) << r.where();
        EXPECT_TRUE(talk->accessibleDescription().isEmpty());
        // Nothing to tell once the microphone is given back: the old notice goes too.
        EXPECT_TRUE(talk->parentWidget()->findChildren<chat::ChatNotice *>().isEmpty());
    }
}

TEST(RoomKeys, CtrlTTalksFromAnywhereInTheWindowAndAFocusMovedMeanwhileStaysMoved)
{
    KeyRoom r;
    QPushButton *talk = r.room->userSide->btnTalk;
    r.focus(r.composer());
    r.composer()->setText(QStringLiteral("typing"));
    QTest::keyClick(r.composer(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(r.sent.size(), 1);
    EXPECT_EQ(r.sent.constFirst(), mic::raiseHandLine(QStringLiteral("Ali"), QStringLiteral("17")));
    EXPECT_EQ(r.composer()->text(), QStringLiteral("typing"));
    r.handle(wire::LineBuilder(QStringLiteral("**Ma(1)**"), wire::sfile)
                 .add(QStringLiteral("Ali"))
                 .add(QStringLiteral("1"))
                 .build());
    QApplication::processEvents();
    // The talk key did not take the focus from the composer.
    EXPECT_EQ(r.room->focusWidget(), r.composer()) << r.where();

    // Pressed with the focus on it, but the user walks away before the answer: the
    // answer does not pull the focus back.
    r.focus(talk);
    QTest::keyClick(talk, Qt::Key_Space);
    ASSERT_EQ(r.sent.size(), 2);
    r.focus(r.room->lv1());
    r.handle(wire::LineBuilder(QStringLiteral("**Ma(0)**"), wire::sfile).add(QStringLiteral("Ali")).build());
    QApplication::processEvents();
    EXPECT_EQ(r.room->focusWidget(), r.room->lv1()) << r.where();

    // A disabled talk button ignores the key.
    r.closeMenus(); // and any notification has given the window back
    talk->setEnabled(false);
    QTest::keyClick(r.room->lv1(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(r.sent.size(), 2);
}

TEST(TalkState, TheOwnPlaceInWords)
{
    struct Case {
        const char *value;
        const char *language;
        const char *text;
    } cases[] = {
        {"1", "2", "you have the microphone"},
        {"-1", "2", "you speak beside the holder"},
        {"2", "2", "waiting, second in the queue"},
        {"10", "2", "waiting, tenth in the queue"},
        {"12", "2", "waiting, 12th in the queue"},
        {"0", "2", ""},
        {"", "2", ""},
        {"x", "2", ""},
        {"1", "1", "معك المايك"},
        {"4", "1", "في الانتظار، رقم 4 في الدور"},
        {"20", "1", "في الانتظار، رقم 20 في الدور"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(room::talkStateText(QString::fromLatin1(c.value), QString::fromLatin1(c.language)),
                  QString::fromUtf8(c.text))
            << c.value << " " << c.language;
}

} // namespace
