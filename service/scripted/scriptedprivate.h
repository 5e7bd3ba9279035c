#pragma once
// Private replies of a scripted user: somebody who writes to it privately gets an
// answer a moment later, and now and then another private message while both are in
// the room. Scripted users never start a private chat on their own.
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

namespace tarnelo::service {

class ScriptedUser;

class ScriptedPrivate : public QObject {
    Q_OBJECT
public:
    // Lives as long as `user` (its child). `meanGapMs`: mean time between the
    // unprompted messages to the people who wrote to it.
    ScriptedPrivate(ScriptedUser &user, int room, quint32 seed, int replyDelayMs = 2500, int meanGapMs = 45000);

    const QStringList &partners() const { return m_partners; }
    QString privateLine(const QString &partner, const QString &styledText) const;

private:
    void onLine(const QString &line);
    void sendTo(const QString &partner);
    void scheduleNudge();

    ScriptedUser &m_user;
    int m_room;
    QRandomGenerator m_random;
    int m_replyDelayMs;
    int m_meanGapMs;
    QStringList m_partners;
    QTimer m_nudge;
};

// Scripted users that answer private messages.
void attachPrivateReplies(ScriptedUser &user, int room, quint32 seed);

} // namespace tarnelo::service
