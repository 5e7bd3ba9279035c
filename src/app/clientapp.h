#pragma once
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "session/aboutwindow.h"
#include "session/connectionform.h"
#include "session/deployment.h"
#include "session/keystore.h"
#include "session/loginwindow.h"
#include "session/usersettings.h"
#include "session/windowtexts.h"

namespace tarnelo {

class AdminParts;
class AdminWiring;
class AlertWindows;
class ClientSession;
class ComposerBar;
class ModerationWiring;
class PrivateTabs;
class RoomEntryWindow;
class TalkControl;
class TfrmMain;
namespace media {
class WebcamWindows;
}

// The client put together: this is the one place that creates the session, the
// windows, the dispatcher's handlers and the room entry, and connects them. Windows
// come up in their fixed order (login window first, the connection form last), then
// the room address, the stored settings and the machine identity are read; program
// end writes the settings back.
class ClientApp : public QObject {
    Q_OBJECT
public:
    ClientApp(Deployment deployment, QString programDir, QObject *parent = nullptr);
    ~ClientApp() override;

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

    // The administration panel and the account editor.
    AdminWiring *panel() const { return m_panel.get(); }
    PrivateTabs *privateTabs() const { return m_tabs; }
    // Help → "About The Room" / "About": made when first needed, released when closed.
    TfrmAboutPro *openAbout(bool roomPage, const QString &caption);
    TfrmAboutPro *about() const { return m_about; }
    // The administration windows: logs, broadcasts and votes, profiles and passwords.
    AdminParts *admin() const { return m_admin.get(); }
    ComposerBar *composer() const { return m_composer; }
    ModerationWiring *moderation() const { return m_moderation.get(); }
    media::WebcamWindows *webcams() const { return m_webcams.get(); }
    // "View Webcam" on a user: asks to watch and opens the viewer window.
    void viewWebcam(const QString &publisher);
    TalkControl *talk() const { return m_talk.get(); }

private:
    void createRoomWindow();
    void attachChat();
    void attachRoomEntry();
    void attachTalk();
    void attachLanguage();
    void dressWindow(QWidget *window);
    // The user menu's entries that open administration windows, and bans from the
    // login history through the moderation orders.
    void attachModeration();
    void attachWebcams();
    // A double-click on a user row: the conversation with that user opens when the
    // room lets us have one, else the refusal shows.
    void openPrivateFromList(int row);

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
    // The panel hosts the log pages that AdminParts owns: AdminParts goes first.
    std::unique_ptr<AdminWiring> m_panel;
    std::unique_ptr<AdminParts> m_admin;
    std::unique_ptr<ModerationWiring> m_moderation;
    std::unique_ptr<media::WebcamWindows> m_webcams;
    std::unique_ptr<TalkControl> m_talk;
    PrivateTabs *m_tabs = nullptr;     // owned by the room window
    ComposerBar *m_composer = nullptr; // owned by the room window
    QPointer<TfrmAboutPro> m_about;    // owned by the room window while open
};

// The whole client program: returns the exit code (always 0).
int runClient(int argc, char **argv);

} // namespace tarnelo
