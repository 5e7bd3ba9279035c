/*
 * Records a room's login history and administration report, user profiles and talk time in SQLite,
 * through a named Qt connection that each LogBook owns. The constructor picks a connection name
 * unique in the process, and open() registers and opens that connection and creates any missing
 * tables. Every other method looks the connection up by name without reopening it, so open() must
 * succeed first. Writes go through exec(), which binds values by position after turning null
 * strings into empty ones. Reads build their own queries and fall back to 0, nothing or an empty
 * list on any failure.
 */
#include "logbook.h"

#include "records.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tarnelo::service {

namespace {
QAtomicInt g_books;

// open() runs these in order; each uses IF NOT EXISTS, so opening an existing file keeps its rows.
// The (room, id) indexes serve the per-room counts and the newest-first pages.
const char *const kTables[] = {
    "CREATE TABLE IF NOT EXISTS room_log (id INTEGER PRIMARY KEY AUTOINCREMENT, room INTEGER NOT NULL,"
    " name TEXT NOT NULL, address TEXT NOT NULL, machine TEXT NOT NULL, uuid TEXT NOT NULL,"
    " country INTEGER NOT NULL, rank INTEGER NOT NULL, login_at INTEGER NOT NULL,"
    " logout_at INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS room_log_room ON room_log (room, id)",
    "CREATE TABLE IF NOT EXISTS admin_report (id INTEGER PRIMARY KEY AUTOINCREMENT, room INTEGER NOT NULL,"
    " administrator TEXT NOT NULL, code INTEGER NOT NULL, applied_on TEXT NOT NULL, at INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS admin_report_room ON admin_report (room, id)",
    "CREATE TABLE IF NOT EXISTS profiles (name TEXT PRIMARY KEY COLLATE NOCASE, fields TEXT NOT NULL,"
    " visits INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS talk_time (name TEXT PRIMARY KEY COLLATE NOCASE, seconds INTEGER NOT NULL)",
};

// Profile fields travel as one text; the unit separator never comes from a client line
// (the line reader would keep it, so it is taken out of the values first).
const QChar kFieldSeparator(0x1F);

// A null QString can be bound as NULL, which the NOT NULL text columns refuse, so an empty string
// is stored instead; other values pass unchanged.
QVariant bindable(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}
} // namespace

// fetchAndAddRelaxed returns the value before the increment. The first book therefore uses
// "tarnelo-logbook-0" and the next "tarnelo-logbook-1", so two books never share a Qt connection.
LogBook::LogBook() : m_connection(QStringLiteral("tarnelo-logbook-%1").arg(g_books.fetchAndAddRelaxed(1))) {}

LogBook::~LogBook()
{
    {
        // The handle lives in its own block so it is gone before removeDatabase, which expects no
        // QSqlDatabase copies of the connection to remain. Passing false looks the connection up
        // without opening it.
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
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    bool ok = db.open();
    // The && stops at the first failure: once opening or any statement fails, the remaining
    // statements are skipped and ok stays false.
    for (const char *sql : kTables)
        ok = ok && exec(QString::fromLatin1(sql));
    if (!ok && error)
        *error = QStringLiteral("cannot open the room log in %1: %2").arg(path, db.lastError().text());
    return ok;
}

bool LogBook::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    return q.exec();
}

// logout_at keeps its default 0, the mark of a stay still going. AUTOINCREMENT ids start at 1, so
// 0 can stand for a failed insert, and the returned id is what loginEnded later needs.
qint64 LogBook::loginStarted(int room, const UserState &u, qint64 at)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("INSERT INTO room_log (room, name, address, machine, uuid, country, rank, login_at)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &v : QVariantList{room, u.name, u.address, u.machine, u.uuid, u.country, u.rank, at})
        q.addBindValue(bindable(v));
    return q.exec() ? q.lastInsertId().toLongLong() : 0;
}

