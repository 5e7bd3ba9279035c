#pragma once
// Who may read a room's record pages. The administration panel fetches them with its
// own browser, which carries no session of the room: the request is known only by the
// address it comes from. A page is served when a user in the room now, at that
// address, may open that page of the panel: rank 2 or more (the panel opens for no
// lower rank) and the page's privilege.
#include <QHostAddress>

namespace tarnelo::service {

class RoomServer;

namespace page {
inline constexpr int BanLists = 7; // "Banned Users"
inline constexpr int History = 8;  // "Log history"
inline constexpr int Report = 15;  // "Administration reports"
} // namespace page

bool staffMayRead(const RoomServer *room, const QHostAddress &peer, int privilege);

} // namespace tarnelo::service
