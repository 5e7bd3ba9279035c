/*
 * Handles the four webcam messages. Each first checks that its room field names the current room,
 * then hands the work to the surface's CamPublishing or CamViewing or to its window reactions. A
 * watch request is answered with a show or cancel line, queued for the panel or dropped, by what
 * CamPublishing::incoming decides. A grant lets this client watch one publisher, and frame batches
 * pass on only from publishers already granted.
 */
#include "webcamhandlers.h"

#include "handlerkit.h"
#include "media/webcam.h"

namespace tarnelo {

namespace {

using wire::field;
using wire::sfile;
using wire::sfile2;

// Cut with sfile2: field 0 must be the own name and field 3 the room; the request is built from
// fields 4, 1 and 2.
void request(RoomContext &ctx, WebcamSurface &cam, const QString &line)
{
    if (!kit::inRoom(ctx, field(line, sfile2, 3)) || !kit::isOwnName(ctx, field(line, sfile2, 0)))
        return;
    const media::CamRequest request{field(line, sfile2, 4), field(line, sfile2, 1), field(line, sfile2, 2)};
    // A request without a name, or from the own name, is dropped before CamPublishing sees it.
    if (request.name.isEmpty() || kit::isOwnName(ctx, request.name))
        return;
    switch (cam.publishing().incoming(request)) {
    case media::CamPublishing::Answer::Accept:
        // Accept and Reject answer at once with the own name, the current room and the requester's
        // name.
        ctx.send(media::showCamLine(ctx.ownName(), ctx.currentRoom(), request.name));
        return;
    case media::CamPublishing::Answer::Reject:
        ctx.send(media::cancelCamLine(ctx.ownName(), ctx.currentRoom(), request.name));
        return;
    case media::CamPublishing::Answer::Queued:
        // An avatar index that is not a number ends the handling here: the request
        // stays queued, the panel is not refreshed.
        kit::number(request.icon);
        cam.showRequests();
        return;
    case media::CamPublishing::Answer::Ignored:
        return;
    }
}

void grant(RoomContext &ctx, WebcamSurface &cam, const QString &line)
{
    // Field 2 must be the own name; field 0 is the publisher this client may now watch.
    if (!kit::inRoom(ctx, field(line, sfile, 1)) || !kit::isOwnName(ctx, field(line, sfile, 2)))
        return;
    cam.viewing().grant(field(line, sfile, 0));
}

void frames(RoomContext &ctx, WebcamSurface &cam, const QString &line)
{
    if (!kit::inRoom(ctx, field(line, sfile, 1)))
        return;
    const QString publisher = field(line, sfile, 0);
    if (!cam.viewing().isGranted(publisher))
        return;
    cam.viewing().announce(publisher, media::batchEntries(field(line, sfile, 2)));
}

void cameraButton(RoomContext &ctx, WebcamSurface &cam, const QString &line)
{
    if (!kit::inRoom(ctx, field(line, sfile, 2)))
        return;
    const QString flag = field(line, sfile, 0);
    const QString user = field(line, sfile, 1);
    // Every switch marks the user's row; a flag other than "1" from someone else also ends what
    // this client watches of them.
    cam.markCamera(user, flag);
    if (flag != QLatin1String("1") && !kit::isOwnName(ctx, user))
        cam.publisherStopped(user);
}

} // namespace

void plugWebcamHandlers(Dispatcher &d, WebcamSurface &surface)
{
    // The lambdas keep a pointer to the surface, so the surface must outlive the dispatcher's
    // handlers.
    WebcamSurface *s = &surface;
    d.plug(QStringLiteral("*ChkCam(XX)*"), [s](RoomContext &ctx, const QString &line) { request(ctx, *s, line); });
    d.plug(QStringLiteral("*ShoCam(XX)*"), [s](RoomContext &ctx, const QString &line) { grant(ctx, *s, line); });
    d.plug(QStringLiteral("*SendVideo*"), [s](RoomContext &ctx, const QString &line) { frames(ctx, *s, line); });
    d.plug(QStringLiteral("**Cam(Btn)**"), [s](RoomContext &ctx, const QString &line) { cameraButton(ctx, *s, line); });
}

} // namespace tarnelo
