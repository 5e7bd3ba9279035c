/*
 * Holds received 16-bit samples behind one mutex, so the socket thread's appends and the player
 * thread's takes never interleave. append first joins a held odd byte to the new bytes, stores
 * whole samples only and cuts the oldest bytes past the bound. take, takeAll and trimTo all remove
 * from the front, so playback order is arrival order.
 */
#include "receivedaudio.h"

#include <QMutexLocker>

namespace tarnelo::media {

// The bound is rounded down to an even byte count; the default 300 ms gives 300 * 16000 / 1000 =
// 4800 bytes.
ReceivedAudio::ReceivedAudio(int boundMs) : m_bound(qsizetype(boundMs) * kBytesPerSecond / 1000 / 2 * 2) {}

void ReceivedAudio::append(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    QMutexLocker lock(&m_lock);
    QByteArray joined = m_carry + bytes;
    m_carry.clear();
    // Example: a held byte plus 4 new ones makes 5; 4 are stored and the last waits for its
    // partner.
    if (joined.size() % 2) {
        m_carry = joined.right(1);
        joined.chop(1);
    }
    m_data += joined;
    // Each byte cut here counts towards droppedBytes.
    if (m_data.size() > m_bound) {
        const qsizetype excess = m_data.size() - m_bound;
        m_data.remove(0, excess);
        m_dropped += excess;
    }
}

QByteArray ReceivedAudio::take(qsizetype maxBytes)
{
    QMutexLocker lock(&m_lock);
    const qsizetype n = qMin(maxBytes, m_data.size()) / 2 * 2;
    if (n <= 0)
        return {};
    QByteArray out = m_data.left(n);
    m_data.remove(0, n);
    return out;
}

QByteArray ReceivedAudio::takeAll()
{
    QMutexLocker lock(&m_lock);
    QByteArray out;
    out.swap(m_data);
    return out;
}

void ReceivedAudio::clear()
{
    QMutexLocker lock(&m_lock);
    m_data.clear();
    m_carry.clear();
}

qsizetype ReceivedAudio::trimTo(qsizetype keepBytes)
{
    QMutexLocker lock(&m_lock);
    const qsizetype excess = m_data.size() - keepBytes / 2 * 2;
    if (excess <= 0)
        return 0;
    m_data.remove(0, excess);
    m_dropped += excess;
    return excess;
}

qsizetype ReceivedAudio::size() const
{
    QMutexLocker lock(&m_lock);
    return m_data.size();
}

qint64 ReceivedAudio::droppedBytes() const
{
    QMutexLocker lock(&m_lock);
    return m_dropped;
}

} // namespace tarnelo::media
