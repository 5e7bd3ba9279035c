/*
 * Runs every event delivery inside a try block, so an escaping exception is counted and dropped
 * instead of ending the program.
 */
#include "application.h"

#include "accessibility.h"

#include <exception>

namespace tarnelo {

SafeApplication::SafeApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    installAccessibleRoles();
}

bool SafeApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The event is then reported as not handled.
        ++m_dropped;
        return false;
    }
}

} // namespace tarnelo
