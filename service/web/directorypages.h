#pragma once
// The room directory's two pages, "/Rooms/getnetwork.php" and "/Rooms/getAllRooms.php":
// one line per network or room, fields between the markers "<0>" … "<7>", served as
// an HTML document whose body text is those lines.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVariantList>
#include <functional>
#include <optional>

#include "store.h"

namespace tarnelo::service {

// A category of rooms in the directory. Network "1" lists the featured rooms (room
// class "150"); networks of type "0" are on the directory's first tab, type "1" on
// its second, whose own network is "16".
struct DirectoryNetwork {
    QString id;
    QString nameAr;
    QString nameEn;
    QString image; // index of the directory's network icon
    QString type = QStringLiteral("0");
};

struct DirectoryRoom {
    int number = 0;
    int port = 0;
    QString nameAr;
    QString nameEn;
    int users = 0;
    QString size;    // room class; "150" marks a featured room
    QString network; // id of its network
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

// Where a room stands in the directory. Rooms without a placement are featured
// rooms of network "2", so that every room of a fresh service is listed at once.
struct DirectoryPlacement {
    QString network = QStringLiteral("2");
    QString size = kFeaturedRoomSize;
};

// The directory's own tables in the service's SQLite file: the network entries and
// the placement of rooms. Opened on their own connection, beside the store's.
class DirectoryTable {
public:
    DirectoryTable();
    ~DirectoryTable();
    DirectoryTable(const DirectoryTable &) = delete;
    DirectoryTable &operator=(const DirectoryTable &) = delete;

    bool open(const QString &dbPath, QString *error = nullptr);
    // For reading only: an existing file, no tables created (a database that never had
    // networks reads as one without any).
    bool openReadOnly(const QString &dbPath, QString *error = nullptr);
    QString lastError() const { return m_lastError; }

    // The configured networks in the order they were first added; the defaults
    // while none is configured.
    QList<DirectoryNetwork> networks() const;
    bool setNetwork(const DirectoryNetwork &network); // adds it, or changes the one with its id
    bool removeNetwork(const QString &id);            // false when there is none
    QMap<int, DirectoryPlacement> placements() const;
    bool placeRoom(int room, const DirectoryPlacement &placement);
    bool unplaceRoom(int room);

private:
    bool exec(const QString &sql, const QVariantList &values = {}, int *changed = nullptr) const;
    QString m_connection;
    mutable QString m_lastError;
};

// What the running service knows of a room: its actual control port and who is in it.
struct LiveRoom {
    int port = 0;
    int users = 0;
};
using LiveRoomLookup = std::function<std::optional<LiveRoom>(int room)>;

// The rooms the directory lists: every room that runs, with its names (a missing
// name borrows the other language's, else "Room N"), port, users and placement;
// the fullest first.
QList<DirectoryRoom> directoryRooms(const QList<RoomInfo> &rooms, const QMap<int, DirectoryPlacement> &placements,
                                    const LiveRoomLookup &live);

class WebServer;
// Adds "/Rooms/getnetwork.php" and "/Rooms/getAllRooms.php" to the web server.
void registerDirectoryPages(WebServer &web, const Store &store, LiveRoomLookup live);

// The directory's commands on a service database:
//   network list | network add ID NAME_AR NAME_EN [--image N] [--type 0|1] | network del ID
//   network room ROOM NETWORK [--size SIZE] | network unroom ROOM
bool isDirectoryCommand(const QString &word);
// `readOnly`: the command only reads (the caller has checked that the file exists).
int runDirectoryCommand(const QString &dbPath, const QStringList &args, QTextStream &out, QTextStream &err,
                        bool readOnly = false);
QString directoryUsage();

} // namespace tarnelo::service
