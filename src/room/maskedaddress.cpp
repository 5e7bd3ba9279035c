/*
 * Turns a user's address into the decimal CRC-32 text of the ip address column, or into the fixed
 * hidden text for users of the hidden country. The 256-entry table is built at compile time from
 * the reflected polynomial and drives a byte-at-a-time checksum.
 */
#include "maskedaddress.h"

#include <array>

namespace tarnelo::room {

namespace {
constexpr std::array<quint32, 256> makeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}
constexpr std::array<quint32, 256> kTable = makeTable();
} // namespace

quint32 crc32(QByteArrayView bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = kTable[(c ^ static_cast<quint8>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QString maskedAddress(const QString &address, const QString &countryId)
{
    if (countryId == kHiddenCountryId)
        return kHiddenAddress;
    // QString holds UTF-16 in host order; build the little-endian form explicitly.
    QByteArray utf16le;
    utf16le.reserve(address.size() * 2);
    for (const QChar ch : address) {
        utf16le.append(static_cast<char>(ch.unicode() & 0xFF));
        utf16le.append(static_cast<char>(ch.unicode() >> 8));
    }
    return QString::number(crc32(QByteArrayView(utf16le).first(address.size())));
}

} // namespace tarnelo::room
