/*
 * Builds the plain-text ban list that staff pages fetch. The route reads room and type,
 * banListPage keeps the room's unexpired bans of that kind, and banRow turns each ban into one
 * tagged line. The route holds the Store by reference, so the store must outlive the web server's
 * routes.
 */
#include "moderationpages.h"

#include "opaqueids.h"
#include "records.h"

#include <QDateTime>

namespace tarnelo::service {

QString banRow(const Ban &ban, qint64 nowSecs)
{
    // -1 marks a ban without end; otherwise this is the seconds left, never below 0.
    const QString remain =
        ban.expires == 0 ? QStringLiteral("-1") : QString::number(qMax<qint64>(0, ban.expires - nowSecs));
    const QString date = QDateTime::fromSecsSinceEpoch(ban.created).toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    // A ban made from the command line names no user: its value goes to the column of
    // its kind, the address as the clients' lists show addresses.
    const QString hdd = ban.kind == BanKind::Machine ? ban.value : ban.hdd;
    QString address = ban.shownAddress;
    if (address.isEmpty() && ban.kind == BanKind::Address)
        address = opaqueIds().conceal(OpaqueIds::Kind::Address, ban.value);
    const QStringList fields{
        QString::number(ban.id), ban.target, address, ban.country, ban.byName, date, hdd, ban.cpu, remain};
    QString row;
    // Each field follows its index tag: a ban with id 7 starts as <0>7<1>, and a closing <9>
    // follows the ninth field.
    for (int i = 0; i < fields.size(); ++i)
        row += QStringLiteral("<%1>").arg(i) + fields.at(i);
    return row + QStringLiteral("<9>");
}

QString banListPage(const Store &store, int room, BanKind kind, qint64 nowSecs)
{
    QStringList lines;
    // An expiry of 0 never lapses; any other expiry shows only while it is still in the future.
    for (const Ban &ban : store.bans(room))
        if (ban.kind == kind && (ban.expires == 0 || ban.expires > nowSecs))
            lines << htmlText(banRow(ban, nowSecs));
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>bans</title></head>"
                          "<body><pre>%1</pre></body></html>\n")
        .arg(lines.join(QLatin1Char('\n')));
}

void registerModerationPages(WebServer &web, const Store &store, const QString &root)
{
    web.addRoute(QLatin1Char('/') + root + QStringLiteral("/getBlock.php"), [&store](const WebRequest &r) {
        bool ok = false;
        const int room = r.value(QStringLiteral("room")).toInt(&ok);
        const QString type = r.value(QStringLiteral("type"));
        // Any request without a numeric room, or with a type other than ID or IP, gets not found.
        if (!ok || (type != QLatin1String("ID") && type != QLatin1String("IP")))
            return WebReply::notFound();
        return WebReply::html(banListPage(store, room,
                                          type == QLatin1String("ID") ? BanKind::Machine : BanKind::Address,
                                          QDateTime::currentSecsSinceEpoch()));
    });
}

} // namespace tarnelo::service
