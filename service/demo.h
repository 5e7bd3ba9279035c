#pragma once
// The demo room and its accounts, one of every rank.
#include "store.h"

#include <QTextStream>

namespace tarnelo::service {

inline constexpr int kDemoRoom = 1;
inline constexpr quint16 kDemoControlPort = 15001;
// A newcomer must be able to read the room and see their own words stay on screen:
// a handful of scripted users who together write a few messages a minute (--rate
// sets more), besides coming, going and changing status.
inline constexpr int kDemoScriptedUsers = 6;
inline constexpr double kDemoChatPerMinute = 4.0;

struct DemoAccount {
    const char *name;
    const char *password;
    int rank;
};
// Rank 1 member ... 6 owner, 7..9 staff.
extern const DemoAccount kDemoAccounts[9];
inline const QString kDemoRegisteredName = QStringLiteral("Registered");
inline const QString kDemoRegisteredPassword = QStringLiteral("name1234");
inline const QString kDemoMemberRoomPassword = QStringLiteral("room1234");

// Creates the demo room and its accounts unless the room already exists.
bool seedDemo(Store &store, QString *error);
void printDemoAccounts(QTextStream &out);

} // namespace tarnelo::service
