#pragma once
// Puts windows inside the free area of their screen (see screenfit.h for the rule).
// Every window that chooses its own place goes through here, so that none opens with
// its title strip above the screen or on a monitor that is no longer there.

class QPoint;
class QRect;
class QWidget;

namespace tarnelo {

// The free area of the screen a window at `frame` belongs to: the screen it overlaps
// most, else the window's own screen, else the primary one. Empty without screens.
QRect screenAreaFor(const QRect &frame, const QWidget *window);

// Moves `window` (and shrinks it where it is larger than the area) so that it lies
// inside its screen's free area; a window already inside stays where it is.
void keepOnScreen(QWidget *window);

// Centres `window` over `over` when that is a visible window, else over its screen's
// free area; then keeps it inside that area.
void centreOnScreen(QWidget *window, const QWidget *over = nullptr);

// Places `window` with its frame's top-left corner at `topLeft`, kept inside the area.
void placeOnScreen(QWidget *window, const QPoint &topLeft);

} // namespace tarnelo
