#pragma once
// The room window `TfrmMain`: a frame with the room's title strip that owns its panels
// (menus, user side, chat side, status bar, reconnect panel) and answers for the room
// as a whole: sending, the room's look and settings, sounds, and the surfaces the
// handlers act on. Each panel lives in its own file; the rules in roomrules.h and
// roomlook.h.

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "audiodevicepanel.h"
#include "chatcontroller.h"
#include "chatsidepanel.h"
#include "reconnectpanel.h"
#include "roomlook.h"
#include "roommenus.h"
#include "roomrules.h"
#include "roomstatusbar.h"
#include "usersidepanel.h"
#include "media/voiceengine.h"
#include "session/deployment.h"
#include "session/surfaces.h"

class QFrame;
class QLabel;
class QMediaPlayer;
class QSplitter;

namespace tarnelo {

class SettingsStore;

namespace chat {
class ChatWebView;
}
namespace room {
class SoundPlayer;
class UserListView;
} // namespace room

class TfrmMain : public QWidget, public RoomWindowSurface, public chat::ChatHost, public room::TickTarget {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 700;
    static constexpr int kMinimumHeight = 500;
    static constexpr int kInitialWidth = 871;
    static constexpr int kInitialHeight = 526;

    TfrmMain(const Deployment &deployment, SettingsStore &settings, LoginSurface &login, AlertSurface &alerts,
             QWidget *parent = nullptr);
    ~TfrmMain() override;

    // ---- Send ------------------------------------------------------------------
    // The writer of the control connection (the connection form's room send).
    void setSender(std::function<bool(const QString &)> send) { m_send = std::move(send); }
    // Writes one line; false when it could not be written (the connection form then
    // starts reconnecting unless the user was kicked).
    bool SendString(const QString &line);

    // ---- Room settings ---------------------------------------------------------
    // 1 voice, 2 webcam, 3 emoticons, -1 all three; anything else does nothing.
    void ChangeSetting(int group);
    room::RoomLook &look() { return *m_look; }
    chat::ChatController &chat() { return *m_chat; }

    // ---- Sounds and attention --------------------------------------------------
    // Plays "sounds/<file>"; a new sound cuts off the one playing; a missing file is no sound.
    void PlaySnd(const QString &file);
    QString playingSound() const;
    room::SoundPlayer &sounds() { return *m_sounds; }
    // Flashes the task-bar button once when this window is not the active one.
    void Flash(bool on);
    int flashCount() const { return m_flashes; }

    // ---- Audio devices ---------------------------------------------------------
    // Fills both lists from the devices the voice streams use (the system's unless a
    // test gave them other ones).
    void GetAudioDevice();
    // Fills both lists from given device names (the system's, or a test's).
    void fillDeviceLists(const QStringList &recording, const QStringList &playback);
    void chooseInputDevice(int index);
    void chooseOutputDevice(int index);
    void setRememberedDevices(const QString &in, const QString &out);

    // ---- Frame -----------------------------------------------------------------
    void TBMaxClick(); // maximise to the work area, or back
    void TBMinClick();
    QRect restoreBounds() const { return m_restoreBounds; }

    // ---- Language --------------------------------------------------------------
    // The checked entry `LG1` … `LG4`; also turns the window right to left for Arabic.
    void setLanguageCode(const QString &code);
    // The computed rows of the status bar for a table ("1" Arabic, else English).
    void applyDynamicRows(const QString &code);

    // ---- Local options ---------------------------------------------------------
    bool noSoundAlerts() const;
    bool noSoundWhileTalking() const;
    bool noRoomNotices() const;
    bool imagesDisabled() const;
    bool rejectsPrivateMessages() const;
    void setRejectPrivateMessages(bool on);

    // ---- Status lines ----------------------------------------------------------
    void sendStatus(int state);
    // The own status code from the own row of the list (as the service echoed it),
    // -1 while the own row is not there.
    int ownStatus() const;

    // ---- RoomWindowSurface -----------------------------------------------------
    bool isRoomVisible() const override;
    bool isReconnectPanelVisible() const override;
    void showReconnectPanel() override;
    QString attemptLabel() const override;
    void setAttemptLabel(const QString &text) override;
    void clearUserList() override;
    void setRoomAreaEnabled(bool enabled) override;
    void stopVoice() override;
    void resetTalkControls() override;
    bool isSpeakerMuted() const override;
    QString ownRank() const override { return RTBA; }
    QString ownPrivileges() const override { return SLAH; }
    QString menuLanguage() const override;

    // ---- chat::ChatHost --------------------------------------------------------
    bool isRoomActive() const override;
    QString ownName() const override;
    bool isIgnored(const QString &nickname) const override;
    QString roomSetting(int line) const override;
    QString language() const override { return menuLanguage(); }
    int fontSize() const override { return FontSize; }
    void mentionAlert(const QString &text) override;

