#pragma once
// The received-audio buffer between the voice receive connection and the player. The
// socket side appends what arrives; the player side takes what it can play. It is the
// only structure the audio side shares between threads, so it has its own lock.
//
// It holds whole 16-bit samples only: a read that ends in the middle of a sample keeps
// that half for the next read. It never holds more than its bound: after a stall of
// the player the oldest samples go, so the delay to the speaker cannot grow beyond it.

#include <QByteArray>
#include <QMutex>

namespace tarnelo::media {

class ReceivedAudio {
public:
    // 16-bit mono at 8000 samples per second.
    static constexpr int kBytesPerSecond = 16000;
    static constexpr int kDefaultBoundMs = 300;

    explicit ReceivedAudio(int boundMs = kDefaultBoundMs);

    // Bytes as the socket delivered them.
    void append(const QByteArray &bytes);
    // Up to `maxBytes` (rounded down to whole samples), oldest first; empty when none.
    QByteArray take(qsizetype maxBytes);
    // Everything waiting, whole samples only.
    QByteArray takeAll();
    void clear(); // also forgets a held half sample
    // Drops the oldest samples so that at most `keepBytes` stay; returns what it dropped.
    qsizetype trimTo(qsizetype keepBytes);

    qsizetype size() const;
    qsizetype bound() const { return m_bound; }
    qint64 droppedBytes() const;

private:
    mutable QMutex m_lock;
    QByteArray m_data;
    QByteArray m_carry; // the first byte of a sample whose second byte has not come yet
    qsizetype m_bound;
    qint64 m_dropped = 0;
};

} // namespace tarnelo::media
