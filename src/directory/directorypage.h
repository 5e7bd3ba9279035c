#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace tarnelo::directory {

// One line of the network list page: "<0>NAME_AR<1>USER_COUNT<2>ROOM_COUNT<3>IMAGE<4>ID<5>NAME_EN<6>TYPE<7>".
struct NetworkRow {
    QString nameAr;
    QString userCount;
    QString roomCount;
    QString image; // index into the directory's network icons, as text
    QString id;
    QString nameEn;
    QString type; // "0": first tab, "1": second tab
};

// One line of the room list page: "<0>count<1>nameAR<2>number<3>port<4>size<5>NameEn<6>Network<7>".
struct RoomRow {
    QString count;
    QString nameAr;
    QString number;
    QString port;
    QString size; // "150" marks a featured room
    QString nameEn;
    QString network;
};

inline const QString kFeaturedSize = QStringLiteral("150");
inline const QString kFeaturedNetwork = QStringLiteral("1"); // the network that lists featured rooms
inline const QString kSecondTabNetwork = QStringLiteral("16");
inline const QString kTatweel = QStringLiteral("\u0640");

// Field `index` of a directory row: the text between the first "<index>" and the first "<index+1>".
QString rowField(const QString &line, int index);

// Empty optional for a row the directory must not use. A network row needs its
// Arabic name and user count. A room row needs count, Arabic name, number, port and
// size; the count must be a whole number (it is summed) and number and port must make
// a room address the client accepts (anything else would start a client that can
// only refuse it).
std::optional<NetworkRow> parseNetworkRow(const QString &line);
std::optional<RoomRow> parseRoomRow(const QString &line);

// The lines of a page as a browser shows its body text: HTML is reduced to its
// text (line breaks for <br> and block ends), the whole is trimmed and split at
// line ends.
QStringList pageLines(const QByteArray &body, const QByteArray &contentType);

// The cache-defeating stamp: day, month and two-digit year, then the locale's long time.
QString cacheStamp(const QDateTime &now, const QLocale &locale = QLocale::system());

// "<base>/Rooms/getnetwork.php?time=<stamp>&lang=<1|2>"
QUrl networkListUrl(const QString &base, bool arabic, const QDateTime &now);
// "<base>/Rooms/getAllRooms.php?time=<stamp>&net=1&lang=<AR|EN>"
QUrl roomListUrl(const QString &base, bool arabic, const QDateTime &now);

QString withoutTatweel(QString text);

} // namespace tarnelo::directory
