// Where windows may stand: inside the free area of a screen, shrunk when larger.
#include "session/screenfit.h"

#include <gtest/gtest.h>

#include <QDebug>

using namespace tarnelo;

namespace {

// Formats a rectangle through `QDebug`, so that a failing case prints its coordinates.
std::string shown(const QRect &r)
{
    QString text;
    QDebug(&text) << r;
    return text.toStdString();
}

// The screen areas shared by the cases below; with the panel, the free area starts at y 27 and is
// 600 − 27 = 573 high.
const QRect kNetbook(0, 0, 1024, 600);          // 1024×600, no panel
const QRect kNetbookPanel(0, 27, 1024, 573);    // a top panel 27 high
const QRect kRightMonitor(1920, 0, 1280, 1024); // a second monitor right of a first

struct FitCase {
    const char *what;
    QRect wanted;
    QRect area;
    QSize minimum;
    QRect expected;
};

TEST(ScreenFit, KeepsWindowsInsideTheFreeArea)
{
    // Worked cases: off the right edge, 900 + 300 = 1200 > 1024, so x becomes 1024 − 300 = 724;
    // far away, x becomes 1024 − 400 = 624 and y becomes 600 − 300 = 300. When the minimum height
    // 620 exceeds 600, the height stays 620 with the top at 0. An empty area returns the wanted
    // rectangle unchanged.
    const FitCase cases[] = {
        {"inside stays put", {100, 50, 400, 300}, kNetbook, {}, {100, 50, 400, 300}},
        {"exactly the area stays", kNetbook, kNetbook, {}, kNetbook},
        // 1000×650 centred on 1024×600 starts 25 above the screen: shrunk to the height.
        {"taller than the screen", {12, -25, 1000, 650}, kNetbook, {}, {12, 0, 1000, 600}},
        {"under a top panel", {12, 0, 1000, 400}, kNetbookPanel, {}, {12, 27, 1000, 400}},
        {"taller than below the panel", {12, -25, 1000, 650}, kNetbookPanel, {}, {12, 27, 1000, 573}},
        {"wider and taller", {-50, -50, 2000, 2000}, kNetbook, {}, kNetbook},
        {"off the right edge", {900, 100, 300, 200}, kNetbook, {}, {724, 100, 300, 200}},
        {"off the bottom edge", {100, 500, 300, 200}, kNetbook, {}, {100, 400, 300, 200}},
        {"off the left and top", {-200, -100, 300, 200}, kNetbook, {}, {0, 0, 300, 200}},
        // Remembered on a monitor that is gone: brought onto the one there is.
        {"far away", {3000, 2000, 400, 300}, kNetbook, {}, {624, 300, 400, 300}},
        {"on the second monitor", {2000, 100, 400, 300}, kRightMonitor, {}, {2000, 100, 400, 300}},
        {"left of the second monitor", {100, 100, 400, 300}, kRightMonitor, {}, {1920, 100, 400, 300}},
        // A window that cannot shrink that far keeps its minimum, title strip on screen.
        {"minimum larger than the area", {0, -25, 1000, 650}, kNetbook, {700, 620}, {0, 0, 1000, 620}},
        {"minimum wider than the area", {300, 100, 900, 300}, {0, 0, 800, 600}, {850, 0}, {0, 100, 850, 300}},
        {"minimum within the area", {0, 0, 1200, 700}, kNetbook, {700, 500}, kNetbook},
        {"no screen known", {-10, -10, 50, 50}, {}, {}, {-10, -10, 50, 50}},
    };
    for (const FitCase &c : cases) {
        const QRect got = fitInArea(c.wanted, c.area, c.minimum);
        EXPECT_EQ(got, c.expected) << c.what << ": " << shown(got);
        // Containment holds only when there is an area and the minimum fits in it; otherwise the
        // window keeps its minimum and sticks out.
        if (!c.area.isEmpty() && c.minimum.width() <= c.area.width() && c.minimum.height() <= c.area.height()) {
            EXPECT_TRUE(c.area.contains(got)) << c.what;
        }
    }
}

struct CentreCase {
    const char *what;
    QSize size;
    QRect over;
    QRect area;
    QRect expected;
};

TEST(ScreenFit, CentresOverAWindowOrTheAreaThenFits)
{
    // On the area, 400×200 on 1024×600 gives x (1024 − 400)/2 = 312 and y (600 − 200)/2 = 200.
    // Over the window at 100,100 of size 400×300, whose centre is 300,250, the result is 200,200.
    // Over the window at the edge, the centre 912,500 would put the box at 712,350, so fitting
    // pulls it back to 624,300.
    const CentreCase cases[] = {
        {"on the area", {400, 200}, {}, kNetbook, {312, 200, 400, 200}},
        {"on the area below a panel", {400, 200}, {}, kNetbookPanel, {312, 214, 400, 200}},
        {"directory on a netbook", {1000, 650}, {}, kNetbook, {12, 0, 1000, 600}},
        {"over a window", {200, 100}, {100, 100, 400, 300}, kNetbook, {200, 200, 200, 100}},
        {"over a window at the edge", {400, 300}, {800, 400, 224, 200}, kNetbook, {624, 300, 400, 300}},
        {"over a window on another monitor", {400, 300}, {2000, 0, 400, 200}, kRightMonitor, {2000, 0, 400, 300}},
    };
    for (const CentreCase &c : cases) {
        const QRect got = centredInArea(c.size, c.over, c.area);
        EXPECT_EQ(got, c.expected) << c.what << ": " << shown(got);
    }
}

struct ScreenCase {
    const char *what;
    QRect wanted;
    QList<QRect> areas;
    int fallback;
    int expected;
};

TEST(ScreenFit, PicksTheScreenAWindowBelongsTo)
{
    const QRect left(0, 0, 1920, 1080);
    // Largest overlap wins: at x 1800 the window has 120 pixels on the left screen and 280 on the
    // right, so the right screen wins. At x 1700 it has 220 against 180, so the left screen wins
    // despite fallback 1. With no overlap the fallback is used, a fallback of −1 gives 0, and no
    // screens give −1.
    const ScreenCase cases[] = {
        {"on the first", {100, 100, 400, 300}, {left, kRightMonitor}, 0, 0},
        {"on the second", {2000, 100, 400, 300}, {left, kRightMonitor}, 0, 1},
        {"mostly on the second", {1800, 100, 400, 300}, {left, kRightMonitor}, 0, 1},
        {"mostly on the first", {1700, 100, 400, 300}, {left, kRightMonitor}, 1, 0},
        {"on none: the window's own", {5000, 5000, 400, 300}, {left, kRightMonitor}, 1, 1},
        {"on none, own unknown: the first", {5000, 5000, 400, 300}, {left, kRightMonitor}, -1, 0},
        {"no screens", {0, 0, 10, 10}, {}, 0, -1},
    };
    for (const ScreenCase &c : cases)
        EXPECT_EQ(areaIndexFor(c.wanted, c.areas, c.fallback), c.expected) << c.what;
}

} // namespace
