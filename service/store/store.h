#pragma once
// The service's storage: one SQLite file holding rooms with their setting slots,
// accounts, room passwords by rank, registered names, bans and the login history.
// Every write is one transaction that has committed when the call returns, so a
// service killed right after answering a client has lost nothing it answered.
// Several processes may use one file at once (the running service and the admin
// command line); readers always see the latest committed state.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

namespace tarnelo::service {

inline constexpr int kSettingSlots = 53;

// Setting slots the service itself reads.
namespace slot {
inline constexpr int NameArabic = 0;
inline constexpr int NameEnglish = 1;
inline constexpr int Owner = 2;
inline constexpr int Capacity = 4;
inline constexpr int RoomNumber = 5;
inline constexpr int Welcome = 22;
inline constexpr int WhoCanTalk = 23;
inline constexpr int TalkGuests = 24; // 24..28 guests, members, admins, super admins, masters
inline constexpr int WhoCanPublish = 29;
inline constexpr int RoomLock = 42;
inline constexpr int LockReason = 43;
} // namespace slot

struct RoomInfo {
    int number = 0;
    quint16 controlPort = 0; // 0: any free port
    QStringList settings;    // kSettingSlots values as they travel on the wire
};

struct Account {
    qint64 id = 0;
    int room = 0;
    QString name;
    int rank = 1;
    QString privileges;  // 15 characters
    QString password;    // kept readable: the account list shows it to the room's staff
    QString machineLock; // empty: not bound; "add hdd": bind at the next login; else the machine
    int badge = 0;
};

enum class BanKind { Name, Machine, Address };
QString banKindText(BanKind kind);
std::optional<BanKind> banKindFromText(const QString &text);

struct Ban {
    qint64 id = 0;
    int room = 0; // 0: banned from the whole program
    BanKind kind = BanKind::Name;
    QString value;
    qint64 expires = 0; // seconds since the epoch; 0: never
    QString reason;
    QString byName;
    qint64 created = 0;
    // What the ban lists show of the user: the name, the address as the clients saw it,
    // the country id and the two machine identifiers the order carried.
    QString target, shownAddress, country, hdd, cpu;
};

// A mute outlives the connection: kept by room and machine until it ends.
struct StoredMute {
    int room = 0;
    QString machine;
    QString name;
    bool text = false, priv = false, mic = false, cam = false;
    qint64 untilMs = 0; // 0: until a moderator lifts it
    bool any() const { return text || priv || mic || cam; }
};

struct LoginRecord {
    qint64 at = 0;
    int room = 0;
    QString name;
    QString address;
    QString machine;
    int rank = 0;
    QString result; // "ok" or the refusal token
};

// The settings a new room starts with.
QStringList defaultSettings(int room);

class Store {
public:
    Store();
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens (creating and upgrading the schema when needed) the database file.
    bool open(const QString &path, QString *error = nullptr);
    // Opens an existing database for reading only: nothing is created, upgraded or
    // written (a missing file is an error, not a new database).
    bool openReadOnly(const QString &path, QString *error = nullptr);
    QString path() const { return m_path; }
    // A consistent copy of the whole database in a new file `target`, made readable by
    // the service's own user and group only (it holds the passwords too).
    bool backupTo(const QString &target);
    QString lastError() const { return m_lastError; }

    QList<RoomInfo> rooms() const;
    std::optional<RoomInfo> room(int number) const;
    bool addRoom(int number, quint16 controlPort, const QMap<int, QString> &settings = {});
    bool removeRoom(int number);
    bool setRoomPort(int number, quint16 controlPort);
    bool setSettings(int room, const QMap<int, QString> &values);

    std::optional<Account> account(int room, const QString &name) const; // name ignoring case
    QList<Account> accounts(int room) const;
    bool addAccount(Account &account); // fills in the id
    bool updateAccount(const Account &account);
    bool removeAccount(int room, const QString &name);

    // The highest rank whose room password equals `password`.
    std::optional<int> rankForRoomPassword(int room, const QString &password) const;
    bool setRoomPassword(int room, int rank, const QString &password); // empty removes it
    QMap<int, QString> roomPasswords(int room) const;

    std::optional<QString> registeredNamePassword(const QString &name) const;
    bool setRegisteredName(const QString &name, const QString &password);
    bool removeRegisteredName(const QString &name);
    QMap<QString, QString> registeredNames() const;

    qint64 addBan(const Ban &ban); // the new id, 0 on failure
    bool removeBan(qint64 id);
    QList<Ban> bans(std::optional<int> room = std::nullopt) const;
    // The first ban in force at `now` that matches the name (ignoring case), machine or
    // address, for the room or for the whole program (room 0).
    std::optional<Ban> findBan(int room, const QString &name, const QString &machine, const QString &address,
                               qint64 now) const;

    // Stores the mute of a machine; one without any part muted removes it.
    bool setMute(const StoredMute &mute);
    // The mute in force at `nowMs`; an ended one is removed and not returned.
    std::optional<StoredMute> mute(int room, const QString &machine, qint64 nowMs);

    bool recordLogin(const LoginRecord &record);
    QList<LoginRecord> loginHistory(int room, int limit = 100) const;
    // The newest successful login of a name (ignoring case) in a room.
    std::optional<LoginRecord> lastLogin(int room, const QString &name) const;
    // Every name that has logged in from a machine or an address (`kind`), with the
    // highest rank it had then; in one room, or in every room.
    QMap<QString, int> namesFrom(std::optional<int> room, BanKind kind, const QString &value) const;

private:
    bool exec(const QString &sql, const QVariantList &values = {});
    bool migrate();
    bool transaction(const std::function<bool()> &work);

    QString m_connection;
    QString m_path;
    mutable QString m_lastError;
};

} // namespace tarnelo::service
