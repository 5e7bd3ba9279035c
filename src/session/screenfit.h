#pragma once
// Where a top-level window may stand: wholly inside the free area of a screen (the
// screen less its panels and task bars), so that its title strip, its caption boxes and
// its edges stay within reach of the mouse. Small screens (1024×600 netbooks) and
// positions remembered on a monitor that has since been unplugged are the cases this
// is for.

#include <QList>
#include <QRect>
#include <QSize>

namespace tarnelo {

// `wanted` moved, and shrunk where it is larger than `area`, so that it lies inside
// `area`. A window that cannot be made smaller than `minimum` keeps that size with its
// top-left corner in the area, where its title strip is. An empty area (no screen known)
// leaves `wanted` as it is.
QRect fitInArea(const QRect &wanted, const QRect &area, const QSize &minimum = QSize());

// A window of `size` centred over `over` (another window, or the area itself when
// `over` is empty), then fitted into `area`.
QRect centredInArea(const QSize &size, const QRect &over, const QRect &area, const QSize &minimum = QSize());

// Which of the screens' free `areas` a window at `wanted` belongs to: the one it
// overlaps most; `fallback` when it overlaps none (its screen is gone). -1 for no areas.
int areaIndexFor(const QRect &wanted, const QList<QRect> &areas, int fallback);

} // namespace tarnelo
