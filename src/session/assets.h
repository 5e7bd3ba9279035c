#pragma once
#include <QString>

namespace tarnelo {

// Read-only assets (pictures, sounds, the chat document shell) lie beside the
// program ("ua/alert.png", "Smily/12.gif", "sounds/add.wav", "web/1.html") or, for an
// installed program, in ../share/tarnelo/ next to its folder. Returns the path of
// the first that exists, else the one beside the program.
QString assetPath(const QString &relative);

// The folder that holds the assets (where "ua/", "Smily/" ... live).
QString assetRoot();

}  // namespace tarnelo
