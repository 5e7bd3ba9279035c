#pragma once
// The chat menu (right button in a chat document).

#include <QMenu>

#include "chatcontroller.h"

namespace tarnelo::chat {

class ChatMenu : public QMenu {
    Q_OBJECT
public:
    explicit ChatMenu(QWidget *parent = nullptr);

    // Shows the items for the tab the menu opens on.
    void prepare(const ChatMenuItems &items);

    QAction *pauseText; // checkable, follows the pause state
    QAction *copy;
    QAction *clearText;
    QAction *clearForAll;
    QAction *saveToFile;
    QAction *closeConversation;
    QAction *closeOthers;
};

} // namespace tarnelo::chat
