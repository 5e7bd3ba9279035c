#pragma once
#include "directorypage.h"
#include "favourites.h"

#include <QAbstractListModel>
#include <QList>

namespace tarnelo::directory {

// The tiles of one column, top to bottom. New tiles go on top of the ones already
// there, so a column filled row by row shows the last row added first.
// Views only draw what is visible, so a thousand rooms cost nothing to show.

enum TileRole {
    NameRole = Qt::DisplayRole, // in the interface language
    IdRole = Qt::UserRole + 1,  // network id / room number
    CountTextRole,              // network: users with suffix; room: user count
    RoomsTextRole,              // network: rooms with suffix
    ImageRole,                  // network icon index, -1 when the row's IMAGE is no number
    SelectedRole,               // network tile of the selected network
    PortRole,
    FeaturedRole,
    FavouriteRole,
    BackgroundRole, // the tile's own colour, as "#rrggbb"
};

class NetworkTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void clear();
    void addOnTop(const NetworkRow &row);
    void setArabic(bool arabic);
    void setSelected(const QString &id);
    const QList<NetworkRow> &tiles() const { return m_rows; }
    const QString &selected() const { return m_selected; }

private:
    void refreshAll();
    QList<NetworkRow> m_rows;
    QString m_selected;
    bool m_arabic = true;
};

class RoomTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit RoomTileModel(const Favourites *favourites, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void clear();
    // Puts `rows` on top of the column one after the other, the last of them ending uppermost.
    void addOnTop(const QList<RoomRow> &rows);
    void setArabic(bool arabic);
    void favouritesChanged(); // stars follow the favourites
    const QList<RoomRow> &tiles() const { return m_rows; }

private:
    void refreshAll();
    const Favourites *m_favourites;
    QList<RoomRow> m_rows;
    bool m_arabic = true;
};

} // namespace tarnelo::directory
