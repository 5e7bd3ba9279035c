#pragma once
// The room directory's two pages, "/Rooms/getnetwork.php" and "/Rooms/getAllRooms.php":
// one line per network or room, fields between the markers "<0>" … "<7>", served as
// an HTML document whose body text is those lines.
#include <QList>
#include <QString>

namespace tarnelo::service {

// A category of rooms in the directory. Network "1" lists the featured rooms (room
// class "150"); networks of type "0" are on the directory's first tab, type "1" on
// its second, whose own network is "16".
struct DirectoryNetwork {
    QString id;
    QString nameAr;
    QString nameEn;
    QString image;  // index of the directory's network icon
    QString type = QStringLiteral("0");
};

struct DirectoryRoom {
    int number = 0;
    int port = 0;
    QString nameAr;
    QString nameEn;
    int users = 0;
    QString size;     // room class; "150" marks a featured room
    QString network;  // id of its network
};

inline const QString kFeaturedNetworkId = QStringLiteral("1");
inline const QString kFeaturedRoomSize = QStringLiteral("150");

// A value as it may stand in a row: no field marker "<n>" and no line break can
// survive in it, so one field can never shift or split the others.
QString directoryField(const QString &text);

// The rows alone.
QString networkRow(const DirectoryNetwork &network, const QList<DirectoryRoom> &rooms);
QString roomRow(const DirectoryRoom &room);

// Whole pages. The user and room counts of a network are those of its rooms (of the
// featured rooms for network "1").
QString directoryNetworkPage(const QList<DirectoryNetwork> &networks, const QList<DirectoryRoom> &rooms);
QString directoryRoomsPage(const QList<DirectoryRoom> &rooms);

// The networks a service starts with when none are configured.
QList<DirectoryNetwork> defaultDirectoryNetworks();

}  // namespace tarnelo::service
