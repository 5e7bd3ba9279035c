/*
 * Keeps one named SQLite connection for each LogBook. Every query looks that connection up by name
 * without opening it, so open() must succeed first. Failures show up as false, 0, an empty list or
 * nullopt. open() creates the tables and once moves the old per-name profile and talk-time tables
 * into room-scoped ones. The rest writes and pages the login log and administrator reports, keeps
 * profiles, visits and talk time for each scope and name, and sums presence time. The last-viewed
 * profile for each address is kept in memory only.
 */
#include "logbook.h"

#include "records.h"

#include <QAtomicInt>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tarnelo::service {

namespace {
// The counter makes each instance's connection name unique; relaxed ordering is enough because
// only uniqueness matters.
QAtomicInt g_books;

// Each statement uses IF NOT EXISTS, so open() can run them against an existing file. The (room,
// id) indexes serve the per-room, newest-first paging. Profile and talk-time names compare
// case-insensitively, so "Ali" and "ali" share a row.
const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS room_log (id INTEGER PRIMARY KEY AUTOINCREMENT, room INTEGER NOT NULL,"
    " name TEXT NOT NULL, address TEXT NOT NULL, machine TEXT NOT NULL, uuid TEXT NOT NULL,"
    " country INTEGER NOT NULL, rank INTEGER NOT NULL, login_at INTEGER NOT NULL,"
    " logout_at INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS room_log_room ON room_log (room, id)",
    "CREATE TABLE IF NOT EXISTS admin_report (id INTEGER PRIMARY KEY AUTOINCREMENT, room INTEGER NOT NULL,"
    " administrator TEXT NOT NULL, code INTEGER NOT NULL, applied_on TEXT NOT NULL, at INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS admin_report_room ON admin_report (room, id)",
    "CREATE TABLE IF NOT EXISTS room_profiles (scope INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
    " fields TEXT NOT NULL, visits INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (scope, name))",
    "CREATE TABLE IF NOT EXISTS room_talk_time (scope INTEGER NOT NULL, name TEXT NOT NULL COLLATE NOCASE,"
    " seconds INTEGER NOT NULL, PRIMARY KEY (scope, name))",
};

// Earlier versions kept one profile and one talk time per name for every room (tables
// "profiles" and "talk_time"). Each row goes to its owner: a registered name keeps it
// everywhere; a name with an account in exactly one room gives it to that room; talk
// time of anybody else goes to the one room the name was ever seen in. What cannot be
// told stays unclaimed (kept, shown nowhere) rather than let one room's text show in
// another.
const char *const kOwnerOfOldRow = "CASE WHEN EXISTS (SELECT 1 FROM registered_names r WHERE r.name = o.name) THEN 0"
                                   " WHEN (SELECT COUNT(*) FROM accounts a WHERE a.name = o.name) = 1"
                                   "  THEN (SELECT a.room FROM accounts a WHERE a.name = o.name)"
                                   " %1 ELSE -1 END";
// Spliced into the owner CASE for talk time only. A profile row is therefore never given a room
// just because the name was seen there, and falls to -1 when the name is not registered and has no
// single account. Names are matched exactly against registered_names and accounts, but
// case-insensitively against room_log.
const char *const kOnlyRoomSeen =
    "WHEN (SELECT COUNT(DISTINCT l.room) FROM room_log l WHERE l.name = o.name COLLATE NOCASE) = 1"
    "  THEN (SELECT l.room FROM room_log l WHERE l.name = o.name COLLATE NOCASE LIMIT 1)";

// Profile fields travel as one text; the unit separator never comes from a client line
// (the line reader would keep it, so it is taken out of the values first).
const QChar kFieldSeparator(0x1F);

// A null QString is bound as an empty string, so a missing value does not reach a NOT NULL column
// as NULL.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}
} // namespace

// Connection names are "tarnelo-logbook-0", "tarnelo-logbook-1" and so on, in the order instances
// are made.
LogBook::LogBook() : m_connection(QStringLiteral("tarnelo-logbook-%1").arg(g_books.fetchAndAddRelaxed(1))) {}

