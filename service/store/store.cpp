/*
 * Keeps the service's persistent data in one SQLite file: rooms and their setting slots, accounts,
 * room passwords, registered names, bans, mutes and the record of every login attempt. Each Store
 * owns one named Qt connection, registered by open or openReadOnly, so one of those must be called
 * before any query and the connection lives until the destructor removes it. Reads build their
 * queries directly and return empty results or nullopt on failure. Writes go through transaction,
 * which wraps exec in BEGIN IMMEDIATE and COMMIT or ROLLBACK. Every failing step leaves its driver
 * text in m_lastError.
 */
#include "store.h"

#include "filemodes.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace tarnelo::service {

namespace {
constexpr int kSchemaVersion = 2;
// Each Store takes the next number from this counter for its connection name, so two Stores never
// share a Qt connection, even when made on different threads.
QAtomicInt g_connections;

// Schema 1, run only on a file whose user_version is 0. The ON DELETE CASCADE references remove a
// room's settings, accounts and passwords with its row, but only because open turns foreign_keys
// on for the connection. bans and login_history do not reference rooms, so removeRoom deletes bans
// itself and login attempts outlive their room. Account names are NOCASE within UNIQUE (room,
// name): "ABC" and "abc" cannot both exist in one room.
const char *const kSchema[] = {
    "CREATE TABLE rooms (number INTEGER PRIMARY KEY, control_port INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE room_settings (room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,"
    " slot INTEGER NOT NULL, value TEXT NOT NULL DEFAULT '', PRIMARY KEY (room, slot))",
    "CREATE TABLE accounts (id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE, name TEXT NOT NULL COLLATE NOCASE,"
    " rank INTEGER NOT NULL, privileges TEXT NOT NULL, password TEXT NOT NULL,"
    " machine_lock TEXT NOT NULL DEFAULT '', badge INTEGER NOT NULL DEFAULT 0, UNIQUE (room, name))",
    "CREATE TABLE room_passwords (room INTEGER NOT NULL REFERENCES rooms(number) ON DELETE CASCADE,"
    " rank INTEGER NOT NULL, password TEXT NOT NULL, PRIMARY KEY (room, rank))",
    "CREATE TABLE registered_names (name TEXT PRIMARY KEY COLLATE NOCASE, password TEXT NOT NULL)",
    "CREATE TABLE bans (id INTEGER PRIMARY KEY AUTOINCREMENT, room INTEGER NOT NULL, kind TEXT NOT NULL,"
    " value TEXT NOT NULL, expires INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '',"
    " by_name TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL)",
    "CREATE INDEX bans_value ON bans (value)",
    "CREATE TABLE login_history (id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL,"
    " room INTEGER NOT NULL, name TEXT NOT NULL, address TEXT NOT NULL, machine TEXT NOT NULL,"
    " rank INTEGER NOT NULL, result TEXT NOT NULL)",
    "CREATE INDEX login_history_room ON login_history (room, id)",
};

// Schema 2: what the ban lists show, and mutes that outlive the service.
const char *const kSchema2[] = {
    "ALTER TABLE bans ADD COLUMN target TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE bans ADD COLUMN shown_address TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE bans ADD COLUMN country TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE bans ADD COLUMN hdd TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE bans ADD COLUMN cpu TEXT NOT NULL DEFAULT ''",
    "CREATE TABLE mutes (room INTEGER NOT NULL, machine TEXT NOT NULL, name TEXT NOT NULL DEFAULT '',"
    " parts TEXT NOT NULL, until_ms INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (room, machine))",
};

// SQLite stores a null QString as NULL; the columns hold text, so bind "" instead.
QVariant bindable(const QVariant &v)
{
    // Only a null string is replaced; an empty but non-null string and every non-string value pass
    // through unchanged, so integers keep their type.
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

// Colour text of a #RRGGBB colour: "$00BBGGRR".
QString colourText(const char *rgb)
{
    const QString s = QString::fromLatin1(rgb);
    // Expects "#" and six hex digits. The pairs are taken in reverse order, so "#9FCFFF" gives
    // "$00" + "FF" + "CF" + "9F" = "$00FFCF9F".
    return QStringLiteral("$00") + s.mid(5, 2) + s.mid(3, 2) + s.mid(1, 2);
}
} // namespace

// The text stored in bans.kind. findBan's SQL matches these exact words, so they must stay in step
// with banKindFromText and with that query.
QString banKindText(BanKind kind)
{
    switch (kind) {
    case BanKind::Name:
        return QStringLiteral("name");
    case BanKind::Machine:
        return QStringLiteral("machine");
    case BanKind::Address:
        return QStringLiteral("address");
    }
    return {};
}

// The comparison is exact and case-sensitive; any other text gives nullopt, which banFrom reads as
// BanKind::Name.
std::optional<BanKind> banKindFromText(const QString &text)
{
    if (text == QLatin1String("name"))
        return BanKind::Name;
    if (text == QLatin1String("machine"))
        return BanKind::Machine;
    if (text == QLatin1String("address"))
        return BanKind::Address;
    return std::nullopt;
}

// Starts with kSettingSlots null strings and fills only the slots below; the rest are stored as ""
// through bindable. Slot 6 is today's local date and slot 7 the same date a year later, both as
// dd/MM/yyyy. Slot 44 is written, so kSettingSlots must be at least 45.
QStringList defaultSettings(int room)
{
    QStringList s;
    for (int i = 0; i < kSettingSlots; ++i)
        s << QString();
    const QDate today = QDate::currentDate();
    // Slots 0 and 1 both name the room by its number, and slot 5 holds the number as text.
    s[0] = QStringLiteral("غرفة %1").arg(room);
    s[1] = QStringLiteral("Room %1").arg(room);
    s[2] = QStringLiteral("Tarnelo");
    s[4] = QStringLiteral("100");
    s[5] = QString::number(room);
    s[6] = today.toString(QStringLiteral("dd/MM/yyyy"));
    s[7] = today.addYears(1).toString(QStringLiteral("dd/MM/yyyy"));
    s[8] = QStringLiteral("100");
    s[9] = QStringLiteral("20");
    s[10] = QStringLiteral("10");
    s[11] = QStringLiteral("5");
    // Room style 9.
    s[14] = colourText("#9FCFFF");
    s[15] = colourText("#0F87FF");
    s[16] = colourText("#71B8FF");
    s[17] = colourText("#003264");
    s[18] = colourText("#0000A0");
    s[19] = QStringLiteral("9");
    s[20] = QStringLiteral("0");
    // %NAME% is kept literally; nothing in this file substitutes it.
    s[22] = QStringLiteral("أهلا وسهلا %NAME%↕↕↕Welcome %NAME%");
    s[23] = QStringLiteral("0");
    s[24] = QStringLiteral("60");
    s[25] = QStringLiteral("120");
    s[26] = QStringLiteral("180");
    s[27] = QStringLiteral("240");
    s[28] = QStringLiteral("300");
    s[29] = QStringLiteral("0");
    s[30] = QStringLiteral("1");
    // Slots 31 to 35 inclusive all start as "1".
    for (int i = 31; i <= 35; ++i)
        s[i] = QStringLiteral("1");
    s[36] = QStringLiteral("0");
    s[37] = QStringLiteral("0");
    s[38] = QStringLiteral("1");
    s[39] = QStringLiteral("1");
    s[42] = QStringLiteral("0");
    s[44] = QStringLiteral("0");
    return s;
}

// Only the connection name is set here, as "tarnelo-store-" plus the counter's value; no database
// is registered until open or openReadOnly.
Store::Store() : m_connection(QStringLiteral("tarnelo-store-%1").arg(g_connections.fetchAndAddRelaxed(1))) {}

Store::~Store()
{
    {
        // database(name, false) fetches the handle without opening a closed connection. The inner
        // block ends this handle before removeDatabase, which Qt requires to be called with no
        // handle to the connection still alive.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    // The name is missing when neither open nor openReadOnly was ever called.
    if (QSqlDatabase::contains(m_connection))
        QSqlDatabase::removeDatabase(m_connection);
}

bool Store::open(const QString &path, QString *error)
{
    m_path = path;
    // The file holds passwords: it is made, or kept, readable by the service's own only.
    if (!prepareDatabaseFile(path, &m_lastError)) {
        if (error)
            *error = QStringLiteral("cannot open the database %1: %2").arg(path, m_lastError);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Waits for the other process's transaction instead of failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    bool ok = db.open();
    if (!ok)
        m_lastError = db.lastError().text();
    // WAL lets the admin command line read and write while the service runs; a
    // committed transaction survives the process being killed.
    ok = ok && exec(QStringLiteral("PRAGMA journal_mode=WAL")) && exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
         exec(QStringLiteral("PRAGMA foreign_keys=ON")) && migrate();
    if (!ok && error)
        *error = QStringLiteral("cannot open the database %1: %2").arg(path, m_lastError);
    return ok;
}

bool Store::openReadOnly(const QString &path, QString *error)
{
    m_path = path;
    // Records the reason in both m_lastError and *error and returns false, so each check below can
    // end the call in one statement.
    auto fail = [&](const QString &why) {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    };
    // SQLite would create a missing file even for reading; it is checked first.
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no database at %1").arg(path));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return fail(QStringLiteral("cannot open the database %1: %2").arg(path, db.lastError().text()));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        return fail(QStringLiteral("cannot read the database %1: %2").arg(path, q.lastError().text()));
    const int version = q.value(0).toInt();
    // 0 is SQLite's value for a file no schema was ever written to; migrate would fill it, but
    // here that would be a write.
    if (version == 0)
        return fail(QStringLiteral("%1 is not a tarnelo-service database").arg(path));
    if (version > kSchemaVersion)
        return fail(
            QStringLiteral("the database %1 was written by a newer version (schema %2)").arg(path).arg(version));
    // An older schema cannot be read safely without upgrading it, which is a write.
    if (version < kSchemaVersion)
        return fail(QStringLiteral("the database %1 has schema %2, this program reads %3; a command that changes it "
                                   "or the service brings it up to date")
                        .arg(path)
                        .arg(version)
                        .arg(kSchemaVersion));
    return true;
}

// On any failure false is returned with the reason in m_lastError. If VACUUM INTO fails, the file
// just made is deleted, so a failed backup leaves no partial copy.
bool Store::backupTo(const QString &target)
{
    if (!createPrivateFile(target, &m_lastError))
        return false;
    // VACUUM INTO fills the empty file made above and keeps its mode.
    if (exec(QStringLiteral("VACUUM INTO ?"), {target}))
        return true;
    QFile::remove(target);
    return false;
}

// Binds values in order to the positional ? marks, each through bindable, and discards any result
// rows, so it serves statements whose output is not read. Both a failed prepare and a failed run
// return false with the driver text in m_lastError.
bool Store::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

// work returns false to abort. Calling transaction again from inside work makes the inner BEGIN
// fail, since SQLite does not nest transactions.
bool Store::transaction(const std::function<bool()> &work)
{
    // BEGIN IMMEDIATE takes the write lock up front, so two processes never deadlock
    // upgrading read locks.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    if (!work()) {
        // ROLLBACK's own failure would overwrite m_lastError; the work's reason is saved and put
        // back so the caller sees why the work failed.
        const QString why = m_lastError;
        exec(QStringLiteral("ROLLBACK"));
        m_lastError = why;
        return false;
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        // m_lastError keeps COMMIT's message unless this ROLLBACK fails too.
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

// A file at version 0 gets kSchema then kSchema2, and one at version 1 gets kSchema2 only; both
// end at 2. Everything, including the new user_version, runs in one transaction, so a failed step
// leaves the file at its old version and the next open retries the same upgrade.
bool Store::migrate()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    const int version = q.value(0).toInt();
    q.finish();
    if (version > kSchemaVersion) {
        m_lastError = QStringLiteral("the database was written by a newer version (schema %1)").arg(version);
        return false;
    }
    if (version == kSchemaVersion)
        return true;
    return transaction([this, version] {
        if (version < 1)
            for (const char *sql : kSchema)
                if (!exec(QString::fromLatin1(sql)))
                    return false;
        for (const char *sql : kSchema2)
            if (!exec(QString::fromLatin1(sql)))
                return false;
        return exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion));
    });
}

// The numbers are read in full before room() runs its own queries. A room deleted between the two
// steps is skipped, and a failed first query gives an empty list, the same as a file with no
// rooms.
QList<RoomInfo> Store::rooms() const
{
    QList<RoomInfo> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.exec(QStringLiteral("SELECT number FROM rooms ORDER BY number")))
        return result;
    QList<int> numbers;
    while (q.next())
        numbers << q.value(0).toInt();
    for (int n : numbers)
        if (auto r = room(n))
            result << *r;
    return result;
}

