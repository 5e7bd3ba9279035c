/*
 * Gives a scripted user a working webcam. On each entry it sends the camera-on line and starts a
 * 200 ms timer; each tick uploads the next stored picture to the service's webcam store under the
 * user's address and collects the returned frame URLs. Once kBatchSize URLs have gathered, it
 * sends them in a single video line. Separately, every camera request that names this user and
 * room is answered straight away. The timer is the user's child, and the frame counter and batch
 * are held in shared pointers so all ticks see the same values.
 */
#include "scriptedcam.h"

#include "scripteduser.h"
#include "service.h"

#include <media/webcam.h>
#include <session/assets.h>

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace tarnelo::service {

// Files come back sorted by name, so frames play in file-name order; files that cannot be opened
// are skipped.
QList<QByteArray> demoCameraFrames()
{
    QList<QByteArray> frames;
    const QDir dir(assetPath(QStringLiteral("democam")));
    for (const QString &name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            frames.append(file.readAll());
    }
    return frames;
}

void attachScriptedCamera(ScriptedUser &user, Service &service, int room, QList<QByteArray> frames)
{
    // Without frames nothing is attached, which also keeps the modulo below from dividing by zero.
    if (frames.isEmpty())
        return;
    auto *timer = new QTimer(&user);
    timer->setInterval(200);
    const QString roomText = QString::number(room);
    QObject::connect(&user, &ScriptedUser::entered, timer, [&user, timer, roomText] {
        user.sendLine(media::camButtonLine(true, user.name(), roomText));
        timer->start();
    });
    // Only requests whose field 0 is this user's name and field 3 its room count; field 4 of the
    // request is echoed back in the answer.
    QObject::connect(&user, &ScriptedUser::lineReceived, timer, [&user, roomText](const QString &line) {
        // Everybody may watch: a request is granted at once.
        if (wire::messageToken(line) != QLatin1String("*ChkCam(XX)*") ||
            wire::field(line, wire::sfile2, 0) != user.name() || wire::field(line, wire::sfile2, 3) != roomText)
            return;
        user.sendLine(media::showCamLine(user.name(), roomText, wire::field(line, wire::sfile2, 4)));
    });
    // The counter survives leaving and re-entering, so playback resumes where it stopped rather
    // than restarting at the first picture.
    auto next = std::make_shared<int>(0);
    auto batch = std::make_shared<QStringList>();
    QObject::connect(timer, &QTimer::timeout, &user, [&user, &service, room, roomText, frames, next, batch, timer] {
        const RoomServer *server = service.room(room);
        const UserState *self = server ? server->user(user.name()) : nullptr;
        // Leaving, or the room server no longer listing the user, stops the ticks and drops a
        // half-filled batch; the next entered signal restarts them.
        if (!user.inRoom() || !self) {
            timer->stop();
            batch->clear();
            return;
        }
        const auto id = service.webcams().upload(self->address, frames.at((*next)++ % frames.size()));
        if (!id)
            return; // the camera is not on yet
        const QUrl base(service.webBase());
        // The URL keeps only the scheme, host and port of the web base, then appends the frame
        // path and "?f=" with the upload's id.
        batch->append(base.adjusted(QUrl::RemovePath | QUrl::RemoveQuery).toString() + kCamFramePath +
                      QStringLiteral("?f=") + *id);
        if (batch->size() == media::CamPublishing::kBatchSize) {
            user.sendLine(media::sendVideoLine(user.name(), roomText, media::batchText(*batch)));
            batch->clear();
        }
    });
}

} // namespace tarnelo::service
