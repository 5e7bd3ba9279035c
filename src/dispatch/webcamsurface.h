#pragma once
// What the webcam handlers need besides the room context: the own webcam's request
// lists, the stores of the cameras this client may watch, and the few window-only
// reactions (the request panel, viewers closing, the user list's camera mark).

#include <QString>

namespace tarnelo {

namespace media {
class CamPublishing;
class CamViewing;
} // namespace media

class WebcamSurface {
public:
    virtual ~WebcamSurface() = default;

    virtual media::CamPublishing &publishing() = 0; // `TfrmMyCam`'s lists and options
    virtual media::CamViewing &viewing() = 0;       // `CamRc` and `lv2`
    // A request was queued: the request panel shows the first one and the count.
    virtual void showRequests() = 0;
    // A publisher switched the camera off or left: its stores are forgotten and its
    // viewer windows close with a notice.
    virtual void publisherStopped(const QString &publisher) = 0;
    // The cam column of the user's last row; false when the user is not listed.
    virtual bool markCamera(const QString &user, const QString &flag) = 0;
};

} // namespace tarnelo
