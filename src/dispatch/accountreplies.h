#pragma once
// The service's answers to account changes: an account added, edited or deleted.
// The administrator who made the change sees the account list again, the member
// whose account changed takes the new rank and privileges at once, and the room
// reads a notice.

#include <QString>

#include "dispatcher.h"

namespace tarnelo {

namespace room {
class UserListModel;
}

class AccountReplySurface {
public:
    virtual ~AccountReplySurface() = default;
    virtual void reloadAccounts() = 0;                                              // `btnAccountsClick`
    virtual void setOwnAccount(const QString &rank, const QString &privileges) = 0; // `RTBA`, `SLAH`
    virtual room::UserListModel &users() = 0;
    virtual void addPublic(const QString &html) = 0;
};

void plugAccountReplies(Dispatcher &dispatcher, AccountReplySurface &surface);

namespace accountreply {
inline const QString kNoPrivileges = QStringLiteral("000000000000000");
QString deletedNotice(const QString &administrator, const QString &member);
QString addedNotice(const QString &administrator, const QString &member);
QString editedNotice(const QString &administrator, const QString &member);
QString editedNotification(const QString &language);
} // namespace accountreply

} // namespace tarnelo
