#pragma once
// The address shown for a user is never the address itself but a checksum of it,
// so that moderators can tell users apart without seeing where they connect from.

#include <QByteArrayView>
#include <QString>

namespace tarnelo::room {

// CRC-32 as used by zip and Ethernet: reflected, polynomial 0xEDB88320, start value
// and final XOR all ones.
quint32 crc32(QByteArrayView bytes);

// The hidden country: its users show this instead of any checksum.
inline const QString kHiddenCountryId = QStringLiteral("237");
inline const QString kHiddenAddress = QStringLiteral("000.000.000.000");

// The ip address column: the decimal CRC-32 over the first n bytes of the address in
// UTF-16LE, n being the number of characters (so an ASCII address contributes only every
// other byte; every client computes it this way, so the value must not change).
QString maskedAddress(const QString &address, const QString &countryId);

} // namespace tarnelo::room
