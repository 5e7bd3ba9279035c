/*
 * Supplies fixed networks and rooms that the window tests serve through the service's page
 * builders, so both pages and every total are known in advance. The rooms spread over networks 2,
 * 5 and 16 and hold 23 users in all. The networks split into three entries ending in "0" and two
 * ending in "1". This matches the three and two network tiles the tests expect on the two tabs.
 */
#pragma once
// The rooms and networks the directory tests list, and the pages built from them.
#include "service/web/directorypages.h"

#include <QList>

namespace tarnelo::test {

// Network 5 has "x" in a field that the other entries fill with digits.
inline QList<service::DirectoryNetwork> sampleNetworks()
{
    return {
        {QStringLiteral("1"), QStringLiteral("المميزة"), QStringLiteral("Featured"), QStringLiteral("0"),
         QStringLiteral("0")},
        {QStringLiteral("2"), QStringLiteral("عامة"), QStringLiteral("General"), QStringLiteral("1"),
         QStringLiteral("0")},
        {QStringLiteral("5"), QStringLiteral("سهرات"), QStringLiteral("Evenings"), QStringLiteral("x"),
         QStringLiteral("0")},
        {QStringLiteral("16"), QStringLiteral("دولية"), QStringLiteral("International"), QStringLiteral("2"),
         QStringLiteral("1")},
        {QStringLiteral("17"), QStringLiteral("أخرى"), QStringLiteral("Other"), QStringLiteral("3"),
         QStringLiteral("1")},
    };
}

// Rooms 101 and 103 form the window's starting room column, 101 first. "Friends" (102) is the
// second room of network 2. 104 and 105 are the rooms of network 16. The users add up as 12 + 3 +
// 0 + 7 + 1 = 23.
inline QList<service::DirectoryRoom> sampleRooms()
{
    return {
        {101, 15101, QStringLiteral("مقـهى"), QStringLiteral("Cafe"), 12, QStringLiteral("150"), QStringLiteral("2")},
        {102, 15102, QStringLiteral("الأصدقاء"), QStringLiteral("Friends"), 3, QStringLiteral("50"),
         QStringLiteral("2")},
        {103, 15103, QStringLiteral("سهرة"), QStringLiteral("Evening"), 0, QStringLiteral("150"), QStringLiteral("5")},
        {104, 15104, QStringLiteral("عالمية"), QStringLiteral("World"), 7, QStringLiteral("50"), QStringLiteral("16")},
        {105, 15105, QStringLiteral("ليالي"), QStringLiteral("Nights Cafe"), 1, QStringLiteral("100"),
         QStringLiteral("16")},
    };
}

} // namespace tarnelo::test
