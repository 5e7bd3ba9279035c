#include "replylimit.h"

#include <QVariant>

namespace tarnelo {

namespace {

constexpr const char *kLimitProperty = "tarneloReplyLimit";
constexpr const char *kOverProperty = "tarneloReplyOverLimit";

void checkReply(QNetworkReply *reply, qint64 maxBytes, qint64 received)
{
    if (reply->property(kOverProperty).toBool() || !reply->isRunning())
        return;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (announced > maxBytes || received > maxBytes || reply->bytesAvailable() > maxBytes) {
        // Marked first: the abort finishes the reply at once, and whoever listens for
        // that must already see why.
        reply->setProperty(kOverProperty, true);
        reply->abort();
    }
}

} // namespace

void limitReply(QNetworkReply *reply, qint64 maxBytes)
{
    reply->setProperty(kLimitProperty, maxBytes);
    // The network thread reads ahead of us into queued signals, as fast as the
    // server sends, however busy this thread is: a read buffer makes it wait. The
    // buffer is larger than the cap, so that what waits in it always goes over the
    // cap (the thread stops short of a full buffer) and the check below sees it.
    reply->setReadBufferSize(maxBytes + qMax<qint64>(maxBytes / 8, replycap::kMiB));
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                     [reply, maxBytes] { checkReply(reply, maxBytes, 0); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) { checkReply(reply, maxBytes, received); });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, maxBytes] { checkReply(reply, maxBytes, 0); });
}

bool replyOverLimit(const QNetworkReply *reply)
{
    return reply && reply->property(kOverProperty).toBool();
}

qint64 replyLimit(const QNetworkReply *reply)
{
    return reply ? reply->property(kLimitProperty).toLongLong() : 0;
}

QString limitSizeText(qint64 bytes, bool arabic)
{
    const bool mega = bytes >= replycap::kMiB;
    const qint64 amount = mega ? bytes / replycap::kMiB : qMax<qint64>(1, bytes / 1024);
    // The digits as the other messages of the program write them.
    const QString number = QString::number(amount);
    if (arabic)
        return number + (mega ? QStringLiteral(" ميغابايت") : QStringLiteral(" كيلوبايت"));
    return number + (mega ? QStringLiteral(" MB") : QStringLiteral(" KB"));
}

QString overLimitText(LimitedContent what, qint64 maxBytes, bool arabic)
{
    const QString size = limitSizeText(maxBytes, arabic);
    if (what == LimitedContent::Picture)
        return arabic ? QStringLiteral("الصورة أكبر من %1، فلم تُعرض.").arg(size)
                      : QStringLiteral("The picture is larger than %1 and was not shown.").arg(size);
    return arabic ? QStringLiteral("الصفحة أكبر من %1، فتوقفت قراءتها.").arg(size)
                  : QStringLiteral("The page is larger than %1; reading it was stopped.").arg(size);
}

} // namespace tarnelo
