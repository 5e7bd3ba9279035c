// The user list as a screen reader walks it: one item per user it shows by name,
// named with the user's state in the interface's language, the rank as description;
// the arrow keys read the next user and skip hidden staff; a change of state of the
// user the reader stands on is announced.

#include "room/userlistview.h"
#include "testenv.h"
#include "userfixtures.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo::room;
using tarnelo::test::user;

namespace {

// What the list tells readers, as the bridge would get it: the event and the name of
// the item it is about at that moment.
class Listening {
public:
    explicit Listening(UserListView &list) : m_list(list)
    {
        list.setReaderSink([this](QAccessibleEvent &event) {
            // The event's interface is the item it names (its child of the list).
            QAccessibleInterface *item = event.accessibleInterface();
            heard.append({event.type(), item && event.child() >= 0 ? item->text(QAccessible::Name) : QString()});
        });
    }
    QStringList namesOf(QAccessible::Event type) const
    {
        QStringList names;
        for (const auto &[t, name] : heard)
            if (t == type)
                names.append(name);
        return names;
    }
    ~Listening() { m_list.setReaderSink({}); }
    QList<std::pair<QAccessible::Event, QString>> heard;

private:
    UserListView &m_list;
};

// Six users, each in one state, and a hidden member of staff between them.
struct Room {
    UserListView list;
    Room()
    {
        UserListModel *users = list.users();
        users->addRow(user(QStringLiteral("Omar"), {{UserColumn::Mic, QStringLiteral("1")},
                                                    {UserColumn::Type, QStringLiteral("2")},
                                                    {UserColumn::IpAddress, QStringLiteral("3735928559")},
                                                    {UserColumn::Hdd, QStringLiteral("HDD-OMAR")}}));
        users->addRow(user(QStringLiteral("Layla"),
                           {{UserColumn::Mic, QStringLiteral("2")}, {UserColumn::Type, QStringLiteral("1")}}));
        users->addRow(user(QStringLiteral("Huda"), {{UserColumn::Mute, QStringLiteral("1")}}));
        users->addRow(user(QStringLiteral("Staff9"), {{UserColumn::Type, QStringLiteral("9")}}));
        users->addRow(user(QStringLiteral("Sara"), {{UserColumn::IcState, QStringLiteral("1")}}));
        users->addRow(user(QStringLiteral("Ali"), {{UserColumn::Cam, QStringLiteral("1")}}));
        users->addRow(user(QStringLiteral("Nour"), {{UserColumn::MuteTx, QStringLiteral("1")}}));
        list.resize(300, 400);
        list.show();
        QApplication::processEvents();
    }
    QAccessibleInterface *tree() { return QAccessible::queryAccessibleInterface(&list); }
    QStringList names()
    {
        QStringList out;
        QAccessibleInterface *iface = tree();
        for (int i = 0; i < iface->childCount(); ++i)
            out.append(iface->child(i)->text(QAccessible::Name));
        return out;
    }
};

TEST(UserListAccess, OneItemPerShownUserNamedWithTheirState)
{
    Room room;
    room.list.setAccessibleName(QStringLiteral("Users"));
    QAccessibleInterface *tree = room.tree();
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->role(), QAccessible::List);
    EXPECT_EQ(tree->text(QAccessible::Name), QStringLiteral("Users"));
    EXPECT_EQ(room.names(), (QStringList{QStringLiteral("Omar, has the microphone"),
                                         QStringLiteral("Layla, hand raised, second in the queue"),
                                         QStringLiteral("Huda, muted"), QStringLiteral("Sara, away"),
                                         QStringLiteral("Ali, webcam on"), QStringLiteral("Nour, public text muted")}));
    for (int i = 0; i < tree->childCount(); ++i) {
        QAccessibleInterface *item = tree->child(i);
        SCOPED_TRACE(item->text(QAccessible::Name).toStdString());
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->childCount(), 0); // no cells: no masked address, no machine id
        EXPECT_EQ(item->parent(), tree);
        EXPECT_EQ(tree->indexOfChild(item), i);
        EXPECT_FALSE(item->text(QAccessible::Description).contains(QStringLiteral("3735928559")));
        EXPECT_FALSE(item->text(QAccessible::Description).contains(QStringLiteral("HDD")));
        EXPECT_TRUE(item->rect().isValid());
    }
    EXPECT_EQ(tree->child(0)->text(QAccessible::Description), QStringLiteral("Administrator"));
    EXPECT_EQ(tree->child(1)->text(QAccessible::Description), QStringLiteral("Member"));
    EXPECT_EQ(tree->child(2)->text(QAccessible::Description), QStringLiteral("Visitor"));
    EXPECT_EQ(tree->child(6), nullptr);
    // The pointer finds the same items the tree holds; the hidden row is nobody.
    const QRect sara = room.list.visualRect(room.list.users()->index(4, 0));
    QAccessibleInterface *atSara = tree->childAt(room.list.viewport()->mapToGlobal(sara.center()).x(),
                                                 room.list.viewport()->mapToGlobal(sara.center()).y());
    ASSERT_TRUE(atSara);
    EXPECT_EQ(atSara->text(QAccessible::Name), QStringLiteral("Sara, away"));
    const QRect staff = room.list.visualRect(room.list.users()->index(3, 0));
    const QPoint staffAt = room.list.viewport()->mapToGlobal(staff.center());
    EXPECT_EQ(tree->childAt(staffAt.x(), staffAt.y()), nullptr);
}

