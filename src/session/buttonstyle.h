#pragma once
// The program's style: the platform's own, with one fault of Qt 6.4 mended. While the
// application reads right to left (Qt's Arabic catalogue makes it so), Qt mirrors the
// label of a push button with an icon twice: the icon stands in the middle and the words
// are pushed against the button's left border ("نعم" and "لا" of every question box).

#include <QProxyStyle>

namespace tarnelo {

class ButtonLabelStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
};

// Gives the application that style, once.
void useButtonLabelStyle();

} // namespace tarnelo
