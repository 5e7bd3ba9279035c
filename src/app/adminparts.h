#pragma once
// The administration windows of this client put together: the two log pages, the
// broadcast dialog, the vote windows, the profile window, the profile viewer and the
// password dialog; the handlers of administration replies and votes. The user menu
// opens most of them (through the moderation wiring); the options menu its
// "Change My Password". The two log pages are pages of the administration
// panel: whoever puts the panel together hosts them there (setPageHost).

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "admin/admincontext.h"
#include "admin/logpages.h"
#include "dispatch/adminsurface.h"
#include "session/deployment.h"

namespace tarnelo {

class AlertWindows;
class ClientSession;
class RoomEntryWindow;
class TfrmLogin;
class TfrmMain;
class WindowTexts;

namespace admin {
class TLogPage;
class TfrmBroadCast;
class TfrmChangePW;
class TfrmProfile;
class TfrmUserProfile;
class VoteWindows;
} // namespace admin

class AdminParts : public QObject, public AdminSurface {
    Q_OBJECT
public:
    AdminParts(const Deployment &deployment, TfrmMain &room, TfrmLogin &login, ClientSession &session,
               AlertWindows &alerts, RoomEntryWindow &entry);
    ~AdminParts() override;

    admin::TLogPage *logPage() const { return m_log.get(); }
    admin::TLogPage *reportPage() const { return m_report.get(); }
    admin::TfrmBroadCast *broadcast() const { return m_broadcast.get(); }
    admin::VoteWindows *votes() const { return m_votes.get(); }
    admin::TfrmProfile *profile() const { return m_profile.get(); }
    admin::TfrmChangePW *changePassword() const { return m_password.get(); }
    admin::TfrmUserProfile *viewer() const;

    // "View Profile" of a user: the viewer (created when none is open) loads the page;
    // the first view of a nickname while the program runs counts as a visit.
    void viewProfile(const QString &nickname);
    // "Send Warning" to a user: the broadcast dialog in its warning form.
    void warn(const QString &nickname);
    // Where the log pages live: given a page and its panel button name ("btnlog",
    // "btnALog"), the host shows it and answers whether it did; unset, pages open as
    // windows of their own.
    void setPageHost(std::function<bool(QWidget *, const QString &)> host) { m_host = std::move(host); }
    // Called with the profile viewer each time it is made (it is made per use).
    void setViewerMade(std::function<void(QWidget *)> made) { m_viewerMade = std::move(made); }
    // A ban from a history row, when a ban dialog takes it.
    void setBanHandler(std::function<void(admin::BanAction, const admin::BanTarget &)> handler);
    // The nickname's form in profile addresses (a finer conversion may replace the default).
    void setAddressName(std::function<QString(const QString &)> convert);
    // Shows a log page where it lives and loads its first entries.
    void openLog(admin::LogKind kind);
    // The broadcast dialog, the vote windows (each copy as it is made), the profile
    // window and the password dialog take their texts from their language rows.
    void registerTexts(WindowTexts &texts);
    // The texts the rows do not give (the log pages, the profile viewer, lines built
    // around names); after every language switch.
    void applyLanguage();
    // The options menu's "Change My Password" follows the own rank, after it changed.
    void updateMenuEntries();
    // Messages of the windows (non-modal boxes); tests read what was shown.
    QStringList notices;

    // AdminSurface
    void reloadLog() override;
    void reloadReport() override;
    void showNotification(const std::optional<QString> &text) override;

private:
    void addMenuEntries();
    void notice(const QString &text);

    Deployment m_deployment;
    TfrmMain &m_room;
    TfrmLogin &m_login;
    ClientSession &m_session;
    AlertWindows &m_alerts;
    admin::AdminContext m_ctx;
    std::unique_ptr<admin::TLogPage> m_log;
    std::unique_ptr<admin::TLogPage> m_report;
    std::unique_ptr<admin::TfrmBroadCast> m_broadcast;
    std::unique_ptr<admin::VoteWindows> m_votes;
    std::unique_ptr<admin::TfrmProfile> m_profile;
    std::unique_ptr<admin::TfrmChangePW> m_password;
    QPointer<admin::TfrmUserProfile> m_viewer;
    QStringList m_viewed; // `UserPro`
    std::function<bool(QWidget *, const QString &)> m_host;
    std::function<void(QWidget *)> m_viewerMade;
};

} // namespace tarnelo
