/*
 * Seeds a Store with the demo's two rooms, one account per entry of kDemoAccounts and two
 * passwords, and prints the login details for people trying the demo. seedDemo ensures the sales
 * room first, then creates the main room, its accounts, the registered name and the room's rank-1
 * password, in that order. Each room is created only when store.room reports it missing, so a
 * second run against the same database changes nothing, and an older demo database gains only the
 * sales room. addRoom and addAccount failures put the store's lastError text into *error and stop
 * the seeding.
 */
#include "demo.h"

#include "records.h"

namespace tarnelo::service {

// The room's owner goes by "Master": the name the panel's owner row stands for, which no
// account of the panel may take.
const DemoAccount kDemoAccounts[9] = {
    {"Member", "member1234", 1},    {"Admin", "admin1234", 2},      {"SuperAdmin", "super1234", 3},
    {"MasterBoy", "master1234", 4}, {"MasterGirl", "girl1234", 5}, {"Master", "owner1234", 6},
    {"Staff7", "staff7pass", 7}, {"Staff8", "staff8pass", 8},   {"Staff9", "staff9pass", 9},
};

// Room number paired with its control port, main demo room first.
QList<std::pair<int, quint16>> demoRooms()
{
    return {{kDemoRoom, kDemoControlPort}, {kDemoSalesRoom, kDemoSalesPort}};
}

namespace {

// Returns true without touching the store when the room already exists, so repeated calls are
// harmless.
bool seedSalesRoom(Store &store, QString *error)
{
    if (store.room(kDemoSalesRoom))
        return true;
    QMap<int, QString> settings;
    settings.insert(0, QStringLiteral("غرفة المبيعات"));
    settings.insert(1, QStringLiteral("Sales Room"));
    settings.insert(2, QStringLiteral("Master"));
    settings.insert(22, QStringLiteral("أهلا بك يا %NAME% في غرفة المبيعات↕↕↕Welcome to the sales room, %NAME%."));
    if (!store.addRoom(kDemoSalesRoom, kDemoSalesPort, settings)) {
        *error = QStringLiteral("cannot create the demo's sales room: %1").arg(store.lastError());
        return false;
    }
    return true;
}

} // namespace

bool seedDemo(Store &store, QString *error)
{
    // A demo database from before the sales room gets it too.
    if (!seedSalesRoom(store, error))
        return false;
    // Presence of the main room stands for the whole seed: once it exists, later calls skip the
    // accounts and passwords as well.
    if (store.room(kDemoRoom))
        return true;
    QMap<int, QString> settings;
    settings.insert(0, QStringLiteral("غرفة تارنيلو التجريبية"));
    settings.insert(1, QStringLiteral("Tarnelo demo room"));
    settings.insert(2, QStringLiteral("Master"));
    settings.insert(3, QStringLiteral("owner@example.org"));
    settings.insert(22,
                    QStringLiteral("أهلا وسهلا بك يا %NAME% في غرفة تارنيلو↕↕↕Welcome %NAME%, have a nice time :1."));
    if (!store.addRoom(kDemoRoom, kDemoControlPort, settings)) {
        *error = QStringLiteral("cannot create the demo room: %1").arg(store.lastError());
        return false;
    }
    for (const DemoAccount &d : kDemoAccounts) {
        Account a;
        a.room = kDemoRoom;
        a.name = QString::fromLatin1(d.name);
        a.password = QString::fromLatin1(d.password);
        a.rank = d.rank;
        a.privileges = defaultPrivileges(d.rank);
        // Rank 4 and above gets badge 2, ranks 2 and 3 get 1, rank 1 gets 0; for example Admin
        // (rank 2) gets 1 and Staff7 (rank 7) gets 2.
        a.badge = d.rank >= 4 ? 2 : d.rank >= 2 ? 1 : 0;
        if (!store.addAccount(a)) {
            *error = QStringLiteral("cannot create the demo accounts: %1").arg(store.lastError());
            return false;
        }
    }
    // && short-circuits, so the room password is not set when setting the registered name fails.
    return store.setRegisteredName(kDemoRegisteredName, kDemoRegisteredPassword) &&
           store.setRoomPassword(kDemoRoom, 1, kDemoMemberRoomPassword);
}

// Lists the accounts in array order, then the room-wide password and the registered name, one per
// line.
void printDemoAccounts(QTextStream &out)
{
    out << "demo room " << kDemoRoom << ": log in as Member with these names and passwords\n";
    for (const DemoAccount &d : kDemoAccounts)
        out << "demo account " << d.name << " password " << d.password << " rank " << d.rank << "\n";
    out << "demo room password (any name, rank 1) " << kDemoMemberRoomPassword << "\n";
    out << "demo registered name " << kDemoRegisteredName << " name password " << kDemoRegisteredPassword << "\n";
}

} // namespace tarnelo::service
