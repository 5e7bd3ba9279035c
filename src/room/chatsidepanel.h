#pragma once
// The chat side of the room window (`pnlChat`): the conversation tabs, the public chat
// view, the send bar, and the pause and anti-flood marks over the chat.

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tarnelo::chat {
class ChatController;
class ChatMenu;
class ChatWebView;
} // namespace tarnelo::chat

namespace tarnelo::room {

class ChatSidePanel : public QWidget {
    Q_OBJECT
public:
    ChatSidePanel(chat::ChatController &chat, QWidget *parent = nullptr);
    ~ChatSidePanel() override;

    // Creates the public chat view on first use: the login window comes up without
    // waiting for the web engine.
    chat::ChatWebView *ensureChatView();
    chat::ChatWebView *wb1() const { return m_wb1; }

    // Marks a conversation tab as unread (tag 1): it blinks on the ticker until selected.
    void setTabTag(int tab, int tag);
    bool isTabHighlighted(int tab) const;
    bool hasMarkedTabs() const;
    void blinkMarkedTabs();

    // Puts the caret in the composer, so that typing goes there.
    void focusComposer();
    // Run-time captions follow this language code.
    void setLanguageCode(const QString &code);
    // Gives the tabs' close buttons their hint in the current language.
    void captionCloseButtons();
    // The composer refused a message sent too fast: the anti-flood mark until the next
    // tick. While the chat is paused the pause mark stays instead.
    void flagAntiFlood();
    // The anti-flood panel with a hint (empty: hidden by the next tick).
    void showAntiFlood(const QString &caption, const QString &hint);
    bool isAntiFloodVisible() const;
    QString antiFloodHint() const;
    void hideAntiFlood();

    QTabBar *PTab = nullptr;
    QStackedWidget *UserTab = nullptr;
    QWidget *pnlPublic = nullptr;
    QLabel *pnlNoFlood = nullptr;
    QLabel *pnlTPC = nullptr;
    QLineEdit *txtMessage = nullptr;
    QToolButton *btnSml = nullptr;
    QToolButton *btnCam = nullptr;
    QToolButton *btnPause = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnNPvt = nullptr;
    QPushButton *btnSend = nullptr;
    chat::ChatMenu *chatMenu = nullptr; // the menu of every chat document
    // The tab bar's right-button menu: "Close active conversation" (`MenuItem13`),
    // offered while a private conversation is the active tab.
    QMenu *tabMenu = nullptr;
    QAction *MenuItem13 = nullptr;

signals:
    void chatViewCreated(tarnelo::chat::ChatWebView *view);
    // A tab to blink or an anti-flood mark to take down: work for the ticker.
    void tickWorkAdded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildSendBar();
    void buildOverlays();
    void layoutOverlays();
    void showPaused(bool paused);

    chat::ChatController &m_chat;
    QString m_code = QStringLiteral("2");
    chat::ChatWebView *m_wb1 = nullptr;
    QList<int> m_highlighted;
};

} // namespace tarnelo::room
