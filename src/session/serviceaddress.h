#pragma once
// Addresses the service hands out (webcam frames, pictures) may be complete or may be
// a file name (or a path) inside the folder the file was uploaded to. Both become one
// complete address here, before any check of where it points; the checks then judge
// the address that would really be fetched.

#include <QString>
#include <QUrl>

namespace tarnelo {

// The folder `name` under the address `base` (with or without a trailing "/"), as a
// folder address that ends with "/": ("http://h/root/", "UpCam") gives
// "http://h/root/UpCam/".
QUrl serviceFolder(const QString &base, const QString &name);

// `reference` as a complete address: one with a scheme as it is; anything else
// resolved inside `folder` ("f.jpg" gives the file in the folder, "/x/f.jpg" the path
// on the folder's server). Invalid (an empty QUrl) for an empty or malformed reference.
QUrl resolveServiceAddress(const QUrl &folder, const QString &reference);

} // namespace tarnelo
