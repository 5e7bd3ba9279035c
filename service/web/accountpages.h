#pragma once
// The pages the administration panel reads: the account list of a room
// ("getadmin.php?room="), served only to an address from which a member of that room
// with the account right is logged in, since it carries the accounts' passwords.
#include "webserver.h"

namespace tarnelo::service {

class Service;

WebReply accountsReply(const Service &service, const WebRequest &request);
void registerAccountPages(WebServer &web, const Service &service);

} // namespace tarnelo::service
