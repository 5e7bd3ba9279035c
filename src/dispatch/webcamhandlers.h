#pragma once
// Webcam signalling: a request to watch the own camera ("*ChkCam(XX)*"), a grant for
// this client ("*ShoCam(XX)*"), a publisher's frame batch ("*SendVideo*") and a
// camera switched on or off ("**Cam(Btn)**").

#include "dispatcher.h"
#include "webcamsurface.h"

namespace tarnelo {

void plugWebcamHandlers(Dispatcher &dispatcher, WebcamSurface &surface);

} // namespace tarnelo
