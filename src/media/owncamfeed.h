#pragma once
// The own webcam's send loop: every tick of the send timer, when no upload is in
// flight, the latest picture goes out as JPEG (quality 50); each uploaded
// frame's reference is collected and every tenth sends one announcement. No widgets.

#include <QObject>
#include <QTimer>
#include <functional>

#include "camerasource.h"
#include "webcam.h"
#include "webcamtransfer.h"

namespace tarnelo::media {

class OwnCamFeed : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool(const QString &)> send; // the room's send operation
        std::function<QString()> ownName;
        std::function<QString()> currentRoom;
    };

    OwnCamFeed(FrameSource &source, FrameUploader &uploader, CamPublishing &publishing, Hooks hooks,
               QObject *parent = nullptr);

    static constexpr int kSendIntervalMs = 100;

    void start(); // the send timer runs
    void stop();  // stops it and drops an upload in flight
    bool isRunning() const { return m_timer.isActive(); }
    // One tick of the send timer; true when an upload started.
    bool tick();

    int announcements() const { return m_announcements; }

private:
    void uploaded(const QString &reference);

    FrameSource &m_source;
    FrameUploader &m_uploader;
    CamPublishing &m_publishing;
    Hooks m_hooks;
    QTimer m_timer;
    int m_announcements = 0;
};

} // namespace tarnelo::media
