#include "version.h"

// Given to this one file by the build, so that a new version recompiles only it.
#ifndef TARNELO_VERSION
#error "TARNELO_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tarnelo {

QString programVersion()
{
    return QStringLiteral(TARNELO_VERSION);
}

} // namespace tarnelo
