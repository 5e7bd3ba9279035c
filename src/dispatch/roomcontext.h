#pragma once
// What the line handlers act on. The client's session implements it over the real
// windows; tests give a recording fake.

#include <QString>

#include "session/surfaces.h"

namespace tarnelo {

class SettingsStore;

class RoomContext {
public:
    virtual ~RoomContext() = default;

    // Identity and room values the handlers compare fields with (exact text).
    virtual QString currentRoom() const = 0;   // `EDRoom`
    virtual QString ownName() const = 0;       // `edtName`
    virtual QString machineId() const = 0;     // `HinfD`
    virtual QString ownRank() const = 0;       // `RTBA`
    virtual QString ownPrivileges() const = 0; // `SLAH`

    // "1" … "4": the login window's `Lang` (session replies) and the checked entry of
    // the room window's language menu (everything else).
    virtual QString loginLanguage() const = 0;
    virtual QString roomLanguage() const = 0;

    // The control connection.
    virtual bool send(const QString &line) = 0;
    virtual void setReconnect(bool value) = 0;
    virtual void setGrant(const QString &rank, const QString &privileges) = 0; // `TpS1`, `TpS2`

    // The two pages of a login.
    virtual void requestSettingsPage() = 0;
    virtual void requestUsersPage() = 0;

    // Ends the process at once, exit code 0, nothing saved.
    virtual void endProcess() = 0;
    virtual QString siteAddress() const = 0; // the public web site

    virtual LoginSurface &login() = 0;
    virtual RoomWindowSurface &room() = 0;
    virtual AlertSurface &alerts() = 0;
    virtual SettingsStore &settings() = 0;
    virtual void playSound(const QString &file) = 0;
};

} // namespace tarnelo
