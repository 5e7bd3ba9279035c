#pragma once
// The demo room and its accounts, one of every rank.
#include "store.h"

#include <QList>
#include <QTextStream>
#include <utility>

namespace tarnelo::service {

inline constexpr int kDemoRoom = 1;
inline constexpr quint16 kDemoControlPort = 15001;
// The room the directory's "Sales Room" entry opens (room 15003 on port 15003): the
// demo has it, so that no entry of the demo's directory leads nowhere. Its voice port
// follows the rule of every room, room number + 2500.
inline constexpr int kDemoSalesRoom = 15003;
inline constexpr quint16 kDemoSalesPort = 15003;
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

// The demo's rooms and the control port of each.
QList<std::pair<int, quint16>> demoRooms();

// Creates the demo room and its accounts unless the room already exists, and the
// sales room unless it exists.
bool seedDemo(Store &store, QString *error);
void printDemoAccounts(QTextStream &out);

} // namespace tarnelo::service
