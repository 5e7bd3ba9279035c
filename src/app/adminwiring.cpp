/*
 * Builds the account editor and the administration panel and gives both hooks that reach the room
 * window, the login window and the alert windows. It registers their language rows and plugs
 * itself into the dispatcher as the surface for settings and account replies. The panel gains its
 * log and ban pages through hostLogPages and hostBanPage. Until hostLogPages has run, m_parts
 * stays null, so an own-account change cannot reach the menu entries of the other administration
 * windows.
 */
#include "adminwiring.h"

#include "adminparts.h"
#include "admin/adduserwindow.h"
#include "admin/banlistpage.h"
#include "admin/adminaccess.h"
#include "admin/admintexts.h"
#include "admin/logpagewidget.h"
#include "admin/managewindow.h"
#include "dispatch/clientsession.h"
#include "room/alertwindows.h"
#include "room/privatetabs.h"
#include "room/roomwindow.h"
#include "room/userlistview.h"
#include "session/loginwindow.h"
#include "session/messagebox.h"
#include "session/windowtexts.h"

#include <QPushButton>
#include <QToolButton>

namespace tarnelo {

AdminWiring::AdminWiring(const Deployment &deployment, TfrmMain &room, ClientSession &session, TfrmLogin &login,
                         AlertWindows &alerts, PrivateTabs &tabs, WindowTexts &texts, QObject *parent)
    : QObject(parent), m_room(room), m_session(session), m_login(login), m_alerts(alerts), m_tabs(tabs)
{
    // The editor is made before the panel because the panel is given a pointer to it. m_network is
    // declared before both, so it is built earlier and destroyed later than the panel that uses
    // it.
    m_editor = std::make_unique<admin::TfrmAddUser>();
    m_manage = std::make_unique<admin::TfrmManage>(session.settings(), &m_network, deployment.webBase);
    m_manage->setEditor(m_editor.get());

    // The hooks capture raw pointers to the room, login and alert objects, not copies of their
    // values. Rank, room name and language are therefore read when a hook is called, and these
    // objects must outlive the panel and the editor.
    TfrmMain *r = &m_room;
    TfrmLogin *l = &m_login;
    AlertWindows *a = &m_alerts;
    auto language = [r] { return r->menuLanguage(); };
    auto send = [r](const QString &line) { return r->SendString(line); };
    auto notify = [a](const QString &text) { a->showNotification(text); };
    auto room_ = [l] { return l->currentRoom(); };
    auto ownName = [l] { return l->ownName(); };

    admin::ManageHooks hooks;
    hooks.ownRank = [r] { return r->RTBA; };
    hooks.ownPrivileges = [r] { return r->SLAH; };
    hooks.ownName = ownName;
    hooks.room = room_;
    hooks.language = language;
    hooks.userCount = [r] { return r->lv1()->users()->count(); };
    hooks.send = send;
    hooks.notify = notify;
    m_manage->setHooks(hooks);

    admin::EditorHooks editor;
    editor.ownRank = [r] { return r->RTBA; };
    editor.ownName = ownName;
    editor.room = room_;
    editor.language = language;
    editor.send = send;
    editor.notify = notify;
    // The user's Type column comes from the room list; nullopt means the name has no row there,
    // because findRow returned a negative index.
    editor.presentRank = [r](const QString &name) -> std::optional<QString> {
        const room::UserListModel *users = r->lv1()->users();
        const int row = users->findRow(name);
        if (row < 0)
            return std::nullopt;
        return users->text(row, room::UserColumn::Type);
    };
    editor.errorWindow = [a](const QString &title, const QString &text) {
        a->FormClone(title, text, QString(), 4, false, false);
    };
    editor.messageBox = [](const QString &text) { showMessage(text); };
    m_editor->setHooks(editor);

    texts.addWindow(m_editor.get(), admin::addUserWindowRows());
    texts.addWindow(m_manage.get(), admin::manageWindowRows());
    // Once their rows are registered, both windows start in the login window's current language.
    setLanguageCode(m_login.Lang);

    // From here on, dispatched settings and account replies call the SettingsReplySurface and
    // AccountReplySurface overrides below.
    plugSettingsReplies(session.dispatcher(), *this);
    plugAccountReplies(session.dispatcher(), *this);
}

AdminWiring::~AdminWiring() = default;

bool AdminWiring::openManage()
{
    return m_manage->openPanel();
}

void AdminWiring::setLanguageCode(const QString &code)
{
    m_manage->setLanguageCode(code);
    m_editor->setLanguageCode(code);
}

void AdminWiring::hostLogPages(AdminParts &parts)
{
    m_parts = &parts;
    admin::TLogPage *log = parts.logPage();
    admin::TLogPage *report = parts.reportPage();
    m_manage->addPage(
        QStringLiteral("btnlog"), QStringLiteral("سجل الدخول"), QStringLiteral("Log history"), log,
        [](const admin::PanelAccess &a) { return a.log; }, [log] { log->open(); });
    m_manage->addPage(
        QStringLiteral("btnALog"), QStringLiteral("تقارير الإدارة"), QStringLiteral("Administration reports"), report,
        [](const admin::PanelAccess &a) { return a.adminReport; }, [report] { report->open(); });
    // Opening a log page by other means (a test, a later menu) goes through the panel
    // and its opening rules, like its button.
    parts.setPageHost([this](QWidget *, const QString &button) {
        // The host answers false if a hidden panel refuses to open or if the page's button is
        // missing or disabled by its access rule. The widget argument is ignored because the page
        // was already added above.
        if (!m_manage->isVisible() && !m_manage->openPanel())
            return false;
        const auto *b = m_manage->findChild<QPushButton *>(button);
        if (!b || !b->isEnabled())
            return false;
        m_manage->showPage(button);
        return true;
    });
}

void AdminWiring::hostBanPage(admin::BanListPage *page)
{
    m_manage->addPage(
        QStringLiteral("btnBanned"), QStringLiteral("المحظورين"), QStringLiteral("Banned Users"), page,
        [](const admin::PanelAccess &a) { return a.banned; }, [page] { page->open(); });
}

void AdminWiring::ChangeSetting(int group)
{
    m_room.ChangeSetting(group);
}

void AdminWiring::addPublic(const QString &html)
{
    m_tabs.addPublic(html);
}

void AdminWiring::reloadAccounts()
{
    // Only a panel that has been opened has a list to bring up to date.
    if (m_manage->isVisible())
        m_manage->btnAccountsClick();
}

void AdminWiring::setOwnAccount(const QString &rank, const QString &privileges)
{
    // The new values are stored on the room first, so the ownRank and ownPrivileges hooks and
    // updateMenuEntries already see them.
    m_room.RTBA = rank;
    m_room.SLAH = privileges;
    if (m_parts)
        m_parts->updateMenuEntries();
    // A visible panel is hidden once the new rank may no longer open it; otherwise its page access
    // is recomputed. A hidden panel is left untouched.
    if (m_manage->isVisible() && !admin::mayOpenPanel(rank))
        m_manage->hide();
    else if (m_manage->isVisible())
        m_manage->refreshAccess();
}

room::UserListModel &AdminWiring::users()
{
    return *m_room.lv1()->users();
}

} // namespace tarnelo
