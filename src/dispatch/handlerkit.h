#pragma once
// What every line handler shares: fields, the room filter, identity tests, the
// choice of language, the standard chat notice and name escaping.

#include <QString>
#include <optional>

#include "roomcontext.h"
#include "session/wire.h"

namespace tarnelo::kit {

// The room filter: the line's room field must equal the current room, as text.
bool inRoom(RoomContext &ctx, const QString &roomField);
bool isOwnName(RoomContext &ctx, const QString &name);
bool isOwnMachine(RoomContext &ctx, const QString &machineId);

// "1" at position p (counting from 1) of a privilege string grants privilege p.
bool hasPrivilege(const QString &privileges, int position);

// A decimal number field; anything else raises HandlerError, which drops the line.
int number(const QString &text);

// Texts by language code "1" Arabic, "2" English, "3" French, "4" Turkish; empty for
// a language without a text.
QString byLanguage(const QString &code, const QString &arabic, const QString &english, const QString &french = {},
                   const QString &turkish = {});
// By the room window's checked language entry.
QString roomText(RoomContext &ctx, const QString &arabic, const QString &english, const QString &french = {},
                 const QString &turkish = {});
// The login window's texts: only Arabic and English; other codes leave labels as they are.
std::optional<QString> loginText(const QString &lang, const QString &arabic, const QString &english);

// The centred notice table of the chat: first name, a middle text that closes and
// reopens the bold name, second name.
QString chatNotice(const QString &first, const QString &middle, const QString &second);
// A one-name notice: the tail closes the bold name and the table itself.
QString chatNotice(const QString &name, const QString &tail);

// "<" and ">" of a received name made harmless before it goes into a notice.
QString escapeName(QString name);

} // namespace tarnelo::kit
