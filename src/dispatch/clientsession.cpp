#include "clientsession.h"

#include "sessionreplies.h"
#include "room/roomsettings.h"
#include "session/loginrules.h"

namespace tarnelo {

ClientSession::ClientSession(TfrmSoc &soc, LoginSurface &login, AlertSurface &alerts, QObject *parent)
    : QObject(parent), m_soc(soc), m_login(login), m_alerts(alerts), m_room(&m_noRoom), m_pages(&m_settings),
      m_dispatcher(*this), m_end(&endProcessNow)
{
    m_settings.setValueRule(room::boxCanUse);
    plugSessionReplies(m_dispatcher);
    m_soc.attach(&m_login, m_room, &m_alerts);
    m_soc.setLineHandler([this](const QString &line) {
        m_dispatcher.handle(line);
        emit lineHandled(line);
    });
    connect(&m_pages, &LoginPages::usersPageFailed, this, &ClientSession::usersPageFailed);
    connect(&m_pages, &LoginPages::pageFailed, this, &ClientSession::pageFailed);
    m_pages.setTimeoutMs(m_soc.deployment().pageTimeoutMs);
}

ClientSession::~ClientSession()
{
    m_soc.setLineHandler({});
}

void ClientSession::attachRoom(RoomWindowSurface *room)
{
    m_room = room ? room : &m_noRoom;
    m_soc.attachRoom(m_room);
}

QString ClientSession::currentRoom() const
{
    return m_login.currentRoom();
}
QString ClientSession::ownName() const
{
    return m_login.ownName();
}
QString ClientSession::machineId() const
{
    return m_soc.identity.HinfD;
}
QString ClientSession::ownRank() const
{
    return m_room->ownRank();
}
QString ClientSession::ownPrivileges() const
{
    return m_room->ownPrivileges();
}
QString ClientSession::loginLanguage() const
{
    return m_login.lang();
}

QString ClientSession::roomLanguage() const
{
    // The language menu mirrors `Lang`; before the room window exists, `Lang` is it.
    const QString menu = m_room->menuLanguage();
    return menu.isEmpty() ? m_login.lang() : menu;
}

bool ClientSession::send(const QString &line)
{
    return m_soc.SendString(line);
}
void ClientSession::setReconnect(bool value)
{
    m_soc.ReConnect = value;
}

void ClientSession::setGrant(const QString &rank, const QString &privileges)
{
    m_soc.TpS1 = rank;
    m_soc.TpS2 = privileges;
}

void ClientSession::requestSettingsPage()
{
    m_pages.requestSettings(m_soc.deployment().webBase, currentRoom(), ownName());
}

void ClientSession::requestUsersPage()
{
    m_pages.requestUsers(m_soc.deployment().webBase, currentRoom());
}

void ClientSession::endProcess()
{
    if (m_end)
        m_end();
}

QString ClientSession::siteAddress() const
{
    return m_soc.deployment().site;
}

void ClientSession::playSound(const QString &file)
{
    if (m_play && m_soundGate.admit(file))
        m_play(file);
}

void ClientSession::pageFailed(login::LoginPage page, const PageFailure &failure)
{
    if (m_room->isRoomVisible()) {
        // Entering again after a loss: the room keeps the settings it has, and a
        // missing user list is one more reconnect.
        if (page == login::LoginPage::Users)
            usersPageFailed();
        return;
    }
    // At login the room does not open half-loaded: the login window comes back
    // and names the page that failed, where, and why; logging in again retries.
    m_pages.abandon();
    m_soc.ClCon(false);
    const QString lang = m_login.lang();
    const login::Message text = login::pageFailed(lang, page, failure);
    if (lang == QLatin1String("1") || lang == QLatin1String("2"))
        m_login.setErrorTexts(text.title, text.detail);
    m_login.TmrTrue();
}

void ClientSession::usersPageFailed()
{
    // Without the user list the room cannot be entered. In the room (a reconnect)
    // the next tick tries again; at login the user gets the window back with a reason.
    if (m_room->isRoomVisible()) {
        m_soc.ClCon(false);
        m_soc.connectionLost();
        m_soc.ReConnect = true;
        return;
    }
    m_soc.ClCon(false);
    const QString lang = m_login.lang();
    const auto title = login::pick(lang, QStringLiteral("تعذر الدخول"), QStringLiteral("Could not enter the room"));
    const auto detail = login::pick(lang, QStringLiteral("تعذر تحميل قائمة المستخدمين، يرجى المحاولة مرة أخرى"),
                                    QStringLiteral("The room's user list could not be loaded, please try again"));
    if (lang == QLatin1String("1") || lang == QLatin1String("2"))
        m_login.setErrorTexts(title, detail);
    m_login.TmrTrue();
}

} // namespace tarnelo
