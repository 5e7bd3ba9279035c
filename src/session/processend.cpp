#include "processend.h"

#include <cstdio>
#include <cstdlib>

namespace tarnelo {

void endProcessNow()
{
    std::fflush(nullptr); // a test harness may be reading our output
    std::_Exit(0);
}

} // namespace tarnelo
