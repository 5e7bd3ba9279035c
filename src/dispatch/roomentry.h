#pragma once
// Entering the room: when the user list page has arrived after a login (or after a
// reconnect, which logs in anew), the user list is rebuilt from it, the own rank,
// privileges and bans are taken from the own record, the welcome text is prepared,
// the status bar written, the microphone holder found, the keep-alive started and
// the room window shown in place of the login window.

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <QString>
#include <optional>

#include "presence.h"

namespace tarnelo {

class RoomContext;

// The own state that the own record of the page carries, as received.
struct OwnState {
    QString badge;              // `CLRA`
    QString rank;               // `RTBA`
    QString privileges;         // `SLAH`
    QString mu1, mu2, mu3, mu4; // bans: public text, private messages, microphone, webcam
    QString muteSeconds;
};

// What the room entry needs from the windows besides the user list.
class RoomEntrySurface : public PresenceSurface {
public:
    // Lets waiting window events run (paints, clicks, timers) in the middle of a long load.
    virtual void processEvents() = 0;
    // Received lines wait while the list is being built, so that a join or a leave never
    // lands in the middle of it; they run in order afterwards.
    virtual void holdLines() = 0;
    virtual void releaseLines() = 0;

    virtual void resetPictureDownloads() = 0; // `WbDown`
    virtual void setOwnState(const OwnState &state) = 0;
    // Each mark shows exactly when its flag is set; the panel shows when any is (it is
    // never hidden here).
    virtual void showBanMarks(bool text, bool privateChat, bool mic, bool cam) = 0;
    virtual void setMuteSeconds(const QString &text) = 0; // `lblMuteSecs`
    virtual bool privateTabShown() const = 0;
    virtual void setComposerReadOnly() = 0; // `txtMessage`
    virtual void disableTalk() = 0;         // `btnTalk`
    virtual void disableCam() = 0;          // `btnCam`

    virtual QString SmlAll(const QString &text) const = 0; // emoticon codes to pictures
    virtual void setWelcome(const QString &snippet) = 0;   // `WELCOM`, shown on the next showing
    // The avatar pictures and the login window's avatar go to the profile window, the mute
    // and ban dialogs and `btnStatus`.
    virtual void shareAvatars() = 0;
    virtual void setStatusBar(const QString &userName, const QString &count, const QString &roomName) = 0;

    virtual void startKeepAlive() = 0; // `tmr1`
    virtual void hideLogin() = 0;
    virtual void hideReconnectPanel() = 0;
    virtual void setMainAreaEnabled(bool enabled) = 0;       // `pnlMain`
    virtual void lv1Click() = 0;                             // the user action controls for the selection
    virtual void setPasswordChangeEnabled(bool enabled) = 0; // `mnuChangePW`
    virtual void ChangeSetting(int group) = 0;

    // Microphone state.
    virtual void setTurnTime(int seconds) = 0;             // `se6`
    virtual void audioReceive() = 0;                       // `SrtStp` off, `red` on, `SrtStp` on
    virtual void audioReceiveOff() = 0;                    // `SrtStp` off, `red` on
    virtual void showTurnTime(bool label, bool bar) = 0;   // `lblTTime`, `vstprbrVoice`
    virtual void startMicTimer() = 0;                      // `tmrMic`
    virtual void setSpeakerLabel(const QString &text) = 0; // `btnTalking`
    virtual bool isSpeakerMuted() const = 0;               // `btnMute` down

    virtual void showRoom() = 0; // its showing appends the welcome snippet
};

namespace entry {

// The page text split into its lines (any line break).
QStringList pageLines(const QString &pageText);

// The welcome snippet for the room's welcome message, the own name and the chat style.
// `smlAll` turns emoticon codes into pictures.
QString welcomeSnippet(QString text, QString ownName, const QString &chatStyle,
                       const std::function<QString(const QString &)> &smlAll);

// The talker prefix of the speaker label.
QString talkerPrefix(const QString &language);
// The no-holder text of the speaker label.
QString micFreeText(const QString &language);

} // namespace entry

class RoomEntry {
public:
    RoomEntry(RoomContext &context, RoomEntrySurface &surface);

    // Runs the entry on the trimmed body text of the user list page. Returns the error
    // that stopped it, if any; the room window is then not shown by this entry.
    std::optional<QString> enter(const QString &pageText);

    bool isLoading() const { return m_loading; }
    // Time between two chances for waiting events to run (milliseconds).
    void setSliceMs(int ms) { m_sliceMs = ms; }

private:
    void breathe(bool inBatch);
    std::optional<QString> run(const QString &pageText);

    RoomContext &m_ctx;
    RoomEntrySurface &m_surface;
    QElapsedTimer m_slice;
    int m_sliceMs = 15;
    bool m_loading = false;
};

} // namespace tarnelo
