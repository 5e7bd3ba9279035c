#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

#include "deployment.h"
#include "machineid.h"

namespace tarnelo {

// The hidden connection form: owns the control connection state, the keep-alive and
// reconnect timers and this machine's identity. It is never shown.
class TfrmSoc : public QObject {
    Q_OBJECT
public:
    TfrmSoc(const Deployment &deployment, const QString &programDir, QObject *parent = nullptr);

    // The version hash the service checks in the login line.
    static QString versionHash();
    // The client tag of the login line, put together from single letters so that it
    // does not stand in the binary as one string.
    static QString clientTag();

    // Start-up steps of the form: picture paths, host, machine identity and random key.
    void computeIdentity(const HardwareInfo &hardware);
    // Last start-up step, once the login window shows.
    void readBios(const QString &biosSerial);

    bool ActCon = false;     // a control connection is wanted
    bool ReConnect = false;  // the reconnect timer must log in again
    bool WavIn = false;      // voice sockets
    bool WavOt = false;
    QString Virsun;
    QString alert, chatin, chatout;  // pictures used by the chat view
    QString cbb1;                    // the host the control connection connects to
    MachineIdentity identity;

    QTimer tmr1;  // keep-alive, off at start
    QTimer tmr7;  // reconnect, on at start

    const Deployment &deployment() const { return m_deployment; }

private:
    Deployment m_deployment;
};

}  // namespace tarnelo
