/*
 * Renders the room directory as text lines inside an HTML page. row() frames each value with
 * numbered markers after directoryField() has stripped markers and line breaks from it, and
 * networkRow() and roomRow() fix the field order of each kind of line. The page functions wrap one
 * row per entry. A network's totals are summed from the room list passed in, so the two pages
 * agree only when built from the same rooms.
 */
#include "directorypages.h"

#include <QRegularExpression>
#include <QStringList>

namespace tarnelo::service {

namespace {

QString page(const QString &title, const QStringList &rows)
{
    // Escaping each row keeps the markers and any HTML in a value as literal text, so the body
    // text reads "<0>" again.
    QStringList escaped;
    for (const QString &row : rows)
        escaped << row.toHtmlEscaped();
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><pre>%2</pre></body></html>\n")
        .arg(title, escaped.join(QLatin1Char('\n')));
}

QString row(const QStringList &fields)
{
    QString line;
    // Each field is preceded by its index and the line ends with one marker past the last, so
    // {"a","b"} gives "<0>a<1>b<2>".
    for (int i = 0; i < fields.size(); ++i)
        line += QLatin1Char('<') + QString::number(i) + QLatin1Char('>') + directoryField(fields[i]);
    return line + QLatin1Char('<') + QString::number(fields.size()) + QLatin1Char('>');
}

bool inNetwork(const DirectoryRoom &room, const QString &network)
{
    // The featured network is matched by room class, not by the room's own network id.
    return network == kFeaturedNetworkId ? room.size == kFeaturedRoomSize : room.network == network;
}

}  // namespace

QString directoryField(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    static const QRegularExpression marker(QStringLiteral("<\\d+>"));
    QString value = text;
    value.replace(breaks, QStringLiteral(" "));
    // Removing one marker can join the pieces of another ("<<1>1>"), so repeat.
    while (value.contains(marker))
        value.remove(marker);
    // Trimming last drops the spaces left where breaks stood at either end.
    return value.trimmed();
}

QString networkRow(const DirectoryNetwork &network, const QList<DirectoryRoom> &rooms)
{
    // A 64-bit total, so summing many rooms' user counts cannot overflow int.
    qint64 users = 0;
    int count = 0;
    for (const DirectoryRoom &room : rooms)
        if (inNetwork(room, network.id)) {
            users += room.users;
            ++count;
        }
    return row({network.nameAr, QString::number(users), QString::number(count), network.image, network.id,
                network.nameEn, network.type});
}

QString roomRow(const DirectoryRoom &room)
{
    return row({QString::number(room.users), room.nameAr, QString::number(room.number), QString::number(room.port),
                room.size, room.nameEn, room.network});
}

QString directoryNetworkPage(const QList<DirectoryNetwork> &networks, const QList<DirectoryRoom> &rooms)
{
    QStringList rows;
    for (const DirectoryNetwork &network : networks)
        rows << networkRow(network, rooms);
    return page(QStringLiteral("networks"), rows);
}

QString directoryRoomsPage(const QList<DirectoryRoom> &rooms)
{
    QStringList rows;
    for (const DirectoryRoom &room : rooms)
        rows << roomRow(room);
    return page(QStringLiteral("rooms"), rows);
}

QList<DirectoryNetwork> defaultDirectoryNetworks()
{
    return {
        {QStringLiteral("1"), QStringLiteral("الغرف المميزة"), QStringLiteral("Featured rooms"), QStringLiteral("0"),
         QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("غرف عامة"), QStringLiteral("General rooms"), QStringLiteral("1"),
         QStringLiteral("0")},
        {QStringLiteral("16"), QStringLiteral("غرف دولية"), QStringLiteral("International rooms"), QStringLiteral("2"),
         QStringLiteral("1")},
    };
}

}  // namespace tarnelo::service
