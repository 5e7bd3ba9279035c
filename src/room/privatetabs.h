#pragma once
// The private conversation tabs of the room window: `PTab` and the panels of
// `UserTab` follow the conversations; also what the chat handlers act on in the
// window (typing label and marks, message boxes, the public chat).

#include <QObject>
#include <QPointer>
#include <vector>

#include "dispatch/chatsurface.h"
#include "composer.h"
#include "privatechats.h"

class QLabel;
class QWidget;

namespace tarnelo {

namespace chat {
class ChatWebView;
}
class LoginSurface;
class TfrmMain;

class PrivateTabs : public QObject, public chat::PrivateHost, public ChatSurface {
    Q_OBJECT
public:
    PrivateTabs(TfrmMain &room, LoginSurface &login);
    ~PrivateTabs() override;

    chat::PrivateChats &chats() { return *m_chats; }
    QLabel *typingLabel() const { return lblTyping; }
    QWidget *panel(int tab) const;
    // The web view of a conversation tab, if it has one now: only the conversation
    // shown last keeps its view (each view is a renderer of the web engine, some
    // 20 MB); the others are documents only, drawn again when their tab is shown.
    chat::ChatWebView *view(int tab) const;
    int liveViews() const;
    static constexpr int kLiveViews = 1;
    // The text of the last message box shown (for the window's own checks and tests).
    QString lastMessageBox() const { return m_lastBox; }
    // The composer's look on the active tab.
    void applyComposerMode();

    // chat::PrivateHost
    QString ownName() const override;
    QString currentRoom() const override;
    bool rejectsPrivate() const override;
    bool isIgnored(const QString &nick) const override;
    QStringList &ListNoPr() override;
    bool sendLine(const QString &line) override;
    bool noRoomNotices() const override;
    void playSound(const QString &file) override;
    void flash() override;
    QString avatarOf(const QString &nick) const override;

    // ChatSurface
    void MsgAll(const QString &line) override;
    void addPublic(const QString &html) override;
    void ReWebPublic() override;
    bool isPublicPaused() const override;
    QString chatStyle() const override;
    QString alertPicture() const override;
    QString sanitise(const QString &html) const override;
    QString sanitiseSupport(const QString &html) const override;
    QString safePicture(const QString &url) const override;
    void Prv1(const QString &line) override;
    bool markTyping(const QString &writer) override;
    void setTypingLabel(const QString &text) override;
    bool imagesDisabled() const override;
    void messageBox(const QString &text) override;

signals:
    void soundPlayed(const QString &file);

private:
    void insertTab(int tab, const QString &caption, const QString &avatar, int id);
    void removeTab(int tab);
    void showTab(int tab);
    void ensureView(int tab);
    void dropViewsBeyondLimit();
    void giveMemoryBack();
    void typingTick();

    TfrmMain &m_room;
    LoginSurface &m_login;
    chat::PrivateChats *m_chats = nullptr;
    QLabel *lblTyping = nullptr;
    std::vector<QPointer<QWidget>> m_panels;          // tab − 1
    std::vector<QPointer<chat::ChatWebView>> m_views; // tab − 1; empty while the tab has no view
    std::vector<int> m_recent;                        // conversation ids, most recently shown first
    bool m_trimQueued = false;
    chat::ComposerMode m_mode;
    bool m_syncing = false;
    QString m_lastBox;
};

} // namespace tarnelo
