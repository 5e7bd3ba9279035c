#pragma once
// The picture upload of the chat: "/mndkasda/up.php" takes one picture (a multipart
// form with the file in part "image1"), stores it under a fresh name and answers
// "SFILE00" + the picture's address + "SFILE01". Stored pictures are served from
// "/mndkasda/pics/" on the same web server, again after a restart.
#include <QByteArray>
#include <QString>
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

void registerPictureUpload(WebServer &web, const QString &folder);

} // namespace tarnelo::service
