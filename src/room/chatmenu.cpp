/*
 * Builds one shared context menu of named actions for chat documents; popupFor stores the target
 * view, sets which items show, then opens the menu, and Copy acts on the stored view.
 */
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
    : QMenu(parent), pauseText(item(this, QStringLiteral("Pause text"), QStringLiteral("MenuItem34"))),
      copy(item(this, QStringLiteral("Copy"), QStringLiteral("mnuCopyChat"))),
      clearText(item(this, QStringLiteral("Clear text"), QStringLiteral("MenuItem8"))),
      clearForAll(item(this, QStringLiteral("Clear text for all"), QStringLiteral("mnuClearTAll"))),
      saveToFile(item(this, QStringLiteral("Save to file"), QStringLiteral("MenuItem35"))),
      closeConversation(item(this, QStringLiteral("Close conversation"), QStringLiteral("CloseConversation1"))),
      closeOthers(item(this, QStringLiteral("Close other conversations"), QStringLiteral("Closeotherconversations1")))
{
    setObjectName(QStringLiteral("ChatMenu"));
    pauseText->setCheckable(true);
    // Copy takes the selection of the document the menu was opened on.
    connect(copy, &QAction::triggered, this, [this] {
        // The view is held by QPointer, so a view deleted while the menu was open reads as null
        // and Copy does nothing.
        if (m_view)
            m_view->copySelection();
    });
}

void ChatMenu::popupFor(ChatWebView *view, const ChatMenuItems &items, const QPoint &at)
{
    // Stored before the popup opens so Copy, triggered later, reaches the view the menu was opened
    // on.
    m_view = view;
    prepare(items);
    popup(at);
}

void ChatMenu::prepare(const ChatMenuItems &items)
{
    // Copy, Clear text and Save to file are not touched here and keep whatever visibility they
    // had.
    pauseText->setVisible(items.pauseText);
    clearForAll->setVisible(items.clearForAll);
    closeConversation->setVisible(items.closeConversation);
    closeOthers->setVisible(items.closeOthers);
}

} // namespace tarnelo::chat
