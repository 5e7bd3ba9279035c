#include "soundgate.h"

#include <QDeadlineTimer>

namespace tarnelo {

SoundGate::SoundGate() : m_clock([] { return QDeadlineTimer::current().deadline(); }) {}

bool SoundGate::admit(const QString &file)
{
    const qint64 now = m_clock();
    const auto last = m_started.constFind(file);
    if (last != m_started.cend() && now - *last < m_gapMs)
        return false;
    // Only the few sound files of the program ever get here: the table stays small.
    m_started.insert(file, now);
    return true;
}

} // namespace tarnelo
