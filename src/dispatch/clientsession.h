#pragma once
// The client's session: the dispatcher with its handlers, acting on the real
// windows through their surfaces, the connection form and the login pages.

#include <QObject>
#include <functional>
#include <memory>

#include "dispatcher.h"
#include "roomcontext.h"
#include "soundgate.h"
#include "session/connectionform.h"
#include "session/loginpages.h"
#include "session/processend.h"
#include "session/settingsstore.h"

namespace tarnelo {

class ClientSession : public QObject, public RoomContext {
    Q_OBJECT
public:
    ClientSession(TfrmSoc &soc, LoginSurface &login, AlertSurface &alerts, QObject *parent = nullptr);
    ~ClientSession() override;

    // The room window, once there is one; until then nothing counts as visible.
    void attachRoom(RoomWindowSurface *room);

    Dispatcher &dispatcher() { return m_dispatcher; }
    LoginPages &pages() { return m_pages; }
    TfrmSoc &soc() { return m_soc; }

    // The room entry: gets the trimmed text of the user list page.
    void setRoomEntry(std::function<void(const QString &)> entry) { m_pages.setUsersHook(std::move(entry)); }
    // How the process ends on the server's close order (tests replace it).
    void setProcessEnd(std::function<void()> end) { m_end = std::move(end); }
    void setSoundPlayer(std::function<void(const QString &)> play) { m_play = std::move(play); }
    // What decides whether a sound asked for by a line is played (see SoundGate).
    SoundGate &soundGate() { return m_soundGate; }

    // RoomContext
    QString currentRoom() const override;
    QString ownName() const override;
    QString machineId() const override;
    QString ownRank() const override;
    QString ownPrivileges() const override;
    QString loginLanguage() const override;
    QString roomLanguage() const override;
    bool send(const QString &line) override;
    void setReconnect(bool value) override;
    void setGrant(const QString &rank, const QString &privileges) override;
    void requestSettingsPage() override;
    void requestUsersPage() override;
    void endProcess() override;
    QString siteAddress() const override;
    LoginSurface &login() override { return m_login; }
    RoomWindowSurface &room() override { return *m_room; }
    AlertSurface &alerts() override { return m_alerts; }
    SettingsStore &settings() override { return m_settings; }
    void playSound(const QString &file) override;

signals:
    void lineHandled(const QString &line);

private:
    void usersPageFailed();
    void pageFailed(login::LoginPage page, const PageFailure &failure);

    TfrmSoc &m_soc;
    LoginSurface &m_login;
    AlertSurface &m_alerts;
    NoRoomWindow m_noRoom;
    RoomWindowSurface *m_room;
    SettingsStore m_settings;
    LoginPages m_pages;
    Dispatcher m_dispatcher;
    std::function<void()> m_end;
    std::function<void(const QString &)> m_play;
    SoundGate m_soundGate;
};

} // namespace tarnelo
