#pragma once
// The service's side of the room's administration lines that concern records:
// clearing the login history and the administration report, saving profiles,
// changing passwords, votes (each user's answer counts once per vote) and broadcasts
// for staff only; and which relayed orders go into the administration report.
#include <QString>
#include <optional>

namespace tarnelo::service {

class RoomServer;
class Store;
struct ClientConnection;

struct ReportEntry {
    int code = 0;
    QString appliedOn;
};
// The report entry of a relayed line, if its token is an administration action.
// Account changes are not relayed: the account lines record them once they are stored.
std::optional<ReportEntry> reportEntry(const QString &token, const QString &line, const QString &target);

// Whose profile and counters a user's are: a registered name's own in every room
// (scope::EveryRoom), anybody else's in the room they are in.
int profileScope(const Store &store, int room, const QString &name);

namespace act {
bool clearLog(RoomServer &s, ClientConnection &c, const QString &line);
bool clearReport(RoomServer &s, ClientConnection &c, const QString &line);
bool saveProfile(RoomServer &s, ClientConnection &c, const QString &line);
// Notes which room a view of a profile comes from, for the page that follows.
bool profileViewed(RoomServer &s, ClientConnection &c, const QString &line);
bool accountPassword(RoomServer &s, ClientConnection &c, const QString &line);
bool rankPassword(RoomServer &s, ClientConnection &c, const QString &line);
bool masterPassword(RoomServer &s, ClientConnection &c, const QString &line);
bool voteOpened(RoomServer &s, ClientConnection &c, const QString &line);
bool voteAnswered(RoomServer &s, ClientConnection &c, const QString &line);
bool voteClosed(RoomServer &s, ClientConnection &c, const QString &line);
bool broadcastByRank(RoomServer &s, ClientConnection &c, const QString &line);
} // namespace act

} // namespace tarnelo::service
