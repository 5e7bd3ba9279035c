#pragma once
// The room window's rows of the interface language tables.

#include <QList>

#include "session/languagetables.h"

namespace tarnelo::lang {

QList<Row> roomWindowArabic();
QList<Row> roomWindowEnglish();
WindowRows roomWindowRows();

} // namespace tarnelo::lang
