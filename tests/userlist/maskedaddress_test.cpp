#include "room/maskedaddress.h"

#include <gtest/gtest.h>

using namespace tarnelo::room;

TEST(MaskedAddress, Crc32MatchesTheStandardCheckValue)
{
    EXPECT_EQ(crc32(QByteArrayView("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(QByteArrayView()), 0u);
    EXPECT_EQ(crc32(QByteArrayView("a")), 0xE8B7BE43u);
}

TEST(MaskedAddress, CoversOnlyTheFirstCharacterCountOfUtf16LeBytes)
{
    // "1.2.3.4" has 7 characters: the checksum covers 31 00 2E 00 32 00 2E.
    const char bytes[] = {0x31, 0x00, 0x2E, 0x00, 0x32, 0x00, 0x2E};
    const QString expected = QString::number(crc32(QByteArrayView(bytes, 7)));
    EXPECT_EQ(maskedAddress(QStringLiteral("1.2.3.4"), QStringLiteral("57")), expected);
    // Not the checksum of the whole UTF-16 text, nor of the Latin-1 text.
    EXPECT_NE(expected, QString::number(crc32(QByteArrayView("1\0.\0"
                                                             "2\0.\0"
                                                             "3\0.\0"
                                                             "4\0",
                                                             14))));
    EXPECT_NE(expected, QString::number(crc32(QByteArrayView("1.2.3.4"))));
}

TEST(MaskedAddress, NonLatinTextUsesBothBytesOfEachCharacter)
{
    // U+0627 U+0628 in UTF-16LE is 27 06 28 06; two characters take the first two bytes.
    const char bytes[] = {0x27, 0x06};
    EXPECT_EQ(maskedAddress(QStringLiteral("\u0627\u0628"), QStringLiteral("0")),
              QString::number(crc32(QByteArrayView(bytes, 2))));
}

TEST(MaskedAddress, HiddenCountryHidesTheAddress)
{
    EXPECT_EQ(maskedAddress(QStringLiteral("10.0.0.1"), QStringLiteral("237")), QStringLiteral("000.000.000.000"));
    EXPECT_NE(maskedAddress(QStringLiteral("10.0.0.1"), QStringLiteral("236")), QStringLiteral("000.000.000.000"));
    // The result is an unsigned decimal number, large values included.
    bool ok = false;
    const QString v = maskedAddress(QStringLiteral("192.168.100.200"), QStringLiteral("1"));
    v.toUInt(&ok);
    EXPECT_TRUE(ok) << v.toStdString();
    EXPECT_FALSE(v.startsWith(u'-'));
}
