/*
 * Serves a room's account list as an HTML page, but only to an address where some user of that
 * room has rank 6 or higher, or holds privilege 9 while room setting 38 is "1". Any other address
 * gets a refusal.
 */
#include "accountpages.h"

#include "accountlines.h"
#include "linerules.h"
#include "service.h"
#include "voicerelay.h"

namespace tarnelo::service {

namespace {

bool mayReadAccounts(const RoomServer &room, const QHostAddress &peer)
{
    const QString address = plainAddress(peer).toString();
    const bool mastersMay = room.settings().value(38) == QLatin1String("1");
    // One qualifying user at the address is enough.
    for (const UserState *u : room.users())
        if (u->address == address && (u->rank >= 6 || (mastersMay && hasPrivilege(*u, 9))))
            return true;
    return false;
}

QString accountsPage(const QStringList &lines)
{
    QStringList escaped;
    // Each line is HTML-escaped before the lines are joined inside the pre block.
    for (const QString &line : lines)
        escaped << htmlText(line);
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>accounts</title></head>"
                          "<body><pre>%1</pre></body></html>\n")
        .arg(escaped.join(QLatin1Char('\n')));
}

} // namespace

WebReply accountsReply(const Service &service, const WebRequest &request)
{
    bool ok = false;
    const int number = request.value(QStringLiteral("room")).toInt(&ok);
    // A missing, non-numeric or unknown room gives 404; a known room with no qualifying user at
    // the address gives 403.
    RoomServer *room = ok ? service.room(number) : nullptr;
    if (!room)
        return WebReply::notFound();
    if (!mayReadAccounts(*room, request.peer))
        return {403, "text/plain", "forbidden\n"};
    return WebReply::html(accountsPage(accounts::accountPageLines(service.storeView().accounts(number))));
}

void registerAccountPages(WebServer &web, const Service &service)
{
    // The service is captured by reference, so it must outlive the route.
    web.addRoute(QLatin1Char('/') + kWebRoot + QStringLiteral("/getadmin.php"),
                 [&service](const WebRequest &r) { return accountsReply(service, r); });
}

} // namespace tarnelo::service
