#pragma once
// A user of the list as a screen reader says it: the name carries the user and every
// state the row shows as an icon ("Omar, has the microphone", "Layla, hand raised,
// second in the queue"), the description the rank and the free status text. The icons
// alone tell a blind user nothing, and the list's other columns (masked address,
// machine ids) are nothing a reader should walk through.

#include "userrecord.h"

#include <QString>
#include <optional>

namespace tarnelo::room {

struct UserSpeech {
    QString name;
    QString description;
    bool operator==(const UserSpeech &) const = default;
};

// False for a row the list draws without a name (a rank outside "0" … "8": staff who
// keep out of sight): readers do not see it either.
bool readerVisible(const UserRecord &record);

// What a reader says for the row, in the interface's language; none for a row that is
// not reader-visible.
std::optional<UserSpeech> speakUser(const UserRecord &record, bool arabic);

// The rank's name ("Member", "ممبر"); empty for a rank outside "0" … "8".
QString rankSpoken(const QString &rank, bool arabic);

// "second in the queue", "رقم 2 في الدور".
QString queuePlaceSpoken(int place, bool arabic);

} // namespace tarnelo::room
