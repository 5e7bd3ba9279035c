#pragma once
// The room settings that an administrator changed, as the room receives them: the
// "(Setting)" lines the panel sends and the "(MOB)" lines with the same values. Each
// value goes into its settings slot (which applies it), the affected group of the
// room window is applied again and the change is announced in the public chat.
// Values are stored as they come, by the same rule as the settings page's: only a
// value its box cannot use at all is refused, on its own; the rest of the line still
// applies.

#include <QString>
#include <QStringList>

#include "dispatcher.h"

namespace tarnelo {

class SettingsReplySurface {
public:
    virtual ~SettingsReplySurface() = default;
    virtual void ChangeSetting(int group) = 0;
    virtual void addPublic(const QString &html) = 0;
};

// A user's webcam switch ("**Cam(Btn)**") belongs to the webcam handlers.
void plugSettingsReplies(Dispatcher &dispatcher, SettingsReplySurface &surface);

namespace settingsreply {

// "<strong>name</strong> has update the room settings" in the chat's notice table,
// the name made harmless.
QString notice(const QString &administrator);

// What one settings line does, without acting: the slots it writes in order (with
// the values it refuses left out), the group to apply again (0: none) and whose name
// the notice carries (empty: no notice).
struct Effect {
    bool inRoom = false;
    QList<QPair<int, QString>> writes;
    QList<int> refused;
    bool recolour = false; // the colour slots apply again even when unchanged
    int group = 0;
    QString noticeName;
    bool notice = false;
};
Effect effectOf(const QString &line, const QString &currentRoom);

} // namespace settingsreply
} // namespace tarnelo
