#pragma once
// The webcam side of the client put together: the own-webcam window with its picture
// source, uploads and announcements, and the viewer windows with their stores. The
// webcam handlers act on it through `WebcamSurface`.

#include <map>
#include <QNetworkAccessManager>
#include <QObject>
#include <functional>
#include <memory>

#include "dispatch/webcamsurface.h"
#include "session/deployment.h"
#include "webcam.h"
#include "webcamtransfer.h"

class QWidget;

namespace tarnelo::media {

class FrameSource;
class OwnCamFeed;
class TfrmMyCam;
class TfrmViewCam;

struct WebcamHooks {
    std::function<bool(const QString &)> send; // the room window's send operation
    std::function<QString()> ownName;
    std::function<QString()> currentRoom;
    std::function<QString()> ownRank; // the rank granted at login (`TpS1`)
    std::function<QString()> ownIcon;
    std::function<QString()> machineId;
    std::function<bool(const QString &user, const QString &flag)> markCamera;
    std::function<void(const QString &)> notify; // a short notice window
    std::function<void(bool down)> cameraButton; // the room window's `btnCam`
    std::function<QWidget *()> mainWindow;       // the own webcam opens centred on it
};

class WebcamWindows : public QObject, public WebcamSurface {
    Q_OBJECT
public:
    // `dataDir`: where "temp.dat" goes.
    WebcamWindows(const Deployment &deployment, const QString &dataDir, WebcamHooks hooks, QObject *parent = nullptr);
    ~WebcamWindows() override;

    // The camera button: opens the own webcam, or closes it when it is open.
    void toggleOwnCam();
    void openOwnCam();
    void closeOwnCam();
    bool isOwnCamOpen() const;

    // "View Webcam": asks the publisher and opens (or raises) its viewer window.
    TfrmViewCam *viewWebcam(const QString &publisher);
    TfrmViewCam *viewerOf(const QString &publisher) const;
    CamViewer *viewerLogic(const QString &publisher) const;
    int openViewers() const { return int(m_viewers.size()); }
    void closeViewer(const QString &publisher);

    // A user left the room: not a requester or viewer of ours any more, and not a
    // publisher we watch.
    void userLeft(const QString &name);
    // The room was entered (again, after a lost connection): the service has
    // forgotten our camera and every grant, so the camera is announced again and
    // nothing granted before counts.
    void roomEntered();
    void setLanguage(const QString &code);
    // "1" Arabic, "2" English: the texts of the notices.
    QString language() const { return m_language; }

    TfrmMyCam *myCam() const { return m_myCam.get(); }
    FrameSource *source() const { return m_source.get(); }
    FrameUploader &uploader() { return *m_uploader; }
    OwnCamFeed &feed() { return *m_feed; }
    QNetworkAccessManager &network() { return m_network; }
    bool usesTestPicture() const { return m_testPicture; }
    QString lastNotice() const { return m_lastNotice; }

    // ---- WebcamSurface --------------------------------------------------------
    CamPublishing &publishing() override { return m_publishing; }
    CamViewing &viewing() override { return m_viewing; }
    void showRequests() override;
    void publisherStopped(const QString &publisher) override;
    bool markCamera(const QString &user, const QString &flag) override;

private:
    void answerFirst(CamPublishing::Answer answer);
    void endViewer(const QString &publisher, const QString &notice);

    struct Viewer {
        std::unique_ptr<CamViewer> logic;
        std::unique_ptr<TfrmViewCam> window;
    };

    WebcamHooks m_hooks;
    QList<QUrl> m_frameHosts;
    QUrl m_frameFolder; // where a frame reference without a server of its own lives
    bool m_testPicture = false;
    QString m_language = QStringLiteral("2");
    QString m_lastNotice;
    QNetworkAccessManager m_network;
    CamPublishing m_publishing;
    CamViewing m_viewing;
    std::unique_ptr<FrameSource> m_source;
    std::unique_ptr<FrameUploader> m_uploader;
    std::unique_ptr<OwnCamFeed> m_feed;
    std::unique_ptr<TfrmMyCam> m_myCam;
    std::map<QString, Viewer> m_viewers;
};

} // namespace tarnelo::media
