#pragma once
#include <QString>

namespace tarnelo {

// Shows a plain message box with the application's name and waits for the user to
// close it.
void showMessage(const QString &text);

} // namespace tarnelo
