#pragma once
// One chat document: the HTML snippets pasted at its end since the shell was
// last loaded. The web view mirrors it; tests look at it directly.

#include <QObject>
#include <QString>
#include <deque>

#include "chatformat.h"

namespace tarnelo {
struct Deployment;
}

namespace tarnelo::chat {

// A room that chats all day must not grow without bound: a document keeps its
// newest entries only.
inline constexpr int kDefaultHistoryLimit = 5000;

// "[chat] history_limit" of the deployment file, else the default; values below
// 1 are ignored.
int historyLimitFrom(const Deployment &deployment);

class ChatDocument : public QObject {
    Q_OBJECT
public:
    explicit ChatDocument(QObject *parent = nullptr);

    void setHistoryLimit(int limit);
    int historyLimit() const { return m_limit; }

    // The paste of `addWeb`: one entry at the end; the oldest go once the limit
    // is passed. `scroll` asks the view to bring the end into view.
    void append(const QString &snippet, bool scroll, const ScrollColours &colours);
    // The shell again, empty (`ReWeb`).
    void reload();

    const std::deque<QString> &snippets() const { return m_snippets; }
    qsizetype count() const { return static_cast<qsizetype>(m_snippets.size()); }
    QString html() const; // all entries, in order
    QString last() const { return m_snippets.empty() ? QString() : m_snippets.back(); }

    qint64 droppedCount() const { return m_dropped; } // entries dropped for the limit
    int scrollRequests() const { return m_scrolls; }
    int reloadCount() const { return m_reloads; }
    const ScrollColours &scrollColours() const { return m_colours; }

    // Text direction of the shell (the interface language is Arabic first).
    void setRightToLeft(bool rtl);
    bool isRightToLeft() const { return m_rtl; }

signals:
    void appended(const QString &snippet, bool scroll);
    void reloaded();
    void directionChanged(bool rtl);

private:
    void trim();

    std::deque<QString> m_snippets;
    int m_limit = kDefaultHistoryLimit;
    qint64 m_dropped = 0;
    int m_scrolls = 0;
    int m_reloads = 0;
    ScrollColours m_colours;
    bool m_rtl = true;
};

} // namespace tarnelo::chat
