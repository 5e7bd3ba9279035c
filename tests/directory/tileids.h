#pragma once
// What the directory's tile models show, as lists of room numbers and network ids.
#include "directory/tilemodels.h"

#include <QStringList>

namespace tarnelo::test {

inline QStringList numbersOf(const directory::RoomTileModel &model)
{
    QStringList numbers;
    for (const directory::RoomRow &row : model.tiles())
        numbers << row.number;
    return numbers;
}

inline QStringList idsOf(const directory::NetworkTileModel &model)
{
    QStringList ids;
    for (const directory::NetworkRow &row : model.tiles())
        ids << row.id;
    return ids;
}

}  // namespace tarnelo::test
