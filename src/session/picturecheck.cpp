/*
 * Judges a picture from the network by its header alone, then decodes it only when that judgement
 * passes. checkPicture tests the file size, then the format and size the header announces, against
 * the caps in picturecap. decodeCheckedPicture reruns that check, decodes with the format it
 * found, and rejects a frame of any other size. pictureRefusalText turns a verdict into the
 * message shown instead of the picture.
 */
#include "picturecheck.h"

#include "replylimit.h"

#include <QBuffer>
#include <QImageReader>

namespace tarnelo {

PictureCheck checkPicture(const QByteArray &bytes, qint64 maxBytes)
{
    PictureCheck check;
    // The byte cap is tested before the buffer is opened, so an oversized file is never handed to
    // an image reader.
    if (bytes.size() > maxBytes) {
        check.verdict = PictureCheck::Verdict::TooLarge;
        return check;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    check.format = reader.format();
    check.size = reader.size();
    // A header giving no format, or a zero or negative side, counts as unreadable.
    if (check.format.isEmpty() || !check.size.isValid() || check.size.isEmpty()) {
        check.verdict = PictureCheck::Verdict::Unreadable;
        return check;
    }
    // The product is taken in 64 bits so that two large sides cannot overflow an int. For example,
    // 5000 × 4000 is 20,000,000 pixels, which is over 4096 × 4096 = 16,777,216, so it is refused
    // even though both sides are under kMaxSide.
    const qint64 pixels = qint64(check.size.width()) * check.size.height();
    if (pixels > picturecap::kMaxPixels || check.size.width() > picturecap::kMaxSide ||
        check.size.height() > picturecap::kMaxSide) {
        check.verdict = PictureCheck::Verdict::TooManyPixels;
        return check;
    }
    check.verdict = PictureCheck::Verdict::Fine;
    return check;
}

QImage decodeCheckedPicture(const QByteArray &bytes, qint64 maxBytes, PictureCheck *check)
{
    PictureCheck found = checkPicture(bytes, maxBytes);
    QImage image;
    if (found.ok()) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        // A fresh buffer and reader are needed because the first reader has already consumed the
        // header. The format is fixed to the one the check found.
        QImageReader reader(&buffer, found.format);
        image = reader.read();
        // A header that lies about the size is caught here: the frame read must be the
        // one announced, or nothing.
        if (image.isNull() || image.size() != found.size) {
            image = QImage();
            found.verdict = PictureCheck::Verdict::Unreadable;
        }
    }
    // The caller sees the final verdict, including an Unreadable set after decoding.
    if (check)
        *check = found;
    return image;
}

QString pictureRefusalText(const PictureCheck &check, qint64 maxBytes, bool arabic)
{
    switch (check.verdict) {
    case PictureCheck::Verdict::Fine:
        return {};
    case PictureCheck::Verdict::TooLarge:
        return overLimitText(LimitedContent::Picture, maxBytes, arabic);
    case PictureCheck::Verdict::TooManyPixels: {
        const QString size = QStringLiteral("%1 × %2").arg(check.size.width()).arg(check.size.height());
        return arabic ? QStringLiteral("أبعاد الصورة (%1) أكبر مما يمكن عرضه، فلم تُعرض.").arg(size)
                      : QStringLiteral("The picture (%1) is too large to show.").arg(size);
    }
    // Unreadable falls through to the generic message after the switch.
    case PictureCheck::Verdict::Unreadable:
        break;
    }
    return arabic ? QStringLiteral("تعذرت قراءة الصورة.") : QStringLiteral("The picture could not be read.");
}

} // namespace tarnelo