// The list always has kSettingSlots entries: slots with no stored row stay null, stored slots
// outside the range are ignored, and a failed settings query still returns the room with every
// slot null. The port is truncated to 16 bits.
std::optional<RoomInfo> Store::room(int number) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT control_port FROM rooms WHERE number = ?"));
    q.addBindValue(number);
    if (!q.exec() || !q.next())
        return std::nullopt;
    RoomInfo info;
    info.number = number;
    info.controlPort = quint16(q.value(0).toUInt());
    for (int i = 0; i < kSettingSlots; ++i)
        info.settings << QString();
    q.finish();
    q.prepare(QStringLiteral("SELECT slot, value FROM room_settings WHERE room = ?"));
    q.addBindValue(number);
    if (q.exec()) {
        while (q.next()) {
            const int slot = q.value(0).toInt();
            if (slot >= 0 && slot < kSettingSlots)
                info.settings[slot] = q.value(1).toString();
        }
    }
    return info;
}

// Overrides outside 0 … kSettingSlots-1 are dropped without error. Every slot gets a row, so each
// room has a full set. An existing number fails on the primary key and the transaction removes
// anything already inserted.
bool Store::addRoom(int number, quint16 controlPort, const QMap<int, QString> &settings)
{
    QStringList values = defaultSettings(number);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        if (it.key() >= 0 && it.key() < kSettingSlots)
            values[it.key()] = it.value();
    return transaction([&] {
        if (!exec(QStringLiteral("INSERT INTO rooms (number, control_port) VALUES (?, ?)"), {number, controlPort}))
            return false;
        for (int i = 0; i < kSettingSlots; ++i)
            if (!exec(QStringLiteral("INSERT INTO room_settings (room, slot, value) VALUES (?, ?, ?)"),
                      {number, i, values[i]}))
                return false;
        return true;
    });
}

