#pragma once
// The administration panel and the account editor put together with the room: the
// settings button opens the panel, the panel and the editor send through the room
// window, the settings broadcasts and the account answers are plugged into the
// dispatcher, and both windows follow the chosen language.

#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

#include "dispatch/accountreplies.h"
#include "dispatch/settingsreplies.h"

namespace tarnelo {

class AlertWindows;
class ClientSession;
class PrivateTabs;
class RoomEntryWindow;
class TfrmLogin;
class TfrmMain;
class WindowTexts;
struct Deployment;

namespace admin {
class TfrmAddUser;
class TfrmManage;
} // namespace admin

class AdminWiring : public QObject, public SettingsReplySurface, public AccountReplySurface {
    Q_OBJECT
public:
    AdminWiring(const Deployment &deployment, TfrmMain &room, ClientSession &session, RoomEntryWindow &entry,
                TfrmLogin &login, AlertWindows &alerts, PrivateTabs &tabs, WindowTexts &texts,
                QObject *parent = nullptr);
    ~AdminWiring() override;

    admin::TfrmManage *manage() const { return m_manage.get(); }
    admin::TfrmAddUser *editor() const { return m_editor.get(); }

    // Opens the panel for ranks "2" … "9"; nothing happens for the others.
    bool openManage();
    void setLanguageCode(const QString &code);

    // SettingsReplySurface
    void ChangeSetting(int group) override;
    void addPublic(const QString &html) override;
    // AccountReplySurface
    void reloadAccounts() override;
    void setOwnAccount(const QString &rank, const QString &privileges) override;
    room::UserListModel &users() override;

private:
    void updateSettingsButton();

    TfrmMain &m_room;
    ClientSession &m_session;
    TfrmLogin &m_login;
    AlertWindows &m_alerts;
    PrivateTabs &m_tabs;
    QNetworkAccessManager m_network;
    std::unique_ptr<admin::TfrmAddUser> m_editor;
    std::unique_ptr<admin::TfrmManage> m_manage;
};

} // namespace tarnelo
