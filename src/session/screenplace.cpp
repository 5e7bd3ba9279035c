#include "screenplace.h"

#include "screenfit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace tarnelo {

namespace {

// The window frame's thickness on each side (nothing before a window manager has
// decorated the window, and nothing for frameless windows).
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The smallest client size the window accepts: its own minimum, or what its layout
// needs when that has not been applied yet.
QSize minimumClientSize(const QWidget *window)
{
    QSize minimum = window->minimumSize();
    if (const QLayout *layout = window->layout())
        minimum = minimum.expandedTo(layout->totalMinimumSize());
    return minimum;
}

// Gives the window the frame `fitted`.
void setFrame(QWidget *window, const QRect &fitted, const QMargins &margins)
{
    const QSize client = fitted.marginsRemoved(margins).size();
    if (client != window->size())
        window->resize(client);
    if (fitted.topLeft() != window->frameGeometry().topLeft())
        window->move(fitted.topLeft()); // a window's position is that of its frame
}

void fitFrame(QWidget *window, const QRect &frame)
{
    const QMargins margins = frameMargins(window);
    const QRect fitted = fitInArea(frame, screenAreaFor(frame, window), minimumClientSize(window).grownBy(margins));
    setFrame(window, fitted, margins);
}

} // namespace

QRect screenAreaFor(const QRect &frame, const QWidget *window)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<QRect> areas;
    areas.reserve(screens.size());
    for (const QScreen *screen : screens)
        areas << screen->availableGeometry();
    const QScreen *own = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const int index = areaIndexFor(frame, areas, int(screens.indexOf(const_cast<QScreen *>(own))));
    return index < 0 ? QRect() : areas.at(index);
}

void keepOnScreen(QWidget *window)
{
    fitFrame(window, window->frameGeometry());
}

void centreOnScreen(QWidget *window, const QWidget *over)
{
    const QMargins margins = frameMargins(window);
    const QSize size = window->size().grownBy(margins);
    const QRect target = over && over->isVisible() ? over->frameGeometry() : QRect();
    const QRect area = screenAreaFor(target.isEmpty() ? window->frameGeometry() : target, window);
    setFrame(window, centredInArea(size, target, area, minimumClientSize(window).grownBy(margins)), margins);
}

void placeOnScreen(QWidget *window, const QPoint &topLeft)
{
    fitFrame(window, QRect(topLeft, window->frameGeometry().size()));
}

} // namespace tarnelo
