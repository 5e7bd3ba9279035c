// The room's dialogs wear the room's colours on their tab strips and list headers (the
// bar shading of the frame colour), also dialogs made after the colours came, and they
// follow a change of colours; their titles stay readable under the room's title colour.
// The user menu marks the own status; the account editor keeps its title through a
// language switch.

#include <gtest/gtest.h>

#include "admin/adduserwindow.h"
#include "admin/admintexts.h"
#include "admin/managewindow.h"
#include "admin/banuserdialog.h"
#include "admin/broadcastdialog.h"
#include "admin/profileviewer.h"
#include "app/adminparts.h"
#include "app/adminwiring.h"
#include "app/clientapp.h"
#include "app/moderationwiring.h"
#include "dispatch/clientsession.h"
#include "room/roommenus.h"
#include "room/roomsettings.h"
#include "room/usermenu.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "clientprogram.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <cmath>

using namespace tarnelo;

TEST(RoomDialogs, WearTheRoomsBarsMadeBeforeOrAfterTheColours)
{
    test::ClientProgram program(QStringLiteral("2"));
    SettingsStore &settings = program.app->session()->settings();
    AdminParts &admin = *program.app->admin();
    QWidget *broadcast = admin.broadcast();
    EXPECT_TRUE(broadcast->styleSheet().isEmpty());

    settings.store(room::kFrameColour, QStringLiteral("clNavy"));
    EXPECT_TRUE(broadcast->styleSheet().contains(QStringLiteral("QTabBar::tab")));
    EXPECT_TRUE(broadcast->styleSheet().contains(QStringLiteral("#000080")));

    // Made after the colours came: the ban dialog and the profile viewer.
    admin::ModerationTarget target;
    target.name = QStringLiteral("Sara");
    target.rank = QStringLiteral("1");
    QWidget *ban = program.app->moderation()->banDialog();
    program.app->moderation()->banDialog()->setTarget(target, {});
    EXPECT_TRUE(ban->styleSheet().contains(QStringLiteral("#000080")));
    admin.viewProfile(QStringLiteral("Sara"));
    ASSERT_TRUE(admin.viewer());
    QWidget *viewer = admin.viewer();
    EXPECT_TRUE(viewer->styleSheet().contains(QStringLiteral("#000080")));

    // A change of colours reaches them all.
    settings.store(room::kFrameColour, QStringLiteral("clMoneyGreen"));
    for (QWidget *w : {broadcast, ban, viewer}) {
        EXPECT_FALSE(w->styleSheet().contains(QStringLiteral("#000080"))) << w->objectName().toStdString();
        EXPECT_TRUE(w->styleSheet().contains(QStringLiteral("#C0DCC0"))) << w->objectName().toStdString();
    }
    viewer->close();
}

namespace {

// Contrast ratio of two colours (1 … 21): 4.5 is what running text needs to read well.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

TEST(RoomDialogs, TheBanAndMuteTitlesReadWellWhateverTheRoomsTitleColour)
{
    test::ClientProgram program(QStringLiteral("2"));
    SettingsStore &settings = program.app->session()->settings();
    settings.store(room::kTitleColour, QStringLiteral("$00FFD8A0")); // a pale blue for the room's own title
    TfrmMain &room = program.room();
    room.lblTitle->ensurePolished();
    EXPECT_EQ(room.lblTitle->palette().color(QPalette::WindowText), QColor(0xA0, 0xD8, 0xFF));

    ModerationWiring &moderation = *program.app->moderation();
    admin::ModerationTarget target;
    target.name = QStringLiteral("Sara");
    target.rank = QStringLiteral("1");
    moderation.banDialog()->setTarget(target, {});
    moderation.muteDialog()->setTarget(target, {});
    for (QDialog *dialog : {static_cast<QDialog *>(moderation.banDialog()), static_cast<QDialog *>(moderation.muteDialog())}) {
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("lblTitle"));
        ASSERT_TRUE(title);
        title->ensurePolished();
        EXPECT_GE(contrast(title->palette().color(QPalette::WindowText), dialog->palette().color(QPalette::Window)), 4.5)
            << dialog->objectName().toStdString() << " " << title->palette().color(QPalette::WindowText).name().toStdString();
    }
}

TEST(RoomDialogs, TheUserMenuMarksTheOwnStatus)
{
    test::ClientProgram program(QStringLiteral("2"));
    TfrmMain &room = program.room();
    room::UserRecord own;
    own[room::UserColumn::Nickname] = room.ownName();
    own[room::UserColumn::IcState] = QStringLiteral("4");
    room.lv1()->users()->addRow(own);
    room::UserMenu *menu = program.app->moderation()->menu();
    emit menu->statusMenu()->aboutToShow();
    for (int state = 0; state < 6; ++state)
        EXPECT_EQ(menu->statusItem(state)->isChecked(), state == 4) << state;
}

TEST(RoomDialogs, TheAccountEditorStaysAnEditAcrossALanguageSwitch)
{
    test::ClientProgram program(QStringLiteral("2"));
    admin::TfrmAddUser *editor = program.app->panel()->editor();
    editor->openEdit(QStringLiteral("Edit"), QStringLiteral("Omar"), QStringLiteral("pass1"), QStringLiteral("2"),
                     QStringLiteral(" "), 1, QStringLiteral("111111         "));
    EXPECT_EQ(editor->lblTitle->text(), QStringLiteral("Edit Account"));
    program.room().menus->LG1->trigger(); // the room's language menu, while the editor is open
    EXPECT_EQ(editor->lblTitle->text(), QStringLiteral("تعديل حساب"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("تعديل حساب"));
    editor->close();
}

TEST(RoomDialogs, TheAccountListsButtonsFollowALanguageSwitch)
{
    test::ClientProgram program(QStringLiteral("2"));
    admin::TfrmManage *manage = program.app->panel()->manage();
    ASSERT_TRUE(manage->findChild<QPushButton *>(QStringLiteral("btnBanned"))); // the ban lists are hosted
    program.room().menus->LG1->trigger();
    EXPECT_EQ(manage->btnDelete->text(), QStringLiteral("حذف"));
    EXPECT_EQ(manage->btnEdit->text(), admin::controlText(admin::kManageWindow, QStringLiteral("btnEdit"), "1"));
    program.room().menus->LG2->trigger();
    EXPECT_EQ(manage->btnDelete->text(), QStringLiteral("Delete"));
}
