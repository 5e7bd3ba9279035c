/*
 * Holds a chat document's HTML snippets, oldest first, capped at a history limit, and emits a
 * signal after each append, reload or direction change so the web view can mirror it.
 */
#include "chatdocument.h"

#include "session/deployment.h"

#include <QSettings>

namespace tarnelo::chat {

int historyLimitFrom(const Deployment &deployment)
{
    if (deployment.sourcePath.isEmpty())
        return kDefaultHistoryLimit;
    const QSettings ini(deployment.sourcePath, QSettings::IniFormat);
    bool ok = false;
    const int limit = ini.value(QStringLiteral("chat/history_limit")).toInt(&ok);
    // A non-number or a value below 1, such as "0", gives the default.
    return ok && limit >= 1 ? limit : kDefaultHistoryLimit;
}

ChatDocument::ChatDocument(QObject *parent) : QObject(parent) {}

void ChatDocument::setHistoryLimit(int limit)
{
    // Lowering the limit trims at once: a full 5000-entry document set to 100 loses its oldest
    // 4900.
    m_limit = std::max(1, limit);
    trim();
}

void ChatDocument::append(const QString &snippet, bool scroll, const ScrollColours &colours)
{
    m_snippets.push_back(snippet);
    m_colours = colours;
    if (scroll)
        ++m_scrolls;
    trim();
    emit appended(snippet, scroll);
}

void ChatDocument::reload()
{
    m_snippets.clear();
    // The drop, scroll and reload counters survive a reload.
    ++m_reloads;
    emit reloaded();
}

QString ChatDocument::html() const
{
    QString out;
    for (const QString &s : m_snippets)
        out += s;
    return out;
}

void ChatDocument::setRightToLeft(bool rtl)
{
    if (rtl == m_rtl)
        return;
    m_rtl = rtl;
    emit directionChanged(rtl);
}

void ChatDocument::trim()
{
    while (static_cast<qsizetype>(m_snippets.size()) > m_limit) {
        m_snippets.pop_front();
        ++m_dropped;
    }
}

} // namespace tarnelo::chat
