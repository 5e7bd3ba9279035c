#pragma once
// The user actions and moderation put together: the user menu and quick bar on the
// room window, what each entry does, the ban and mute dialogs, the ban list window,
// and the moderation handlers' surface over the real windows.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "admin/moderationlines.h"
#include "dispatch/moderationsurface.h"
#include "room/usermenurules.h"
#include "session/deployment.h"

class QDialog;

namespace tarnelo {

class AlertWindows;
class ClientSession;
class PrivateTabs;
class TfrmMain;
class TfrmSoc;
class WindowTexts;

namespace admin {
class BanListPage;
class TfrmBanUser;
class TfrmMuteUser;
} // namespace admin
namespace room {
class QuickBar;
class UserMenu;
} // namespace room

class ModerationWiring : public QObject, public ModerationSurface {
    Q_OBJECT
public:
    ModerationWiring(TfrmMain &room, TfrmSoc &soc, ClientSession &session, AlertWindows &alerts, PrivateTabs &tabs,
                     const Deployment &deployment, WindowTexts *texts, std::function<void(int row)> openPrivate,
                     QObject *parent = nullptr);
    ~ModerationWiring() override;

    room::UserMenu *menu() const { return m_menu; }
    room::QuickBar *quickBar() const { return m_bar; }
    admin::TfrmBanUser *banDialog();
    admin::TfrmMuteUser *muteDialog();
    // The ban list, in a window of its own until the administration panel hosts it.
    admin::BanListPage *banList();
    // The login history's "Ban Machine" and "Block IP Address" on a row: the user need
    // not be present, and the ban is for ever. The history menu decides who is offered
    // them; false when the line could not be written.
    bool banFromHistory(admin::BanKind kind, const admin::ModerationTarget &row);
    // "Bnd Server" on a history or ban list row: only for own ranks 8 and 9; without the
    // kick privilege the permission message shows instead.
    bool serverBanRow(const admin::ModerationTarget &row);
    // Who shows a user's profile (the profile viewer); unset, "View Profile" does nothing.
    void setProfileViewer(std::function<void(const QString &nickname)> view) { m_profileViewer = std::move(view); }
    // What Manage and the settings button open (the administration panel); unset, the
    // ban list window.
    void setManageHandler(std::function<void()> open) { m_manage = std::move(open); }

    // Runs an entry on the selected row as a click on it would.
    void choose(room::MenuItem item);
    // The rules on a click on the list, and the preparation before the menu opens.
    void listClicked();
    void menuOpening();
    // The inputs of the rules as the window shows them now.
    room::MenuInputs inputs() const;
    // A sender for the moderation orders: own name, room, machine.
    admin::Sender sender() const;

    // ModerationSurface
    void stopRoomVoice() override;
    void setRemoved(RemovedBy reason) override;
    QString alertCaption() const override;
    void setOwnMutes(const MuteFlags &flags) override;
    void showMuteMarks(bool text, bool priv, bool mic, bool cam) override;
    void setMuteSeconds(const QString &seconds) override;
    void setMutePanelVisible(bool visible) override;
    bool privateConversationShown() const override;
    void setComposerLocked(bool locked) override;
    void setTalkEnabled(bool enabled) override;
    void applyTalkPermission() override;
    void setWebcamEnabled(bool enabled) override;
    void setListMutes(const QString &name, const QString &machine, const MuteFlags &flags,
                      const QString &muteDate) override;
    void addPublic(const QString &html) override;

signals:
    // Entries whose windows other parts of the client own.
    void webcamViewRequested(const QString &nickname);
    void warningRequested(const QString &nickname);
    void broadcastRequested();
    void voteRequested();

private:
    int selectedRow() const;
    admin::ModerationTarget targetOf(int row) const;
    bool permitted(room::MenuItem item);
    void showUserInfo(int row);
    void viewProfile(int row);
    void openManage();

    TfrmMain &m_room;
    TfrmSoc &m_soc;
    ClientSession &m_session;
    AlertWindows &m_alerts;
    PrivateTabs &m_tabs;
    Deployment m_deployment;
    WindowTexts *m_texts;
    std::function<void(int)> m_openPrivate;
    std::function<void()> m_manage;
    std::function<void(const QString &)> m_profileViewer;
    room::UserMenu *m_menu = nullptr;
    room::QuickBar *m_bar = nullptr;
    room::MenuState m_state;
    QNetworkAccessManager m_network;
    std::unique_ptr<admin::TfrmBanUser> m_ban;
    std::unique_ptr<admin::TfrmMuteUser> m_mute;
    QPointer<admin::BanListPage> m_banList; // a page of the administration panel once it is plugged in
};

} // namespace tarnelo
