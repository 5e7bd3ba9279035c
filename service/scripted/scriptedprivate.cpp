/*
 * Makes a scripted user answer private messages. The object watches every line the user receives:
 * a private message addressed to the user records its sender as a partner and schedules one canned
 * reply after a random delay, and a departure line removes the person named. A single-shot nudge
 * timer, rearmed each time it fires, sends an unprompted reply to a random partner at
 * exponentially spread intervals for as long as partners remain. All choices come from one
 * generator seeded from the user's seed.
 */
#include "scriptedprivate.h"

#include "scripteduser.h"

#include <room/composer.h>
#include <session/wire.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tarnelo::service {

namespace {
const char *const kReplies[] = {
    "أهلا بك :1.",       "Hi! How are you? :2.",         "<B>شكرا</B> :5.",     "I'm fine, thanks :7.",
    "من وين حضرتك؟ :9.", "<I>nice to meet you</I> :12.", "تمام والحمد لله :3.", "Good luck :20.",
};
} // namespace

// XORing the seed keeps this generator's sequence apart from the user's own generator, which
// starts from the same seed.
ScriptedPrivate::ScriptedPrivate(ScriptedUser &user, int room, quint32 seed, int replyDelayMs, int meanGapMs)
    : QObject(&user), m_user(user), m_room(room), m_random(seed ^ 0x5eedu), m_replyDelayMs(replyDelayMs),
      m_meanGapMs(meanGapMs)
{
    connect(&user, &ScriptedUser::lineReceived, this, &ScriptedPrivate::onLine);
    m_nudge.setSingleShot(true);
    // Fires even while the user is out of the room, so nudging resumes on return; it stops only
    // when no partners remain.
    connect(&m_nudge, &QTimer::timeout, this, [this] {
        if (m_user.inRoom() && !m_partners.isEmpty())
            sendTo(m_partners.at(int(m_random.bounded(qsizetype(m_partners.size())))));
        scheduleNudge();
    });
}

QString ScriptedPrivate::privateLine(const QString &partner, const QString &styledText) const
{
    chat::SenderFields from;
    from.name = m_user.name();
    from.colour = m_user.colour();
    from.avatar = QString::number(m_user.avatar());
    // Rank and badge always go out as "0", whatever account the user logged in with.
    from.rank = QStringLiteral("0");
    from.badge = QStringLiteral("0");
    from.room = QString::number(m_room);
    return chat::privateMessageLine(from, styledText, partner);
}

void ScriptedPrivate::onLine(const QString &line)
{
    const QString token = wire::messageToken(line);
    if (token == QLatin1String("**MrM**()")) {
        // Somebody left: no more messages for them.
        m_partners.removeAll(wire::field(line, wire::sfile, 0));
        return;
    }
    if (token != QLatin1String("**Msg(Pri)**"))
        return;
    const QString sender = wire::field(line, wire::fi, 0);
    const QString addressee = wire::field(line, wire::fi, 6);
    // Ignores messages meant for others, its own echoes, and lines with no sender name.
    if (addressee != m_user.name() || sender == m_user.name() || sender.isEmpty())
        return;
    if (!m_partners.contains(sender))
        m_partners << sender;
    // Each incoming message gets its own reply after a uniform delay between one and two reply
    // delays, 2500 to 5000 ms with the defaults.
    QTimer::singleShot(m_replyDelayMs + int(m_random.bounded(m_replyDelayMs + 1)), this,
                       [this, sender] { sendTo(sender); });
    // Started only when idle, so a burst of messages does not keep pushing the next nudge back.
    if (!m_nudge.isActive())
        scheduleNudge();
}

void ScriptedPrivate::sendTo(const QString &partner)
{
    // Replies that fall due after the user has left are dropped, not queued.
    if (!m_user.inRoom())
        return;
    m_user.sendLine(privateLine(partner, QString::fromUtf8(kReplies[m_random.bounded(int(std::size(kReplies)))])));
}

void ScriptedPrivate::scheduleNudge()
{
    if (m_partners.isEmpty() || m_meanGapMs <= 0)
        return;
    // Exponential gap with mean m_meanGapMs; the 1e-6 floor keeps the log finite. For example, u =
    // 0.5 with 45000 gives about 31 s, and the clamp keeps every gap between 5 s and 10 min.
    const double u = std::max(1e-6, m_random.generateDouble());
    m_nudge.start(std::clamp(int(-std::log(u) * m_meanGapMs), 5000, 600000));
}

void attachPrivateReplies(ScriptedUser &user, int room, quint32 seed)
{
    // The user becomes the parent and deletes it, so the pointer is not kept.
    new ScriptedPrivate(user, room, seed);
}

} // namespace tarnelo::service
