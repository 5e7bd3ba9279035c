#pragma once
// One room of the service: its control port (logins, relay of lines, keep-alive,
// presence) and its voice port (room number + 2500). Everything runs on the thread's
// event loop; nothing here blocks except short SQLite transactions.
#include "connectionguard.h"
#include "floodguard.h"
#include "loginguard.h"
#include "passwordguard.h"
#include "records.h"
#include "store.h"

#include <session/wire.h>

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTimer>
#include <list>
#include <memory>
#include <optional>

class QTcpSocket;

namespace tarnelo::service {

class LogBook;
class VoiceRelay;
class WebcamFrames;
struct LineRule;

struct RoomLimits {
    int idleTimeoutMs = 90000;        // a client silent this long is dropped
    qint64 writeLimitBytes = 1 << 20; // unsent bytes a client may hold before it is dropped
    int ghostAfterMs = 35000;         // an older connection of the same user silent this long is stale
    FloodLimits flood;                // what one connection may write
    int sessionsPerAddress = 8;       // logged-in users of the room from one address; 0: any number
    PendingLimits pending;            // connections from one address that have not logged in yet
};

struct ClientConnection {
    QTcpSocket *socket = nullptr; // owned by the room server
    wire::LineReader reader;
    QElapsedTimer lastSeen;    // since the last complete line
    QElapsedTimer connectedAt; // the login deadline runs from here, whatever comes in meanwhile
    bool loggedIn = false;
    // A login waiting for its address's turn: its line is looked at again when the timer
    // fires (the timer goes with the connection). Its turn is taken once.
    std::unique_ptr<QTimer> loginWait;
    bool loginTurnTaken = false;
    bool closing = false;
    UserState user;
    qint64 historyId = 0; // this stay's entry in the room's login history
    FloodGuard guard;
    qsizetype tooLongSeen = 0; // lines the reader skipped, already counted as strikes
};

struct LoginRequest;

class RoomServer : public QObject {
    Q_OBJECT
public:
    RoomServer(Store &store, int room, RoomLimits limits, QObject *parent = nullptr);
    ~RoomServer() override;

    // Listens on the control port (0: any free port) and the voice port.
    bool listen(const QHostAddress &address, quint16 controlPort, QString *error);
    int room() const { return m_room; }
    QString roomText() const { return QString::number(m_room); }
    quint16 controlPort() const;
    quint16 voicePort() const;

    // Users in the room, in the order they joined.
    QList<const UserState *> users() const;
    const UserState *user(const QString &name) const;
    // Whether a logged-in user of the room connects from this address.
    bool hasSessionFrom(const QHostAddress &address) const;
    QStringList pageRecords() const;

    // Room settings as the store holds them now.
    QStringList settings() const;

    // Plain relay: every line a client writes about the room goes to every client of
    // the room, the sender included, as it was written (no room or sender checks, no
    // scoping to the people it names, no rewriting, real machine values in the user
    // list). The service still answers what it composes itself and keeps its record
    // of the room. Off: the service checks, scopes and rewrites what it relays.
    void setPlainRelay(bool on) { m_plainRelay = on; }
    bool plainRelay() const { return m_plainRelay; }

    // Sends a composed line to every logged-in client of the room.
    void sendToRoom(const QString &line);
    // Ends the connections of a user: "**MrM**()" goes to the room and to the user, so
    // that the client ends itself, then the connection is closed.
    void endUser(const QString &name);

    qint64 relayedLines() const { return m_relayed; }

    // Wrong passwords by address, shared by the rooms of the service; none: no limit.
    void setPasswordGuard(PasswordGuard *guard) { m_passwords = guard; }
    // Logins refused because their address had sent too many wrong passwords.
    qint64 uncheckedPasswords() const { return m_passwordsUnchecked; }
    // Logins and login records by address, shared by the rooms of the service; none: no limit.
    void setLoginGuard(LoginGuard *guard) { m_logins = guard; }

    // The room's login history and administration report; none: nothing is recorded.
    void setLogBook(LogBook *log) { m_log = log; }
    LogBook *logBook() const { return m_log; }
    // Adds an entry to the administration report: who did which action (a code of
    // the report) to whom or what.
    void recordAction(const QString &administrator, int code, const QString &appliedOn);
    Store &store() { return m_store; }
    // A line the service composes for one client (a reply).
    void sendTo(ClientConnection &client, const QString &line)
    {
        if (!m_quiet)
            send(&client, line);
    }
    ClientConnection *connectionOf(const QString &name) { return findClient(name); }
    // The open votes by asker, with the names of those who have answered: each user's
    // answer counts once per vote.
    QHash<QString, QSet<QString>> &openVotes() { return m_openVotes; }

