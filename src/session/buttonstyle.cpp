#include "buttonstyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace tarnelo {

void ButtonLabelStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element != CE_PushButtonLabel || !painter) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The button's direction is in the option, which places icon and words; a painter
    // that reads right to left as well mirrors the words' place a second time.
    painter->save();
    painter->setLayoutDirection(Qt::LeftToRight);
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
}

void useButtonLabelStyle()
{
    QStyle *current = QApplication::style();
    if (dynamic_cast<ButtonLabelStyle *>(current))
        return;
    // Over the style in use (the desktop's, or one the user chose with -style).
    QStyle *base = current ? QStyleFactory::create(current->name()) : nullptr;
    QApplication::setStyle(new ButtonLabelStyle(base)); // the application owns it, it owns the base
}

} // namespace tarnelo
