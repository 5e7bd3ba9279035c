// Windows on a 1024×600 screen (the test's screen, see netbook-screen.json): every
// window that chooses its own place opens wholly on the screen, shrunk where it is
// larger, and one remembered on a monitor that is gone comes back onto the screen.
#include "app/clientapp.h"
#include "directory/directorywindow.h"
#include "directory/roomdirectory.h"
#include "room/alertwindows.h"
#include "room/roomwindow.h"
#include "session/screenplace.h"

#include "clientprogram.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QDebug>

using namespace tarnelo;

namespace {

std::string shown(const QRect &r)
{
    QString text;
    QDebug(&text) << r;
    return text.toStdString();
}

// The primary screen's available geometry, which excludes panels.
QRect area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window and its title strip (when it has one) lie on the screen.
void expectOnScreen(const QWidget *window, const char *what)
{
    const QRect frame = window->frameGeometry();
    // `frameGeometry` includes the title bar of framed windows, so this also requires the title
    // strip to be on the screen.
    EXPECT_TRUE(area().contains(frame)) << what << " at " << shown(frame) << " on " << shown(area());
}

TEST(WindowPlace, TheTestScreenIsANetbook)
{
    EXPECT_EQ(area(), QRect(0, 0, 1024, 600)); // else the cases below test a roomier screen
}

struct PlaceCase {
    const char *what;
    Qt::WindowFlags flags;
    QRect remembered; // where the window stood when last shown
    QSize minimum;
};

TEST(WindowPlace, RememberedPlacesComeBackOntoTheScreen)
{
    const PlaceCase cases[] = {
        {"on the screen", Qt::Window, {100, 80, 400, 300}, {}},
        {"on a monitor right of it, now gone", Qt::Window, {1500, 200, 640, 480}, {}},
        {"on a monitor above it, now gone", Qt::Window | Qt::FramelessWindowHint, {200, -900, 640, 480}, {}},
        {"larger than the screen", Qt::Window | Qt::FramelessWindowHint, {0, -25, 1000, 650}, {}},
        {"larger, framed", Qt::Window, {-40, -40, 1400, 900}, {300, 200}},
        {"a tool strip", Qt::Tool | Qt::FramelessWindowHint, {-300, 590, 309, 77}, {}},
    };
    for (const PlaceCase &c : cases) {
        // Each case gets a fresh top-level widget; the minimum is set before `resize` so that the
        // size asked for is clamped by it.
        QWidget window(nullptr, c.flags);
        window.setMinimumSize(c.minimum);
        window.resize(c.remembered.size());
        window.move(c.remembered.topLeft());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.what;
        const QRect before = window.frameGeometry();
        keepOnScreen(&window);
        expectOnScreen(&window, c.what);
        // A window already on the screen must not move; one that fits but was remembered elsewhere
        // must only be moved, not shrunk.
        if (area().contains(before)) {
            EXPECT_EQ(window.frameGeometry(), before) << c.what << ": a window on the screen stays where it is";
        } else if (c.remembered.width() <= area().width() && c.remembered.height() <= area().height()) {
            EXPECT_EQ(window.size(), c.remembered.size()) << c.what << ": only moved, not shrunk";
        }
    }
}

TEST(WindowPlace, CentredWindowsStayOnTheScreen)
{
    QWidget over(nullptr, Qt::Window);
    over.setGeometry(700, 350, 300, 200); // low at the right
    over.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&over));
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.resize(500, 400);
    // `over` sits low at the right, so centring over it would push the window off the screen.
    // Without `over`, the window must be centred on the area itself.
    centreOnScreen(&window, &over);
    expectOnScreen(&window, "centred over a window at the edge");
    centreOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().center(), area().center());
}

TEST(WindowPlace, ClientWindowsOpenOnTheScreen)
{
    test::ClientProgram client(QStringLiteral("2"));
    TfrmLogin *login = client.app->login();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    expectOnScreen(login, "login window");

    TfrmMain &room = client.room();
    room.showNormal();
    expectOnScreen(&room, "room window");

    AlertWindows *alerts = client.app->alerts();
    TfrmAlert *alert = nullptr;
    QObject::connect(alerts, &AlertWindows::alertShown, [&alert](TfrmAlert *shownAlert) { alert = shownAlert; });
    alerts->FormClone(QStringLiteral("Title"), QStringLiteral("Message"), QStringLiteral("Caption"), 0, false, false);
    ASSERT_NE(alert, nullptr);
    expectOnScreen(alert, "alert");
    alerts->showNotification(QStringLiteral("note"));
    ASSERT_NE(alerts->notification(), nullptr);
    expectOnScreen(alerts->notification(), "notification");
    // Asked for 705 down, meant for 768 high screens: here at the bottom.
    alerts->showMentionToast(QStringLiteral("mention"));
    ASSERT_NE(alerts->mentionToast(), nullptr);
    expectOnScreen(alerts->mentionToast(), "mention toast");
    // The toast is placed at the screen's bottom rather than below it.
    EXPECT_EQ(alerts->mentionToast()->frameGeometry().bottom(), area().bottom());
    alert->close();
}

TEST(WindowPlace, TheDirectoryOpensWithItsTitleBarOnTheScreen)
{
    test::IsolatedHome home;
    directory::RoomDirectory::Options options;
    options.directoryBase = QStringLiteral("http://127.0.0.1:9/");
    options.site = QStringLiteral("http://site.example/");
    options.favouritesPath = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    directory::RoomDirectory rooms(options);
    directory::Tfrmmain window(rooms);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectOnScreen(&window, "directory");
    // Its menu, caption boxes and drag strip are on the screen.
    for (QWidget *part : {static_cast<QWidget *>(window.btnMenu), static_cast<QWidget *>(window.btnClose),
                          static_cast<QWidget *>(window.lblTitle)}) {
        // Maps each caption part to global coordinates, because the frameless directory draws its
        // own title bar and `frameGeometry` alone would not show whether these parts are
        // reachable.
        const QRect onScreen(part->mapToGlobal(QPoint()), part->size());
        EXPECT_TRUE(area().contains(onScreen)) << part->objectName().toStdString() << " at " << shown(onScreen);
    }
}

} // namespace