LogBook::~LogBook()
{
    {
        // The handle lives in its own block because removeDatabase() expects no QSqlDatabase copy
        // of the connection to be alive.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

bool LogBook::open(const QString &path, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Writers wait up to 10 s for a lock held by another connection to the same file instead of
    // failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    bool ok = db.open();
    // The && chain stops at the first failed statement, and the error text is then read from the
    // connection.
    for (const char *sql : kTables)
        ok = ok && exec(QString::fromLatin1(sql));
    ok = ok && moveProfilesToRooms();
    if (!ok && error)
        *error = QStringLiteral("cannot open the room log in %1: %2").arg(path, db.lastError().text());
    return ok;
}

bool LogBook::exec(const QString &sql, const QVariantList &values) const
{
    // The connection is fetched without opening it, so before a successful open() prepare fails
    // and this returns false.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    return q.exec();
}

qint64 LogBook::loginStarted(int room, const UserState &u, qint64 at)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO room_log (room, name, address, machine, uuid, country, rank, login_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{room, u.name, u.address, u.machine, u.uuid, u.country, u.rank, at})
        q.addBindValue(bindable(v));
    // Returns 0 on failure. loginEnded() ignores ids of 0 or less, so a session whose insert
    // failed is never closed.
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

void LogBook::loginEnded(qint64 id, qint64 at)
{
    if (id > 0)
        exec(QStringLiteral("UPDATE room_log SET logout_at = ? WHERE id = ? AND logout_at = 0"), {at, id});
}

bool LogBook::addReport(int room, const QString &administrator, int code, const QString &appliedOn, qint64 at)
{
    return exec(QStringLiteral("INSERT INTO admin_report (room, administrator, code, applied_on, at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {room, administrator, code, appliedOn, at});
}

int LogBook::count(const QString &table, int room) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The table name is put into the text, not bound; the only callers pass "room_log" and
    // "admin_report".
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE room = ?").arg(table));
    q.addBindValue(room);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

int LogBook::historyCount(int room) const
{
    return count(QStringLiteral("room_log"), room);
}

int LogBook::reportCount(int room) const
{
    return count(QStringLiteral("admin_report"), room);
}

QList<HistoryRow> LogBook::history(int room, int offset, int count) const
{
    QList<HistoryRow> rows;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, name, address, machine, uuid, country, rank, login_at, logout_at"
                             " FROM room_log WHERE room = ? ORDER BY id DESC LIMIT ? OFFSET ?"));
    q.addBindValue(room);
    q.addBindValue(count);
    q.addBindValue(offset);
    if (!q.exec())
        return rows;
    while (q.next()) {
        HistoryRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.address = q.value(2).toString();
        r.machine = q.value(3).toString();
        r.uuid = q.value(4).toString();
        r.country = q.value(5).toInt();
        r.rank = q.value(6).toInt();
        r.loginAt = q.value(7).toLongLong();
        r.logoutAt = q.value(8).toLongLong();
        rows << r;
    }
    return rows;
}

QList<ReportRow> LogBook::reports(int room, int offset, int count) const
{
    QList<ReportRow> rows;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, administrator, code, applied_on, at FROM admin_report"
                             " WHERE room = ? ORDER BY id DESC LIMIT ? OFFSET ?"));
    q.addBindValue(room);
    q.addBindValue(count);
    q.addBindValue(offset);
    if (!q.exec())
        return rows;
    while (q.next())
        rows << ReportRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                          q.value(4).toLongLong()};
    return rows;
}

bool LogBook::clearHistory(int room)
{
    return exec(QStringLiteral("DELETE FROM room_log WHERE room = ?"), {room});
}

bool LogBook::clearReport(int room)
{
    return exec(QStringLiteral("DELETE FROM admin_report WHERE room = ?"), {room});
}

bool LogBook::moveProfilesToRooms()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const QStringList tables = db.tables();
    const bool oldProfiles = tables.contains(QStringLiteral("profiles"));
    const bool oldTalk = tables.contains(QStringLiteral("talk_time"));
    if (!oldProfiles && !oldTalk)
        return true;
    // The owners are read from the store's tables in the same file.
    if (!tables.contains(QStringLiteral("registered_names")) || !tables.contains(QStringLiteral("accounts")))
        return false;
    // IMMEDIATE takes the write lock at the start, so the copies and drops happen as one unit.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    const QString owner = QString::fromLatin1(kOwnerOfOldRow);
    bool ok = true;
    if (oldProfiles)
        ok = exec(QStringLiteral("INSERT OR IGNORE INTO room_profiles (scope, name, fields, visits)"
                                 " SELECT %1, o.name, o.fields, o.visits FROM profiles o")
                      .arg(owner.arg(QString()))) &&
             exec(QStringLiteral("DROP TABLE profiles"));
    if (ok && oldTalk)
        ok = exec(QStringLiteral("INSERT INTO room_talk_time (scope, name, seconds)"
                                 " SELECT %1, o.name, o.seconds FROM talk_time o WHERE true"
                                 " ON CONFLICT (scope, name) DO UPDATE SET seconds = seconds + excluded.seconds")
                      .arg(owner.arg(QString::fromLatin1(kOnlyRoomSeen)))) &&
             exec(QStringLiteral("DROP TABLE talk_time"));
    // Any failed step, or a failed COMMIT, rolls back the whole move and leaves the old tables in
    // place.
    if (!ok || !exec(QStringLiteral("COMMIT"))) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    QSqlQuery q(db);
    int everywhere = 0, inRooms = 0, unclaimed = 0;
    // These counts cover every row in room_profiles, including rows that were there before the
    // move.
    if (q.exec(QStringLiteral("SELECT scope, COUNT(*) FROM room_profiles GROUP BY scope")))
        while (q.next()) {
            const int n = q.value(1).toInt();
            const int s = q.value(0).toInt();
            (s == scope::EveryRoom ? everywhere : s == scope::Unclaimed ? unclaimed : inRooms) += n;
        }
    qWarning().noquote() << QStringLiteral("profiles now belong to their room: %1 kept by registered names, %2 given "
                                           "to the one room of their account, %3 kept unclaimed (the name has "
                                           "accounts in several rooms or in none)")
                                .arg(everywhere)
                                .arg(inRooms)
                                .arg(unclaimed);
    return true;
}