// Deleting the rooms row cascades to settings, accounts and room passwords; bans and mutes carry
// no foreign key and are deleted here. Login history is kept. A number with no room still returns
// true.
bool Store::removeRoom(int number)
{
    return transaction([&] {
        return exec(QStringLiteral("DELETE FROM rooms WHERE number = ?"), {number}) &&
               exec(QStringLiteral("DELETE FROM bans WHERE room = ?"), {number}) &&
               exec(QStringLiteral("DELETE FROM mutes WHERE room = ?"), {number});
    });
}

bool Store::setRoomPort(int number, quint16 controlPort)
{
    return transaction([&] {
        return exec(QStringLiteral("UPDATE rooms SET control_port = ? WHERE number = ?"), {controlPort, number});
    });
}

// INSERT OR REPLACE on the key (room, slot) overwrites one slot at a time and leaves the others
// alone. Keys out of range are skipped; for an unknown room the foreign key fails and no slot is
// written.
bool Store::setSettings(int room, const QMap<int, QString> &values)
{
    return transaction([&] {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key() < 0 || it.key() >= kSettingSlots)
                continue;
            if (!exec(QStringLiteral("INSERT OR REPLACE INTO room_settings (room, slot, value) VALUES (?, ?, ?)"),
                      {room, it.key(), it.value()}))
                return false;
        }
        return true;
    });
}

