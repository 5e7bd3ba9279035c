#pragma once
// The picture upload of the chat: "/mndkasda/up.php" takes one picture (a multipart
// form with the file in part "image1") from an address that holds a session in one
// of the rooms, within a quota per uploader and hour and a cap on the whole folder
// (the oldest pictures go first), stores it under a generated name and answers
// "SFILE00" + the picture's address + "SFILE01". Stored pictures are served by one
// route below "/mndkasda/pics/", again after a restart.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <optional>

namespace tarnelo::service {

class WebServer;

inline const QString kPictureUploadPath = QStringLiteral("/mndkasda/up.php");
inline const QString kPicturePath = QStringLiteral("/mndkasda/pics/");
inline constexpr qsizetype kMaxPictureBytes = 5 * 1024 * 1024;

// The body of the form part `name` of a multipart/form-data body, or nothing.
std::optional<QByteArray> multipartPart(const QByteArray &contentType, const QByteArray &body, const QByteArray &name);
// "png", "jpg" or "gif" by the picture's first bytes; empty for anything else.
QString pictureKind(const QByteArray &data);

struct PictureLimits {
    int perHour = 30;                        // pictures one uploader may store in an hour
    qint64 bytesPerHour = 40 * 1024 * 1024;  // and their bytes
    qint64 totalBytes = 500LL * 1024 * 1024; // the whole folder; the oldest pictures go first
};

// Whether an address holds a session in a room of the service.
using SessionCheck = std::function<bool(const QHostAddress &)>;

void registerPictureUpload(WebServer &web, const QString &folder, PictureLimits limits, SessionCheck hasSession);

} // namespace tarnelo::service
