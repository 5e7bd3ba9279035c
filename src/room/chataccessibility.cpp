#include "chataccessibility.h"

#include <QtGlobal>

namespace tarnelo::chat {

void enableWebAccessibility()
{
    // This web engine looks only at whether the variable is set, whatever its value:
    // "0", the user's way to keep the pages out of the tree, must leave it unset.
    const QByteArray value = qgetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    if (value == "0")
        qunsetenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY");
    else if (value.isEmpty())
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

ChatReaderTexts chatReaderTexts(bool arabic)
{
    if (arabic)
        return {QStringLiteral("المحادثة"), QStringLiteral("رسائل جديدة: %1")};
    return {QStringLiteral("Chat"), QStringLiteral("%1 new messages")};
}

} // namespace tarnelo::chat
