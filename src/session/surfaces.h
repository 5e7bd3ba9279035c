#pragma once
// What the connection and the line handlers need from the windows. The windows
// implement these; tests give recording fakes. Nothing here pulls in widgets.

#include <QString>

namespace tarnelo {

// The values of the login line that come from the login window.
struct LoginFields {
    QString name;
    QString roomPassword; // empty for a guest
    QString namePassword; // empty unless the registered rank is chosen
    QString room;
    int icon = 0;
};

// The login window as the connection and the session replies see it.
class LoginSurface {
public:
    virtual ~LoginSurface() = default;

    virtual QString lang() const = 0;        // `Lang`
    virtual QString currentRoom() const = 0; // `EDRoom`
    virtual QString ownName() const = 0;     // `edtName`
    virtual void setOwnName(const QString &name) = 0;
    virtual QString port() const = 0; // `EDPort`
    virtual LoginFields loginFields() const = 0;

    // The error panel: the caller sets the texts first, then one of the three shows it.
    virtual void setErrorTexts(const QString &title, const QString &detail) = 0;
    virtual void TmrTrue() = 0;
    virtual void ErrorLogin() = 0;
    virtual void NewVirs(const QString &address) = 0;
    virtual void showLogin() = 0;
    virtual bool isLoginVisible() const = 0;

    // The login button's handler, with its checks; the reconnect timer runs it too.
    virtual void runLoginButton() = 0;

    // A change of the own password was sent (`current` as typed, `next` the new one);
    // the server's answer says whether the next login must use the new one.
    virtual void passwordChangeSent(const QString & /*current*/, const QString & /*next*/) {}
    virtual void passwordChangeAnswered(bool /*accepted*/) {}
};

// The room window as the connection-lost procedure and the line handlers see it.
// Until the room window exists, NoRoomWindow stands in: never visible.
class RoomWindowSurface {
public:
    virtual ~RoomWindowSurface() = default;

    virtual bool isRoomVisible() const = 0;
    virtual bool isReconnectPanelVisible() const = 0;
    virtual void showReconnectPanel() = 0;    // `PnlReconnect`
    virtual QString attemptLabel() const = 0; // `lblAttemps`: "0" … "50"
    virtual void setAttemptLabel(const QString &text) = 0;
    virtual void clearUserList() = 0;
    virtual void setRoomAreaEnabled(bool enabled) = 0;
    // Unchecks `SrtStp`: both voice connections stop.
    virtual void stopVoice() = 0;
    // After a loss: speaker-mute button enabled (it keeps its state, which the reconnect
    // sends again), talk button enabled with hint "0" and caption "تحدث".
    virtual void resetTalkControls() = 0;
    virtual bool isSpeakerMuted() const = 0;   // `btnMute` down
    virtual QString ownRank() const = 0;       // `RTBA`
    virtual QString ownPrivileges() const = 0; // `SLAH`
    // The checked language entry `LG1` … `LG4` as "1" … "4".
    virtual QString menuLanguage() const = 0;
};

class NoRoomWindow : public RoomWindowSurface {
public:
    bool isRoomVisible() const override { return false; }
    bool isReconnectPanelVisible() const override { return false; }
    void showReconnectPanel() override {}
    QString attemptLabel() const override { return m_attempts; }
    void setAttemptLabel(const QString &text) override { m_attempts = text; }
    void clearUserList() override {}
    void setRoomAreaEnabled(bool) override {}
    void stopVoice() override {}
    void resetTalkControls() override {}
    bool isSpeakerMuted() const override { return false; }
    QString ownRank() const override { return {}; }
    QString ownPrivileges() const override { return {}; }
    QString menuLanguage() const override { return m_language; }
    void setMenuLanguage(const QString &code) { m_language = code; }

private:
    QString m_attempts = QStringLiteral("0");
    QString m_language;
};

// Alert window, notification and mention toast.
class AlertSurface {
public:
    virtual ~AlertSurface() = default;

    // Icons: 1 message, 2 user, 3 cross, 4 warning, 5 check. `modal`: shown modally with
    // the ending button; `adminsOnly`: shows "Only for Admins".
    virtual void FormClone(const QString &title, const QString &message, const QString &caption, int icon, bool modal,
                           bool adminsOnly) = 0;
    // The title of the last alert; a kick or ban notice leaves "مطرود" or "محظور" here.
    virtual QString alertTitle() const = 0;
    virtual void showNotification(const QString &text) = 0;
    virtual void showMentionToast(const QString &text) = 0;
};

// Why the room ended for us, as the moderation notices record it. A kick (a ban of a
// present user kicks too) keeps every send path out of reconnecting; a ban from the
// whole program keeps only the connection form's own send out of it.
enum class RemovedBy { None, Kick, Ban };

inline const QString kKickedTitle = QStringLiteral("مطرود");
inline const QString kBannedTitle = QStringLiteral("محظور");

} // namespace tarnelo
