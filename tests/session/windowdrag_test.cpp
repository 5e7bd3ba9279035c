// Frameless windows move when their title is dragged. The move is the platform's own
// where it has one (Wayland, X11 window managers); the offscreen platform has none, so
// here the window follows the mouse by itself.
#include "app/clientapp.h"
#include "directory/directorywindow.h"
#include "directory/roomdirectory.h"
#include "room/alertwindows.h"
#include "session/windowdrag.h"

#include "clientprogram.h"
#include "testenv.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// Drags `handle` by `by` with the left button; where its window ends up.
QPoint dragBy(QWidget *handle, QPoint by)
{
    const QPoint from(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(handle, from + by);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + by);
    return handle->window()->frameGeometry().topLeft();
}

TEST(WindowDrag, TitlesOfFramelessWindowsMoveTheirWindows)
{
    test::ClientProgram client(QStringLiteral("2"));
    AlertWindows *alerts = client.app->alerts();
    TfrmAlert *alert = nullptr;
    QObject::connect(alerts, &AlertWindows::alertShown, [&alert](TfrmAlert *shown) { alert = shown; });
    alerts->FormClone(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Caption"), 0, false, false);
    ASSERT_NE(alert, nullptr);

    test::IsolatedHome home;
    directory::RoomDirectory::Options options;
    options.directoryBase = QStringLiteral("http://127.0.0.1:9/");
    options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    directory::RoomDirectory rooms(options);
    directory::Tfrmmain directory(rooms);
    directory.resize(600, 400);
    directory.show();

    const struct {
        const char *what;
        QWidget *handle;
    } cases[] = {
        {"login window title", client.app->login()->lblTitle},
        {"alert title strip", alert->pnlTitle},
        {"alert text", alert->lblCaption},
        {"directory title", directory.lblTitle},
    };
    for (const auto &c : cases) {
        QWidget *window = c.handle->window();
        ASSERT_TRUE(window->windowFlags() & Qt::FramelessWindowHint) << c.what;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << c.what;
        window->move(100, 100);
        EXPECT_EQ(dragBy(c.handle, QPoint(30, 20)), QPoint(130, 120)) << c.what;
    }
    alert->close();
}

TEST(WindowDrag, AMaximisedDirectoryStaysWhereItIs)
{
    test::IsolatedHome home;
    directory::RoomDirectory::Options options;
    options.directoryBase = QStringLiteral("http://127.0.0.1:9/");
    options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    directory::RoomDirectory rooms(options);
    directory::Tfrmmain window(rooms);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.toggleMaximised();
    ASSERT_TRUE(window.isMaximized());
    const QPoint at = window.frameGeometry().topLeft();
    EXPECT_EQ(dragBy(window.lblTitle, QPoint(30, 20)), at);
    // A double click on the title gives the window its old bounds back.
    QTest::mouseDClick(window.lblTitle, Qt::LeftButton);
    EXPECT_FALSE(window.isMaximized());
}

} // namespace
