/*
 * A page is granted when some user now in the room shares the peer's plain address, has rank 2 or
 * more and holds the page's privilege; a missing room grants nothing.
 */
#include "pageaccess.h"

#include "linerules.h"
#include "roomserver.h"
#include "voicerelay.h"

namespace tarnelo::service {

bool staffMayRead(const RoomServer *room, const QHostAddress &peer, int privilege)
{
    if (!room)
        return false;
    const QString address = plainAddress(peer).toString();
    for (const UserState *u : room->users())
        if (u->address == address && u->rank >= 2 && hasPrivilege(*u, privilege))
            return true;
    return false;
}

} // namespace tarnelo::service
