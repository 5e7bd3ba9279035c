#pragma once
// The web view that shows one chat document. This is the only place that
// touches QtWebEngine: it loads the shell, mirrors the document's entries into
// it, and turns title changes into clicks. The page may load pictures from our
// asset folder and from the installation's own origins, nothing else; it cannot navigate
// away, open windows or show the browser's own menu.

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>
#include <deque>
#include <optional>

#include "chatdocument.h"

class QFont;
class QWebEngineProfile;

namespace tarnelo::chat {

// The way the chat page reads pictures of the network: the shell rewrites each
// http or https picture address into this scheme, and the client fetches it with
// a size cap and checks its dimensions before the page may decode it.
struct ChatPictureScheme {
    static constexpr const char *kName = "tarnelo-picture";
    // "tarnelo-picture:" and the source address in URL-safe Base64, as the shell writes it.
    static QUrl address(const QUrl &source);
    static std::optional<QUrl> sourceOf(const QUrl &address);
    // Pictures handed to the page and refused since the program started.
    static std::atomic<int> s_served;
    static std::atomic<int> s_refused;
};

class ChatAnnouncer;
class ChatNotice;

// The page of a chat view: stays on the shell, opens nothing.
class ChatWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    ChatWebPage(QWebEngineProfile *profile, const QUrl &shell, QObject *parent);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override;

private:
    QUrl m_shell;
};

class ChatWebView : public QWebEngineView {
    Q_OBJECT
public:
    // `pictureOrigins`: "scheme://host:port" of the servers whose pictures the
    // documents may show.
    ChatWebView(ChatDocument &document, const QStringList &pictureOrigins, QWidget *parent = nullptr);
    ~ChatWebView() override;

    ChatDocument &document() { return *m_document; }
    bool isShellReady() const { return m_ready; }
    static QUrl shellUrl(); // "web/1.html" of the assets

    // Sends the entries appended since the last batch to the page now, even while
    // a batch is still being drawn (on their own they wait for it).
    void flushPending();
    // Batches sent and not yet drawn by the page: never more than one on its own.
    int batchesInFlight() const { return m_inFlight ? 1 : 0; }
    // Times the page had fallen more than a document behind and was given the newest
    // entries anew instead of every line.
    int replacements() const { return m_replacements; }
    // Times the page was given up for a fresh one (and its renderer's memory with it)
    // once a flood was over: a backlog that had to be replaced, or a burst without
    // a pause that turned the whole document over.
    int recycles() const { return m_recycles; }
    // Entries the page holds: the newest ones of the document.
    qsizetype pageEntries() const { return m_pageCount; }
    // After a replacement the page gets this many newest entries first, the older
    // ones in chunks of the same size behind them.
    static constexpr int kQuickDraw = 300;
    // More waiting lines than this go to the page as the newest entries anew.
    static constexpr int kLargestBatch = 1000;
    // A flood is over when the document has been quiet this long.
    static constexpr int kQuietMs = 3000;

    // The chat menu's "Copy": the selection, with the browser's copy command.
    void copySelection();

    // The page's zoom for the desktop's font: the chat's sizes are drawn for a 9 pt
    // interface font and grow with a larger one (never shrink below their own).
    static qreal zoomForFont(const QFont &font);

    // The profile all chat views share: nothing on disk, requests filtered.
    static QWebEngineProfile *chatProfile();
    static void allowPictureOrigins(const QStringList &origins);

    // Readings for screen readers so far (new messages, or counts of many).
    int announcements() const { return m_announcements; }

protected:
    bool event(QEvent *event) override;

signals:
    void shellLoaded(bool ok);
    // A reading for screen readers: one new message, or how many came at once.
    void announced(const QString &text);
    // A click on a sender's name: the raw name as it came in the message.
    void nameClicked(const QString &rawName);
    // The document asked for the chat menu (right button).
    void chatMenuRequested(const QPoint &globalPosition);

private:
    void loadShell();
    void onLoadFinished(bool ok);
    void onTitleChanged(const QString &title);
    void onAppended(const QString &snippet, bool scroll);
    void onReloaded();
    void onDirection(bool rtl);
    void renderNewest(qsizetype count);
    void recycle();
    void markFlooded(); // give the page up once the room is quiet again
    void scheduleFlush();
    void sendBatch();
    // One batch, answered when the page has drawn it (with what the script returned).
    void run(const QString &script, void (ChatWebView::*onResult)(const QVariant &) = nullptr);
    QString coloursJson() const;
    // Screen readers: the view's name and the count's wording in the interface's
    // language; the readable texts of new entries go to the announcer, its readings to
    // the page's live region and to the notice beside the view.
    void textsForReaders();
    void onNewEntriesRead(const QVariant &result);
    void announce(const QString &text);

    QPointer<ChatDocument> m_document;
    bool m_ready = false;
    bool m_loading = false;
    std::deque<QString> m_pending;
    bool m_pendingScroll = false;
    bool m_flushQueued = false;
    bool m_inFlight = false;
    bool m_replace = false;   // the backlog outgrew the document: draw the document anew
    quint64 m_generation = 0; // per loaded shell; answers of an older one are stale
    int m_replacements = 0;
    int m_recycles = 0;
    qsizetype m_pageCount = 0; // the newest entries of the document the page holds
    bool m_flooded = false;    // replaced, or a burst outgrew the document, since the page was fresh
    qsizetype m_burst = 0;     // entries since the last pause of kQuietMs
    QElapsedTimer m_burstClock;
    QTimer *m_quiet = nullptr; // fires once the document is quiet after a flood
    ChatAnnouncer *m_announcer = nullptr;
    // The newest readings' notices; older ones go.
    static constexpr std::size_t kNotices = 4;
    std::deque<QPointer<ChatNotice>> m_notices;
    int m_announcements = 0;
    qsizetype m_unread = 0; // entries of a backlog the page is given anew, never one by one
};

} // namespace tarnelo::chat
