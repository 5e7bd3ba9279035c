#include "chatannouncer.h"

#include <QElapsedTimer>

namespace tarnelo::chat {

ChatAnnouncer::ChatAnnouncer(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ChatAnnouncer::flush);
    m_clock = [] {
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    };
}

void ChatAnnouncer::setManyText(const QString &pattern)
{
    if (pattern.contains(QLatin1String("%1")))
        m_many = pattern;
}

void ChatAnnouncer::arrived(const QStringList &texts, qsizetype unseen)
{
    for (const QString &text : texts) {
        const QString trimmed = text.simplified();
        if (trimmed.isEmpty())
            continue;
        if (m_texts.size() <= kEach)
            m_texts << trimmed;
        ++m_count;
    }
    m_count += std::max<qsizetype>(0, unseen);
    if (m_count > 0 && !m_timer.isActive())
        m_timer.start(m_counting ? kCountPauseMs : kGatherMs);
}

void ChatAnnouncer::drop()
{
    m_texts.clear();
    m_count = 0;
}

void ChatAnnouncer::flush()
{
    m_timer.stop();
    const qint64 now = m_clock();
    while (!m_readAt.empty() && now - m_readAt.front() >= kBusyWindowMs)
        m_readAt.pop_front();
    if (m_count == 0) {
        m_counting = false; // a pause: the next message is read as it is
        return;
    }
    const bool busy = qsizetype(m_readAt.size()) + m_count > kBusy;
    const QStringList texts = m_texts;
    const qsizetype count = m_count;
    m_texts.clear();
    m_count = 0;
    if (count <= kEach && !busy) {
        m_counting = false;
        for (const QString &text : texts) {
            m_readAt.push_back(now);
            emit announce(text);
        }
        return;
    }
    // Many at once, or a busy room: one reading, then a pause in which whatever comes
    // is gathered for the next one; a quiet pause ends it. A single message is read
    // as itself (a count of one says less).
    m_counting = true;
    m_readAt.push_back(now);
    m_timer.start(kCountPauseMs);
    emit announce(count == 1 && !texts.isEmpty() ? texts.first() : m_many.arg(count));
}

} // namespace tarnelo::chat
