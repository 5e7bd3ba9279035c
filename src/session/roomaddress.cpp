/*
 * Takes the room and control port out of the client's start argument and builds such arguments
 * back. Each value lies between two of the markers Room_1, Room_2 and Room_3. Both values must be
 * short runs of ASCII digits before they are accepted. badAddressText gives the start-up error
 * shown when no valid address was passed.
 */
#include "roomaddress.h"

namespace tarnelo {

namespace {
const QString kRoom1 = QStringLiteral("Room_1");
const QString kRoom2 = QStringLiteral("Room_2");
const QString kRoom3 = QStringLiteral("Room_3");
}  // namespace

bool isDecimal(const QString &text, qsizetype maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString textBetween(const QString &text, const QString &open, const QString &close)
{
    // Both markers are searched from the start of the text, so only their first occurrences count.
    const qsizetype p = text.indexOf(open);
    const qsizetype q = text.indexOf(close);
    if (p < 0 || q < 0)
        return {};
    const qsizetype start = p + open.size();
    // Start is just past the opening marker. A close marker at or before that point yields empty
    // text. For "tarnelo:Room_11Room_215001Room_3", Room_1 is at 8, so start is 14. Room_2 is at
    // 15, which gives "1".
    return q > start ? text.mid(start, q - start) : QString();
}

std::optional<RoomAddress> parseRoomAddress(const QString &argument)
{
    RoomAddress address{textBetween(argument, kRoom1, kRoom2), textBetween(argument, kRoom2, kRoom3)};
    // At most 9 digits keeps the room within int. The port may have up to 5 digits but must also
    // be at most 65535, so "99999" is refused.
    if (!isDecimal(address.room, 9) || !isDecimal(address.port, 5) || address.port.toInt() > 65535)
        return std::nullopt;
    return address;
}

QString buildRoomAddress(const QString &scheme, const QString &room, const QString &port)
{
    return scheme + QLatin1Char(':') + kRoom1 + room + kRoom2 + port + kRoom3;
}

// Only the code "1" selects Arabic. Any other value, including empty, gets the English text built
// on kBadAddressText.
QString badAddressText(const QString &lang)
{
    // Started by hand, or from a menu entry without an address: say where rooms
    // come from instead of leaving the user with the error alone.
    if (lang == QLatin1String("1"))
        return QStringLiteral("خطأ\rيرجى استخدام رابط غرفة صالح\r\r"
                              "لفتح غرفة اخترها من دليل الغرف «غرف Tarnelo» وهو البرنامج Tarnelo_RoomList، "
                              "أو شغّل tarnelo مع عنوان غرفة، مثلاً:\r") +
               kExampleRoomAddress;
    return kBadAddressText +
           QStringLiteral("\r\rTo open a room, choose it in the room directory \"Tarnelo Rooms\" (the program "
                          "Tarnelo_RoomList), or start tarnelo with a room address, for example:\r") +
           kExampleRoomAddress;
}

}  // namespace tarnelo
