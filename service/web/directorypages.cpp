/*
 * Builds the room directory's two pages and keeps the directory's own SQLite tables.
 * directoryRooms joins the store's rooms with live ports and user counts from a LiveRoomLookup and
 * with each room's placement, then sorts the result. networkRow and roomRow turn networks and
 * rooms into marker-delimited lines, and page() escapes those lines and wraps them in a pre block.
 * Each DirectoryTable owns one named database connection, added by open or openReadOnly and
 * removed by its destructor; every query goes through that name. registerDirectoryPages opens one
 * table when it is called and reads it again on each request, falling back to the default networks
 * when the open failed.
 */
#include "directorypages.h"

#include "webserver.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace tarnelo::service {

namespace {

// Each row is HTML-escaped before joining, so the "<n>" markers reach the browser as text in the
// body and are not taken as tags. The title is inserted unescaped, and only fixed words are passed
// here.
QString page(const QString &title, const QStringList &rows)
{
    QStringList escaped;
    for (const QString &row : rows)
        escaped << row.toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><pre>%2</pre></body></html>\n")
        .arg(title, escaped.join(QLatin1Char('\n')));
}

// Each field is cleaned and written after its index marker, and a closing marker holding the field
// count ends the line: {"a","b"} gives "<0>a<1>b<2>".
QString row(const QStringList &fields)
{
    QString line;
    for (int i = 0; i < fields.size(); ++i)
        line += QLatin1Char('<') + QString::number(i) + QLatin1Char('>') + directoryField(fields[i]);
    return line + QLatin1Char('<') + QString::number(fields.size()) + QLatin1Char('>');
}

// Network "1" collects rooms by size "150", whatever network they are placed in. Any other network
// collects rooms whose network id equals its own. A featured room placed in "2" therefore counts
// in both "1" and "2".
bool inNetwork(const DirectoryRoom &room, const QString &network)
{
    return network == kFeaturedNetworkId ? room.size == kFeaturedRoomSize : room.network == network;
}

} // namespace

// Any run of CR, LF, U+2028 or U+2029 becomes a single space, so "a\r\nb" gives "a b". After that,
// markers are stripped and the ends are trimmed.
QString directoryField(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    static const QRegularExpression marker(QStringLiteral("<\\d+>"));
    QString value = text;
    value.replace(breaks, QStringLiteral(" "));
    // Removing one marker can join the pieces of another ("<<1>1>"), so repeat.
    while (value.contains(marker))
        value.remove(marker);
    return value.trimmed();
}

// The users are summed in qint64, so adding many int counts cannot overflow. The seven fields come
// out as markers <0>…<7>: Arabic name, users, room count, image, id, English name, type. For
// example, two rooms with 5 and 3 users give users "8" and count "2".
QString networkRow(const DirectoryNetwork &network, const QList<DirectoryRoom> &rooms)
{
    qint64 users = 0;
    int count = 0;
    for (const DirectoryRoom &room : rooms)
        if (inNetwork(room, network.id)) {
            users += room.users;
            ++count;
        }
    return row({network.nameAr, QString::number(users), QString::number(count), network.image, network.id,
                network.nameEn, network.type});
}

// The field order is users, Arabic name, number, port, size, English name and network, giving
// markers <0>…<7>.
QString roomRow(const DirectoryRoom &room)
{
    return row({QString::number(room.users), room.nameAr, QString::number(room.number), QString::number(room.port),
                room.size, room.nameEn, room.network});
}

// Networks keep the order they are given in. Every network scans the whole room list for its
// counts.
QString directoryNetworkPage(const QList<DirectoryNetwork> &networks, const QList<DirectoryRoom> &rooms)
{
    QStringList rows;
    for (const DirectoryNetwork &network : networks)
        rows << networkRow(network, rooms);
    return page(QStringLiteral("networks"), rows);
}

QString directoryRoomsPage(const QList<DirectoryRoom> &rooms)
{
    QStringList rows;
    for (const DirectoryRoom &room : rooms)
        rows << roomRow(room);
    return page(QStringLiteral("rooms"), rows);
}

// There are three networks: "1", "2" and "16", with images "0", "1" and "2". Only "16" has type
// "1". Each entry's fields are id, Arabic name, English name, image and type.
QList<DirectoryNetwork> defaultDirectoryNetworks()
{
    return {
        {QStringLiteral("1"), QStringLiteral("الغرف المميزة"), QStringLiteral("Featured rooms"), QStringLiteral("0"),
         QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("غرف عامة"), QStringLiteral("General rooms"), QStringLiteral("1"),
         QStringLiteral("0")},
        {QStringLiteral("16"), QStringLiteral("غرف دولية"), QStringLiteral("International rooms"), QStringLiteral("2"),
         QStringLiteral("1")},
    };
}

} // namespace tarnelo::service

