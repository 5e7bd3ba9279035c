/*
 * Builds user records the way a join fills them for an ordinary visitor, and reads a model's
 * nicknames back in row order so tests can compare whole lists at once.
 */
#pragma once
#include "room/userlistmodel.h"

#include <initializer_list>
#include <utility>

namespace tarnelo::test {

using room::UserColumn;
using room::UserRecord;

// A user as a join fills it for an ordinary visitor, with some columns changed.
inline UserRecord user(const QString &nickname, std::initializer_list<std::pair<UserColumn, QString>> changes = {})
{
    UserRecord r;
    r[UserColumn::Nickname] = nickname;
    for (UserColumn c : {UserColumn::Icon, UserColumn::IcState, UserColumn::ClrType, UserColumn::Type, UserColumn::Mic,
                         UserColumn::Cam, UserColumn::Mute, UserColumn::MuteTx, UserColumn::MutePr, UserColumn::MuteAu,
                         UserColumn::MuteCa})
        r[c] = QStringLiteral("0");
    r[UserColumn::Sla7yat] = QStringLiteral("000000000000000");
    // The changes are applied after the defaults, so a test can override any of them; a column
    // named twice keeps its last value.
    for (const auto &[c, v] : changes)
        r[c] = v;
    return r;
}

inline QStringList nicknames(const room::UserListModel &m)
{
    QStringList out;
    for (int r = 0; r < m.count(); ++r)
        out.append(m.text(r, UserColumn::Nickname));
    return out;
}

} // namespace tarnelo::test
