// The room's dialogs wear the room's colours on their tab strips and list headers (the
// bar shading of the frame colour), also dialogs made after the colours came, and they
// follow a change of colours.

#include <gtest/gtest.h>

#include "admin/banuserdialog.h"
#include "admin/broadcastdialog.h"
#include "admin/profileviewer.h"
#include "app/adminparts.h"
#include "app/clientapp.h"
#include "app/moderationwiring.h"
#include "dispatch/clientsession.h"
#include "room/roomsettings.h"
#include "clientprogram.h"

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
