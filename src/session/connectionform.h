#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

#include "deployment.h"
#include "machineid.h"
#include "surfaces.h"
#include "wire.h"

class QTcpSocket;

namespace tarnelo {

// The hidden connection form: owns the control connection, the keep-alive and
// reconnect timers and this machine's identity. It is never shown.
//
// The control connection is a QTcpSocket on the GUI thread's event loop. Received
// lines go to the line handler one at a time, in order; while a handler runs
// (including any modal alert inside it) or while lines are held, further lines wait in
// the queue. Lines are handled in short slices with the event loop between them, and
// nothing here lets events run in the middle of a line.
class TfrmSoc : public QObject {
    Q_OBJECT
public:
    TfrmSoc(const Deployment &deployment, const QString &programDir, QObject *parent = nullptr);
    ~TfrmSoc() override;

    // The version hash the service checks in the login line.
    static QString versionHash();
    // The client tag of the login line, put together from single letters so that it
    // does not stand in the binary as one string.
    static QString clientTag();
    static QString loginToken(); // "*كسامموريونايككسبسمة*(2)"

    // The login line for these inputs and this machine.
    static QString loginLine(const LoginFields &fields, const MachineIdentity &identity, const QString &version);
    // "**Mute(Btn)**" with the speakers-muted flag, the own name and the room.
    static QString muteLine(const QString &flag, const QString &name, const QString &room);
    static QString keepAliveLine(); // "**ChAck**<Mv(@)Mv>"

    // Start-up steps of the form: picture paths, host, machine identity and random key.
    void computeIdentity(const HardwareInfo &hardware);
    // Last start-up step, once the login window shows.
    void readBios(const QString &biosSerial);

    // The windows this form drives. The room window may be left out until it exists.
    void attach(LoginSurface *login, RoomWindowSurface *room, AlertSurface *alerts);
    void attachRoom(RoomWindowSurface *room);
    // The dispatcher: runs once per received line.
    void setLineHandler(std::function<void(const QString &)> handler) { m_lineHandler = std::move(handler); }

    // The connection part of the login button, once its checks have passed.
    void loginAttempt();
    void ClCon(bool open);
    void C1Connected();
    // The connection went down while wanted: the service closed it.
    void C1Disconnected();
    // A moderator has taken us out of the room: the close that follows is no lost
    // connection. A new login attempt forgets it.
    void markRemoved(RemovedBy reason) { m_removed = reason; }
    RemovedBy removed() const { return m_removed; }
    // Writes one line; false when it could not be written. A failure runs the
    // connection-lost procedure unless we were kicked or banned.
    bool SendString(const QString &line);
    // The room window's send path: the same, but only a kick stops the procedure.
    bool sendFromRoom(const QString &line);
    void connectionLost();
    // The room entry has shown the room on this connection: a later loss counts its
    // attempts from zero again, and a close by the service is a lost room.
    void roomEntered();
    void tmr1Timer(); // keep-alive tick
    void tmr7Timer(); // reconnect tick

    // Lines wait while held (a modal alert is open); release lets them run again.
    void holdLines();
    void releaseLines();
    bool hasQueuedLines() const { return m_reader.hasLine(); }

    bool isConnected() const;
    QTcpSocket *CL1() const { return m_cl1; }

    bool ActCon = false;    // a control connection is wanted
    bool ReConnect = false; // the reconnect timer must log in again
    bool WavIn = false;     // voice sockets
    bool WavOt = false;
    QString Virsun;
    QString alert, chatin, chatout; // pictures used by the chat view
    QString cbb1;                   // the host the control connection connects to
    QString TpS1;                   // own rank as granted at login
    QString TpS2;                   // own privilege string as granted at login
    MachineIdentity identity;

    QTimer tmr1; // keep-alive, off at start
    QTimer tmr7; // reconnect, on at start

    const Deployment &deployment() const { return m_deployment; }

signals:
    void lineWritten(const QString &line);
    void connectAttemptFailed();
    void connectionLostRan();
    void finalAlertShown();

private:
    void onReadyRead();
    void dispatchQueued();
    void connectFailed();
    void lostByService();
    bool endedByModerator(bool banToo) const;
    void releaseSocket();
    bool writeLine(const QString &line);
    void pushOut();
    void continueLater(); // the rest of the received lines, once waiting events have run

    Deployment m_deployment;
    LoginSurface *m_login = nullptr;
    RoomWindowSurface *m_room = nullptr;
    AlertSurface *m_alerts = nullptr;
    NoRoomWindow m_noRoom;
    std::function<void(const QString &)> m_lineHandler;

    QTcpSocket *m_cl1 = nullptr;
    QList<QTcpSocket *> m_retired; // closed while a line was being handled
    QTimer m_connectTimer;
    QTimer m_replyTimer; // the login line's first answer
    wire::LineReader m_reader;
    bool m_dispatching = false;
    bool m_continuePending = false;
    // How long received lines are handled before the event loop gets its turn: well
    // under a frame, and long enough that thousands of lines a second are handled
    // without the loop's own cost showing.
    static constexpr qint64 kDispatchSliceMs = 12;
    int m_hold = 0;
    bool m_muteAfterLogin = false;
    bool m_inRoom = false;            // this connection has reached the room
    bool m_closedInRoom = false;      // the service closed it; the loss waits for the lines before the close
    bool m_closedBeforeEntry = false; // the service closed it while the room entry was still to come
    bool m_countFromZero = true;      // the next loss restarts the attempt counter
    RemovedBy m_removed = RemovedBy::None;
};

} // namespace tarnelo
