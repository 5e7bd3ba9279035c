#pragma once
// The administration panel and the account editor put together with the room: the
// user menu's "Manage" and the quick bar's settings button open the panel (see
// ClientApp), the panel and the editor send through the room
// window, the settings broadcasts and the account answers are plugged into the
// dispatcher, and both windows follow the chosen language. The log pages of the other
// administration windows become pages of the panel (hostLogPages).

#include <QNetworkAccessManager>
#include <QObject>
#include <memory>

#include "dispatch/accountreplies.h"
#include "dispatch/settingsreplies.h"

namespace tarnelo {

class AdminParts;
class AlertWindows;
class ClientSession;
class PrivateTabs;
class TfrmLogin;
class TfrmMain;
class WindowTexts;
struct Deployment;

namespace admin {
class BanListPage;
class TfrmAddUser;
class TfrmManage;
} // namespace admin

class AdminWiring : public QObject, public SettingsReplySurface, public AccountReplySurface {
    Q_OBJECT
public:
    AdminWiring(const Deployment &deployment, TfrmMain &room, ClientSession &session, TfrmLogin &login,
                AlertWindows &alerts, PrivateTabs &tabs, WindowTexts &texts, QObject *parent = nullptr);
    ~AdminWiring() override;

    admin::TfrmManage *manage() const { return m_manage.get(); }
    admin::TfrmAddUser *editor() const { return m_editor.get(); }

    // Opens the panel for ranks "2" … "9"; nothing happens for the others.
    bool openManage();
    void setLanguageCode(const QString &code);
    // The login history and the administration report as the panel's "btnlog" and
    // "btnALog" pages; an own rank or privilege change also updates the entries of
    // those windows. `parts` outlives this object's use of it (both live as long as
    // the room window).
    void hostLogPages(AdminParts &parts);
    // The ban lists with unbanning, as the panel's "Banned Users" page.
    void hostBanPage(admin::BanListPage *page);

    // SettingsReplySurface
    void ChangeSetting(int group) override;
    void addPublic(const QString &html) override;
    // AccountReplySurface
    void reloadAccounts() override;
    void setOwnAccount(const QString &rank, const QString &privileges) override;
    room::UserListModel &users() override;

private:
    TfrmMain &m_room;
    ClientSession &m_session;
    TfrmLogin &m_login;
    AlertWindows &m_alerts;
    PrivateTabs &m_tabs;
    AdminParts *m_parts = nullptr;
    QNetworkAccessManager m_network;
    std::unique_ptr<admin::TfrmAddUser> m_editor;
    std::unique_ptr<admin::TfrmManage> m_manage;
};

} // namespace tarnelo
