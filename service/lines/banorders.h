#pragma once
// What a ban or mute order may do, judged by the service's own records rather than by
// what the order claims: how long it lasts, which machine or address it takes, and
// whose that machine or address is.
#include "store.h"

#include <QString>
#include <optional>

namespace tarnelo::service {

class RoomServer;
struct UserState;

// The longest timed ban or mute: ten years.
inline constexpr qint64 kMaxOrderSeconds = 10LL * 365 * 24 * 3600;

// The seconds of an order: "-1" is for ever (returned as -1); any other whole number
// is kept within 1 .. kMaxOrderSeconds; anything else is refused (nothing).
std::optional<qint64> orderSeconds(const QString &text);

// A timed ban or mute as it goes to the room: with the seconds the service applies.
QString withOrderSeconds(const QString &token, QString line);

// The real machine or address of a named user: of the user in the room now, else of
// the name's last login here. Nothing when the service has no record of the name.
std::optional<QString> recordedValue(RoomServer &s, const QString &name, BanKind kind);

// The highest rank of anybody a machine or address belongs to: users in the room now,
// the accounts bound to the machine, and every name that logged in from it (at the
// rank of its account when it still has one, else the rank it had then). `room`
// nothing: the logins of every room count. The name `except` (the moderator's own)
// does not count: banning oneself takes nothing from anybody above.
std::optional<int> highestRankFrom(RoomServer &s, std::optional<int> room, BanKind kind, const QString &value,
                                   const QString &except);

// Whether `moderator` may ban that machine or address.
bool mayBan(RoomServer &s, const UserState &moderator, std::optional<int> room, BanKind kind, const QString &value);

} // namespace tarnelo::service
