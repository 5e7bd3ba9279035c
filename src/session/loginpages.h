#pragma once
// The two pages a login fetches: the room settings (`wb1`, on "*MRoom*") and the
// room's user list (`wb2`, on "*MrROpE3*"). Each completion is taken only when the
// page marker still names that page.

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>

#include "loginrules.h"
#include "pageloader.h"
#include "settingsstore.h"

namespace tarnelo {

inline const QString kGetSetting = QStringLiteral("**get(setting)**");
inline const QString kGetUsers = QStringLiteral("**get(users)**");

// "ddmmyy" then the time in the user's long time format; it only makes each address unique.
QString pageStamp(const QDateTime &when);

// base + path + query, the values percent-encoded so that a name holding "&", "#"
// or "+" reaches the server whole.
QUrl pageUrl(const QString &base, const QString &path, const QList<std::pair<QString, QString>> &query);

class LoginPages : public QObject {
    Q_OBJECT
public:
    LoginPages(SettingsStore *settings, QObject *parent = nullptr);

    QString VAAAL;      // the login window's page marker
    QString adminVAAAL; // the admin panel's page marker

    void requestSettings(const QString &base, const QString &room, const QString &name);
    void requestUsers(const QString &base, const QString &room);
    // Drops both pages and a user list waiting for its settings: the login that
    // asked for them is over.
    void abandon();
    // How long either page may send nothing before it counts as failed.
    void setTimeoutMs(int ms);

    // The room entry: receives the trimmed body text of the user list page, once the
    // settings page asked for by the same login has been stored (or has failed).
    void setUsersHook(std::function<void(const QString &)> hook) { m_usersHook = std::move(hook); }

    PageLoader &wb1() { return m_wb1; }
    PageLoader &wb2() { return m_wb2; }
    QString lastUsersText() const { return m_lastUsers; }

    // For tests that serve canned pages: run the completions as if a page had loaded.
    void settingsPageLoaded(const QString &bodyText);
    void usersPageLoaded(const QString &bodyText);

signals:
    void settingsStored();
    // The room entry could not use the user list page.
    void usersPageFailed(const QString &error);
    // One of the two pages could not be loaded. A failed settings page still lets the
    // user list through afterwards, unless the receiver abandons the login.
    void pageFailed(tarnelo::login::LoginPage page, const tarnelo::PageFailure &failure);

private:
    bool settingsPending() const;
    void releaseUsers();

    QNetworkAccessManager m_network;
    SettingsStore *m_settings;
    PageLoader m_wb1;
    PageLoader m_wb2;
    std::function<void(const QString &)> m_usersHook;
    QString m_lastUsers;
    bool m_usersWaiting = false;
};

} // namespace tarnelo
