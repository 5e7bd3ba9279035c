/*
 * Draws the directory's tiles: the icons namespace makes the network, room, star and tab pictures,
 * and two item delegates paint network tiles (TfrmCAT) and room tiles (TfrmROM) from the roles of
 * the tile models. Each picture is loaded from a shipped PNG through assetPath when one exists,
 * else drawn with QPainter, and kept in a process-wide cache keyed by kind, variant and size. The
 * delegates lay out each tile left to right, mirror every rectangle with placed for right-to-left,
 * and answer a left-button release with a signal. The room delegate uses the same starRect for
 * painting and hit testing, so the clickable star follows the painted one.
 */
#include "tiles.h"

#include "tilemodels.h"

#include "session/assets.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tarnelo::directory {

namespace icons {

namespace {
// Indexes 0 to 23 have their own picture; others fall back to -1.
constexpr int kNetworkIcons = 24;

QPixmap canvas(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Ten corners, alternating outer and inner radius every 36 degrees, starting straight up at -π/2.
QPolygonF starShape(QPointF centre, qreal outer, qreal inner)
{
    QPolygonF shape;
    for (int i = 0; i < 10; ++i) {
        const qreal r = i % 2 ? inner : outer;
        const qreal a = -M_PI / 2 + i * M_PI / 5;
        shape << centre + QPointF(r * qCos(a), r * qSin(a));
    }
    return shape;
}

QPixmap cached(const QString &key, const std::function<QPixmap()> &make)
{
    // Filled on first use of each key and never emptied, so make runs only on a miss and each
    // picture is made once for the program's lifetime. Example: network(5, 40) uses key "n5/40".
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, make());
    return *it;
}

// The shipped picture when it is there (beside the program), else our drawing.
QPixmap asset(const QString &relative, QSize size)
{
    QPixmap picture(assetPath(relative));
    if (picture.isNull())
        return {};
    // Null when the file is missing or unreadable, so the caller draws instead; a picture of
    // another size is scaled keeping its aspect ratio, so one side may come out shorter than
    // asked.
    return picture.size() == size ? picture : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QPixmap network(int index, int size)
{
    // All unknown indexes share one cache entry under -1.
    if (index < 0 || index >= kNetworkIcons)
        index = -1;
    return cached(QStringLiteral("n%1/%2").arg(index).arg(size), [=] {
        // A missing or unknown icon shows the first of the list.
        const QPixmap shipped =
            asset(QStringLiteral("directory/networks/%1.png").arg(qMax(index, 0)), QSize(size, size));
        if (!shipped.isNull())
            return shipped;
        QPixmap pixmap = canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The hue steps 137 degrees per index: index 5 gives 685 mod 360 = 325.
        const QColor colour = index < 0 ? QColor(0x9A, 0xA5, 0xB1) : QColor::fromHsv((index * 137) % 360, 150, 200);
        const QRectF box(1, 1, size - 2, size - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(box, size / 5.0, size / 5.0);
        // A few dots joined like a network; the pattern turns with the index.
        p.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        p.setBrush(Qt::white);
        const QPointF c = box.center();
        const qreal r = size * 0.28;
        // Three to six nodes: index 5 gives 4 nodes rotated by 5 × 0.4 = 2 radians, while the
        // fallback -1 has three unrotated nodes.
        const int nodes = index < 0 ? 3 : 3 + index % 4;
        QList<QPointF> points;
        for (int i = 0; i < nodes; ++i) {
            const qreal a = -M_PI / 2 + i * 2 * M_PI / nodes + (index < 0 ? 0 : index * 0.4);
            points << c + QPointF(r * qCos(a), r * qSin(a));
        }
        for (const QPointF &pt : points)
            p.drawLine(c, pt);
        for (const QPointF &pt : points)
            p.drawEllipse(pt, size / 12.0, size / 12.0);
        p.drawEllipse(c, size / 9.0, size / 9.0);
        return pixmap;
    });
}

QPixmap room(bool featured, int size)
{
    return cached(QStringLiteral("r%1/%2").arg(featured).arg(size), [=] {
        // The shipped files 1.png and 0.png are the featured and plain room pictures.
        const QPixmap shipped = asset(QStringLiteral("directory/tile/%1.png").arg(featured ? 1 : 0), QSize(size, size));
        if (!shipped.isNull())
            return shipped;
        QPixmap pixmap = canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Fallback: a filled disc, amber for featured rooms and blue otherwise, with a white
        // bubble on top.
        p.setBrush(featured ? QColor(0xF2, 0xA9, 0x00) : QColor(0x3C, 0x8D, 0xBC));
        p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
        // A speech bubble.
        p.setBrush(Qt::white);
        const QRectF bubble(size * 0.24, size * 0.28, size * 0.52, size * 0.34);
        p.drawRoundedRect(bubble, size * 0.08, size * 0.08);
        QPolygonF tail;
        tail << QPointF(size * 0.36, size * 0.60) << QPointF(size * 0.33, size * 0.74)
             << QPointF(size * 0.48, size * 0.61);
        p.drawPolygon(tail);
        return pixmap;
    });
}

QPixmap star(bool set, int size)
{
    return cached(QStringLiteral("s%1/%2").arg(set).arg(size), [=] {
        // The shipped files 3.png and 2.png are the set and unset stars, in the same folder as the
        // room pictures.
        const QPixmap shipped = asset(QStringLiteral("directory/tile/%1.png").arg(set ? 3 : 2), QSize(size, size));
        if (!shipped.isNull())
            return shipped;
        QPixmap pixmap = canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre sits 4% of the size below the middle; a set star is filled amber, an unset
        // one only outlined in grey.
        const QPolygonF shape = starShape(QPointF(size / 2.0, size / 2.0 + size * 0.04), size * 0.46, size * 0.2);
        p.setPen(QPen(set ? QColor(0xD4, 0x8A, 0x00) : QColor(0xA0, 0xA8, 0xB0), qMax(1.0, size / 14.0)));
        p.setBrush(set ? QColor(0xFF, 0xC1, 0x07) : Qt::transparent);
        p.drawPolygon(shape);
        return pixmap;
    });
}

QPixmap tab(TabPicture which, bool active, int size)
{
    return cached(QStringLiteral("t%1/%2/%3").arg(int(which)).arg(active).arg(size), [=] {
        // Indexed by the TabPicture value as an integer, giving file names such as home-1.png for
        // the active home tab.
        static const char *const names[] = {"home", "second", "fav"};
        const QPixmap shipped =
            asset(QStringLiteral("directory/tabs/%1-%2.png").arg(QLatin1String(names[int(which)])).arg(active ? 1 : 0),
                  QSize(size * 6 / 5, size));
        if (!shipped.isNull())
            return shipped;
        QPixmap pixmap = canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = active ? QColor(0x1E, 0x6E, 0x8C) : QColor(0x8A, 0x96, 0xA3);
        p.setPen(QPen(ink, qMax(1.5, size / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The active picture is filled with a lighter shade of its ink.
        p.setBrush(active ? ink.lighter(180) : Qt::transparent);
        const qreal s = size;
        switch (which) {
        case TabPicture::Home: {
            QPolygonF house;
            house << QPointF(s * 0.15, s * 0.5) << QPointF(s * 0.5, s * 0.15) << QPointF(s * 0.85, s * 0.5)
                  << QPointF(s * 0.75, s * 0.5) << QPointF(s * 0.75, s * 0.85) << QPointF(s * 0.25, s * 0.85)
                  << QPointF(s * 0.25, s * 0.5);
            p.drawPolygon(house);
            break;
        }
        case TabPicture::Second:
            p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
            p.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.85, s * 0.5));
            p.drawEllipse(QRectF(s * 0.35, s * 0.15, s * 0.3, s * 0.7));
            break;
        case TabPicture::Favourites:
            p.drawPolygon(starShape(QPointF(s / 2, s / 2 + s * 0.04), s * 0.4, s * 0.17));
            break;
        }
        return pixmap;
    });
}

} // namespace icons

namespace {

QColor tileBackground(const QStyleOptionViewItem &option, const QModelIndex &index, bool reactsToMouse)
{
    // Hover wins only when the caller allows it; otherwise the model's "#rrggbb" string is parsed
    // into the colour.
    if (reactsToMouse && (option.state & QStyle::State_MouseOver))
        return QColor(0xD7, 0xF5, 0xFF);
    return QColor(index.data(BackgroundRole).toString());
}

// Mirrors `inner` inside `outer` for right-to-left tiles.
QRect placed(const QRect &outer, QRect inner, Qt::LayoutDirection direction)
{
    // The left edge moves so that the gap to the right edge equals the gap the left-to-right rect
    // had to the left edge. Example: outer 0 to 99 and inner 8 to 47 give 52 to 91, again 8 pixels
    // from the edge.
    if (direction == Qt::RightToLeft)
        inner.moveLeft(outer.left() + outer.right() - inner.right());
    return inner;
}

// The tile that has the keyboard focus wears a ring, so that arrowing can be followed.
void drawFocusRing(QPainter *painter, const QStyleOptionViewItem &option, const QRect &tile, qreal radius)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->setPen(QPen(QColor(0x1E, 0x6E, 0x8C), 2));
    painter->setBrush(Qt::NoBrush);
    // Inset by one pixel so that the 2-pixel pen stays inside the tile.
    painter->drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), radius, radius);
}

bool isLeftRelease(QEvent *event)
{
    // Only releases of the left button count; presses, moves and other buttons return false and go
    // on to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
}

} // namespace

void TfrmCAT::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = index.data(SelectedRole).toBool();
    // A 2-pixel margin on each side leaves a gap between neighbouring tiles.
    const QRect r = option.rect.adjusted(2, 2, -2, -2);
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QColor(0xDD, 0xE3, 0xE8));
    // The selected tile keeps its selected colour under the mouse; the others turn to the hover
    // colour.
    painter->setBrush(tileBackground(option, index, !selected));
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    const int iconSize = 40;
    const QRect iconRect =
        placed(r, QRect(r.left() + 8, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize), option.direction);
    painter->drawPixmap(iconRect, icons::network(index.data(ImageRole).toInt(), iconSize));

    const QRect text =
        placed(r, QRect(r.left() + 8 + iconSize + 10, r.top() + 6, r.width() - iconSize - 26, r.height() - 12),
               option.direction);
    const Qt::Alignment side = Qt::AlignLeft; // the leading side: the painter mirrors it for right-to-left
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(QColor(0x1D, 0x2B, 0x36));
    // The name fills the upper half of the text box and the counts the lower half.
    const QRect nameRect(text.left(), text.top(), text.width(), text.height() / 2);
    painter->drawText(
        nameRect, side | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data(NameRole).toString(), Qt::ElideRight, nameRect.width()));
    painter->setFont(option.font);
    painter->setPen(QColor(0x5A, 0x6B, 0x78));
    // Users and rooms as two runs, so that numbers and words keep their order in
    // either direction.
    const QRect countsRect(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
    const QString users = index.data(CountTextRole).toString();
    // The users run plus a 14-pixel gap: the rooms run starts after it in left-to-right and ends
    // before it in right-to-left, where the users text sits at the right edge. Example: users text
    // 56 pixels wide gives a 70-pixel offset.
    const int usersWidth = painter->fontMetrics().horizontalAdvance(users) + 14;
    painter->drawText(countsRect, side | Qt::AlignVCenter, users);
    const QRect roomsRect = option.direction == Qt::RightToLeft ? countsRect.adjusted(0, 0, -usersWidth, 0)
                                                                : countsRect.adjusted(usersWidth, 0, 0, 0);
    painter->drawText(roomsRect, side | Qt::AlignVCenter, index.data(RoomsTextRole).toString());
    drawFocusRing(painter, option, r, 6);
    painter->restore();
}

