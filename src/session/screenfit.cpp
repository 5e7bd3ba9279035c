#include "screenfit.h"

#include <algorithm>

namespace tarnelo {

namespace {

// One axis: the length shrunk to the room there is (never below the minimum), and the
// start moved so that the whole length is inside; a length that still does not fit
// starts where the room starts.
void fitAxis(int &start, int &length, int roomStart, int roomLength, int minimum)
{
    length = std::max(std::min(length, roomLength), minimum);
    if (length >= roomLength)
        start = roomStart;
    else
        start = std::clamp(start, roomStart, roomStart + roomLength - length);
}

} // namespace

QRect fitInArea(const QRect &wanted, const QRect &area, const QSize &minimum)
{
    if (area.isEmpty())
        return wanted;
    int x = wanted.x(), y = wanted.y();
    int width = std::max(wanted.width(), 1), height = std::max(wanted.height(), 1);
    fitAxis(x, width, area.x(), area.width(), std::max(minimum.width(), 0));
    fitAxis(y, height, area.y(), area.height(), std::max(minimum.height(), 0));
    return {x, y, width, height};
}

QRect centredInArea(const QSize &size, const QRect &over, const QRect &area, const QSize &minimum)
{
    QRect wanted(QPoint(), size);
    wanted.moveCenter((over.isEmpty() ? area : over).center());
    return fitInArea(wanted, area, minimum);
}

int areaIndexFor(const QRect &wanted, const QList<QRect> &areas, int fallback)
{
    if (areas.isEmpty())
        return -1;
    int best = -1;
    qint64 bestOverlap = 0;
    for (int i = 0; i < areas.size(); ++i) {
        const QRect common = areas.at(i).intersected(wanted);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (overlap > bestOverlap) {
            best = i;
            bestOverlap = overlap;
        }
    }
    if (best >= 0)
        return best;
    return fallback >= 0 && fallback < areas.size() ? fallback : 0;
}

} // namespace tarnelo
