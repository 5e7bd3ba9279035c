/*
 * Serves a room's ban lists as pages of rows. banRow formats one ban and passes machines, BIOS
 * values and addresses through opaqueIds. banListPage keeps the bans of one kind that are still in
 * force and escapes each row. The route checks the query and the requester's staff standing before
 * building the page.
 */
#include "moderationpages.h"

#include "opaqueids.h"
#include "pageaccess.h"
#include "records.h"

#include <QDateTime>

namespace tarnelo::service {

// An expiry of 0 means the ban lasts for ever and shows as "-1". Otherwise the seconds left are
// shown, never below 0: expires 1000 at now 940 gives "60". The date is formatted in local time.
QString banRow(const Ban &ban, qint64 nowSecs)
{
    const QString remain =
        ban.expires == 0 ? QStringLiteral("-1") : QString::number(qMax<qint64>(0, ban.expires - nowSecs));
    const QString date = QDateTime::fromSecsSinceEpoch(ban.created).toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    OpaqueIds &ids = opaqueIds();
    using Kind = OpaqueIds::Kind;
    // The name is the ban's target, else the banned value for a name ban, else empty.
    QString name = ban.target;
    if (name.isEmpty())
        name = ban.kind == BanKind::Name ? ban.value : QString();
    // The hdd column holds the banned machine itself for a machine ban, and otherwise the hdd the
    // ban recorded.
    const QString hdd = ids.conceal(Kind::Machine, ban.kind == BanKind::Machine ? ban.value : ban.hdd);
    const QString cpu = ids.conceal(Kind::Bios, ban.cpu);
    // The address column: the banned address itself, else what the order carried (an
    // opaque or masked value, or a real address that then shows opaque as well).
    QString address = ban.kind == BanKind::Address ? ids.conceal(Kind::Address, ban.value)
                                                   : ids.concealKnown(ban.shownAddress);
    // When concealKnown hands the value back unchanged and it looks like an address, it is
    // concealed here as well.
    if (address == ban.shownAddress && looksLikeAddress(address))
        address = ids.conceal(Kind::Address, address);
    // Nine fields take markers <0>…<8>, and "<9>" closes the row.
    const QStringList fields{QString::number(ban.id), name, address, ban.country, ban.byName, date, hdd, cpu, remain};
    QString row;
    for (int i = 0; i < fields.size(); ++i)
        row += QStringLiteral("<%1>").arg(i) + fields.at(i);
    return row + QStringLiteral("<9>");
}

// A ban is in force when it never expires or expires after nowSecs. Rows keep the order the store
// returns them in.
QString banListPage(const Store &store, int room, BanKind kind, qint64 nowSecs)
{
    QStringList lines;
    for (const Ban &ban : store.bans(room))
        if (ban.kind == kind && (ban.expires == 0 || ban.expires > nowSecs))
            lines << htmlText(banRow(ban, nowSecs));
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>bans</title></head>"
                          "<body><pre>%1</pre></body></html>\n")
        .arg(lines.join(QLatin1Char('\n')));
}

void registerModerationPages(WebServer &web, const Store &store, const QString &root,
                             std::function<RoomServer *(int)> rooms)
{
    // The room must parse as a number, the type must be exactly "ID" or "IP", and a staff user
    // must be present. Any failed check gives the same 404. A room the lookup cannot find reaches
    // staffMayRead as null and is refused.
    web.addRoute(QLatin1Char('/') + root + QStringLiteral("/getBlock.php"), [&store, rooms](const WebRequest &r) {
        bool ok = false;
        const int room = r.value(QStringLiteral("room")).toInt(&ok);
        const QString type = r.value(QStringLiteral("type"));
        if (!ok || (type != QLatin1String("ID") && type != QLatin1String("IP")) ||
            !staffMayRead(rooms(room), r.peer, page::BanLists))
            return WebReply::notFound();
        return WebReply::html(banListPage(store, room,
                                          type == QLatin1String("ID") ? BanKind::Machine : BanKind::Address,
                                          QDateTime::currentSecsSinceEpoch()));
    });
}

} // namespace tarnelo::service
