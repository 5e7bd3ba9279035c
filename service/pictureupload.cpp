/*
 * Accepts picture uploads over HTTP and serves them back. registerPictureUpload creates the folder
 * and adds a route for each picture already stored under a generated name. It then adds the upload
 * route, which pulls the image1 part out of the multipart body, checks its size and kind, and
 * writes it under a random name. The route also adds the new file's route through servePicture and
 * answers with the picture's address between SFILE00 and SFILE01; each checked failure answers
 * ERROR.
 */
#include "pictureupload.h"

#include "webserver.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tarnelo::service {

// Walks the body from delimiter to delimiter. With boundary X, a body of --X, CRLF, a
// Content-Disposition header naming image1, a blank line, DATA, then CRLF --X-- returns DATA: the
// header ends at the blank line and the part ends at the CRLF before the next delimiter.
std::optional<QByteArray> multipartPart(const QByteArray &contentType, const QByteArray &body, const QByteArray &name)
{
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto m = boundaryRe.match(QString::fromLatin1(contentType));
    if (!contentType.toLower().startsWith("multipart/form-data") || !m.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype partStart = at + delimiter.size();
        // Two dashes right after a delimiter close the body, so no parts follow.
        if (body.mid(partStart, 2) == "--")
            return std::nullopt; // the closing delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", partStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, partStart);
        // A part without a blank line after its header, or without a following delimiter, ends the
        // search.
        if (headEnd < 0 || next < 0 || next < headEnd)
            return std::nullopt;
        const QByteArray head = body.mid(partStart, headEnd - partStart);
        static const QRegularExpression nameRe(QStringLiteral("content-disposition:[^\\r\\n]*[; ]name=\"([^\"]*)\""),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto n = nameRe.match(QString::fromUtf8(head));
        if (n.hasMatch() && n.captured(1).toUtf8() == name)
            return body.mid(headEnd + 4, next - headEnd - 4);
        // Skips the CRLF so the next turn starts on the delimiter itself.
        at = next + 2;
    }
    return std::nullopt;
}

// Judged only by the leading signature bytes; the file name and declared type play no part.
QString pictureKind(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QStringLiteral("jpg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral("gif");
    return {};
}

namespace {

QByteArray mimeOf(const QString &kind)
{
    if (kind == QLatin1String("png"))
        return "image/png";
    if (kind == QLatin1String("gif"))
        return "image/gif";
    // jpg is the only other kind that pictureKind and the stored-name pattern allow.
    return "image/jpeg";
}

void servePicture(WebServer &web, const QString &folder, const QString &fileName)
{
    const QString kind = fileName.section(QLatin1Char('.'), -1);
    // One route per file. The file is read anew on each request, so a file deleted since then
    // answers not found.
    web.addRoute(kPicturePath + fileName, [folder, fileName, kind](const WebRequest &) {
        QFile file(QDir(folder).filePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            return WebReply::notFound();
        return WebReply{200, mimeOf(kind), file.readAll()};
    });
}

} // namespace

void registerPictureUpload(WebServer &web, const QString &folder)
{
    QDir().mkpath(folder);
    // Pictures shared before a restart stay reachable.
    static const QRegularExpression stored(QStringLiteral("^[0-9a-f]{32}\\.(png|jpg|gif)$"));
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (stored.match(name).hasMatch())
            servePicture(web, folder, name);

    // The upload handler adds routes for new pictures, so it keeps a pointer to the server, which
    // must outlive it.
    WebServer *server = &web;
    web.addPostRoute(kPictureUploadPath, [server, folder](const WebRequest &request) {
        const auto data = multipartPart(request.contentType, request.body, "image1");
        // Parts that are missing, empty or larger than kMaxPictureBytes are refused before
        // anything is written.
        if (!data || data->isEmpty() || data->size() > kMaxPictureBytes)
            return WebReply::html(QStringLiteral("ERROR"));
        const QString kind = pictureKind(*data);
        if (kind.isEmpty())
            return WebReply::html(QStringLiteral("ERROR"));
        QByteArray id(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(id.data()), 4);
        const QString fileName = QString::fromLatin1(id.toHex()) + QLatin1Char('.') + kind;
        QFile file(QDir(folder).filePath(fileName));
        // A short write counts as a failure.
        if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size())
            return WebReply::html(QStringLiteral("ERROR"));
        file.close();
        servePicture(*server, folder, fileName);
        // The address the clients can show: the host the uploader reached us on.
        static const QRegularExpression hostRe(
            QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
        const QString host = QString::fromLatin1(request.host);
        if (!hostRe.match(host).hasMatch())
            return WebReply::html(QStringLiteral("ERROR"));
        const QString url = (server->secure() ? QStringLiteral("https://") : QStringLiteral("http://")) + host +
                            kPicturePath + fileName;
        return WebReply::html(QStringLiteral("SFILE00") + url + QStringLiteral("SFILE01"));
    });
}

} // namespace tarnelo::service
