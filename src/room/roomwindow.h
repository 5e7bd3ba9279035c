#pragma once
// The room window `TfrmMain`: the frame that hosts the user list, the chat, the
// composer and talk controls, with its menus, status bar, reconnect panel, local
// options, sounds and audio device choosers. The rules live in roomrules.h and
// roomlook.h; this class only shows them.

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "chatcontroller.h"
#include "roomlook.h"
#include "roomrules.h"
#include "session/deployment.h"
#include "session/surfaces.h"

class QAction;
class QActionGroup;
class QAudioOutput;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMediaPlayer;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace tarnelo {

class SettingsStore;

namespace chat {
class ChatWebView;
}
namespace room {
class UserListView;
}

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
    QString playingSound() const { return m_soundFile; }
    // Flashes the task-bar button once when this window is not the active one.
    void Flash(bool on);
    int flashCount() const { return m_flashes; }

    // ---- Audio devices ---------------------------------------------------------
    // Fills both lists from the system's devices.
    void GetAudioDevice();
    // Fills both lists from given device names (the system's, or a test's).
    void fillDeviceLists(const QStringList &recording, const QStringList &playback);
    void chooseInputDevice(int index);
    void chooseOutputDevice(int index);
    const room::DeviceList &inputDevices() const { return m_inputs; }
    const room::DeviceList &outputDevices() const { return m_outputs; }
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
    void beginListUpdates() override;
    void processPictureQueue() override;
    void endListUpdates() override;
    room::UiTicker &ticker() { return *m_ticker; }

    // Marks a conversation tab as unread (tag 1): it blinks on the ticker until selected.
    void setTabTag(int tab, int tag);
    bool isTabHighlighted(int tab) const;
    // Shows the anti-flood panel with a hint (empty: hidden by the next tick).
    void showAntiFlood(const QString &caption, const QString &hint);
    void hideReconnectPanel();
    // `btnTalk`'s state: "0" idle, "1" queued or talking.
    QString talkHint() const;
    void setTalkHint(const QString &hint);
    bool isVoiceOn() const { return m_voiceOn; }
    void setVoiceOn(bool on);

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
    QString DevWaveIn = QStringLiteral("0");
    QString DevWaveOu = QStringLiteral("0");
    QStringList ListNoPr;
    QStringList UserPro;

    // ---- Controls (object names as the language tables and tests know them) -----
    QFrame *pnlTT = nullptr;
    QLabel *imgTitle = nullptr;
    QLabel *lblTitle = nullptr;
    QFrame *barMMenu = nullptr;
    QToolButton *mnuFile = nullptr;
    QToolButton *mnuOptions = nullptr;
    QToolButton *menuHelp = nullptr;
    QMenu *FileMenu = nullptr;
    QMenu *OptionsMenu = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *MenuItem1 = nullptr; // Clear Text Chat
    QAction *MenuItem2 = nullptr; // Save Text Chat
    QMenu *MenuItem3 = nullptr;   // Language
    QAction *LG1 = nullptr, *LG2 = nullptr, *LG3 = nullptr, *LG4 = nullptr;
    QAction *MenuItem4 = nullptr;  // Audio Settings
    QAction *MenuItem14 = nullptr; // Exit
    QAction *MenuItem17 = nullptr; // Reject Private Messages
    QMenu *Status1 = nullptr;      // Status
    QAction *statusItems[6] = {};  // Available1, Away1, Busy1, Phone2, Eating1, Sleeping2
    QAction *mnuNoSoundAlerts = nullptr;
    QAction *MnuNoSoundWTalk = nullptr;
    QAction *ShowRoomNotices1 = nullptr;
    QAction *DisableImg = nullptr;
    QAction *mnuChangePW = nullptr;
    QAction *MenuItem20 = nullptr; // About The Room
    QAction *MenuItem31 = nullptr; // About
    QAction *F1 = nullptr;         // Online Help
    QAction *MenuItem33 = nullptr; // Facebook

