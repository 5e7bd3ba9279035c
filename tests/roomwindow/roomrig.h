/*
 * Builds a TfrmMain with real widgets but with stub login and alert surfaces that return set
 * values and record what the window asks of them. Room owns an isolated home, a default
 * Deployment, both stubs and a SettingsStore, and builds the window from them. The window's sender
 * appends each outgoing line to sent, so tests read protocol lines instead of a connection. user()
 * makes a list record that carries only a nickname.
 */
#pragma once
// The room window on its own, as the room window tests build it: real widgets, a
// login and alert surface that record what the window asks of them, the lines it
// sends collected instead of written.

#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "session/settingsstore.h"
#include "testenv.h"

#include <QStringList>

namespace tarnelo::roomtest {

// Holds the answers as plain fields that tests may change: language 2, own name Ali and room 7 to
// start. setOwnName writes back into name, so a rename shows in later ownName and loginFields
// calls.
struct StubLogin : LoginSurface {
    QString langCode = QStringLiteral("2");
    QString name = QStringLiteral("Ali");
    QString room = QStringLiteral("7");
    QString lang() const override { return langCode; }
    QString currentRoom() const override { return room; }
    QString ownName() const override { return name; }
    void setOwnName(const QString &n) override { name = n; }
    QString port() const override { return QStringLiteral("0"); }
    LoginFields loginFields() const override { return {name, {}, {}, room, 0}; }
    void setErrorTexts(const QString &, const QString &) override {}
    void TmrTrue() override {}
    void ErrorLogin() override {}
    void NewVirs(const QString &) override {}
    void showLogin() override {}
    bool isLoginVisible() const override { return false; }
    void runLoginButton() override {}
};

// Keeps only the title passed to the last FormClone call and returns it from alertTitle; the lists
// collect each notification and mention text in call order.
struct StubAlerts : AlertSurface {
    QString title;
    QStringList notifications, mentions;
    void FormClone(const QString &t, const QString &, const QString &, int, bool, bool) override { title = t; }
    QString alertTitle() const override { return title; }
    void showNotification(const QString &text) override { notifications << text; }
    void showMentionToast(const QString &text) override { mentions << text; }
};

struct Room {
    test::IsolatedHome home;
    Deployment deployment;
    StubLogin login;
    StubAlerts alerts;
    SettingsStore settings;
    // Declared after the pieces it is given, so they are built before the window and destroyed
    // after it.
    TfrmMain w{deployment, settings, login, alerts};
    QStringList sent;

    Room()
    {
        // Returns true for each line, so every send looks successful to the window.
        w.setSender([this](const QString &line) {
            sent << line;
            return true;
        });
        // Same code as StubLogin's default langCode.
        w.setLanguageCode(QStringLiteral("2"));
    }
};

inline room::UserRecord user(const QString &nickname)
{
    room::UserRecord record;
    record[room::UserColumn::Nickname] = nickname;
    return record;
}

} // namespace tarnelo::roomtest
