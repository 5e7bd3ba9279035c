#pragma once
// What the talk button tells a screen reader about the own turn: holding the
// microphone, speaking beside the holder, or waiting with a place in the queue. Built
// from the own row's microphone value as the service sets it ("1" holds, "-1" beside
// the holder, 2 and up a place in the queue, anything else none).

#include <QString>

namespace tarnelo::room {

// The state in words in the interface's language ("1" Arabic, else English); empty
// when the user neither holds, shares nor waits.
QString talkStateText(const QString &micValue, const QString &language);

} // namespace tarnelo::room
