#pragma once
// The moderation orders a moderator's client writes (kick, ban, mute, unban, the
// server-wide ban, clearing the text for all), the durations the dialogs offer, the
// colour of a target's name by rank, and the rows of the ban lists.

#include <QList>
#include <QString>
#include <QStringList>

namespace tarnelo::admin {

// The user a dialog or an order acts on, taken from a user list row, a ban list row
// or a login history row.
struct ModerationTarget {
    QString name, icon, rank, hdd, cpu, ip, country;
};

// Who sends: the own name, the current room and the own machine identifier.
struct Sender {
    QString own, room, machine;
};

enum class BanKind { Machine, Address };

struct Duration {
    QString seconds;
};
// The eight durations, from 15 minutes to for ever ("-1"), in the order the dialogs
// list them (their captions are the language tables' duration items).
const QList<Duration> &durations();
// The seconds of a list position; position 0 for anything out of range.
QString durationSeconds(int position);

struct MuteParts {
    bool text = true, priv = true, voice = true, webcam = true;
};

QString kickLine(const ModerationTarget &t, const Sender &s);
QString unmuteLine(const ModerationTarget &t, const Sender &s);
// `present` false: the user is not in the room ("OF" lines, always for ever).
QString banLine(BanKind kind, bool present, const ModerationTarget &t, const Sender &s, const QString &seconds);
QString muteLine(const ModerationTarget &t, const Sender &s, const QString &seconds, const MuteParts &parts);
QString unbanLine(BanKind kind, const ModerationTarget &t, const Sender &s);
QString serverBanLine(const ModerationTarget &t, const Sender &s);
QString clearTextLine(const Sender &s);

struct TargetStyle {
    quint32 rgb = 0; // 0xRRGGBB
    bool bold = false;
};
TargetStyle targetStyle(const QString &rank);

// One row of a ban list reply.
struct BanRow {
    QString id, name, ip, country, bannedBy, date, hdd, cpu, remain;
};
// The rows of a reply, newest (last line) first; lines without a ban id are skipped.
QList<BanRow> parseBanList(const QString &pageText);
// The address of a ban list page.
QString banListPath(const QString &room, const QString &stamp, BanKind kind);

} // namespace tarnelo::admin
