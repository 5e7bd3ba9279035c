/*
 * Provides recording versions of the login, room window and alert surfaces, plus a RoomContext
 * that owns one of each and a SettingsStore, so handlers can be tested without real windows. Each
 * override either stores its argument in a public field or appends a tag to a calls list. Each
 * query returns a public field that a test may set beforehand. RecordingContext answers its room,
 * name, rank, privilege and language queries from those window objects, so changing
 * loginWindow.room, for example, changes what handlers see as the current room.
 */
#pragma once
// Recording stand-ins for the windows the connection and the handlers drive.

#include "dispatch/roomcontext.h"
#include "room/roomsettings.h"
#include "session/settingsstore.h"
#include "session/surfaces.h"

#include <QStringList>
#include <functional>

namespace tarnelo::test {

struct FakeLogin : LoginSurface {
    // The default "2" selects the second, English, texts in the session-reply tests; "1" selects
    // the first.
    QString langCode = QStringLiteral("2");
    QString room = QStringLiteral("7");
    QString name = QStringLiteral("Ali");
    QString portText = QStringLiteral("0");
    QString roomPassword, namePassword;
    int iconIndex = 0;
    // Preset values let a test tell that setErrorTexts was never called, as with language code
    // "3".
    QString errorTitle = QStringLiteral("(old title)");
    QString errorDetail = QStringLiteral("(old detail)");
    QStringList calls; // "TmrTrue", "ErrorLogin", "NewVirs:<address>", "show", "login"
    // Visible by default; tests set it to false to see whether a handler calls showLogin.
    bool visible = true;
    // Runs after "login" is recorded; when empty it is skipped.
    std::function<void()> onLoginButton;

    QString lang() const override { return langCode; }
    QString currentRoom() const override { return room; }
    QString ownName() const override { return name; }
    void setOwnName(const QString &n) override { name = n; }
    QString port() const override { return portText; }
    // Built from the same fields the single getters read, so setOwnName also changes the name
    // returned here.
    LoginFields loginFields() const override { return {name, roomPassword, namePassword, room, iconIndex}; }
    void setErrorTexts(const QString &t, const QString &d) override
    {
        errorTitle = t;
        errorDetail = d;
    }
    void TmrTrue() override { calls << QStringLiteral("TmrTrue"); }
    void ErrorLogin() override { calls << QStringLiteral("ErrorLogin"); }
    void NewVirs(const QString &address) override { calls << QStringLiteral("NewVirs:") + address; }
    // Sets visible and also logs "show", so a test can check either one.
    void showLogin() override
    {
        visible = true;
        calls << QStringLiteral("show");
    }
    bool isLoginVisible() const override { return visible; }
    void runLoginButton() override
    {
        calls << QStringLiteral("login");
        if (onLoginButton)
            onLoginButton();
    }
};

// Starts hidden, with no reconnect panel, the room area enabled and the speaker not muted.
struct FakeRoom : RoomWindowSurface {
    bool visible = false;
    bool panel = false;
    bool areaEnabled = true;
    bool muted = false;
    QString attempts = QStringLiteral("0");
    // Privileges start empty. menu is the language code that roomLanguage and kit::roomText read.
    QString rank = QStringLiteral("0"), privileges, menu = QStringLiteral("2");
    QStringList calls;

    bool isRoomVisible() const override { return visible; }
    bool isReconnectPanelVisible() const override { return panel; }
    void showReconnectPanel() override
    {
        panel = true;
        calls << QStringLiteral("panel");
    }
    QString attemptLabel() const override { return attempts; }
    void setAttemptLabel(const QString &text) override { attempts = text; }
    void clearUserList() override { calls << QStringLiteral("clear"); }
    void setRoomAreaEnabled(bool enabled) override { areaEnabled = enabled; }
    void stopVoice() override { calls << QStringLiteral("voiceOff"); }
    void resetTalkControls() override { calls << QStringLiteral("talkReset"); }
    bool isSpeakerMuted() const override { return muted; }
    QString ownRank() const override { return rank; }
    QString ownPrivileges() const override { return privileges; }
    QString menuLanguage() const override { return menu; }

    // What the room entry does once the user list page is in.
    void enter()
    {
        // Changes state only and appends nothing to calls.
        visible = true;
        panel = false;
        areaEnabled = true;
    }
};

struct ShownAlert {
    QString title, message, caption;
    int icon = 0;
    bool modal = false, adminsOnly = false;
};

struct FakeAlerts : AlertSurface {
    QList<ShownAlert> shown;
    QString title;
    QStringList notifications, mentions;

    // Keeps every alert in the order shown and remembers the last title, which alertTitle returns.
    void FormClone(const QString &t, const QString &m, const QString &c, int icon, bool modal, bool admins) override
    {
        title = t;
        shown.append({t, m, c, icon, modal, admins});
    }
    QString alertTitle() const override { return title; }
    void showNotification(const QString &text) override { notifications << text; }
    void showMentionToast(const QString &text) override { mentions << text; }
};

// A room context that records what the handlers asked for.
struct RecordingContext : RoomContext {
    // Members, including store, are built before this body runs, so the rule is set on a ready
    // store.
    RecordingContext() { store.setValueRule(room::boxCanUse); } // as the client's session sets it
    FakeLogin loginWindow;
    FakeRoom roomWindow;
    FakeAlerts alertWindows;
    SettingsStore store;
    // The value isOwnMachine compares against.
    QString machine = QStringLiteral("HDD-1");
    QStringList sent;
    QStringList sounds;
    bool reconnect = false;
    QString grantedRank, grantedPrivileges;
    int settingsRequests = 0, usersRequests = 0, ends = 0;
    QString site = QStringLiteral("http://site.example");

    // Read from the login window's fields, so tests steer the room and name through loginWindow.
    QString currentRoom() const override { return loginWindow.room; }
    QString ownName() const override { return loginWindow.name; }
    QString machineId() const override { return machine; }
    QString ownRank() const override { return roomWindow.rank; }
    QString ownPrivileges() const override { return roomWindow.privileges; }
    QString loginLanguage() const override { return loginWindow.langCode; }
    QString roomLanguage() const override { return roomWindow.menu; }
    // Records every line and always reports success, so handlers never take a failed-send path
    // here.
    bool send(const QString &line) override
    {
        sent << line;
        return true;
    }
    void setReconnect(bool value) override { reconnect = value; }
    // Stored apart from roomWindow.rank and privileges, so ownRank and ownPrivileges keep their
    // old values after a grant.
    void setGrant(const QString &rank, const QString &privileges) override
    {
        grantedRank = rank;
        grantedPrivileges = privileges;
    }
    // Counters let tests check how often and in what order pages were requested.
    void requestSettingsPage() override { ++settingsRequests; }
    void requestUsersPage() override { ++usersRequests; }
    void endProcess() override { ++ends; }
    // The address the new-version reply passes to NewVirs.
    QString siteAddress() const override { return site; }
    LoginSurface &login() override { return loginWindow; }
    RoomWindowSurface &room() override { return roomWindow; }
    AlertSurface &alerts() override { return alertWindows; }
    SettingsStore &settings() override { return store; }
    void playSound(const QString &file) override { sounds << file; }
};

} // namespace tarnelo::test
