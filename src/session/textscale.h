#pragma once
// Windows drawn to a pixel design (made for the desktop's usual 9 pt font) grow with a
// larger desktop font, never shrink below the design: a user who needs bigger letters
// gets the whole window bigger, not captions cut off.

#include <QApplication>
#include <QFont>
#include <QRect>
#include <QScreen>
#include <QtMath>
#include <algorithm>

namespace tarnelo {

// How much larger than the design the desktop's letters are now (1 at the design's
// size or below): a larger font size, or fonts drawn at a higher resolution than the
// screen's (a forced font DPI) without the whole window scaled with them.
inline qreal textScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return std::max(1.0, QApplication::font().pointSizeF() / 9.0 * dpi / 96.0);
}

// A design length, in pixels at `scale`.
inline int scaledPixels(int designPixels, qreal scale)
{
    return qRound(designPixels * scale);
}

// A design rectangle at `scale`; its edges are scaled, so that neighbours stay neighbours.
inline QRect scaledRect(int x, int y, int w, int h, qreal scale)
{
    const int left = scaledPixels(x, scale), top = scaledPixels(y, scale);
    return {left, top, scaledPixels(x + w, scale) - left, scaledPixels(y + h, scale) - top};
}

} // namespace tarnelo