namespace {
// Reads columns by position, so it must match the order of kAccountColumns.
Account accountFrom(const QSqlQuery &q)
{
    Account a;
    a.id = q.value(0).toLongLong();
    a.room = q.value(1).toInt();
    a.name = q.value(2).toString();
    a.rank = q.value(3).toInt();
    a.privileges = q.value(4).toString();
    a.password = q.value(5).toString();
    a.machineLock = q.value(6).toString();
    a.badge = q.value(7).toInt();
    return a;
}
const QString kAccountColumns = QStringLiteral("id, room, name, rank, privileges, password, machine_lock, badge");
} // namespace

// name is compared under the column's NOCASE collation, so asking for "abc" finds an account
// stored as "ABC".
std::optional<Account> Store::account(int room, const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE room = ? AND name = ?").arg(kAccountColumns));
    q.addBindValue(room);
    q.addBindValue(bindable(name));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return accountFrom(q);
}

QList<Account> Store::accounts(int room) const
{
    QList<Account> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Ordered by id, which is the order the accounts were added in.
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE room = ? ORDER BY id").arg(kAccountColumns));
    q.addBindValue(room);
    if (q.exec())
        while (q.next())
            result << accountFrom(q);
    return result;
}

// On success the new row id is written back into account.id; on failure the id is left as it was.
// A name already in the room in any case fails on UNIQUE (room, name).
bool Store::addAccount(Account &account)
{
    return transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("INSERT INTO accounts (room, name, rank, privileges, password, machine_lock, badge)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant &v : QVariantList{account.room, account.name, account.rank, account.privileges,
                                              account.password, account.machineLock, account.badge})
            q.addBindValue(bindable(v));
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        account.id = q.lastInsertId().toLongLong();
        return true;
    });
}

