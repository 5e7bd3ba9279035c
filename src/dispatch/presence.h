#pragma once
// Who is in the room between two entries: a join arrives as one user record, a leave
// names the user, and avatar and status changes name the user and the new value.
// Every client applies them to its own copy of the user list.

#include <QString>
#include <array>
#include <optional>

#include "room/userrecord.h"

namespace tarnelo {

class Dispatcher;

namespace room {
class UserListModel;
}

// What the presence handlers need from the room window.
class PresenceSurface {
public:
    virtual ~PresenceSurface() = default;

    virtual room::UserListModel &users() = 0; // `lv1`; its count drives `btnCount`
    virtual void beginListUpdates() = 0;
    virtual void endListUpdates() = 0; // ends the batch and repaints the list

    // The pictures of the join and leave notices in the bubble style (our own files).
    virtual QString joinPicture() const = 0;
    virtual QString leavePicture() const = 0;
    virtual void addPublic(const QString &html) = 0; // `addWeb` on the public chat

    // `PrvIn` / `PrvOut`: an open private conversation with that user is re-enabled,
    // or marked as left, and gets the same notice.
    virtual void privateJoined(const QString &rawName, const QString &notice) = 0;
    virtual void privateLeft(const QString &rawName, const QString &notice) = 0;
    // The private conversation tab of that user (the last one) shows the avatar.
    virtual void privateTabAvatar(const QString &nickname, int avatar) = 0;

    virtual bool noSoundAlerts() const = 0; // `mnuNoSoundAlerts`
    // The own avatar on the login window, the profile window and `btnStatus`.
    virtual void ownAvatarChanged(int avatar) = 0;
    // The profile window's `StateInd` and its `ChangeState`.
    virtual void ownStatusChanged(int status) = 0;
};

namespace presence {

inline constexpr int kCountryCount = 238;
inline constexpr int kCountryUnknown = 236;
inline constexpr int kCountryHidden = 237;

struct Country {
    QString english;
    QString arabic;
};
// The row of the country table, or nothing outside 0 … 237.
std::optional<Country> country(int id);

// Five replace-all steps in a fixed order, the same on every client: an existing
// entity is escaped again rather than trusted.
QString escapePresenceName(QString name);

// "0" is the plain chat style; any other value the bubble style with a picture.
QString joinNotice(const QString &chatStyle, const QString &language, const QString &escapedName,
                   const QString &picture);
QString leaveNotice(const QString &chatStyle, const QString &language, const QString &escapedName,
                    const QString &picture);

// The fields of one user record ("Sf(00)le" … "Sf(26)le"), found in one pass; field n
// is what lies between marker n and marker n + 1, as the line format defines it.
class RecordFields {
public:
    explicit RecordFields(const QString &line);
    QString operator[](int index) const; // 0 … 25
private:
    QString m_line;
    std::array<qsizetype, 27> m_at{}; // position of each marker, -1 when missing
};

// A join record as a row. `complete` is false when the country id was unusable: the
// row then holds the columns up to id_contry only.
struct FilledRow {
    room::UserRecord record;
    bool complete = true;
};
FilledRow joinRow(const RecordFields &fields);
// A record of the user list page: fields 22 to 25 hold the country names, the
// typing column (seconds left for the holder) and the device.
room::UserRecord pageRow(const RecordFields &fields);

} // namespace presence

// Plugs "**MeMo()**", "**MrM**()", "**Change(Icons)**" and "**Change(State)**".
void plugPresence(Dispatcher &dispatcher, PresenceSurface &surface);

} // namespace tarnelo
