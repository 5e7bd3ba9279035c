#pragma once
// The title strip of an administration window: its caption in bold at the top, the
// text the window's language rows give it (`lblTitle`).

#include <QLabel>

namespace tarnelo::admin {

inline QLabel *titleStrip(QWidget *window, const QString &name)
{
    auto *label = new QLabel(window);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace tarnelo::admin