// The row is found by id alone, so the room cannot be changed here. Renaming to a name already
// used in the room fails on the UNIQUE constraint.
bool Store::updateAccount(const Account &a)
{
    return transaction([&] {
        return exec(QStringLiteral("UPDATE accounts SET name = ?, rank = ?, privileges = ?, password = ?,"
                                   " machine_lock = ?, badge = ? WHERE id = ?"),
                    {a.name, a.rank, a.privileges, a.password, a.machineLock, a.badge, a.id});
    });
}

// false both when the delete fails and when no account matched; m_lastError is set only in the
// first case.
bool Store::removeAccount(int room, const QString &name)
{
    bool removed = false;
    const bool ok = transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("DELETE FROM accounts WHERE room = ? AND name = ?"));
        q.addBindValue(room);
        q.addBindValue(name);
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        removed = q.numRowsAffected() > 0;
        return true;
    });
    return ok && removed;
}

// An empty password never matches. When several ranks share one password, MAX gives the highest:
// ranks 2 and 5 both set to the same text give 5. No matching row makes MAX return NULL, which
// gives nullopt.
std::optional<int> Store::rankForRoomPassword(int room, const QString &password) const
{
    if (password.isEmpty())
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT MAX(rank) FROM room_passwords WHERE room = ? AND password = ?"));
    q.addBindValue(room);
    q.addBindValue(password);
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toInt();
}

// An empty password deletes the rank's row, so an empty password is never stored, which keeps it
// in step with rankForRoomPassword refusing empty input.
bool Store::setRoomPassword(int room, int rank, const QString &password)
{
    return transaction([&] {
        if (password.isEmpty())
            return exec(QStringLiteral("DELETE FROM room_passwords WHERE room = ? AND rank = ?"), {room, rank});
        return exec(QStringLiteral("INSERT OR REPLACE INTO room_passwords (room, rank, password) VALUES (?, ?, ?)"),
                    {room, rank, password});
    });
}

// Keyed by rank, so the map iterates from the lowest rank up.
QMap<int, QString> Store::roomPasswords(int room) const
{
    QMap<int, QString> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT rank, password FROM room_passwords WHERE room = ?"));
    q.addBindValue(room);
    if (q.exec())
        while (q.next())
            result.insert(q.value(0).toInt(), q.value(1).toString());
    return result;
}

// name is the NOCASE primary key, so any case finds the row. A stored empty password returns ""
// rather than nullopt.
std::optional<QString> Store::registeredNamePassword(const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT password FROM registered_names WHERE name = ?"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// REPLACE on the NOCASE key replaces a row whose name differs only in case, storing the new
// spelling with the new password.
bool Store::setRegisteredName(const QString &name, const QString &password)
{
    return transaction([&] {
        return exec(QStringLiteral("INSERT OR REPLACE INTO registered_names (name, password) VALUES (?, ?)"),
                    {name, password});
    });
}

bool Store::removeRegisteredName(const QString &name)
{
    return transaction([&] { return exec(QStringLiteral("DELETE FROM registered_names WHERE name = ?"), {name}); });
}

QMap<QString, QString> Store::registeredNames() const
{
    QMap<QString, QString> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (q.exec(QStringLiteral("SELECT name, password FROM registered_names")))
        while (q.next())
            result.insert(q.value(0).toString(), q.value(1).toString());
    return result;
}

// Returns the new row id, or 0 when the insert failed, because the transaction's result is not
// checked. A created time of 0 is replaced by the current time in seconds.
qint64 Store::addBan(const Ban &ban)
{
    qint64 id = 0;
    transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("INSERT INTO bans (room, kind, value, expires, reason, by_name, created, target,"
                                 " shown_address, country, hdd, cpu) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const qint64 created = ban.created ? ban.created : QDateTime::currentSecsSinceEpoch();
        for (const QVariant &v :
             QVariantList{ban.room, banKindText(ban.kind), ban.value, ban.expires, ban.reason, ban.byName, created,
                          ban.target, ban.shownAddress, ban.country, ban.hdd, ban.cpu})
            q.addBindValue(bindable(v));
        if (!q.exec()) {
            m_lastError = q.lastError().text();
            return false;
        }
        id = q.lastInsertId().toLongLong();
        return true;
    });
    return id;
}

