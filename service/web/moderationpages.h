#pragma once
// The ban list pages: "getBlock.php?room=N&type=ID" (machine bans) and "&type=IP"
// (address bans), one ban per line in the row format the ban lists read. Only staff in
// the room with the ban-list privilege read them, and machines and addresses show
// opaque, as the room's user list shows them; an unban or a ban from a row carries
// them back and the service takes the real ones.

#include <QString>
#include <functional>

#include "store.h"
#include "webserver.h"

namespace tarnelo::service {

// One ban as a row: "<0>" id "<1>" name "<2>" address "<3>" country "<4>" banned by
// "<5>" date "<6>" hdd "<7>" cpu "<8>" remaining seconds ("-1" for ever) "<9>".
QString banRow(const Ban &ban, qint64 nowSecs);
// The page text of a room's bans in force of one kind, oldest first.
QString banListPage(const Store &store, int room, BanKind kind, qint64 nowSecs);

class RoomServer;

void registerModerationPages(WebServer &web, const Store &store, const QString &root,
                             std::function<RoomServer *(int)> room);

} // namespace tarnelo::service
