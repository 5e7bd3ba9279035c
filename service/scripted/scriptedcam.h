#pragma once
// The demo's scripted webcam: one scripted user switches its camera on whenever it
// enters, sends a frame five times a second from a few stored pictures, announces
// them in tens and lets everybody who asks watch.
#include <QByteArray>
#include <QList>

namespace tarnelo::service {

class ScriptedUser;
class Service;

// The stored pictures ("democam/NN.jpg" among the assets); empty when there are none.
QList<QByteArray> demoCameraFrames();
void attachScriptedCamera(ScriptedUser &user, Service &service, int room, QList<QByteArray> frames);

} // namespace tarnelo::service
