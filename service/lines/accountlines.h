#pragma once
// Member accounts changed from a room: "**Adm(Pri)**" adds one, "**Adm(edt)**" edits
// one, "**Adm(Del)**" deletes one. The service checks the sender's rights (the
// account right, the right for the account's rank, the owner's "masters may add
// masters" option, the room's account limits), stores the change, answers the room
// with a line of its own (passwords never travel to other clients) and gives a
// member who is present the new rank at once.
#include <QString>
#include <QStringList>

namespace tarnelo::service {

class RoomServer;
struct ClientConnection;
struct Account;

namespace accounts {

// Line-rule actions: they answer the room themselves and return false, so that the
// sender's line is not relayed.
bool add(RoomServer &server, ClientConnection &sender, const QString &line);
bool edit(RoomServer &server, ClientConnection &sender, const QString &line);
bool remove(RoomServer &server, ClientConnection &sender, const QString &line);

// The account list page's lines: "<0>id<1>name<2>password<3>rank<4>lock<5>privileges<6>"
// for the accounts of ranks 1 to 5, oldest first, the password in transport encoding.
QStringList accountPageLines(const QList<Account> &accounts);

} // namespace accounts
} // namespace tarnelo::service