QSize TfrmCAT::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width follows the view when known, else 260 pixels; the height is always kHeight.
    return {option.rect.width() > 0 ? option.rect.width() : 260, kHeight};
}

bool TfrmCAT::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &index)
{
    if (!isLeftRelease(event))
        return false;
    emit networkClicked(index.data(IdRole).toString());
    // Returning true consumes the event, so the view does not act on the same release.
    return true;
}

QRect TfrmROM::starRect(const QRect &tile, Qt::LayoutDirection direction)
{
    const int size = 22;
    // A 22-pixel square, 10 pixels in from the trailing edge and centred vertically, mirrored for
    // right-to-left.
    const QRect ltr(tile.right() - 10 - size, tile.top() + (tile.height() - size) / 2, size, size);
    return placed(tile, ltr, direction);
}

void TfrmROM::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // editorEvent applies this same inset before starRect, which keeps the star's hit area where
    // it is drawn.
    const QRect r = option.rect.adjusted(2, 1, -2, -1);
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QColor(0xDD, 0xE3, 0xE8));
    // Room tiles always react to hover, featured or not.
    painter->setBrush(tileBackground(option, index, true));
    painter->drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);

    const int iconSize = 32;
    const QRect iconRect =
        placed(r, QRect(r.left() + 8, r.top() + (r.height() - iconSize) / 2, iconSize, iconSize), option.direction);
    painter->drawPixmap(iconRect, icons::room(index.data(FeaturedRole).toBool(), iconSize));

    const QRect star = starRect(r, option.direction);
    painter->drawPixmap(star, icons::star(index.data(FavouriteRole).toBool(), star.width()));

    const int countWidth = 56;
    // The count column, 56 pixels wide, sits 8 pixels before the star.
    const QRect countRect = placed(
        r, QRect(r.right() - 10 - star.width() - 8 - countWidth, r.top(), countWidth, r.height()), option.direction);
    painter->setPen(QColor(0x2E, 0x7D, 0x32));
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->drawText(countRect, Qt::AlignCenter, index.data(CountTextRole).toString());

    const int nameLeft = r.left() + 8 + iconSize + 10;
    // The name fills what is left between the icon and the count column, less a 6-pixel gap.
    // Example: r from 0 to 399 puts the star at 367 to 388, the count at 303 to 358 and the name
    // at 50 with width 247.
    const QRect nameRect =
        placed(r, QRect(nameLeft, r.top(), r.right() - 10 - star.width() - 8 - countWidth - 6 - nameLeft, r.height()),
               option.direction);
    painter->setFont(option.font);
    painter->setPen(QColor(0x1D, 0x2B, 0x36));
    const Qt::Alignment side = Qt::AlignLeft; // the leading side: the painter mirrors it for right-to-left
    painter->drawText(
        nameRect, side | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data(NameRole).toString(), Qt::ElideRight, nameRect.width()));
    drawFocusRing(painter, option, r, 5);
    painter->restore();
}

QSize TfrmROM::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width() > 0 ? option.rect.width() : 400, kHeight};
}

bool TfrmROM::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                          const QModelIndex &index)
{
    if (!isLeftRelease(event))
        return false;
    // The position is in the view's coordinates, the same space as option.rect.
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    const QString number = index.data(IdRole).toString();
    // The star's hit area is 4 pixels larger on each side than the drawn 22-pixel star, 30 by 30;
    // a release anywhere else on the tile opens the room with its port.
    if (starRect(option.rect.adjusted(2, 1, -2, -1), option.direction).adjusted(-4, -4, 4, 4).contains(pos))
        emit starClicked(number);
    else
        emit roomClicked(number, index.data(PortRole).toString());
    return true;
}

} // namespace tarnelo::directory