    // The webcam frames and grants the webcam lines act on (owned by the service).
    void setWebcams(WebcamFrames *frames) { m_webcams = frames; }
    WebcamFrames *webcams() const { return m_webcams; }

signals:
    void userJoined(const QString &name);
    void userLeft(const QString &name);

private:
    friend struct RoomActions;
    friend struct AccountActions;
    void onNewConnection();
    void onReadyRead(ClientConnection *client);
    void handleLine(ClientConnection *client, const QString &line);
    bool withinBudget(ClientConnection *client, const QString &line); // false: the line goes no further
    // Acts on the guard's verdict: a flooder is disconnected. True when the line passes.
    bool judge(ClientConnection *client, FloodGuard::Verdict verdict);
    void handleLogin(ClientConnection *client, const QString &line);
    int banMakerRank(const Ban &ban) const;
    std::optional<Ban> keepsOut(const LoginRequest &r, const QString &address, qint64 nowSecs) const;
    void handleRoomLine(ClientConnection *client, const QString &line);
    // Whether a line passes the rule of its token: the room, the sender, rank,
    // privilege and the target's rank.
    bool accepts(const ClientConnection &client, const QString &line, const LineRule &rule) const;
    static bool answeredHere(const QString &token);
    void relayPlainly(ClientConnection *client, const QString &line, const LineRule &rule);
    UserState shown(const UserState &user) const; // as the other clients see it
    void refuse(ClientConnection *client, const QString &replyLine, const QString &token, const UserState &who);
    // The login history's entry for an attempt: "ok" or the refusal token as result.
    // False when the address has left too many records this minute and none was written.
    bool recordLogin(const UserState &who, int rank, const QString &result);
    void send(ClientConnection *client, const QString &line);
    void closeGracefully(ClientConnection *client); // after what was sent has gone out
    void reap();
    void checkIdle();
    void endOverdueTurns();
    static constexpr qint64 kTurnSlackMs = 3000;
    ClientConnection *findClient(const QString &name);
    QList<ClientConnection *> roomClients();
    int talkDuration(int rank) const;
    // The rank of the user an order is about: present, or by their account.
    std::optional<int> targetRank(const QString &name) const;
    // A moderator may act only on lower ranks, and never master on master.
    static bool outranks(int moderator, std::optional<int> target);

    // Microphone queue.
    void raiseHand(ClientConnection *client);
    void releaseMic(const QString &name);
    void releaseMicOf(UserState &user); // the queue moves up behind the user
    void startTurn(UserState &user, int rank);
    // After the microphone changed hands: the voice port's speakers and the talk time.
    void speakersChanged();
    void countTalk(UserState &user, qint64 now, bool present = true);
    // "**Ma(1)**" with the place the service gave the user.
    void announcePlace(const UserState &user);

    // Mutes outlive the connection (and the service): a muted user who comes back is
    // still muted. Kept in the store by machine.
    void rememberMute(const UserState &user);
    void noteLeft(ClientConnection &client);

    LogBook *m_log = nullptr;
    PasswordGuard *m_passwords = nullptr;
    LoginGuard *m_logins = nullptr;
    RefusalLog m_refusedConnections; // over the address's share of connections not logged in
    RefusalLog m_overdueLogins;      // closed for not logging in within the deadline
    RefusalLog m_hurriedLogins;      // refused for coming too fast from their address
    qint64 m_passwordsUnchecked = 0;
    QHash<QString, QSet<QString>> m_openVotes;

    Store &m_store;
    int m_room;
    RoomLimits m_limits;
    GuardedTcpServer m_control;
    std::unique_ptr<VoiceRelay> m_voice;
    std::list<std::unique_ptr<ClientConnection>> m_clients;
    QTimer m_idleTimer;
    QElapsedTimer m_clock; // monotonic time for the flood buckets
    bool m_reapQueued = false;
    qint64 m_relayed = 0;
    WebcamFrames *m_webcams = nullptr;
    bool m_plainRelay = false;
    bool m_quiet = false; // while true, nothing is sent (the plain relay's record keeping)
};

} // namespace tarnelo::service
