#pragma once
// Keys that work anywhere in the room window, for people who do not use a mouse:
//   F10, or Alt pressed and released alone: opens the File menu; Left and Right then go
//     through File, Options and Help in the order they stand on the screen (mirrored
//     for Arabic);
//   Shift+F10 and the Menu key: the focused control's own menu (the user menu on the
//     user list);
//   Escape: folds the audio settings panel;
//   Ctrl+T: the talk button, wherever the focus is;
//   Enter on the user list: the private conversation with the selected user.
// The talk button keeps the keyboard focus while the service answers, and its
// description says whether the user holds the microphone or waits in the queue; each
// new place is also told to screen readers as it comes (a notice beside the button),
// wherever the focus is.

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QMenu;
class QShortcut;
class QToolButton;
class QWidget;

namespace tarnelo {

class TfrmMain;

namespace room {

class RoomKeys : public QObject {
    Q_OBJECT
public:
    explicit RoomKeys(TfrmMain &room);
    ~RoomKeys() override;

    static QKeySequence talkKeys();

    // Opens a menu of the bar (0 File, 1 Options, 2 Help) under its button, its first
    // entry active.
    void openMenu(int index);
    // The bar's menu that is open, -1 when none is.
    int openMenuIndex() const;

    QShortcut *menuShortcut = nullptr;
    QShortcut *talkShortcut = nullptr;
    QShortcut *escapeShortcut = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inThisWindow(QObject *watched) const;
    bool menuKey(int index, int key);
    void toggleMenus();
    void showFocusedMenu();
    void placeLateWidgets();
    void updateTalkState();
    void talkStateLater();

    TfrmMain &m_room;
    QMenu *m_menus[3] = {};
    QToolButton *m_buttons[3] = {};
    bool m_altAlone = false;
    bool m_talkPressedWithFocus = false;
    bool m_talkFocusOwed = false;
    QPointer<QWidget> m_focusTakenFromTalk;
    bool m_talkStateQueued = false;
    QString m_toldMic; // the own microphone value last told to readers
    QPointer<QWidget> m_talkNotice;
};

} // namespace room
} // namespace tarnelo
