#pragma once
// Sounds asked for by the room's traffic. A room where people come and go by the
// thousand asks for the join and leave sounds thousands of times a second; the user
// needs to hear that something happens, not every line of it, and the audio device
// must not be restarted for each one. A sound therefore starts at most once per gap;
// a request within the gap of the same sound's last start is dropped.

#include <QHash>
#include <QString>
#include <functional>

namespace tarnelo {

class SoundGate {
public:
    // A little longer than our join and leave sounds last (0.35 s): back to back
    // they are heard one after the other instead of cut off.
    static constexpr qint64 kDefaultGapMs = 400;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    SoundGate();
    // Tests drive the gate with a clock of their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setGapMs(qint64 ms) { m_gapMs = ms; }
    qint64 gapMs() const { return m_gapMs; }

    // True when `file` may start now (and counts it as started); false when the same
    // file started less than the gap ago.
    bool admit(const QString &file);

private:
    Clock m_clock;
    qint64 m_gapMs = kDefaultGapMs;
    QHash<QString, qint64> m_started; // file -> when it last started
};

} // namespace tarnelo
