#pragma once
// The room entry and the presence handlers acting on the real windows: the room
// window, the login window and the connection form, as the client's start-up wires
// them. The private conversations and the profile window plug in through hooks.

#include <QObject>
#include <functional>

#include "roomentry.h"

namespace tarnelo {

class ClientSession;
class TfrmLogin;
class TfrmMain;
class TfrmSoc;

class RoomEntryWindow : public QObject, public RoomEntrySurface {
    Q_OBJECT
public:
    // Plugs the presence handlers into the session's dispatcher and takes the session's
    // user list page.
    RoomEntryWindow(TfrmMain &room, TfrmLogin &login, TfrmSoc &soc, ClientSession &session, QObject *parent = nullptr);
    ~RoomEntryWindow() override;

    RoomEntry &entry() { return m_entry; }
    // How an error of the load is shown (a plain message box; tests replace it).
    void setMessageBox(std::function<void(const QString &)> show) { m_message = std::move(show); }

    // The private conversations: `PrvIn`, `PrvOut` and a tab's avatar.
    struct PrivateHooks {
        std::function<void(const QString &rawName, const QString &notice)> joined;
        std::function<void(const QString &rawName, const QString &notice)> left;
        std::function<void(const QString &nickname, int avatar)> tabAvatar;
    };
    void setPrivateHooks(PrivateHooks hooks) { m_private = std::move(hooks); }
    // The profile window: the own avatar and the own status (`StateInd`, `ChangeState`).
    void setProfileHooks(std::function<void(int)> avatar, std::function<void(int)> status)
    {
        m_profileAvatar = std::move(avatar);
        m_profileStatus = std::move(status);
    }
    int ownStatus() const { return m_ownStatus; }

    // The user list page has arrived.
    void pageArrived(const QString &pageText);

    // PresenceSurface
    room::UserListModel &users() override;
    void beginListUpdates() override;
    void endListUpdates() override;
    QString joinPicture() const override;
    QString leavePicture() const override;
    void addPublic(const QString &html) override;
    void privateJoined(const QString &rawName, const QString &notice) override;
    void privateLeft(const QString &rawName, const QString &notice) override;
    void privateTabAvatar(const QString &nickname, int avatar) override;
    bool noSoundAlerts() const override;
    void ownAvatarChanged(int avatar) override;
    void ownStatusChanged(int status) override;

    // RoomEntrySurface
    void processEvents() override;
    void holdLines() override;
    void releaseLines() override;
    void resetPictureDownloads() override;
    void setOwnState(const OwnState &state) override;
    void showBanMarks(bool text, bool privateChat, bool mic, bool cam) override;
    void setMuteSeconds(const QString &text) override;
    bool privateTabShown() const override;
    void setComposerReadOnly() override;
    void disableTalk() override;
    void disableCam() override;
    QString SmlAll(const QString &text) const override;
    void setWelcome(const QString &snippet) override;
    void shareAvatars() override;
    void setStatusBar(const QString &userName, const QString &count, const QString &roomName) override;
    void startKeepAlive() override;
    void hideLogin() override;
    void hideReconnectPanel() override;
    void setMainAreaEnabled(bool enabled) override;
    void lv1Click() override;
    void setPasswordChangeEnabled(bool enabled) override;
    void ChangeSetting(int group) override;
    void setTurnTime(int seconds) override;
    void audioReceive() override;
    void audioReceiveOff() override;
    void showTurnTime(bool label, bool bar) override;
    void startMicTimer() override;
    void setSpeakerLabel(const QString &text) override;
    bool isSpeakerMuted() const override;
    void showRoom() override;

signals:
    void entered();
    void entryFailed(const QString &error);

private:
    void restoreOwnStatus();

    TfrmMain &m_room;
    TfrmLogin &m_login;
    TfrmSoc &m_soc;
    ClientSession &m_session;
    RoomEntry m_entry;
    std::function<void(const QString &)> m_message;
    PrivateHooks m_private;
    std::function<void(int)> m_profileAvatar;
    std::function<void(int)> m_profileStatus;
    int m_ownStatus = 0;
};

} // namespace tarnelo
