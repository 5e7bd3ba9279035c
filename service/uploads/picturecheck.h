#pragma once
// Whether uploaded bytes are a real picture. The service checks pictures with the plain
// JPEG, PNG and GIF decoders rather than Qt's image classes: a server that hosts rooms
// then needs no window system, fonts or OpenGL libraries.
#include <QByteArray>
#include <QString>

namespace tarnelo::service {

// "png", "jpg" or "gif" by the picture's first bytes; empty for anything else.
QString pictureKind(const QByteArray &data);

// Whether the data decode completely as a picture of that kind, at most kMaxPictureSide
// wide and high: a known signature in front of anything else is not a picture, nor is a
// picture cut short. Decoding goes row by row, so a large picture costs one row of memory.
inline constexpr int kMaxPictureSide = 8192;
bool decodesAs(const QByteArray &data, const QString &kind);

} // namespace tarnelo::service
