/*
 * Tests `parseRoomAddress`, which takes the room from between `Room_1` and `Room_2` and the port
 * from between `Room_2` and `Room_3`, ignoring any prefix before the markers and anything after
 * them. It returns nothing when a marker is missing or out of order, when a field is empty or not
 * a number, or when the port is above 65535. A second test checks that `buildRoomAddress` writes
 * the program name, a colon and the markers, and that parsing its output gives back the same room
 * and port.
 */
#include "session/roomaddress.h"

#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

struct AddressCase {
    QString argument;
    // `std::nullopt` means the argument must be refused.
    std::optional<RoomAddress> expected;
};

TEST(RoomAddress, ParsesRoomAndPortOrRefuses)
{
    // First case traced: the text between `Room_1` and `Room_2` is "117" and between `Room_2` and
    // `Room_3` is "15003"; the prefix and the trailing slash are dropped. Port 65536 is one past
    // the largest port, and a space inside the room is refused.
    const AddressCase cases[] = {
        {QStringLiteral("tarnelo:Room_1117Room_215003Room_3/"), RoomAddress{QStringLiteral("117"), QStringLiteral("15003")}},
        {QStringLiteral("Room_17Room_280Room_3"), RoomAddress{QStringLiteral("7"), QStringLiteral("80")}},
        {QStringLiteral("x:Room_15Room_20Room_3"), RoomAddress{QStringLiteral("5"), QStringLiteral("0")}},  // port 0: server closed, later
        // The first occurrence of each marker counts.
        {QStringLiteral("Room_11Room_22Room_3Room_19Room_29Room_3"), RoomAddress{QStringLiteral("1"), QStringLiteral("2")}},
        {QString(), std::nullopt},
        {QStringLiteral("tarnelo:"), std::nullopt},
        {QStringLiteral("tarnelo:Room_1117Room_215003"), std::nullopt},  // no Room_3
        {QStringLiteral("tarnelo:117Room_215003Room_3"), std::nullopt},  // no Room_1
        {QStringLiteral("Room_1Room_215003Room_3"), std::nullopt},       // empty room
        {QStringLiteral("Room_1117Room_2Room_3"), std::nullopt},          // empty port
        {QStringLiteral("Room_3Room_2Room_1"), std::nullopt},             // markers out of order
        {QStringLiteral("Room_1<Mv(@)Mv>Room_21Room_3"), std::nullopt},   // not a number
        {QStringLiteral("Room_11Room_265536Room_3"), std::nullopt},       // no such port
        {QStringLiteral("Room_1 1Room_21Room_3"), std::nullopt},
    };
    for (const AddressCase &c : cases) {
        const auto got = parseRoomAddress(c.argument);
        // ASSERT rather than EXPECT, so a case that unexpectedly parses never dereferences an
        // empty `expected`.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.argument.toStdString();
        if (got) {
            EXPECT_EQ(got->room, c.expected->room) << c.argument.toStdString();
            EXPECT_EQ(got->port, c.expected->port) << c.argument.toStdString();
        }
    }
}

TEST(RoomAddress, BuildAndParseAgree)
{
    // Builds "tarnelo" + ":" + `Room_1` + room + `Room_2` + port + `Room_3`.
    EXPECT_EQ(buildRoomAddress(QStringLiteral("tarnelo"), QStringLiteral("1234"), QStringLiteral("15010")),
              QStringLiteral("tarnelo:Room_11234Room_215010Room_3"));
    const auto back = parseRoomAddress(buildRoomAddress(QStringLiteral("tarnelo"), QStringLiteral("7"), QStringLiteral("80")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->room, QStringLiteral("7"));
    EXPECT_EQ(back->port, QStringLiteral("80"));
}

}  // namespace