    QWidget *pnlMain = nullptr;
    QSplitter *spl1 = nullptr;
    room::UserListView *lv1 = nullptr;
    QPushButton *btnTalk = nullptr;
    QPushButton *btnMute = nullptr;
    QLabel *lblTTime = nullptr;
    QProgressBar *vstprbrVoice = nullptr; // the own turn's time, shown while we hold the microphone
    QSpinBox *se6 = nullptr;
    // The own bans: one mark each for public text, private messages, microphone, webcam.
    QFrame *pnlMute = nullptr;
    QLabel *ImgxTxt = nullptr;
    QLabel *ImgxPVT = nullptr;
    QLabel *imgxMic = nullptr;
    QLabel *imgxCam = nullptr;
    QLabel *lblMuteSecs = nullptr;
    QToolButton *btnVOL = nullptr;
    QFrame *pnlAudio = nullptr; // the audio settings panel
    QToolButton *btnInDev = nullptr;
    QToolButton *btnOutDev = nullptr;
    QComboBox *cbb1 = nullptr;
    QComboBox *cbb2 = nullptr;

    QTabBar *PTab = nullptr;
    QStackedWidget *UserTab = nullptr;
    QWidget *pnlPublic = nullptr;
    QLabel *pnlNoFlood = nullptr;
    QLabel *pnlTPC = nullptr;
    QLineEdit *txtMessage = nullptr;
    QToolButton *btnSml = nullptr;
    QToolButton *btnCam = nullptr;
    QToolButton *btnPause = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnNPvt = nullptr;
    QPushButton *btnSend = nullptr;

    QFrame *pnlTB = nullptr;
    QPushButton *btnStatus = nullptr;
    QPushButton *btnCount = nullptr;
    QPushButton *btnRoomName = nullptr;
    QPushButton *btnUserName = nullptr;
    QPushButton *btnTalking = nullptr;
    QPushButton *btnVer = nullptr;

    QFrame *PnlReconnect = nullptr;
    QLabel *lblReconnect = nullptr;
    QProgressBar *prgReconnect = nullptr;
    QLabel *lblAttemps = nullptr;

    QTimer tmrMic;    // the talk countdown (1000 ms), off at start
    QTimer tmrTyping; // clears the typing notices (3000 ms), from the first showing

    chat::ChatWebView *wb1() const { return m_wb1; }
    QMediaPlayer *mp1() const { return m_player; }

signals:
    void exitRequested();                         // File → Exit
    void languageMenuChosen(const QString &code); // `LG1` … `LG4`
    void aboutRequested(bool roomPage, const QString &caption);
    void passwordChangeRequested();                // "Change My Password"
    void profileRequested();                       // `btnStatus`
    void openAddressRequested(const QString &url); // Online Help, Facebook
    void closeOwnWebcam();                         // the room no longer lets us publish
    void voiceChanged(bool on);                    // `SrtStp`
    void deviceChosen(room::DeviceDirection direction, int deviceNumber);
    void audioPanelToggled(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    void buildMenus();
    void buildUserSide(QWidget *parent);
    void buildChatSide(QWidget *parent);
    void buildStatusBar();
    void buildReconnectPanel();
    void applyLook();
    void applyTitle(const QString &title);
    void updateRoomName();
    void updateCount();
    void layoutOverlays();
    void ensureChatView();
    void fillDeviceMenu(QToolButton *button, const room::DeviceList &list, bool input);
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
    chat::ChatWebView *m_wb1 = nullptr;
    QActionGroup *m_languageGroup = nullptr;
    std::function<bool(const QString &)> m_send;

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audioOut = nullptr;
    QString m_soundFile;
    int m_flashes = 0;

    room::DeviceList m_inputs;
    room::DeviceList m_outputs;
    bool m_voiceOn = false;
    QRect m_restoreBounds;
    QList<int> m_highlighted;
};

} // namespace tarnelo