// The service's side: tables, pages and commands.
namespace tarnelo::service {

namespace {
// fetchAndAddRelaxed returns the old value, so the first table is named "tarnelo-directory-0".
// Each later table gets the next number, even when tables are made on different threads.
QAtomicInt connectionCounter;

// An id is 1 to 9 ASCII digits. "007" passes; "", "1a" and a ten-digit id fail.
bool validNetworkId(const QString &id)
{
    if (id.isEmpty() || id.size() > 9)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

// Only the connection name is fixed here. Nothing is opened until open or openReadOnly is called.
DirectoryTable::DirectoryTable()
    : m_connection(QStringLiteral("tarnelo-directory-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

// database(..., false) fetches the handle without opening it, and the handle is gone before
// removeDatabase. When no connection was ever added, nothing is done.
DirectoryTable::~DirectoryTable()
{
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

// The 10 s busy timeout makes a lock held by another connection to the same file wait instead of
// failing. The && chain stops at the first step that fails, and both tables are created only when
// they are missing.
bool DirectoryTable::open(const QString &dbPath, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(dbPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    const bool ok = db.open() &&
                    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directory_networks (id TEXT PRIMARY KEY, "
                                        "name_ar TEXT NOT NULL, name_en TEXT NOT NULL, image TEXT NOT NULL, "
                                        "type TEXT NOT NULL, position INTEGER NOT NULL)")) &&
                    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS directory_rooms (room INTEGER PRIMARY KEY, "
                                        "network TEXT NOT NULL, size TEXT NOT NULL)"));
    // A failing exec has already recorded its own message. When db.open itself fails, exec never
    // runs and the driver's error is taken instead.
    if (!ok) {
        if (m_lastError.isEmpty())
            m_lastError = db.lastError().text();
        if (error)
            *error = m_lastError;
    }
    return ok;
}

// A path that is not an existing file is refused with its own message before any connection is
// added. No tables are created here, so on a file without them networks() falls back to the
// defaults and placements() is empty.
bool DirectoryTable::openReadOnly(const QString &dbPath, QString *error)
{
    if (!QFileInfo(dbPath).isFile()) {
        m_lastError = QStringLiteral("no database at %1").arg(dbPath);
        if (error)
            *error = m_lastError;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(dbPath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        if (error)
            *error = m_lastError;
        return false;
    }
    return true;
}

// Values are bound by position, in list order. `changed` receives the number of rows affected,
// which is how removeNetwork and unplaceRoom tell that no row matched. m_lastError is mutable so
// that const readers can record failures too.
bool DirectoryTable::exec(const QString &sql, const QVariantList &values, int *changed) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (changed)
        *changed = q.numRowsAffected();
    return true;
}

// The result is ordered by position, then id. A failed query and an empty table both give the
// defaults, so deleting every network brings the defaults back.
QList<DirectoryNetwork> DirectoryTable::networks() const
{
    QList<DirectoryNetwork> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(
            QStringLiteral("SELECT id, name_ar, name_en, image, type FROM directory_networks ORDER BY position, id"))) {
        while (q.next())
            result.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()});
    } else {
        m_lastError = q.lastError().text();
    }
    return result.isEmpty() ? defaultDirectoryNetworks() : result;
}

// A new id gets a position one past the current maximum, or 1 on an empty table. On a conflict the
// names, image and type are updated but the position is kept, so a changed network keeps its
// place. The id and type are stored as given; only the names and image are cleaned.
bool DirectoryTable::setNetwork(const DirectoryNetwork &n)
{
    return exec(
        QStringLiteral("INSERT INTO directory_networks (id, name_ar, name_en, image, type, position) "
                       "VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(position), 0) + 1 FROM directory_networks)) "
                       "ON CONFLICT(id) DO UPDATE SET name_ar = excluded.name_ar, name_en = excluded.name_en, "
                       "image = excluded.image, type = excluded.type"),
        {n.id, directoryField(n.nameAr), directoryField(n.nameEn), directoryField(n.image), n.type});
}

// Returns true only when a row was deleted. Placements that name the network are left as they are.
bool DirectoryTable::removeNetwork(const QString &id)
{
    int changed = 0;
    return exec(QStringLiteral("DELETE FROM directory_networks WHERE id = ?"), {id}, &changed) && changed > 0;
}

// On a failed query the map is empty and the error is recorded.
QMap<int, DirectoryPlacement> DirectoryTable::placements() const
{
    QMap<int, DirectoryPlacement> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT room, network, size FROM directory_rooms")))
        while (q.next())
            result.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
    else
        m_lastError = q.lastError().text();
    return result;
}

// This inserts the room or replaces its placement. Only the size is cleaned.
bool DirectoryTable::placeRoom(int room, const DirectoryPlacement &p)
{
    return exec(QStringLiteral("INSERT INTO directory_rooms (room, network, size) VALUES (?, ?, ?) "
                               "ON CONFLICT(room) DO UPDATE SET network = excluded.network, size = excluded.size"),
                {room, p.network, directoryField(p.size)});
}

// Returns false when the room had no placement row.
bool DirectoryTable::unplaceRoom(int room)
{
    int changed = 0;
    return exec(QStringLiteral("DELETE FROM directory_rooms WHERE room = ?"), {room}, &changed) && changed > 0;
}

// A room with no placement takes DirectoryPlacement's defaults, network "2" and size "150". The
// Arabic name is settled before the English fallback is filled in, so a room with neither name
// gets the Arabic default with its number plus "Room N". Negative user counts are clamped to 0.
// Sorting is by users descending, then by number: (12, 7 users), (4, 3 users), (9, 3 users) come
// out in that order.
QList<DirectoryRoom> directoryRooms(const QList<RoomInfo> &rooms, const QMap<int, DirectoryPlacement> &placements,
                                    const LiveRoomLookup &live)
{
    QList<DirectoryRoom> result;
    for (const RoomInfo &info : rooms) {
        const std::optional<LiveRoom> now = live ? live(info.number) : std::nullopt;
        if (!now || now->port <= 0)
            continue; // a room that does not run cannot be entered
        const DirectoryPlacement place = placements.value(info.number);
        QString nameAr = directoryField(info.settings.value(slot::NameArabic));
        QString nameEn = directoryField(info.settings.value(slot::NameEnglish));
        if (nameAr.isEmpty())
            nameAr = nameEn.isEmpty() ? QStringLiteral("غرفة %1").arg(info.number) : nameEn;
        if (nameEn.isEmpty())
            nameEn = QStringLiteral("Room %1").arg(info.number);
        result.append({info.number, now->port, nameAr, nameEn, qMax(0, now->users), place.size, place.network});
    }
    std::stable_sort(result.begin(), result.end(), [](const DirectoryRoom &a, const DirectoryRoom &b) {
        return a.users != b.users ? a.users > b.users : a.number < b.number;
    });
    return result;
}

// The table is shared by both route handlers through a shared_ptr, so it lives as long as they do.
// `opened` is captured once: if the open failed, every request uses the default networks and no
// placements. The store is captured by reference and must outlive the web server's routes. The
// room list is rebuilt on each request.
void registerDirectoryPages(WebServer &web, const Store &store, LiveRoomLookup live)
{
    // One table object per page server, on its own connection to the store's file.
    auto table = std::make_shared<DirectoryTable>();
    const bool opened = table->open(store.path());
    auto current = [&store, table, opened, live] {
        const QMap<int, DirectoryPlacement> placements = opened ? table->placements() : QMap<int, DirectoryPlacement>{};
        return directoryRooms(store.rooms(), placements, live);
    };
    web.addRoute(QStringLiteral("/Rooms/getnetwork.php"), [table, opened, current](const WebRequest &) {
        const QList<DirectoryNetwork> networks = opened ? table->networks() : defaultDirectoryNetworks();
        return WebReply::html(directoryNetworkPage(networks, current()));
    });
    web.addRoute(QStringLiteral("/Rooms/getAllRooms.php"),
                 [current](const WebRequest &) { return WebReply::html(directoryRoomsPage(current())); });
}

bool isDirectoryCommand(const QString &word)
{
    return word == QLatin1String("network");
}

QString directoryUsage()
{
    return QStringLiteral(
        "  network list\n"
        "  network add ID NAME_AR NAME_EN [--image N] [--type 0|1]   (type 1: the directory's second tab)\n"
        "  network del ID\n"
        "  network room ROOM NETWORK [--size SIZE]   (size 150: a featured room, the default)\n"
        "  network unroom ROOM\n");
}

// Returns 0 on success and 2 on any failure, writing the reason to err. "--image", "--type" and
// "--size" each take the next argument; any other option, or one with no value after it, fails
// before the database is opened. A leading "network" word is dropped, so the arguments work with
// or without it.
int runDirectoryCommand(const QString &dbPath, const QStringList &args, QTextStream &out, QTextStream &err,
                        bool readOnly)
{
    auto fail = [&err](const QString &why) {
        err << "tarnelo-service: " << why << "\n";
        err.flush();
        return 2;
    };
    QStringList words;
    QMap<QString, QString> options;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i].startsWith(QLatin1String("--"))) {
            const QString key = args[i].mid(2);
            if (!QStringList{QStringLiteral("image"), QStringLiteral("type"), QStringLiteral("size")}.contains(key) ||
                i + 1 >= args.size())
                return fail(QStringLiteral("unknown or incomplete option %1").arg(args[i]));
            options.insert(key, args[++i]);
        } else {
            words << args[i];
        }
    }
    if (words.value(0) == QLatin1String("network"))
        words.removeFirst();
    const QString sub = words.value(0);

    DirectoryTable table;
    QString error;
    if (!(readOnly ? table.openReadOnly(dbPath, &error) : table.open(dbPath, &error)))
        return fail(error);
    // For del and unroom the statement can succeed while touching no row; lastError is then empty
    // and the given reason is printed instead.
    auto done = [&](bool ok, const QString &why) {
        if (!ok)
            return fail(table.lastError().isEmpty() ? why : table.lastError());
        out << "ok\n";
        out.flush();
        return 0;
    };

    // The networks are printed first, falling back to the defaults when none are stored. The
    // placements follow in ascending room order, because QMap keeps its keys sorted.
    if (sub == QLatin1String("list") && words.size() == 1) {
        for (const DirectoryNetwork &n : table.networks())
            out << "network " << n.id << " type " << n.type << " image " << n.image << " name \"" << n.nameAr
                << "\" / \"" << n.nameEn << "\"\n";
        const auto placements = table.placements();
        for (auto it = placements.begin(); it != placements.end(); ++it)
            out << "room " << it.key() << " network " << it->network << " size " << it->size << "\n";
        out.flush();
        return 0;
    }
    // The image defaults to "0" and is not checked. The type defaults to "0". The Arabic name must
    // survive cleaning, while the English name may be empty.
    if (sub == QLatin1String("add") && words.size() == 4) {
        DirectoryNetwork n{words[1], words[2], words[3], options.value(QStringLiteral("image"), QStringLiteral("0")),
                           options.value(QStringLiteral("type"), QStringLiteral("0"))};
        if (!validNetworkId(n.id))
            return fail(QStringLiteral("a network id is a whole number"));
        if (n.type != QLatin1String("0") && n.type != QLatin1String("1"))
            return fail(QStringLiteral("a network type is 0 or 1"));
        if (directoryField(n.nameAr).isEmpty())
            return fail(QStringLiteral("a network needs its Arabic name"));
        return done(table.setNetwork(n), QString());
    }
    if (sub == QLatin1String("del") && words.size() == 2)
        return done(table.removeNetwork(words[1]), QStringLiteral("no network %1").arg(words[1]));
    // The room must be 1 or more, and the network id must be digits; it need not name a stored
    // network. The size defaults to "150".
    if (sub == QLatin1String("room") && words.size() == 3) {
        bool ok = false;
        const int room = words[1].toInt(&ok);
        if (!ok || room < 1)
            return fail(QStringLiteral("a room number is a whole number"));
        if (!validNetworkId(words[2]))
            return fail(QStringLiteral("a network id is a whole number"));
        const QString size = options.value(QStringLiteral("size"), kFeaturedRoomSize);
        if (directoryField(size).isEmpty())
            return fail(QStringLiteral("a room size cannot be empty"));
        return done(table.placeRoom(room, {words[2], size}), QString());
    }
    // Here only the parse is checked; the number has no lower bound.
    if (sub == QLatin1String("unroom") && words.size() == 2) {
        bool ok = false;
        const int room = words[1].toInt(&ok);
        return ok ? done(table.unplaceRoom(room), QStringLiteral("room %1 has no place").arg(words[1]))
                  : fail(QStringLiteral("a room number is a whole number"));
    }
    return fail(QStringLiteral("unknown network command; the commands are:\n") + directoryUsage());
}

} // namespace tarnelo::service
