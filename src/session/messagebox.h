#pragma once
#include <QString>

namespace tarnelo {

// Shows a plain message box with the application's name and waits for the user to
// close it.
void showMessage(const QString &text);
// The same in the interface's language: right to left for Arabic.
void showMessageIn(const QString &text, bool arabic);

} // namespace tarnelo
