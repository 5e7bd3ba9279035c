#pragma once
// The program's version. The build takes it from the project's one version number,
// the number the Debian package carries as well.

#include <QString>

namespace tarnelo {

QString programVersion();

} // namespace tarnelo
