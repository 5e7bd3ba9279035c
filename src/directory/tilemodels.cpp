/*
 * List models behind the directory's tile columns: NetworkTileModel holds network rows and the
 * selected id, RoomTileModel holds room rows and reads favourite state through a Favourites
 * pointer that may be null. Rows only enter at the top or leave all at once through clear, and
 * each role is worked out in data from the row and the model's language flag. A language,
 * selection or favourites change therefore only has to announce that all rows changed. The
 * accessible text is built from the same values the tile shows.
 */
#include "tilemodels.h"

#include <QStringList>
#include <algorithm>

namespace tarnelo::directory {

namespace {
// A non-negative integer string gives its value, anything else -1: "7" gives 7, while "-3", "x"
// and "" give -1.
int iconIndex(const QString &image)
{
    bool ok = false;
    const int index = image.toInt(&ok);
    return ok && index >= 0 ? index : -1;
}
} // namespace

int NetworkTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NetworkTileModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an empty variant rather than reading out of range.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const NetworkRow &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return m_arabic ? row.nameAr : row.nameEn;
    case IdRole:
        return row.id;
    case CountTextRole:
        // The count arrives as text and gets the word in the interface language appended.
        return row.userCount + (m_arabic ? QStringLiteral(" مستخدم") : QStringLiteral(" Users"));
    case RoomsTextRole:
        return row.roomCount + (m_arabic ? QStringLiteral(" غرفة") : QStringLiteral(" Rooms"));
    case Qt::AccessibleTextRole: // what a screen reader says for the tile
        // Joins name, users and rooms with the comma of the interface language, by calling data
        // for the other roles.
        return QStringList{data(index, NameRole).toString(), data(index, CountTextRole).toString(),
                           data(index, RoomsTextRole).toString()}
            .join(m_arabic ? QStringLiteral("، ") : QStringLiteral(", "));
    case ImageRole:
        return iconIndex(row.image);
    case SelectedRole:
        // An empty selection matches no row, not even one with an empty id.
        return !m_selected.isEmpty() && row.id == m_selected;
    case BackgroundRole:
        return !m_selected.isEmpty() && row.id == m_selected ? QStringLiteral("#A4D9E3") : QStringLiteral("#FFFFFF");
    default:
        return {};
    }
}

void NetworkTileModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void NetworkTileModel::addOnTop(const NetworkRow &row)
{
    // The single row becomes row 0, so views shift the existing tiles down.
    beginInsertRows({}, 0, 0);
    m_rows.prepend(row);
    endInsertRows();
}

void NetworkTileModel::setArabic(bool arabic)
{
    m_arabic = arabic;
    refreshAll();
}

void NetworkTileModel::setSelected(const QString &id)
{
    m_selected = id;
    refreshAll();
}

void NetworkTileModel::refreshAll()
{
    // dataChanged over the whole range with no role list tells views that every role may have
    // changed; an empty model sends nothing, since index(-1) would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

RoomTileModel::RoomTileModel(const Favourites *favourites, QObject *parent)
    : QAbstractListModel(parent), m_favourites(favourites)
{
}

int RoomTileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RoomTileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RoomRow &row = m_rows.at(index.row());
    switch (role) {
    case NameRole:
        return m_arabic ? row.nameAr : row.nameEn;
    case IdRole:
        return row.number;
    case CountTextRole:
        return row.count;
    case Qt::AccessibleTextRole: { // what a screen reader says for the tile
        QStringList parts{m_arabic ? row.nameAr : row.nameEn,
                          row.count + (m_arabic ? QStringLiteral(" مستخدم") : QStringLiteral(" users"))};
        if (m_favourites && m_favourites->contains(row.number))
            parts << (m_arabic ? QStringLiteral("مفضلة") : QStringLiteral("favourite"));
        return parts.join(m_arabic ? QStringLiteral("، ") : QStringLiteral(", "));
    }
    case PortRole:
        return row.port;
    case FeaturedRole:
        // Featured rows are those whose size equals kFeaturedSize; the same test picks the
        // background below.
        return row.size == kFeaturedSize;
    case FavouriteRole:
        // A null favourites pointer shows no stars.
        return m_favourites && m_favourites->contains(row.number);
    case BackgroundRole:
        return row.size == kFeaturedSize ? QStringLiteral("#E3F0FF") : QStringLiteral("#FFFFFF");
    default:
        return {};
    }
}

void RoomTileModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void RoomTileModel::addOnTop(const QList<RoomRow> &rows)
{
    if (rows.isEmpty())
        return;
    // Example: rows a, b, c are stored as c, b, a above the existing rows, so c ends on top.
    beginInsertRows({}, 0, int(rows.size()) - 1);
    QList<RoomRow> reversed(rows.crbegin(), rows.crend());
    m_rows = reversed + m_rows;
    endInsertRows();
}

void RoomTileModel::setArabic(bool arabic)
{
    m_arabic = arabic;
    refreshAll();
}

void RoomTileModel::favouritesChanged()
{
    refreshAll();
}

void RoomTileModel::refreshAll()
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

} // namespace tarnelo::directory
