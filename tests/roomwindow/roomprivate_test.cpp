// Private conversations opened from the user list of the program's room window: a
// double-click, the room's policy, a banned user, and closing the active one from the
// tab bar.

#include "app/clientapp.h"
#include "room/alertwindows.h"
#include "room/chatsidepanel.h"
#include "room/roomsettings.h"
#include "room/roomwindow.h"
#include "room/privatetabs.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "dispatch/clientsession.h"
#include "session/loginwindow.h"
#include "testenv.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

room::UserRecord user(const QString &nickname)
{
    room::UserRecord record;
    record[room::UserColumn::Nickname] = nickname;
    return record;
}

struct PaintCounter : QObject {
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// The program with its room window shown and a few users listed, not connected.
struct ListedRoom {
    test::IsolatedHome home;
    ClientApp startup{Deployment{}, home.path()};
    TfrmMain *room = nullptr;
    room::UserListView *list = nullptr;
    QTabBar *tabs = nullptr;

    explicit ListedRoom(const QString &policy = QStringLiteral("0"), const QString &rank = QStringLiteral("0"))
    {
        EXPECT_TRUE(startup.start({QStringLiteral("tarnelo"), QStringLiteral("tarnelo:Room_117Room_215003Room_3")},
                                  HardwareInfo{}));
        room = startup.room();
        startup.login()->edtName->setText(QStringLiteral("Ali"));
        startup.session()->settings().store(room::kWhoPrivate, policy);
        room->RTBA = rank;
        list = room->lv1();
        for (const char *name : {"Ali", "Sara", "Omar"})
            list->users()->addRow(user(QString::fromLatin1(name)));
        tabs = room->chatSide->PTab;
        QObject::connect(startup.alerts(), &AlertWindows::alertShown,
                         [this](QWidget *alert) { alerts.append(QPointer<QWidget>(alert)); });
        room->show();
        QApplication::processEvents();
    }
    ~ListedRoom()
    {
        // Alerts are windows of their own and would outlive the program they came from.
        for (const QPointer<QWidget> &alert : alerts)
            delete alert.data();
    }
    QList<QPointer<QWidget>> alerts;
    void doubleClick(int row)
    {
        const QRect rect = list->visualRect(list->users()->index(row, 0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }
    QString activeTab() const { return tabs->tabText(tabs->currentIndex()); }
};

TEST(PrivateChatFromTheList, ADoubleClickOpensTheConversationOrShowsTheOpenOne)
{
    ListedRoom r;
    ASSERT_EQ(r.tabs->count(), 1);
    r.doubleClick(1);
    ASSERT_EQ(r.tabs->count(), 2);
    EXPECT_EQ(r.activeTab(), QStringLiteral("Sara"));
    // The own row offers no conversation.
    r.doubleClick(0);
    EXPECT_EQ(r.tabs->count(), 2);
    EXPECT_EQ(r.activeTab(), QStringLiteral("Sara"));
    // Back on the public chat, the same user's row shows the conversation already open.
    r.tabs->setCurrentIndex(0);
    r.doubleClick(1);
    EXPECT_EQ(r.tabs->count(), 2);
    EXPECT_EQ(r.tabs->currentIndex(), 1);
    r.doubleClick(2);
    EXPECT_EQ(r.tabs->count(), 3);
    EXPECT_EQ(r.activeTab(), QStringLiteral("Omar"));
    EXPECT_TRUE(r.startup.alerts()->alertTitle().isEmpty());
}

TEST(PrivateChatFromTheList, CloseActiveConversationFromTheTabBar)
{
    ListedRoom r;
    r.doubleClick(1);
    r.doubleClick(2);
    ASSERT_EQ(r.tabs->count(), 3);
    QAction *close = r.room->chatSide->MenuItem13;
    EXPECT_EQ(close->text(), QStringLiteral("Close active conversation"));
    // Offered on a conversation, not on the public chat.
    emit r.tabs->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(close->isEnabled());
    r.room->chatSide->tabMenu->hide();
    close->trigger();
    EXPECT_EQ(r.tabs->count(), 2);
    EXPECT_EQ(r.tabs->currentIndex(), 0);
    EXPECT_EQ(r.tabs->tabText(1), QStringLiteral("Sara"));
    emit r.tabs->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(close->isEnabled());
    r.room->chatSide->tabMenu->hide();
    close->trigger(); // on the public chat: nothing closes
    EXPECT_EQ(r.tabs->count(), 2);
}

TEST(PrivateChatFromTheList, ABannedUserGetsTheTabWithAReadOnlyComposer)
{
    ListedRoom r;
    r.room->MU2 = QStringLiteral("1");
    r.doubleClick(2);
    ASSERT_EQ(r.tabs->count(), 2);
    EXPECT_EQ(r.activeTab(), QStringLiteral("Omar"));
    EXPECT_TRUE(r.room->chatSide->txtMessage->isReadOnly());
}

TEST(PrivateChatFromTheList, TheRoomPolicyRefusesWithItsAlert)
{
    struct Case {
        const char *policy;
        const char *rank;
        const char *heading; // empty: the conversation opens
    };
    const Case cases[] = {
        {"1", "0", "You can t start private conversation"}, {"1", "1", ""},
        {"2", "1", "You can t start private conversation"}, {"2", "2", ""},
        {"3", "9", "You can t start private conversation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.policy) + "/" + c.rank);
        ListedRoom r(QString::fromLatin1(c.policy), QString::fromLatin1(c.rank));
        r.doubleClick(1);
        const bool refused = *c.heading != 0;
        EXPECT_EQ(r.tabs->count(), refused ? 1 : 2);
        EXPECT_EQ(r.alerts.size(), refused ? 1 : 0);
        EXPECT_EQ(r.startup.alerts()->alertTitle(), QString::fromLatin1(c.heading));
    }
}

} // namespace

// The typing timer runs in a quiet room too: its tick clears what shows a notice and
// touches nothing else (each touch is a repaint of the list or the label).
TEST(TypingNotices, TheTickClearsShownMarksAndLeavesAQuietRoomAlone)
{
    ListedRoom r;
    PrivateTabs *tabs = r.startup.privateTabs();
    ASSERT_NE(tabs, nullptr);
    room::UserListModel *users = r.list->users();
    QSignalSpy rowsChanged(users, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(tabs->markTyping(QStringLiteral("Sara")));
    tabs->setTypingLabel(QStringLiteral("Sara is typing"));
    rowsChanged.clear();
    QMetaObject::invokeMethod(&r.room->tmrTyping, "timeout");
    EXPECT_TRUE(tabs->typingLabel()->text().isEmpty());
    EXPECT_FALSE(users->typing());
    EXPECT_EQ(users->text(users->findRow(QStringLiteral("Sara")), room::UserColumn::Typing), QStringLiteral("0"));
    ASSERT_EQ(rowsChanged.size(), 1); // Sara's row, whose mark went
    EXPECT_EQ(rowsChanged.first().at(0).toModelIndex().row(), users->findRow(QStringLiteral("Sara")));

    // Nothing shown: the next ticks change and repaint nothing.
    QTest::qWait(100); // the repaint of Sara's row
    PaintCounter listPaints(r.list->viewport());
    rowsChanged.clear();
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(&r.room->tmrTyping, "timeout");
        QTest::qWait(50);
    }
    EXPECT_TRUE(rowsChanged.isEmpty());
    EXPECT_EQ(listPaints.count, 0);
}