// false both when the delete fails and when no ban has that id.
bool Store::removeBan(qint64 id)
{
    bool removed = false;
    const bool ok = transaction([&] {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        q.prepare(QStringLiteral("DELETE FROM bans WHERE id = ?"));
        q.addBindValue(id);
        if (!q.exec())
            return false;
        removed = q.numRowsAffected() > 0;
        return true;
    });
    return ok && removed;
}

namespace {
// Columns by position, matching kBanColumns; a kind text that is not recognised is read as a name
// ban.
Ban banFrom(const QSqlQuery &q)
{
    Ban b;
    b.id = q.value(0).toLongLong();
    b.room = q.value(1).toInt();
    b.kind = banKindFromText(q.value(2).toString()).value_or(BanKind::Name);
    b.value = q.value(3).toString();
    b.expires = q.value(4).toLongLong();
    b.reason = q.value(5).toString();
    b.byName = q.value(6).toString();
    b.created = q.value(7).toLongLong();
    b.target = q.value(8).toString();
    b.shownAddress = q.value(9).toString();
    b.country = q.value(10).toString();
    b.hdd = q.value(11).toString();
    b.cpu = q.value(12).toString();
    return b;
}
const QString kBanColumns = QStringLiteral(
    "id, room, kind, value, expires, reason, by_name, created, target, shown_address, country, hdd, cpu");
} // namespace

// Without a room every ban is listed, room-wide ones included; with a room only rows of that exact
// number come back, so room 0 bans are not included.
QList<Ban> Store::bans(std::optional<int> room) const
{
    QList<Ban> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (room) {
        q.prepare(QStringLiteral("SELECT %1 FROM bans WHERE room = ? ORDER BY id").arg(kBanColumns));
        q.addBindValue(*room);
    } else {
        q.prepare(QStringLiteral("SELECT %1 FROM bans ORDER BY id").arg(kBanColumns));
    }
    if (q.exec())
        while (q.next())
            result << banFrom(q);
    return result;
}

// Bans of room 0 apply in every room, and expires 0 never expires; otherwise a ban counts only
// while expires is later than now. Name bans match case-insensitively, while machine and address
// bans match exactly and never on an empty stored value. ORDER BY room puts room 0 first: in room
// 7, a room-0 name ban is returned ahead of an older room-7 machine ban.
std::optional<Ban> Store::findBan(int room, const QString &name, const QString &machine, const QString &address,
                                  qint64 now) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT %1 FROM bans WHERE (room = ? OR room = 0) AND (expires = 0 OR expires > ?) AND ("
                             "(kind = 'name' AND value = ? COLLATE NOCASE) OR (kind = 'machine' AND value = ? AND"
                             " value <> '') OR (kind = 'address' AND value = ? AND value <> ''))"
                             " ORDER BY room, id LIMIT 1")
                  .arg(kBanColumns));
    // The binding order room, now, name, machine, address follows the order of the ? marks in the
    // query above.
    for (const QVariant &v : QVariantList{room, now, name, machine, address})
        q.addBindValue(bindable(v));
    if (!q.exec() || !q.next())
        return std::nullopt;
    return banFrom(q);
}

// There is one row per (room, machine). When m.any() is false the row is deleted instead of
// stored. parts holds four "1"/"0" characters in the order text, private, microphone, camera, so a
// text and microphone mute is stored as "1010".
bool Store::setMute(const StoredMute &m)
{
    return transaction([&] {
        if (!m.any())
            return exec(QStringLiteral("DELETE FROM mutes WHERE room = ? AND machine = ?"), {m.room, m.machine});
        const QString parts = QString::fromLatin1(m.text ? "1" : "0") + QLatin1String(m.priv ? "1" : "0") +
                              QLatin1String(m.mic ? "1" : "0") + QLatin1String(m.cam ? "1" : "0");
        return exec(QStringLiteral("INSERT OR REPLACE INTO mutes (room, machine, name, parts, until_ms)"
                                   " VALUES (?, ?, ?, ?, ?)"),
                    {m.room, m.machine, m.name, parts, m.untilMs});
    });
}

