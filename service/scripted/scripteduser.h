#pragma once
// A scripted user: a real client connection that logs in to a room and, at a given
// rate, chats with emoticon codes and styles, changes status and avatar, and leaves
// and comes back. The demo fills its room with them; benchmarks use them as load.
#include "scriptedplan.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

#include <session/wire.h>

namespace tarnelo::service {

struct ScriptedUserOptions {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;
    int room = 0;
    QString name;
    QString roomPassword;
    double chatPerMinute = 1.0; // its own public messages a minute; 0: only what the owner asks for
    quint32 seed = 1;
    bool rejoin = true;    // leaving and coming back is one of the actions
    int speakEveryMs = 0;  // mean pause between its turns at the microphone; 0: it never asks
    int speakForMs = 5000; // how long it speaks when it has the microphone
};

QString botName(int index);
// The avatar a scripted user starts with: never the default picture, and different
// for each of 44 consecutive seeds, so that a room of them is told apart at a glance.
int scriptedAvatar(quint32 seed);

class ScriptedUser : public QObject {
    Q_OBJECT
public:
    explicit ScriptedUser(ScriptedUserOptions options, QObject *parent = nullptr);
    ~ScriptedUser() override;

    void start();
    void stop();
    bool inRoom() const { return m_inRoom; }
    const QString &name() const { return m_options.name; }
    // What it announces about itself: in the login line, its avatar changes and
    // every message it writes.
    int avatar() const { return m_avatar; }
    QString colour() const;

    // The line a client writes for a public message.
    QString chatLine(const QString &styledText) const;
    void sendChat(const QString &styledText);
    void sendLine(const QString &line);

    qint64 linesReceived() const { return m_received; }
    bool speaking() const { return m_speakTick.isActive(); }
    int turnsSpoken() const { return m_turns; }
    QString lastRefusal() const { return m_refusal; }

signals:
    void entered();
    void refused(const QString &token);
    void lineReceived(const QString &line);

private:
    void login();
    void onReadyRead();
    void act();
    void scheduleNext();
    void leave();
    // The microphone: asking for it, speaking on the voice port, giving it back.
    void askForMic();
    void micLine(const QString &token, const QString &line);
    void startSpeaking();
    void speakNext();
    void stopSpeaking(bool release);

    ScriptedUserOptions m_options;
    QTcpSocket m_socket;
    wire::LineReader m_reader;
    QTimer m_actions;
    QTimer m_keepAlive;
    QTimer m_comeBack;
    QRandomGenerator m_random;
    ScriptedPlan m_plan;
    ScriptedAction m_nextAction = ScriptedAction::Chat;
    int m_typingLeadMs = 0; // > 0: the typing notice is out, the message follows after this
    int m_avatar = 0;
    bool m_inRoom = false;
    bool m_running = false;
    qint64 m_received = 0;
    QTimer m_speakAgain;
    QTimer m_speakTick;
    QTcpSocket m_voice;
    QByteArray m_speech;
    qsizetype m_spoken = 0;
    QString m_holder;
    bool m_askedForMic = false;
    int m_turns = 0;
    QString m_refusal;
};

} // namespace tarnelo::service
