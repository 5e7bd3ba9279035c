#pragma once
// Small helpers shared by the room window's panels: named widgets and the toolbar
// and menu pictures.

#include <QIcon>
#include <QString>

class QAction;
class QMenu;
class QPoint;
class QPushButton;
class QToolButton;
class QWidget;

namespace tarnelo::room {

// Gives a widget (or action, or menu) the object name that the language rows and
// tests look it up by.
template <typename W> W *named(W *object, const char *name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QIcon toolbarIcon(int index);
QIcon menuIcon(int index);

QAction *menuAction(QMenu *menu, const char *name, const QString &text, bool checkable = false);
QToolButton *toolButton(QWidget *parent, const char *name, int picture, const QString &tip);
QPushButton *statusButton(QWidget *parent, const char *name, const QString &text);

// Shows a menu opened from the keyboard with its first usable entry active, as
// keyboard menus do: the arrows start from there, and a screen reader is told the
// entry (a menu is a popup, outside the window tree readers walk, so the entry in
// focus is all they learn of it).
void popupFromKeyboard(QMenu *menu, const QPoint &globalPos);

} // namespace tarnelo::room