// untilMs 0 never expires. An expired row, untilMs > 0 and nowMs at or past it, is deleted on this
// read and reported as no mute; that delete runs outside a transaction and its result is ignored.
// A parts text shorter than four characters leaves the missing parts false.
std::optional<StoredMute> Store::mute(int room, const QString &machine, qint64 nowMs)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name, parts, until_ms FROM mutes WHERE room = ? AND machine = ?"));
    q.addBindValue(room);
    q.addBindValue(bindable(machine));
    if (!q.exec() || !q.next())
        return std::nullopt;
    StoredMute m;
    m.room = room;
    m.machine = machine;
    m.name = q.value(0).toString();
    const QString parts = q.value(1).toString();
    m.text = parts.mid(0, 1) == QLatin1String("1");
    m.priv = parts.mid(1, 1) == QLatin1String("1");
    m.mic = parts.mid(2, 1) == QLatin1String("1");
    m.cam = parts.mid(3, 1) == QLatin1String("1");
    m.untilMs = q.value(2).toLongLong();
    // Ends the select before the DELETE below runs on the same connection.
    q.finish();
    if (m.untilMs > 0 && nowMs >= m.untilMs) {
        exec(QStringLiteral("DELETE FROM mutes WHERE room = ? AND machine = ?"), {room, machine});
        return std::nullopt;
    }
    return m;
}

// An at of 0 is replaced by the current time in seconds. lastLogin and namesFrom only look at rows
// whose result is "ok".
bool Store::recordLogin(const LoginRecord &r)
{
    return transaction([&] {
        return exec(
            QStringLiteral("INSERT INTO login_history (at, room, name, address, machine, rank, result)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {r.at ? r.at : QDateTime::currentSecsSinceEpoch(), r.room, r.name, r.address, r.machine, r.rank, r.result});
    });
}

namespace {
// A row of "SELECT at, room, name, address, machine, rank, result FROM login_history".
LoginRecord loginRecordFrom(const QSqlQuery &q)
{
    LoginRecord r;
    r.at = q.value(0).toLongLong();
    r.room = q.value(1).toInt();
    r.name = q.value(2).toString();
    r.address = q.value(3).toString();
    r.machine = q.value(4).toString();
    r.rank = q.value(5).toInt();
    r.result = q.value(6).toString();
    return r;
}
} // namespace

// Newest first by id, not by at, since an earlier time may be recorded after a later one. A
// negative limit makes SQLite return every row.
QList<LoginRecord> Store::loginHistory(int room, int limit) const
{
    QList<LoginRecord> result;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT at, room, name, address, machine, rank, result FROM login_history"
                             " WHERE room = ? ORDER BY id DESC LIMIT ?"));
    q.addBindValue(room);
    q.addBindValue(limit);
    if (q.exec()) {
        while (q.next()) {
            result << loginRecordFrom(q);
        }
    }
    return result;
}

// The latest successful login of the name in the room, with the name compared under NOCASE.
std::optional<LoginRecord> Store::lastLogin(int room, const QString &name) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT at, room, name, address, machine, rank, result FROM login_history"
                             " WHERE room = ? AND name = ? COLLATE NOCASE AND result = 'ok' ORDER BY id DESC LIMIT 1"));
    q.addBindValue(room);
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return loginRecordFrom(q);
}

// Names that logged in successfully from one machine or address, each with the highest rank
// recorded for it, grouped case-insensitively so different spellings of one name form a single
// entry. Name bans and an empty value give an empty map. Only the fixed column name and the room
// clause are formatted into the SQL; value is bound. Without a room, every room's history is
// searched.
QMap<QString, int> Store::namesFrom(std::optional<int> room, BanKind kind, const QString &value) const
{
    QMap<QString, int> names;
    if (value.isEmpty() || kind == BanKind::Name)
        return names;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(QStringLiteral("SELECT name, MAX(rank) FROM login_history WHERE %1 = ? AND result = 'ok'%2"
                             " GROUP BY name COLLATE NOCASE")
                  .arg(kind == BanKind::Machine ? QStringLiteral("machine") : QStringLiteral("address"),
                       room ? QStringLiteral(" AND room = ?") : QString()));
    // value is bound before the room because its ? comes first in the query.
    q.addBindValue(value);
    if (room)
        q.addBindValue(*room);
    if (q.exec())
        while (q.next())
            names.insert(q.value(0).toString(), q.value(1).toInt());
    return names;
}

} // namespace tarnelo::service