TEST(UserListAccess, TheArabicInterfaceSpeaksArabic)
{
    Room room;
    room.list.setLayoutDirection(Qt::RightToLeft);
    const QStringList names = room.names();
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(names[0], QStringLiteral("Omar، على المايك"));
    EXPECT_EQ(names[1], QStringLiteral("Layla، يد مرفوعة، رقم 2 في الدور"));
    EXPECT_EQ(names[3], QStringLiteral("Sara، بعيد"));
    EXPECT_EQ(room.tree()->child(0)->text(QAccessible::Description), QStringLiteral("ادمن"));
}

TEST(UserListAccess, ItemsFollowJoinsLeavesAndRankChanges)
{
    Room room;
    UserListModel *users = room.list.users();
    QAccessibleInterface *before = room.tree()->child(1);
    ASSERT_EQ(before->text(QAccessible::Name), QStringLiteral("Layla, hand raised, second in the queue"));
    users->removeUser(QStringLiteral("Omar"));
    // Layla is first now; an item made before the leave does not speak for someone else.
    EXPECT_EQ(room.names().value(0), QStringLiteral("Layla, hand raised, second in the queue"));
    EXPECT_EQ(room.names().size(), 5);
    users->addRow(user(QStringLiteral("Zaid")));
    EXPECT_EQ(room.names().constLast(), QStringLiteral("Zaid"));
    // Staff promoted out of sight disappear from readers; brought back, they are there.
    users->setTextFor(QStringLiteral("Ali"), UserColumn::Type, QStringLiteral("9"));
    EXPECT_FALSE(room.names().contains(QStringLiteral("Ali, webcam on")));
    users->setTextFor(QStringLiteral("Staff9"), UserColumn::Type, QStringLiteral("1"));
    EXPECT_TRUE(room.names().contains(QStringLiteral("Staff9")));
    users->clear();
    EXPECT_EQ(room.tree()->childCount(), 0);
}

TEST(UserListAccess, ArrowsReadTheNextUserAndStepOverHiddenStaff)
{
    Room room;
    Listening reader(room.list);
    QApplication::setActiveWindow(&room.list);
    room.list.setFocus();
    room.list.selectRow(2); // Huda
    ASSERT_TRUE(room.list.hasFocus());
    QTest::keyClick(&room.list, Qt::Key_Down);
    EXPECT_EQ(room.list.currentIndex().row(), 4); // Sara, past the hidden row 3
    QTest::keyClick(&room.list, Qt::Key_Up);
    EXPECT_EQ(room.list.currentIndex().row(), 2);
    QAccessibleInterface *focus = room.tree()->focusChild();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->text(QAccessible::Name), QStringLiteral("Huda, muted"));
    EXPECT_TRUE(focus->state().focused);
    EXPECT_TRUE(focus->state().selected);
    const QStringList focused = reader.namesOf(QAccessible::Focus);
    ASSERT_GE(focused.size(), 2);
    EXPECT_EQ(focused.mid(focused.size() - 2),
              (QStringList{QStringLiteral("Sara, away"), QStringLiteral("Huda, muted")}));
    // A hidden row at the end of the list: End stops on the last user that is shown.
    room.list.users()->addRow(user(QStringLiteral("Staff9b"), {{UserColumn::Type, QStringLiteral("9")}}));
    QTest::keyClick(&room.list, Qt::Key_End);
    EXPECT_EQ(room.list.users()->text(room.list.currentIndex().row(), UserColumn::Nickname), QStringLiteral("Nour"));
}

