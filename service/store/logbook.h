#pragma once
// What the room's staff read about the room: the login history (who came, from where,
// when, for how long, from which machine), the administration report (which staff
// member did what to whom) and the users' public profiles. Kept in the service's
// SQLite file next to the store's tables, on a connection of its own; the history
// here is the room's page, which its owner may clear, apart from the store's record
// of every login attempt, which the bans rely on.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <utility>

namespace tarnelo::service {

struct UserState;

// Action codes of the administration report.
namespace report {
inline constexpr int UnMute = 0;
inline constexpr int AddAccount = 1;
inline constexpr int EditAccount = 2;
inline constexpr int DeleteAccount = 3;
inline constexpr int DesignSettings = 4;
inline constexpr int UnblockMachine = 5;
inline constexpr int BlockMachine = 6;
inline constexpr int UnblockAddress = 7;
inline constexpr int BlockAddress = 8;
inline constexpr int Mute = 9;
inline constexpr int VoiceSettings = 10;
inline constexpr int WebcamSettings = 11;
inline constexpr int EmoticonSettings = 12;
inline constexpr int PrivateSettings = 13;
inline constexpr int AdvancedSettings = 14;
inline constexpr int Kick = 15;
} // namespace report

struct HistoryRow {
    qint64 id = 0;
    QString name;
    QString address;
    QString machine;
    QString uuid;
    int country = 0;
    int rank = 0;
    qint64 loginAt = 0;  // seconds since the epoch
    qint64 logoutAt = 0; // 0: still in the room
};

struct ReportRow {
    qint64 id = 0;
    QString administrator;
    int code = 0;
    QString appliedOn;
    qint64 at = 0;
};

// Whose profile and counters a row is. A room's account is that room's alone: room B
// may create an account of any name, and what its holder writes must not show in
// room A under A's account of the same name. A registered name has one password in
// every room, so it has one profile everywhere.
namespace scope {
inline constexpr int EveryRoom = 0; // a registered name
// Rows from before profiles belonged to a room whose owner could not be told (a name
// with accounts in several rooms, or in none any more): kept, shown nowhere.
inline constexpr int Unclaimed = -1;
} // namespace scope

// The texts of a profile, fields 01 … 15 of the profile page (index 0 unused).
struct Profile {
    QString name;
    QStringList fields;
    int visits = 0;
};

class LogBook {
public:
    LogBook();
    ~LogBook();
    LogBook(const LogBook &) = delete;
    LogBook &operator=(const LogBook &) = delete;

    bool open(const QString &path, QString *error = nullptr);

    // The id of the new history entry, 0 when it could not be written.
    qint64 loginStarted(int room, const UserState &user, qint64 at);
    void loginEnded(qint64 id, qint64 at);
    bool addReport(int room, const QString &administrator, int code, const QString &appliedOn, qint64 at);

    int historyCount(int room) const;
    int reportCount(int room) const;
    // Newest first; `offset` entries skipped.
    QList<HistoryRow> history(int room, int offset, int count) const;
    QList<ReportRow> reports(int room, int offset, int count) const;
    bool clearHistory(int room);
    bool clearReport(int room);

    // Profiles and counters by owner: `scope` is a room number, or scope::EveryRoom.
    std::optional<Profile> profile(int scope, const QString &name) const; // name ignoring case
    QList<QString> profileNames(int scope) const;
    bool saveProfile(int scope, const QString &name, const QStringList &fields); // keeps the visits
    void countVisit(int scope, const QString &name);
    // Seconds the name has spent in the room (in every room for scope::EveryRoom), by
    // the history (a stay still going counts up to `now`).
    qint64 presenceSeconds(int scope, const QString &name, qint64 now) const;
    // Seconds the name has spoken (holding the microphone or beside the holder), over
    // every turn that has ended.
    void addTalkSeconds(int scope, const QString &name, qint64 seconds);
    qint64 talkSeconds(int scope, const QString &name) const;

    // Which room's session at `address` last asked for the profile of `name` (the
    // client announces each view of another user's profile on its control connection
    // just before it loads the page): lets the page tell rooms apart when one address
    // is in several. Kept in memory for a minute.
    void noteProfileView(const QString &address, int room, const QString &name, qint64 nowMs);
    // The room and the name of the address's last view, if it is that recent.
    std::optional<std::pair<int, QString>> lastProfileView(const QString &address, qint64 nowMs) const;

    // Inserts many history entries in one transaction (for figures and tests).
    bool addHistoryBulk(int room, const QList<HistoryRow> &rows);

private:
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    int count(const QString &table, int room) const;
    bool moveProfilesToRooms();

    struct View {
        int room = 0;
        QString name;
        qint64 atMs = 0;
    };
    QString m_connection;
    QHash<QString, View> m_views; // by address
};

} // namespace tarnelo::service
