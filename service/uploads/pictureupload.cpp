/*
 * Takes picture uploads and serves the stored pictures back over two web routes.
 * registerPictureUpload makes the folder and one shared Uploads state, which every call of the
 * upload route reads and changes between requests. An upload passes these steps in order: session
 * check, multipart extraction, size limit, kind by signature, full decode, Host check, hourly
 * quota, and eviction of old pictures to make room. It is then written under a random name and
 * answered with its address. The serving route reads only files whose names match that generated
 * pattern, straight from the folder, so pictures from earlier runs are still served.
 */
#include "pictureupload.h"

#include "filemodes.h"

#include "voicerelay.h"
#include "webserver.h"

#include <QDateTime>
#include <QHash>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace tarnelo::service {

// Walks the body from delimiter to delimiter and returns the first part whose form name equals
// `name` exactly. A missing boundary, a malformed part or reaching the closing delimiter gives
// nothing.
std::optional<QByteArray> multipartPart(const QByteArray &contentType, const QByteArray &body, const QByteArray &name)
{
    // The quotes are optional and the value stops at a quote or semicolon, so `boundary="abc"` and
    // `boundary=abc; x` both yield the delimiter "--abc".
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto m = boundaryRe.match(QString::fromLatin1(contentType));
    if (!contentType.toLower().startsWith("multipart/form-data") || !m.hasMatch())
        return std::nullopt;
    const QByteArray delimiter = "--" + m.captured(1).toLatin1();
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype partStart = at + delimiter.size();
        if (body.mid(partStart, 2) == "--")
            return std::nullopt; // the closing delimiter
        const qsizetype headEnd = body.indexOf("\r\n\r\n", partStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, partStart);
        // A delimiter before the blank line means the part has no complete header, so the walk
        // stops rather than read across parts.
        if (headEnd < 0 || next < 0 || next < headEnd)
            return std::nullopt;
        const QByteArray head = body.mid(partStart, headEnd - partStart);
        static const QRegularExpression nameRe(QStringLiteral("content-disposition:[^\\r\\n]*[; ]name=\"([^\"]*)\""),
                                               QRegularExpression::CaseInsensitiveOption);
        const auto n = nameRe.match(QString::fromUtf8(head));
        // The body runs from after the blank line to before the CRLF ahead of the next delimiter;
        // with headEnd 100 and next 150 that is bytes 104..149.
        if (n.hasMatch() && n.captured(1).toUtf8() == name)
            return body.mid(headEnd + 4, next - headEnd - 4);
        // Skips the CRLF so `at` points at the next delimiter itself.
        at = next + 2;
    }
    return std::nullopt;
}

namespace {

QByteArray mimeOf(const QString &kind)
{
    if (kind == QLatin1String("png"))
        return "image/png";
    if (kind == QLatin1String("gif"))
        return "image/gif";
    // Only names that match storedName reach this, so anything not png or gif is jpg.
    return "image/jpeg";
}

const QRegularExpression &storedName()
{
    // Thirty-two hex digits are the 16 random bytes of an upload's name, so files in the folder
    // without such a name are never served, counted or deleted.
    static const QRegularExpression re(QStringLiteral("^[0-9a-f]{32}\\.(png|jpg|gif)$"));
    return re;
}

// What the upload route remembers between requests.
struct Uploads {
    QString folder;
    PictureLimits limits;
    SessionCheck hasSession;
    struct Recent {
        qint64 atMs;
        qint64 bytes;
    };
    QHash<QString, QList<Recent>> byUploader; // the last hour's uploads of each address
    // Pictures from before a restart are missing here and get -1, so they sort before this run's
    // pictures of the same millisecond.
    QHash<QString, qint64> stored;            // this run's pictures in upload order
    qint64 sequence = 0;

    // Deletes the oldest pictures until `incoming` more bytes fit under the cap.
    void makeRoom(qint64 incoming)
    {
        QDir dir(folder);
        QFileInfoList files = dir.entryInfoList(QDir::Files);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [](const QFileInfo &f) { return !storedName().match(f.fileName()).hasMatch(); }),
                    files.end());
        // Oldest first; pictures of the same millisecond in the order they came.
        std::stable_sort(files.begin(), files.end(), [this](const QFileInfo &a, const QFileInfo &b) {
            const qint64 ta = a.lastModified().toMSecsSinceEpoch(), tb = b.lastModified().toMSecsSinceEpoch();
            if (ta != tb)
                return ta < tb;
            return stored.value(a.fileName(), -1) < stored.value(b.fileName(), -1);
        });
        // The total includes the incoming bytes: with a 500 MiB cap, a 498 MiB folder and a 5 MiB
        // upload, 503 MiB drops oldest files until at most 500 remain. A file that cannot be
        // removed stays counted.
        qint64 total = incoming;
        for (const QFileInfo &f : files)
            total += f.size();
        for (const QFileInfo &f : files) {
            if (total <= limits.totalBytes)
                break;
            if (QFile::remove(f.absoluteFilePath())) {
                total -= f.size();
                stored.remove(f.fileName());
            }
        }
    }
};

} // namespace