std::optional<Profile> LogBook::profile(int scope, const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name, fields, visits FROM room_profiles WHERE scope = ? AND name = ?"));
    q.addBindValue(scope);
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Profile p;
    p.name = q.value(0).toString();
    // A stored empty text splits into one empty field, not zero fields.
    p.fields = q.value(1).toString().split(kFieldSeparator);
    p.visits = q.value(2).toInt();
    return p;
}

QList<QString> LogBook::profileNames(int scope) const
{
    QList<QString> names;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name FROM room_profiles WHERE scope = ?"));
    q.addBindValue(scope);
    if (q.exec())
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool LogBook::saveProfile(int scope, const QString &name, const QStringList &fields)
{
    QStringList clean;
    // The separator is removed from each value so the join and split keep the field count: "a" and
    // "b" are stored as "a", 0x1F, "b" and read back as two fields.
    for (QString f : fields)
        clean << f.remove(kFieldSeparator);
    // On conflict only the fields change; the visit count stays.
    return exec(QStringLiteral("INSERT INTO room_profiles (scope, name, fields) VALUES (?, ?, ?)"
                               " ON CONFLICT (scope, name) DO UPDATE SET fields = excluded.fields"),
                {scope, name, clean.join(kFieldSeparator)});
}

void LogBook::countVisit(int scope, const QString &name)
{
    // Without a saved profile there is no row, so the visit is not counted.
    exec(QStringLiteral("UPDATE room_profiles SET visits = visits + 1 WHERE scope = ? AND name = ?"), {scope, name});
}

void LogBook::addTalkSeconds(int scope, const QString &name, qint64 seconds)
{
    // Zero or negative amounts never create a row.
    if (seconds <= 0)
        return;
    exec(QStringLiteral("INSERT INTO room_talk_time (scope, name, seconds) VALUES (?, ?, ?)"
                        " ON CONFLICT (scope, name) DO UPDATE SET seconds = seconds + excluded.seconds"),
         {scope, name, seconds});
}

qint64 LogBook::talkSeconds(int scope, const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT seconds FROM room_talk_time WHERE scope = ? AND name = ?"));
    q.addBindValue(scope);
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

qint64 LogBook::presenceSeconds(int scope, const QString &name, qint64 now) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Open sessions (logout_at 0) count up to `now`, and scope 0 sums every room. For example, one
    // session from 100 to 160 and one still open since 200, with now at 250, give 60 + 50 = 110.
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN logout_at > 0 THEN logout_at ELSE ? END - login_at), 0)"
                             " FROM room_log WHERE name = ? COLLATE NOCASE AND (? = 0 OR room = ?)"));
    q.addBindValue(now);
    q.addBindValue(name);
    q.addBindValue(scope);
    q.addBindValue(scope);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

void LogBook::noteProfileView(const QString &address, int room, const QString &name, qint64 nowMs)
{
    // One entry per address: the newest view is the one its next page load belongs to.
    m_views.insert(address, View{room, name, nowMs});
}

std::optional<std::pair<int, QString>> LogBook::lastProfileView(const QString &address, qint64 nowMs) const
{
    const auto it = m_views.constFind(address);
    // A view older than 60 000 ms no longer counts.
    if (it == m_views.constEnd() || nowMs - it->atMs > 60 * 1000)
        return std::nullopt;
    return std::make_pair(it->room, it->name);
}

bool LogBook::addHistoryBulk(int room, const QList<HistoryRow> &rows)
{
    // All rows go in one transaction; the first failed row rolls back every row inserted before
    // it.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO room_log (room, name, address, machine, uuid, country, rank, login_at,"
                             " logout_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const HistoryRow &r : rows) {
        for (const QVariant &v :
             QVariantList{room, r.name, r.address, r.machine, r.uuid, r.country, r.rank, r.loginAt, r.logoutAt})
            q.addBindValue(bindable(v));
        if (!q.exec()) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    // The statement is finished before COMMIT so that it is no longer active when the transaction
    // ends.
    q.finish();
    return exec(QStringLiteral("COMMIT"));
}

} // namespace tarnelo::service
