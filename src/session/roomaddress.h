#pragma once
#include <QString>
#include <optional>

namespace tarnelo {

// What the client takes out of its start argument: "<prefix>Room_1<room>Room_2<port>Room_3<suffix>".
struct RoomAddress {
    QString room;  // decimal text, the current room
    QString port;  // decimal text, the control port
};

// A plain run of 1 to maxDigits ASCII digits, nothing else.
bool isDecimal(const QString &text, qsizetype maxDigits);

// The text between the first occurrences of two markers; empty when either marker
// is missing or they come in the wrong order.
QString textBetween(const QString &text, const QString &open, const QString &close);

// Empty optional for a missing, empty or malformed address. Room and port must be
// plain decimal numbers (the room is written into nearly every protocol line, so
// nothing else may get through); the port may be 0, which the login reports as a
// closed server.
std::optional<RoomAddress> parseRoomAddress(const QString &argument);

// The directory's side: scheme, colon, then the markers around room and port.
QString buildRoomAddress(const QString &scheme, const QString &room, const QString &port);

inline const QString kBadAddressText = QStringLiteral("Error\rPlease use valid room URL");

// An address that works in the demo, to show what one looks like.
inline const QString kExampleRoomAddress = QStringLiteral("tarnelo:Room_11Room_215001Room_3");

// The start-up error for a missing or malformed address, in the interface's language
// ("1" Arabic, anything else English): the error itself, then how a room is opened.
QString badAddressText(const QString &lang);

}  // namespace tarnelo
