/*
 * Builds the small pieces the room panels share: icons loaded by number from the asset folders,
 * named menu actions and buttons, and keyboard-opened menus.
 */
#include "roomwidgets.h"

#include "session/assets.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace tarnelo::room {

QIcon toolbarIcon(int index)
{
    // The number is the file name, so toolbarIcon(28) loads "icons/toolbar/28.png".
    return QIcon(assetPath(QStringLiteral("icons/toolbar/%1.png").arg(index)));
}

QIcon menuIcon(int index)
{
    return QIcon(assetPath(QStringLiteral("icons/menu/%1.png").arg(index)));
}

QAction *menuAction(QMenu *menu, const char *name, const QString &text, bool checkable)
{
    auto *item = menu->addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setCheckable(checkable);
    return item;
}

QToolButton *toolButton(QWidget *parent, const char *name, int picture, const QString &tip)
{
    auto *button = named(new QToolButton(parent), name);
    button->setIcon(toolbarIcon(picture));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    return button;
}

QPushButton *statusButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = named(new QPushButton(text, parent), name);
    button->setFlat(true);
    // Status buttons never take focus, so clicking one leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void popupFromKeyboard(QMenu *menu, const QPoint &globalPos)
{
    menu->popup(globalPos);
    for (QAction *action : menu->actions()) {
        // Invisible, disabled and separator entries are skipped; a menu with no usable entry opens
        // with none active.
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            break;
        }
    }
}

} // namespace tarnelo::room
