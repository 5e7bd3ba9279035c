#pragma once
// The server's answers to the login line, the keep-alive reply and the close order.

namespace tarnelo {

class Dispatcher;

void plugSessionReplies(Dispatcher &dispatcher);

} // namespace tarnelo
