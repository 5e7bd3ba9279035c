#pragma once
// The chat menu (right button in a chat document).

#include <QMenu>
#include <QPointer>

#include "chatcontroller.h"
#include "chatwebview.h"

namespace tarnelo::chat {

// One menu serves every chat document of the room window (so that the language
// tables reach its entries); it remembers the view it was opened on.
class ChatMenu : public QMenu {
    Q_OBJECT
public:
    explicit ChatMenu(QWidget *parent = nullptr);

    // Shows the items for the tab the menu opens on.
    void prepare(const ChatMenuItems &items);
    // Prepares the menu for a view and opens it at a screen position.
    void popupFor(ChatWebView *view, const ChatMenuItems &items, const QPoint &at);
    ChatWebView *view() const { return m_view; }

    QAction *pauseText; // checkable, follows the pause state
    QAction *copy;
    QAction *clearText;
    QAction *clearForAll;
    QAction *saveToFile;
    QAction *closeConversation;
    QAction *closeOthers;

private:
    QPointer<ChatWebView> m_view;
};

} // namespace tarnelo::chat