void LogBook::loginEnded(qint64 id, qint64 at)
{
    // Ids of 0 or below come from a failed loginStarted and are ignored. The logout_at = 0
    // condition keeps the first logout time, so a second call for the same stay changes nothing.
    if (id > 0)
        exec(QStringLiteral("UPDATE room_log SET logout_at = ? WHERE id = ? AND logout_at = 0"), {at, id});
}

bool LogBook::addReport(int room, const QString &administrator, int code, const QString &appliedOn, qint64 at)
{
    return exec(QStringLiteral("INSERT INTO admin_report (room, administrator, code, applied_on, at)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {room, administrator, code, appliedOn, at});
}

// Placeholders cannot name tables, so the table name is pasted into the SQL text; the callers here
// pass fixed names only. A failed query reads as 0, the same as an empty room.
int LogBook::count(const QString &table, int room) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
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

// Pages run newest first by id. For example, offset 20 and count 10 give the 21st to 30th newest
// entries of the room. Forward-only reading skips caching the rows already read.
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

// The column's NOCASE collation makes the lookup ignore case. Fields are split on the separator
// saveProfile joins them with, so the list comes back with the count it was saved with.
std::optional<Profile> LogBook::profile(const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name, fields, visits FROM profiles WHERE name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    Profile p;
    p.name = q.value(0).toString();
    p.fields = q.value(1).toString().split(kFieldSeparator);
    p.visits = q.value(2).toInt();
    return p;
}

QList<QString> LogBook::profileNames() const
{
    QList<QString> names;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT name FROM profiles")))
        while (q.next())
            names << q.value(0).toString();
    return names;
}

bool LogBook::saveProfile(const QString &name, const QStringList &fields)
{
    // The separator is taken out of every value so the joined text splits back into the same
    // fields; "a", "b" and "c" are stored as one text joined by U+001F.
    QStringList clean;
    for (QString f : fields)
        clean << f.remove(kFieldSeparator);
    // When the name is already present (case aside), only fields is replaced and visits keeps its
    // count; a new row starts at 0 visits.
    return exec(QStringLiteral("INSERT INTO profiles (name, fields) VALUES (?, ?)"
                               " ON CONFLICT(name) DO UPDATE SET fields = excluded.fields"),
                {name, clean.join(kFieldSeparator)});
}

// Only a name with a saved profile is counted; for any other name the update matches no row.
void LogBook::countVisit(const QString &name)
{
    exec(QStringLiteral("UPDATE profiles SET visits = visits + 1 WHERE name = ?"), {name});
}

void LogBook::addTalkSeconds(const QString &name, qint64 seconds)
{
    if (seconds <= 0)
        return;
    // The first amount creates the row and later ones add to it: 30 and then 45 leave 75.
    exec(QStringLiteral("INSERT INTO talk_time (name, seconds) VALUES (?, ?)"
                        " ON CONFLICT (name) DO UPDATE SET seconds = seconds + excluded.seconds"),
         {name, seconds});
}

qint64 LogBook::talkSeconds(const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT seconds FROM talk_time WHERE name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// The sum covers every room of the history, and an open stay ends at now. A stay from 100 to 160
// plus one from 200 still open, with now at 250, gives 60 + 50 = 110. COALESCE turns an empty sum
// into 0. The comparison ignores case because room_log's name column has no collation of its own.
qint64 LogBook::presenceSeconds(const QString &name, qint64 now) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT COALESCE(SUM(CASE WHEN logout_at > 0 THEN logout_at ELSE ? END - login_at), 0)"
                             " FROM room_log WHERE name = ? COLLATE NOCASE"));
    q.addBindValue(now);
    q.addBindValue(name);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

bool LogBook::addHistoryBulk(int room, const QList<HistoryRow> &rows)
{
    // BEGIN IMMEDIATE takes the write lock at once, so the busy timeout applies here rather than
    // midway through the inserts. Each row's id is ignored, and the table assigns new ones.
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
            // One failed row undoes every row of the batch.
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    q.finish();
    return exec(QStringLiteral("COMMIT"));
}

} // namespace tarnelo::service
