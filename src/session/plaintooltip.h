#pragma once
// A tooltip decides by itself whether its text is rich text (Qt::mightBeRichText):
// a room name or any other text from the network that happens to look like markup
// would be drawn as HTML. Escaped inside <qt>, it is always shown as the letters it is.

#include <QString>
#include <QWidget>

namespace tarnelo {

inline QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

// The tooltip of a widget, as above. Screen readers are given a widget's tooltip as
// its description when it has none of its own, markup and all: they get the words.
inline void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

} // namespace tarnelo