    // ---- room::TickTarget ------------------------------------------------------
    bool isMainAreaEnabled() const override;
    void blinkMarkedTabs() override;
    bool isAntiFloodVisible() const override;
    QString antiFloodHint() const override;
    void hideAntiFlood() override;
    bool hasPictureWork() const override;
    bool hasTickWork() const override;
    void beginListUpdates() override;
    void processPictureQueue() override;
    void endListUpdates() override;
    room::UiTicker &ticker() { return *m_ticker; }

    void hideReconnectPanel();

    // ---- Voice -------------------------------------------------------------------
    // The voice switch `SrtStp` and direction (`sen` send, `red` receive).
    bool isVoiceOn() const { return m_voice->isOn(); }
    void setVoiceOn(bool on);
    media::VoiceEngine &voice() { return *m_voice; }
    const media::VoiceEngine &voice() const { return *m_voice; }
    void audioSend();          // send, restarted
    void audioReceive();       // receive, restarted
    void audioReceiveIfIdle(); // receive, unless the stream already runs
    void audioOff();           // neither direction, switch off
    QString currentRoomText() const { return currentRoom(); }

    // ---- Window state (text, as the handlers compare it) ------------------------
    QString RTBA;                      // own rank
    QString SLAH;                      // own privilege string
    QString CLRA;                      // own badge type
    QString MU1 = QStringLiteral("0"); // own ban flags: public text,
    QString MU2 = QStringLiteral("0"); // private messages,
    QString MU3 = QStringLiteral("0"); // microphone,
    QString MU4 = QStringLiteral("0"); // webcam
    QString WELCOM;                    // welcome snippet waiting for the next showing
    bool SHON = true;                  // not shown yet
    QString ColorHtml = QStringLiteral("#000");
    QString ColorStr = QStringLiteral("0");
    int FontSize = 10;
    QStringList ListNoPr;

    // ---- Panels and controls (object names as the language tables and tests know them)
    QFrame *pnlTT = nullptr;
    QLabel *imgTitle = nullptr;
    QLabel *lblTitle = nullptr;
    room::RoomMenus *menus = nullptr; // `barMMenu`
    QWidget *pnlMain = nullptr;
    QSplitter *spl1 = nullptr;
    room::UserSidePanel *userSide = nullptr;        // `pnlUsers`
    room::ChatSidePanel *chatSide = nullptr;        // `pnlChat`
    room::RoomStatusBar *statusBar = nullptr;       // `pnlTB`
    room::ReconnectPanel *reconnectPanel = nullptr; // `PnlReconnect`
    // The parts that most handlers reach.
    room::UserListView *lv1() const;
    room::AudioDevicePanel *audioPanel() const;

    QTimer tmrMic;    // the talk countdown (1000 ms), off at start
    QTimer tmrTyping; // clears the typing notices (3000 ms), from the first showing

    chat::ChatWebView *wb1() const;
    QMediaPlayer *mp1() const;

signals:
    void exitRequested();                         // File → Exit
    void languageMenuChosen(const QString &code); // `LG1` … `LG4`
    void aboutRequested(bool roomPage, const QString &caption);
    void passwordChangeRequested();                // "Change My Password"
    void profileRequested();                       // `btnStatus`
    void openAddressRequested(const QString &url); // Online Help, Facebook
    void closeOwnWebcam();                         // the room no longer lets us publish
    void ownMuteShown();                           // the own mute, its time left or the language changed
    void voiceChanged(bool on);                    // `SrtStp`
    void deviceChosen(room::DeviceDirection direction, int deviceNumber);
    void audioPanelToggled(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    // The frame's close button ends the program as File, Exit does.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTitleStrip();
    void connectPanels();
    void applyLook();
    void applyTitle(const QString &title);
    void updateRoomName();
    void updateCount();
    void chooseDevice(room::DeviceDirection direction, int index);
    void refillDeviceLists();
    QString deviceTextLanguage() const; // the menu's language, else the login window's
    void wireChatView(chat::ChatWebView *view);
    void silenceNavigationSound();
    void saveTextChat();
    void toggleRejectPrivate(bool on);
    QString currentRoom() const;

    Deployment m_deployment;
    SettingsStore &m_settings;
    LoginSurface &m_login;
    AlertSurface &m_alerts;
    std::unique_ptr<room::RoomLook> m_look;
    std::unique_ptr<chat::ChatController> m_chat;
    std::unique_ptr<room::UiTicker> m_ticker;
    std::function<bool(const QString &)> m_send;

    room::SoundPlayer *m_sounds = nullptr;
    int m_flashes = 0;

    std::unique_ptr<media::VoiceEngine> m_voice;
    QRect m_restoreBounds;
};

} // namespace tarnelo
