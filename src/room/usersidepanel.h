#pragma once
// The user side of the room window (`pnlUsers`): the user list, the audio bar (talk,
// speaker mute, turn time, audio settings), the own ban marks and the audio settings
// panel.

#include <QWidget>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace tarnelo::room {

class AudioDevicePanel;
class UserListView;

// The seconds left of the turn (`se6`): never shown, counted down each second, so a
// plain number rather than an edit box that lays its text out at every change.
class TurnSeconds : public QWidget {
public:
    static constexpr int kMaximum = 99999;
    explicit TurnSeconds(QWidget *parent = nullptr);
    int value() const { return m_value; }
    void setValue(int seconds);

private:
    int m_value = 0;
};

class UserSidePanel : public QWidget {
    Q_OBJECT
public:
    // The list needs this much to show a name beside a full row of icons, and more
    // than this only takes room from the chat.
    static constexpr int kMinimumWidth = 292;
    static constexpr int kMaximumWidth = 450;

    explicit UserSidePanel(QWidget *parent = nullptr);

    // `btnTalk`'s state: "0" idle, "1" queued or talking.
    QString talkHint() const;
    void setTalkHint(const QString &hint);
    // Talk back to its idle state with the idle caption (after a lost connection).
    void resetTalkControls(const QString &idleCaption);
    void toggleAudioPanel();

    UserListView *lv1 = nullptr;
    QPushButton *btnTalk = nullptr;
    QPushButton *btnMute = nullptr;
    QLabel *lblTTime = nullptr;
    QProgressBar *vstprbrVoice = nullptr; // the own voice level, shown while we hold the microphone
    TurnSeconds *se6 = nullptr;
    QToolButton *btnVOL = nullptr;
    // The own bans: one mark each for public text, private messages, microphone, webcam.
    QFrame *pnlMute = nullptr;
    QLabel *ImgxTxt = nullptr;
    QLabel *ImgxPVT = nullptr;
    QLabel *imgxMic = nullptr;
    QLabel *imgxCam = nullptr;
    QLabel *lblMuteSecs = nullptr; // hidden: seconds left of the own mute, "-1" without end
    QLabel *lblMuteTF = nullptr;   // the time left as "MM:SS" or "Forever"
    AudioDevicePanel *pnlAudio = nullptr;

signals:
    void audioPanelToggled(bool shown);

private:
    void buildAudioBar();
    void buildMuteMarks();
};

} // namespace tarnelo::room
