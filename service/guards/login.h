#pragma once
// The login line a client sends first, and the checks on it that need no room state.
#include <QString>
#include <optional>

namespace tarnelo::service {

inline const QString kLoginToken = QStringLiteral("*كسامموريونايككسبسمة*(2)");

// Session replies.
namespace reply {
inline const QString Accepted = QStringLiteral("*MRoom*");
inline const QString Enter = QStringLiteral("*MrROpE3*");
inline const QString NameInRoom = QStringLiteral("*Mr0*"); // another machine uses the name
inline const QString AlreadyIn = QStringLiteral("*Mr1*");  // this machine is in under this name
inline const QString BannedHere = QStringLiteral("*Mr2*");
inline const QString RoomFull = QStringLiteral("*Mr4*");
inline const QString RoomLocked = QStringLiteral("*Mr5*");
inline const QString BannedProgram = QStringLiteral("*Mr7*");
inline const QString ProtectedName = QStringLiteral("*Mr1RR*");
inline const QString BadName = QStringLiteral("*Mr(Kick)RR*");
inline const QString BadPage = QStringLiteral("*Mrss*");
inline const QString WrongPassword = QStringLiteral("*Master-Error*");
inline const QString NewVersion = QStringLiteral("**new(version)**");
} // namespace reply

struct LoginRequest {
    QString name;
    QString machine;
    QString roomPassword;
    QString room;
    QString namePassword;
    QString version;
    QString uuid;
    QString build;
    QString clientTag;
    QString icon;
    QString computerName;
    QString digest;
};

// Reads the thirteen entry fields; nullopt when the token is not the login token.
std::optional<LoginRequest> parseLoginLine(const QString &line);

// Names the service lets into a room: 2 to 30 characters, no spaces at either end or
// twice in a row, no control characters, and nothing that would break the lines and
// pages that carry names (the separator, field markers, the line-break marker, "%").
bool isWellFormedName(const QString &name);
// A name close to `name` that passes the check, for the refusal that offers it back.
QString suggestName(const QString &name);

} // namespace tarnelo::service
