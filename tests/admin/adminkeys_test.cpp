// Escape closes the windows that open over the room, from whichever control has the
// keyboard focus, as dialogs do on the desktop.
#include "admin/adduserwindow.h"
#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/profileviewer.h"
#include "admin/profilewindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

AdminContext quietContext()
{
    AdminContext ctx;
    ctx.ownName = [] { return QStringLiteral("Owner"); };
    ctx.room = [] { return QStringLiteral("7"); };
    ctx.ownRank = [] { return QStringLiteral("6"); };
    ctx.ownPrivileges = [] { return QStringLiteral("111111111111111"); };
    ctx.ownBadge = [] { return QStringLiteral("1"); };
    ctx.machineId = [] { return QStringLiteral("M"); };
    ctx.roomPassword = [] { return QString(); };
    ctx.language = [] { return QStringLiteral("2"); };
    ctx.send = [](const QString &) { return true; };
    ctx.usersInRoom = [] { return 5; };
    ctx.webBase = QStringLiteral("http://127.0.0.1:9/");
    return ctx;
}

} // namespace

TEST(AdminKeys, EscapeClosesEachWindowFromTheFocusedControl)
{
    const AdminContext ctx = quietContext();
    // Some windows go when closed: held by guarded pointers, the rest deleted at the end.
    const QList<QPointer<QWidget>> windows = {new TfrmBroadCast(ctx), new TfrmChangePW(ctx, [](const QString &) {}),
                                              new TfrmUserProfile(ctx), new TfrmAddUser(),
                                              new TfrmProfile(ctx, ProfileHooks{})};
    for (const QPointer<QWidget> &window : windows) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Into a text box when there is one: Escape must not stop at it.
        QWidget *focus = window->findChild<QLineEdit *>();
        if (!focus)
            focus = window->findChild<QPlainTextEdit *>();
        if (focus && focus->isVisible())
            focus->setFocus(Qt::TabFocusReason);
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        ASSERT_EQ(target->window(), window.data());
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_TRUE(!window || !window->isVisible());
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();
}
