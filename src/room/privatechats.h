#pragma once
// Private conversations: one tab each after the public tab, each with its own chat
// document. Receiving (`Prv1`), the refusals, unread marks, partner-left marks
// (`PrvIn`, `PrvOut`), opening, closing and clearing. The window mirrors the tabs
// through the signals; tab numbers count the public tab as 0.

#include <QObject>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include "chatcontroller.h"

namespace tarnelo::chat {

// What conversations need from the room window.
class PrivateHost {
public:
    virtual ~PrivateHost() = default;
    virtual QString ownName() const = 0;
    virtual QString currentRoom() const = 0;
    virtual bool rejectsPrivate() const = 0;               // `btnNPvt` down
    virtual bool isIgnored(const QString &nick) const = 0; // `ListBlock`
    virtual QStringList &ListNoPr() = 0;
    virtual bool sendLine(const QString &line) = 0;
    virtual bool noRoomNotices() const = 0; // "Disable Room Notices"
    virtual void playSound(const QString &file) = 0;
    virtual void flash() = 0;
    virtual QString avatarOf(const QString &nick) const = 0; // the user list's icon column
};

struct Conversation {
    int id = 0;      // links the tab to its panel
    QString caption; // the partner; one trailing space once the partner has left
    QString avatar;
    int tag = 0; // 1: unread, blinks
    // Opened by the user or written to by the user. Conversations that strangers
    // opened and the user never answered are capped (`unansweredLimit`).
    bool answered = false;
    std::unique_ptr<ChatDocument> document;

    QString partner() const { return caption.endsWith(QLatin1Char(' ')) ? caption.chopped(1) : caption; }
};

// At most this many conversations opened by senders the user never answered; a new
// one closes the oldest of them (with a notice in the public chat), so that a crowd
// of senders cannot fill the window with tabs.
inline constexpr int kDefaultUnansweredLimit = 20;

inline const QString kPublicTabCaption = QStringLiteral(" الجميع ");
inline const QString kImSound = QStringLiteral("IM.wav");

class PrivateChats : public QObject {
    Q_OBJECT
public:
    PrivateChats(PrivateHost &host, ChatController &chat, QObject *parent = nullptr);

    int tabCount() const { return static_cast<int>(m_conversations.size()) + 1; }
    int activeTab() const { return m_active; }
    // `PRVT`: the partner of the active conversation, empty on the public tab.
    QString PRVT() const;
    QString caption(int tab) const;
    // The first conversation tab with exactly this caption, or -1.
    int findTab(const QString &caption) const;
    const Conversation *conversation(int tab) const;
    ChatDocument *document(int tab) const;

    // Received private line.
    void Prv1(const QString &line);
    // Join and leave notices of a partner.
    void PrvIn(const QString &nickname, const QString &notice);
    void PrvOut(const QString &nickname, const QString &notice);
    // A partner's new avatar shows on the tab.
    void setPartnerAvatar(const QString &nickname, const QString &avatar);

    // Opens (or shows) the conversation with a user of the list.
    int PrOpen(const QString &nickname);
    void selectTab(int tab);
    void closeTab(int tab);
    void PrClose() { closeTab(m_active); }
    void PrCloseAll(); // every conversation but the active one
    void PrDeleteText();

    void setUnansweredLimit(int limit) { m_unansweredLimit = std::max(1, limit); }
    int unansweredLimit() const { return m_unansweredLimit; }
    int unansweredCount() const;

signals:
    void tabInserted(int tab, const QString &caption, const QString &avatar, int id);
    void tabRemoved(int tab);
    void captionChanged(int tab, const QString &caption);
    void tagChanged(int tab, int tag);
    void avatarChanged(int tab, const QString &avatar);
    void activeChanged(int tab);
    // The active tab's partner left or came back.
    void partnerPresenceChanged(int tab);

private:
    int insertConversation(int tab, const QString &partner, const QString &avatar, int tag);
    Conversation *at(int tab);
    void removeConversation(int tab); // keeps the active tab active
    void closeOldestUnanswered(int keepTab);

    PrivateHost &m_host;
    ChatController &m_chat;
    std::vector<Conversation> m_conversations;
    int m_active = 0;
    int m_nextId = 1;
    int m_unansweredLimit = kDefaultUnansweredLimit;
};

} // namespace tarnelo::chat
