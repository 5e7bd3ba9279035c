#pragma once
// What the service does with each line a logged-in client writes. A line whose token
// is not listed in the rules is dropped: lines the service composes itself (join and
// leave records, account replies, the answer to a raised hand, support notices) and
// lines that carry passwords never travel from one client to another.

#include <QDateTime>
#include <QHash>
#include <session/wire.h>

#include "roomserver.h"

namespace tarnelo::service {

inline qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

inline bool hasPrivilege(const UserState &u, int position)
{
    return position >= 1 && position <= u.privileges.size() && u.privileges.at(position - 1) == u'1';
}

// Rank that the orders over the microphone queue need besides the microphone privilege.
inline constexpr int kMicOrderRank = 2;

struct FieldRef {
    wire::MarkerFn family = nullptr;
    int index = -1;
    bool valid() const { return family != nullptr; }
    QString read(const QString &line) const { return valid() ? wire::field(line, family, index) : QString(); }
};

// Room: everybody in the room; Pair: the sender and the target; Viewers: the sender
// and the viewers the sender (a webcam publisher) granted.
enum class Scope { Room, Pair, Viewers };

using Action = bool (*)(RoomServer &, ClientConnection &, const QString &line);
// The line as the service relays it; empty: drop it.
using Rewrite = QString (*)(const ClientConnection &, const QString &line);

struct LineRule {
    FieldRef room;
    FieldRef sender; // must be the sender's own name
    FieldRef target; // the user the line is about or for
    int privilege = 0;
    int minRank = 0;
    bool outranksTarget = false; // a moderator may only act on lower ranks
    Scope scope = Scope::Room;
    Action before = nullptr; // false: drop the line
    Action after = nullptr;  // runs once the line has been delivered
    Rewrite rewrite = nullptr;
};

// A chat line ("**Msg(All)**", "**Msg(Pri)**") rebuilt with the sender's real rank and
// badge; every value as the clients read it, with markers inside values neutralised.
QString chatLineAsSender(const ClientConnection &c, const QString &line);
// Whether a user may share pictures: only names with a profile (badge 1..7).
inline bool maySharePictures(const UserState &u)
{
    return u.badge >= 1 && u.badge <= 7;
}

// The rule of each token a client may write.
const QHash<QString, LineRule> &lineRules();

} // namespace tarnelo::service
