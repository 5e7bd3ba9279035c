#pragma once
// What the room's staff read about the room: the login history (who came, from where,
// when, for how long, from which machine), the administration report (which staff
// member did what to whom) and the users' public profiles. Kept in the service's
// SQLite file next to the store's tables, on a connection of its own; the history
// here is the room's page, which its owner may clear, apart from the store's record
// of every login attempt, which the bans rely on.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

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

    std::optional<Profile> profile(const QString &name) const; // name ignoring case
    QList<QString> profileNames() const;
    bool saveProfile(const QString &name, const QStringList &fields); // keeps the visits
    void countVisit(const QString &name);
    // Seconds the name has spent in any room, by the history (a stay still going counts
    // up to `now`).
    qint64 presenceSeconds(const QString &name, qint64 now) const;
    // Seconds the name has spoken (holding the microphone or beside the holder), over
    // every turn that has ended.
    void addTalkSeconds(const QString &name, qint64 seconds);
    qint64 talkSeconds(const QString &name) const;

    // Inserts many history entries in one transaction (for figures and tests).
    bool addHistoryBulk(int room, const QList<HistoryRow> &rows);

private:
    bool exec(const QString &sql, const QVariantList &values = {}) const;
    int count(const QString &table, int room) const;

    QString m_connection;
};

} // namespace tarnelo::service
