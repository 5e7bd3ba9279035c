#include "chataccessibility.h"

#include <QtGlobal>

namespace tarnelo::chat {

void enableWebAccessibility()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
}

ChatReaderTexts chatReaderTexts(bool arabic)
{
    if (arabic)
        return {QStringLiteral("المحادثة"), QStringLiteral("رسائل جديدة: %1")};
    return {QStringLiteral("Chat"), QStringLiteral("%1 new messages")};
}

} // namespace tarnelo::chat
