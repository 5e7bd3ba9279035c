#pragma once

namespace tarnelo {

// Ends the process now with exit code 0: no clean-up, no settings written. Used by
// the server's close order and the ending buttons of fatal alerts and error panels.
[[noreturn]] void endProcessNow();

} // namespace tarnelo
