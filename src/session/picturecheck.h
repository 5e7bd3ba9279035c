#pragma once
// Pictures from the network are checked before they are decoded: the header says
// how large the picture is, and a small file can hold a picture of hundreds of
// megabytes once decoded (a 20000 × 20000 PNG of one colour is a few hundred KB).

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace tarnelo {

namespace picturecap {
// 4096 × 4096: more than any camera of a phone (12 to 16 million pixels) and 64 MB
// once decoded; emoticons and avatars are a few hundred pixels a side.
constexpr qint64 kMaxPixels = qint64(4096) * 4096;
// A panorama may be long and thin, but no side beyond this.
constexpr int kMaxSide = 8192;
} // namespace picturecap

struct PictureCheck {
    enum class Verdict { Fine, TooLarge, TooManyPixels, Unreadable };
    Verdict verdict = Verdict::Unreadable;
    QSize size;        // from the header, when it could be read
    QByteArray format; // "png", "jpeg", "gif" …
    bool ok() const { return verdict == Verdict::Fine; }
};

// Reads only the header of `bytes`: format and size, against the caps above and
// `maxBytes` for the file itself.
PictureCheck checkPicture(const QByteArray &bytes, qint64 maxBytes);
// Decodes `bytes` if checkPicture() finds it fine; a null image otherwise, with
// the verdict in `check` when given.
QImage decodeCheckedPicture(const QByteArray &bytes, qint64 maxBytes, PictureCheck *check = nullptr);

// Why a picture is not shown, in Arabic or English.
QString pictureRefusalText(const PictureCheck &check, qint64 maxBytes, bool arabic);

} // namespace tarnelo
