#pragma once
#include <QObject>
#include <QStringList>
#include <memory>

#include "connectionform.h"
#include "deployment.h"
#include "keystore.h"
#include "loginwindow.h"
#include "usersettings.h"
#include "windowtexts.h"

namespace tarnelo {

class AlertWindows;
class ClientSession;
class RoomEntryWindow;
class TfrmMain;

// The client's start: windows in their fixed order, the room address, the stored
// settings and the machine identity; program end writes the settings back.
class ClientStartup : public QObject {
    Q_OBJECT
public:
    ClientStartup(Deployment deployment, QString programDir, QObject *parent = nullptr);
    ~ClientStartup() override;

    // False when the address is unusable; the error box has then been shown and
    // closed, and the program should end.
    bool start(const QStringList &arguments, const HardwareInfo &hardware);

    // Writes the per-user settings; run when the login window closes.
    void writeSettings();

    TfrmLogin *login() const { return m_login.get(); }
    TfrmSoc *soc() const { return m_soc.get(); }
    AlertWindows *alerts() const { return m_alerts.get(); }
    ClientSession *session() const { return m_session.get(); }
    TfrmMain *room() const { return m_room.get(); }
    RoomEntryWindow *roomEntry() const { return m_entry.get(); }
    WindowTexts *texts() const { return m_texts.get(); }
    // `Lang(code)` over the program's windows.
    void applyLanguage(const QString &code);
    const UserSettings &settings() const { return m_settings; }

private:
    void createRoomWindow();

    Deployment m_deployment;
    QString m_programDir;
    KeyStore m_store;
    UserSettings m_settings;
    std::unique_ptr<TfrmLogin> m_login;
    std::unique_ptr<AlertWindows> m_alerts;
    std::unique_ptr<TfrmSoc> m_soc;
    std::unique_ptr<ClientSession> m_session;
    std::unique_ptr<TfrmMain> m_room;
    std::unique_ptr<RoomEntryWindow> m_entry;
    std::unique_ptr<WindowTexts> m_texts;
};

// Shows a plain message box and waits for the user to close it.
void showMessage(const QString &text);

// The whole client program: returns the exit code (always 0).
int runClient(int argc, char **argv);

}  // namespace tarnelo
