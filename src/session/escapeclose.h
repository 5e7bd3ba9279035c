#pragma once
// Escape closes a window of its own (a dialog, a viewer, a picker) from anywhere in it,
// as the platform's dialogs do; keyboard users have no other way out of a frameless one.

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace tarnelo {

inline QShortcut *closeOnEscape(QWidget *window)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setObjectName(QStringLiteral("escapeCloses"));
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    return shortcut;
}

} // namespace tarnelo
