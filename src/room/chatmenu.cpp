#include "chatmenu.h"

namespace tarnelo::chat {

namespace {
QAction *item(QMenu *menu, const QString &text, const QString &name)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}
} // namespace

ChatMenu::ChatMenu(QWidget *parent)
    : QMenu(parent), pauseText(item(this, QStringLiteral("Pause text"), QStringLiteral("mnuPauseText"))),
      copy(item(this, QStringLiteral("Copy"), QStringLiteral("mnuCopy"))),
      clearText(item(this, QStringLiteral("Clear text"), QStringLiteral("mnuClearText"))),
      clearForAll(item(this, QStringLiteral("Clear text for all"), QStringLiteral("mnuClearTextAll"))),
      saveToFile(item(this, QStringLiteral("Save to file"), QStringLiteral("mnuSaveToFile"))),
      closeConversation(item(this, QStringLiteral("Close conversation"), QStringLiteral("mnuCloseConversation"))),
      closeOthers(item(this, QStringLiteral("Close other conversations"), QStringLiteral("mnuCloseOthers")))
{
    setObjectName(QStringLiteral("ChatMenu"));
    pauseText->setCheckable(true);
}

void ChatMenu::prepare(const ChatMenuItems &items)
{
    pauseText->setVisible(items.pauseText);
    clearForAll->setVisible(items.clearForAll);
    closeConversation->setVisible(items.closeConversation);
    closeOthers->setVisible(items.closeOthers);
}

} // namespace tarnelo::chat
