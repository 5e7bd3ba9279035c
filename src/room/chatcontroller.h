#pragma once
// The public chat and the operations every other part of the room uses on chat
// documents: `addWeb`, `ReWeb`, `MsgAll`, `ChatType`, `ChkSml`, `SmlAll`, pausing
// and clearing. The room window implements ChatHost; the web views show the
// documents.
//
// How the room window puts it together:
//   ChatController chat(host, ChatPaths::fromAssetRoot(), servicePictureOrigins(deployment));
//   chat.setHistoryLimit(historyLimitFrom(deployment));
//   auto *wb1 = new ChatWebView(chat.publicDocument(), chat.pictureOrigins(), parent);
//   wb1->setObjectName("wb1");
//   nameClicked(raw name)   -> select that user's row (last match) and open `ULMenu`
//   chatMenuRequested(pos)  -> ChatMenu::prepare(chatMenuItems(...)), popup at pos
//   pauseChanged / pausedCountChanged -> `btnPause`, `pnlTPC`, `pnlNoFlood`
// A private conversation gets `chat.newDocument()` and its own ChatWebView.
// Documents never need waiting for: a view draws its whole document whenever
// its shell has (re)loaded.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "chatdocument.h"
#include "chatformat.h"
#include "emoticons.h"

namespace tarnelo::chat {

// What the chat needs from the room window.
class ChatHost {
public:
    virtual ~ChatHost() = default;

    virtual bool isRoomVisible() const = 0; // snippets for a hidden room window are dropped
    virtual bool isRoomActive() const = 0;  // the active window (mention alerts only when not)
    virtual QString ownName() const = 0;
    virtual bool isIgnored(const QString &nickname) const = 0; // `ListBlock`, exact comparison
    virtual QString roomSetting(int line) const = 0;           // settings slots 0 … 52
    virtual QString language() const = 0;                      // "1" … "4"
    virtual int fontSize() const = 0;                          // `FontSize`
    // The mention toast with `text`, the sound "mention.mp3" and a task-bar flash.
    virtual void mentionAlert(const QString &text) = 0;
};

// Room settings the chat reads.
enum RoomSettingLine : int {
    kSettingArabicName = 0,
    kSettingTitleColour = 14,
    kSettingFrameColour = 16,
    kSettingBorderColour = 17,
    kSettingChatStyle = 20,
    kSettingEmoticonGroup1 = 31, // … 35
    kSettingEmoticonsOff = 36,
};

// A public message held back while the chat is paused (the pause buffer), as received.
struct PausedMessage {
    QString name, colour, avatar, rank, badge, text;
};

// Texts of the anti-flood panel while paused and after.
inline const QString kPausedCaption = QStringLiteral("Text Paused");
inline const QString kPausedHint = QStringLiteral("Passe");
inline const QString kAntiFloodCaption = QStringLiteral("Anti-Flood");
inline const QString kMentionNotice = QStringLiteral("ذكر اسمك بالمحادثة العامة");
inline const QString kChatMenuTitle = QStringLiteral("|");

// Which items of the chat menu show.
struct ChatMenuItems {
    bool pauseText = false;
    bool clearForAll = false;
    bool closeConversation = false;
    bool closeOthers = false;
    bool operator==(const ChatMenuItems &) const = default;
};
// `tabCount` counts the public tab too; `mayClearForAll` is privilege 5.
ChatMenuItems chatMenuItems(bool publicTab, int tabCount, bool mayClearForAll);

// The local time in the locale's long time format, without the zone name.
QString longTime();

class ChatController : public QObject {
    Q_OBJECT
public:
    ChatController(ChatHost &host, ChatPaths paths, QStringList pictureOrigins, QObject *parent = nullptr);

    ChatDocument &publicDocument() { return m_public; } // `wb1`
    // A document for a private conversation, with the same limit as the public one.
    std::unique_ptr<ChatDocument> newDocument() const;
    void setHistoryLimit(int limit);
    int historyLimit() const { return m_public.historyLimit(); }

    const ChatPaths &paths() const { return m_paths; }
    const QStringList &pictureOrigins() const { return m_pictureOrigins; }
    void setClock(std::function<QString()> clock) { m_clock = std::move(clock); }

    // Appends a snippet, only while the room window is visible; scrolls unless paused.
    void addWeb(const QString &html, ChatDocument &document);
    void ReWeb(ChatDocument &document);

    // One "Msg(All)" line that passed the room check.
    void MsgAll(const QString &line);

    // With the room's current chat style and the local font size.
    QString ChatType(const QString &escapedName, const QString &colour, const QString &rawName, const QString &text,
                     const QString &badge, const QString &rank, const QString &avatar) const;
    QString ChkSml(const QString &text) const;
    QString SmlAll(const QString &text) const;
    EmoticonSettings emoticonSettings() const;
    QString styleFlag() const;

    // Pausing (`btnPause`, "Pause text").
    bool isPaused() const { return m_paused; }
    int pausedCount() const { return static_cast<int>(m_buffer.size()); }
    const std::deque<PausedMessage> &pauseBuffer() const { return m_buffer; }
    void pause();
    void resume();
    void togglePause();

    // "Clear text" on the public tab: the shell again and the notice.
    void clearOwnView();
    QString clearedNotice() const;
    // Clearing a private conversation: its shell again and the notice, always in
    // the plain form.
    void clearConversation(ChatDocument &document);
    // In the public chat: a private conversation nobody answered was closed. A crowd
    // of strangers closes many in a row; they are told as one notice that counts
    // them, once the closing has paused for `kClosedNoticeQuietMs` (or after
    // `kClosedNoticeMaxDelayMs` at the latest).
    void unansweredClosed(const QString &partner);
    // Shows the pending notice now (the room calls it when it closes; tests use it).
    void flushClosedNotice();
    static constexpr int kClosedNoticeQuietMs = 1500;
    static constexpr int kClosedNoticeMaxDelayMs = 20000;

    // Text direction of the public document and of every document made after.
    void setRightToLeft(bool rtl) { m_public.setRightToLeft(rtl); }

signals:
    // The room window shows the counter `pnlTPC`, the anti-flood panel with the
    // paused texts above and keeps `btnPause` down while paused.
    void pauseChanged(bool paused);
    void pausedCountChanged(int count);

private:
    void showMessage(const PausedMessage &message);
    void checkMention(const QString &sender, const QString &text);
    SnippetStyle snippetStyle() const;

    ChatHost &m_host;
    ChatPaths m_paths;
    QStringList m_pictureOrigins;
    ChatDocument m_public;
    std::deque<PausedMessage> m_buffer;
    bool m_paused = false;
    std::function<QString()> m_clock = longTime;
    QStringList m_closedPartners; // closed since the last notice, oldest first
    QTimer m_closedQuiet;
    QElapsedTimer m_closedSince;
};

} // namespace tarnelo::chat
