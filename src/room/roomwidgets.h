#pragma once
// Small helpers shared by the room window's panels: named widgets and the toolbar
// and menu pictures.

#include <QIcon>
#include <QString>

class QAction;
class QMenu;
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

} // namespace tarnelo::room