void registerPictureUpload(WebServer &web, const PictureRoutes &routes, const QString &folder, PictureLimits limits,
                           SessionCheck hasSession)
{
    // A folder that cannot be made only logs a warning; both routes are still registered.
    if (QString why; !makePrivateFolder(folder, true, &why))
        qWarning().noquote() << why;
    auto state = std::make_shared<Uploads>();
    state->folder = folder;
    state->limits = limits;
    state->hasSession = std::move(hasSession);

    // Generated names only, from the folder as it is now: a picture that the cap has
    // removed is gone, one stored before a restart is still there.
    const QString picturePath = routes.pictures;
    web.addPrefixRoute(picturePath, [folder, picturePath](const WebRequest &request) {
        const QString name = request.path.mid(picturePath.size());
        // A name that does not match, such as one holding a slash, is answered not found before
        // any path is built.
        if (!storedName().match(name).hasMatch())
            return WebReply::notFound();
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return WebReply::notFound();
        return WebReply{200, mimeOf(name.section(QLatin1Char('.'), -1)), file.readAll()};
    });

    WebServer *server = &web;
    web.addPostRoute(routes.upload, [server, state, picturePath](const WebRequest &request) {
        const QHostAddress peer = plainAddress(request.peer);
        // An empty session check refuses every upload.
        if (!state->hasSession || !state->hasSession(peer))
            return WebReply::html(QStringLiteral("ERROR"));
        const auto data = multipartPart(request.contentType, request.body, "image1");
        if (!data || data->isEmpty() || data->size() > kMaxPictureBytes)
            return WebReply::html(QStringLiteral("ERROR"));
        const QString kind = pictureKind(*data);
        if (kind.isEmpty() || !decodesAs(*data, kind))
            return WebReply::html(QStringLiteral("ERROR"));
        // The address the clients can show: the host the uploader reached us on.
        static const QRegularExpression hostRe(
            QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
        const QString host = QString::fromLatin1(request.host);
        // The Host header goes into the returned address, so only a host name or a bracketed IPv6
        // address, each with an optional port, is accepted.
        if (!hostRe.match(host).hasMatch())
            return WebReply::html(QStringLiteral("ERROR"));

        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QList<Uploads::Recent> &recent = state->byUploader[peer.toString()];
        // operator[] creates the uploader's list on first use; entries an hour old or older are
        // dropped before counting.
        recent.removeIf([now](const Uploads::Recent &r) { return now - r.atMs >= 3600 * 1000; });
        qint64 bytes = data->size();
        for (const auto &r : recent)
            bytes += r.bytes;
        // The count excludes this upload, so with 30 per hour a 30th upload passes and a 31st is
        // refused. A picture larger than the whole cap is refused, since makeRoom could never fit
        // it.
        if (recent.size() >= state->limits.perHour || bytes > state->limits.bytesPerHour ||
            data->size() > state->limits.totalBytes)
            return WebReply::html(QStringLiteral("ERROR"));

        // Old pictures are deleted before the write, even if the write then fails.
        state->makeRoom(data->size());
        QByteArray id(16, Qt::Uninitialized);
        // Four 32-bit words fill the 16 bytes exactly.
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(id.data()), 4);
        const QString fileName = QString::fromLatin1(id.toHex()) + QLatin1Char('.') + kind;
        if (!writePrivateFile(QDir(state->folder).filePath(fileName), *data))
            return WebReply::html(QStringLiteral("ERROR"));
        // The quota counts a picture only once it has been written.
        recent.append({now, data->size()});
        state->stored.insert(fileName, ++state->sequence);
        const QString url =
            (server->secure() ? QStringLiteral("https://") : QStringLiteral("http://")) + host + picturePath + fileName;
        return WebReply::html(QStringLiteral("SFILE00") + url + QStringLiteral("SFILE01"));
    });
}

} // namespace tarnelo::service