TEST(UserListAccess, AChangeOfTheFocusedUsersStateIsAnnounced)
{
    Room room;
    Listening reader(room.list);
    QApplication::setActiveWindow(&room.list);
    room.list.setFocus();
    room.list.selectRow(1); // Layla, second in the queue
    ASSERT_TRUE(room.list.hasFocus());
    reader.heard.clear();
    UserListModel *users = room.list.users();
    // The microphone passes to Layla and the list is ordered anew.
    users->setTextFor(QStringLiteral("Omar"), UserColumn::Mic, QStringLiteral("0"));
    users->setTextFor(QStringLiteral("Layla"), UserColumn::Mic, QStringLiteral("1"));
    users->SortNum();
    // Someone else's change is not the reader's business while it stands on Layla.
    users->setTextFor(QStringLiteral("Sara"), UserColumn::IcState, QStringLiteral("0"));
    users->setTextFor(QStringLiteral("Layla"), UserColumn::Typing, QStringLiteral("1")); // not spoken: no news
    EXPECT_EQ(reader.namesOf(QAccessible::NameChanged), QStringList{QStringLiteral("Layla, has the microphone")});
    users->setTextFor(QStringLiteral("Layla"), UserColumn::IcState, QStringLiteral("1"));
    EXPECT_EQ(reader.namesOf(QAccessible::NameChanged).constLast(), QStringLiteral("Layla, has the microphone, away"));
}

TEST(UserListAccess, ItemActionsSelectAndOpenTheUserMenu)
{
    Room room;
    QAccessibleInterface *sara = room.tree()->child(3);
    ASSERT_EQ(sara->text(QAccessible::Name), QStringLiteral("Sara, away"));
    QAccessibleActionInterface *actions = sara->actionInterface();
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    int clicks = 0, menus = 0;
    QObject::connect(&room.list, &UserListView::lv1Click, [&] { ++clicks; });
    QObject::connect(&room.list, &UserListView::ULMenuPopup, [&] { ++menus; });
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(room.list.selectedNickname(), QStringLiteral("Sara"));
    EXPECT_EQ(clicks, 1);
    room.list.ULMenu()->addAction(QStringLiteral("Private chat"));
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(room.list.ULMenu()->isVisible());
    room.list.ULMenu()->hide();
}

} // namespace

namespace {

TEST(UserListText, NamesGrowWithTheSystemFont)
{
    const QFont before = QApplication::font();
    UserListView list;
    list.users()->addRow(user(QStringLiteral("Omar")));
    list.resize(300, 200);
    const NameStyle style = *nameStyleFor(QStringLiteral("0"), QStringLiteral("0"));
    QFont usual = before;
    usual.setPointSizeF(9.0); // the size the rows are drawn for
    QApplication::setFont(usual);
    const int normal = UserListDelegate::textWidth(QStringLiteral("Omar Abdelrahman"), style);
    QFont larger = before;
    larger.setPointSizeF(13.5); // half again the 9 pt the rows are drawn for
    QApplication::setFont(larger);
    const int grown = UserListDelegate::textWidth(QStringLiteral("Omar Abdelrahman"), style);
    // What a running program sends every window when the desktop's font changes (a
    // test's application, never run, sends none).
    QEvent changed(QEvent::ApplicationFontChange);
    QApplication::sendEvent(&list, &changed);
    EXPECT_EQ(list.font().pointSizeF(), 15.0);
    EXPECT_GT(grown, normal * 13 / 10);
    // The row cuts the longer text to its box, as it does at any size.
    const RowPlan plan = list.planFor(0);
    ASSERT_TRUE(plan.name);
    EXPECT_LE(UserListDelegate::textWidth(plan.name->text, style), plan.name->width);
    QApplication::setFont(before);
}

} // namespace
