#pragma once
// Administration replies and logs: password change replies, log clears and the machine
// ban; and the vote lines. The answers to account changes have their own handlers
// (accountreplies.h).

#include "adminsurface.h"
#include "dispatcher.h"

namespace tarnelo {

namespace adminreply {
struct PasswordAlert {
    QString title, message, caption;
    int icon = 5;
};
// The alert of a password reply by language; French and Turkish get empty texts.
PasswordAlert passwordAlert(const QString &token, const QString &language);
// Empty for a language that keeps the previous text.
std::optional<QString> logClearedText(const QString &language);
} // namespace adminreply

void plugAdminHandlers(Dispatcher &d, AdminSurface &admin);
void plugVoteHandlers(Dispatcher &d, VoteSurface &votes);

} // namespace tarnelo
