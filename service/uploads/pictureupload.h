#pragma once
// A picture upload: the chat's "/mndkasda/up.php" and the profiles' "/PCUPC/up.php"
// each take one picture (a multipart form with the file in part "image1") from an
// address that holds a session in one of the rooms, within a quota per uploader and
// hour and a cap on the whole folder (the oldest pictures go first), store it under a
// generated name and answer "SFILE00" + the picture's address + "SFILE01". Stored
// pictures are served by one route below the pictures path, again after a restart.
#include "picturecheck.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <optional>

namespace tarnelo::service {

class WebServer;

inline const QString kPictureUploadPath = QStringLiteral("/mndkasda/up.php");
inline const QString kPicturePath = QStringLiteral("/mndkasda/pics/");
inline const QString kProfileUploadPath = QStringLiteral("/PCUPC/up.php");
inline const QString kProfilePicturePath = QStringLiteral("/PCUPC/pics/");
inline constexpr qsizetype kMaxPictureBytes = 5 * 1024 * 1024;

// The body of the form part `name` of a multipart/form-data body, or nothing.
std::optional<QByteArray> multipartPart(const QByteArray &contentType, const QByteArray &body, const QByteArray &name);

struct PictureLimits {
    int perHour = 30;                        // pictures one uploader may store in an hour
    qint64 bytesPerHour = 40 * 1024 * 1024;  // and their bytes
    qint64 totalBytes = 500LL * 1024 * 1024; // the whole folder; the oldest pictures go first
};

// Whether an address holds a session in a room of the service.
using SessionCheck = std::function<bool(const QHostAddress &)>;

struct PictureRoutes {
    QString upload;   // e.g. kPictureUploadPath
    QString pictures; // e.g. kPicturePath, ending with "/"
};

void registerPictureUpload(WebServer &web, const PictureRoutes &routes, const QString &folder, PictureLimits limits,
                           SessionCheck hasSession);

} // namespace tarnelo::service
