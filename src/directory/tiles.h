#pragma once
#include <QPixmap>
#include <QStyledItemDelegate>

namespace tarnelo::directory {

// Drawn pictures of the directory: network icons by index, the room icon, the
// favourite star and the tab pictures.
namespace icons {
QPixmap network(int index, int size); // index -1 (or out of range): the plain icon
QPixmap room(bool featured, int size);
QPixmap star(bool set, int size);
enum class TabPicture { Home, Second, Favourites };
QPixmap tab(TabPicture which, bool active, int size);
} // namespace icons

// A network tile: name, users, rooms and icon. White, #D7F5FF under the mouse; the
// selected network's tile is #A4D9E3 and does not react to the mouse.
class TfrmCAT : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kHeight = 62;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void networkClicked(const QString &id);
};

// A room tile: name, user count, room icon and favourite star. Its own colour is
// #E3F0FF for a featured room and white otherwise; #D7F5FF under the mouse.
class TfrmROM : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kHeight = 46;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // Where the star sits in a tile, for drawing and for telling a star click from a room click.
    static QRect starRect(const QRect &tile, Qt::LayoutDirection direction);

signals:
    void roomClicked(const QString &number, const QString &port);
    void starClicked(const QString &number);
};

} // namespace tarnelo::directory
