#pragma once
// Broadcasts, warnings and votes as data: the texts as they are cleaned before
// sending, the lines, and the running tally of the own vote.

#include <QSet>
#include <QString>
#include <array>
#include <optional>

namespace tarnelo::admin {

// The broadcast dialog's send step: double spaces to one and no-break spaces removed
// (`cleaned`, written back into the box), then trimmed and escaped with line breaks as
// "<br>" (`escaped`, also written back). Nothing is sent when `escaped` is empty.
struct BroadcastText {
    QString cleaned;
    QString escaped;
};
BroadcastText broadcastText(const QString &typed);

// "**Pupmsg(Pub)**": message, popup flag, admins-only flag, own name, room.
QString broadcastLine(const QString &message, bool popup, bool adminsOnly, const QString &own, const QString &room);
// "**Pupmsg(pri)**", the warning to one user, laid out like the broadcast with the
// addressee in place of the popup flag and "1" in place of the admins-only flag (a
// warning always shows its window): message, addressee, "1", own name, room.
QString warningLine(const QString &message, const QString &addressee, const QString &own, const QString &room);

// A vote text as sent: double spaces to one, no-break spaces removed, trimmed.
QString voteText(const QString &typed);

struct VoteQuestion {
    QString question;
    QString options[3];
    bool adminsOnly = false;
    QString asker;
    QString room;
};
QString voteSendLine(const VoteQuestion &v);
QString voteAnswerLine(int choice, const QString &asker, const QString &room);
QString voteEndLine(const VoteQuestion &v, const std::array<int, 3> &counts);

// The audience rule of a vote question or result: everybody for flag "0", else only
// ranks other than visitor and member.
bool voteReaches(const QString &audienceFlag, const QString &ownRank);

// The counts of the own running vote. Answers count only while the vote is open.
class VoteTally {
public:
    void open(int maximum);
    void close() { m_open = false; }
    bool isOpen() const { return m_open; }
    int maximum() const { return m_maximum; }
    // Choice "1" … "3" adds one to its count; anything else counts nothing. False when
    // the vote is not open (nothing is counted then).
    bool answer(const QString &choice);
    const std::array<int, 3> &counts() const { return m_counts; }

private:
    bool m_open = false;
    int m_maximum = 0;
    std::array<int, 3> m_counts{};
};

} // namespace tarnelo::admin
