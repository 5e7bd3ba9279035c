#pragma once
// A tooltip decides by itself whether its text is rich text (Qt::mightBeRichText):
// a room name or any other text from the network that happens to look like markup
// would be drawn as HTML. Escaped inside <qt>, it is always shown as the letters it is.

#include <QString>

namespace tarnelo {

inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace tarnelo
