/*
 * Owns the webcam windows and connects them to the session through hooks, which carry every line
 * sent to the server. The own camera window shares one CamPublishing with the feed that uploads
 * frames. Its buttons answer the oldest request and send the matching line. Each publisher watched
 * gets one viewer, a CamViewer with its window, kept in a map by publisher name. A viewer ends
 * when its publisher stops or leaves, or when a new room is entered.
 */
#include "webcamwindows.h"

#include "camerasource.h"
#include "mycamwindow.h"
#include "owncamfeed.h"
#include "viewcamwindow.h"

#include "session/screenplace.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnelo::media {

namespace {

QString noticeText(const QString &language, bool left, const QString &publisher)
{
    // Language code "1" selects the texts in the other language, and every other code the English
    // ones; `left` chooses between the leaving and the stopping notice.
    if (language == QLatin1String("1"))
        return left ? QStringLiteral("غادر %1 الغرفة، فأغلقت نافذة الكاميرا").arg(publisher)
                    : QStringLiteral("أوقف %1 الكاميرا، فأغلقت نافذة الكاميرا").arg(publisher);
    return left ? QStringLiteral("%1 left the room; the webcam window was closed").arg(publisher)
                : QStringLiteral("%1 stopped the webcam; the webcam window was closed").arg(publisher);
}

// A new viewer goes where `window` stands unless a viewer already open covers that
// place: then beside it, row by row over the screen, so that no viewer hides another.
void keepClear(QWidget *window, const std::vector<QRect> &open)
{
    if (open.empty())
        return;
    const QRect area = screenAreaFor(window->frameGeometry(), window);
    constexpr int gap = 8;
    QRect place = window->frameGeometry();
    const QPoint first = place.topLeft();
    auto covered = [&open](const QRect &r) {
        return std::any_of(open.begin(), open.end(), [&r](const QRect &o) { return o.intersects(r); });
    };
    // Each try steps one window width plus the gap to the right, so a 300-pixel window at x 100
    // tries 408, then 716. Past the screen's right edge it wraps to the start of the next row, and
    // past the bottom back to the top. If it is still covered after 200 tries, it goes 24 pixels
    // right and down from where it started.
    for (int tries = 0; covered(place) && tries < 200; ++tries) {
        place.translate(place.width() + gap, 0);
        if (!area.isEmpty() && place.right() > area.right()) {
            place.moveLeft(area.left() + gap);
            place.translate(0, place.height() + gap);
            if (place.bottom() > area.bottom())
                place.moveTop(area.top() + gap);
        }
    }
    placeOnScreen(window, covered(place) ? first + QPoint(24, 24) : place.topLeft());
}

} // namespace

WebcamWindows::WebcamWindows(const Deployment &deployment, const QString &dataDir, WebcamHooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks))
{
    // Frames may be fetched only from the upload base and the web base; the fetchers refuse every
    // other host.
    for (const QString &base : {deployment.uploadBase, deployment.webBase})
        m_frameHosts.append(QUrl(base));
    m_frameFolder = camFolderUrl(deployment.webBase);
    m_testPicture = deployment.webcamSource == QLatin1String("test");
    if (m_testPicture)
        m_source = std::make_unique<TestPictureSource>();
    else
        m_source = std::make_unique<CameraSource>();
    // The data folder is made first so the uploader's temp.dat copy can be written.
    QDir().mkpath(dataDir);
    m_uploader = std::make_unique<FrameUploader>(m_network, camUploadUrl(deployment.webBase),
                                                 QDir(dataDir).filePath(QStringLiteral("temp.dat")));
    m_uploader->setRetryPause(deployment.webcamRetryMs);
    m_feed = std::make_unique<OwnCamFeed>(*m_source, *m_uploader, m_publishing,
                                          OwnCamFeed::Hooks{m_hooks.send, m_hooks.ownName, m_hooks.currentRoom});

    m_myCam = std::make_unique<TfrmMyCam>(m_publishing);
    m_myCam->setSource(m_source.get(), m_testPicture);
    connect(m_myCam.get(), &TfrmMyCam::closeRequested, this, &WebcamWindows::closeOwnCam);
    connect(m_myCam.get(), &TfrmMyCam::cameraChosen, this, [this](int index) { m_source->start(index); });
    connect(m_myCam.get(), &TfrmMyCam::acceptClicked, this, [this] { answerFirst(CamPublishing::Answer::Accept); });
    connect(m_myCam.get(), &TfrmMyCam::rejectClicked, this, [this] { answerFirst(CamPublishing::Answer::Reject); });
    connect(m_myCam.get(), &TfrmMyCam::ignoreClicked, this, [this] { answerFirst(CamPublishing::Answer::Ignored); });
    connect(m_myCam.get(), &TfrmMyCam::kickClicked, this, [this](const QString &viewer) {
        // A kicked viewer loses the grant: the service stops passing our frames on.
        if (m_publishing.removeViewer(viewer))
            m_hooks.send(cancelCamLine(m_hooks.ownName(), m_hooks.currentRoom(), viewer));
    });
    // When the source reports an error and is not running, the camera list is offered again so
    // another can be chosen.
    connect(m_source.get(), &FrameSource::errorText, m_myCam.get(), [this](const QString &) {
        if (!m_source->isActive())
            m_myCam->setCameras(m_source->cameraNames());
    });
}

WebcamWindows::~WebcamWindows()
{
    // Uploading and capture stop first; clearing the map then destroys each viewer's window and
    // logic.
    m_feed->stop();
    m_source->stop();
    m_viewers.clear();
}

bool WebcamWindows::isOwnCamOpen() const
{
    return m_myCam->isVisible();
}

void WebcamWindows::toggleOwnCam()
{
    if (isOwnCamOpen())
        closeOwnCam();
    else
        openOwnCam();
}

void WebcamWindows::openOwnCam()
{
    if (isOwnCamOpen())
        return;
    // Opening starts afresh: old requests and viewers go, and the first camera starts if there is
    // one. The camera-on line goes out before the feed starts.
    m_publishing.reset();
    m_myCam->refreshRequests();
    m_myCam->showOffline();
    if (m_hooks.cameraButton)
        m_hooks.cameraButton(true);
    const QStringList names = m_source->cameraNames();
    m_myCam->setCameras(names);
    m_myCam->applyLanguage(m_language);
    if (!names.isEmpty())
        m_source->start(0);
    centreOnScreen(m_myCam.get(), m_hooks.mainWindow ? m_hooks.mainWindow() : nullptr);
    m_myCam->show();
    m_hooks.send(camButtonLine(true, m_hooks.ownName(), m_hooks.currentRoom()));
    m_feed->start();
}

void WebcamWindows::closeOwnCam()
{
    if (!isOwnCamOpen())
        return;
    if (m_hooks.cameraButton)
        m_hooks.cameraButton(false);
    m_source->stop();
    m_feed->stop();
    m_myCam->hide();
    m_hooks.send(camButtonLine(false, m_hooks.ownName(), m_hooks.currentRoom()));
}

void WebcamWindows::answerFirst(CamPublishing::Answer answer)
{
    std::optional<CamRequest> first;
    // Accept sends a show-camera line to the requester and Reject a cancel line. Ignore only takes
    // the request off the list. Nothing is sent when no request was pending.
    if (answer == CamPublishing::Answer::Accept) {
        first = m_publishing.accept();
        if (first)
            m_hooks.send(showCamLine(m_hooks.ownName(), m_hooks.currentRoom(), first->name));
    } else if (answer == CamPublishing::Answer::Reject) {
        first = m_publishing.reject();
        if (first)
            m_hooks.send(cancelCamLine(m_hooks.ownName(), m_hooks.currentRoom(), first->name));
    } else {
        m_publishing.ignore();
    }
    m_myCam->refreshRequests();
}

void WebcamWindows::showRequests()
{
    m_myCam->refreshRequests();
}

TfrmViewCam *WebcamWindows::viewWebcam(const QString &publisher)
{
    if (publisher.isEmpty() || publisher == m_hooks.ownName())
        return nullptr;
    // Always asked: whether a webcam ban or the room's webcam policy lets us watch is
    // the server's to judge, and it answers through the publisher or not at all.
    m_hooks.send(chkCamLine(publisher, m_hooks.ownIcon(), m_hooks.ownRank(), m_hooks.currentRoom(), m_hooks.ownName(),
                            m_hooks.machineId()));
    // A publisher already watched keeps its one window, which is shown and raised again. A new one
    // gets a CamViewer, a window, the camera folder for bare references and a place clear of the
    // open viewers.
    auto it = m_viewers.find(publisher);
    if (it == m_viewers.end()) {
        Viewer viewer;
        viewer.logic = std::make_unique<CamViewer>(publisher, m_viewing, m_network, m_frameHosts);
        viewer.logic->fetcher().setFolder(m_frameFolder);
        viewer.window = std::make_unique<TfrmViewCam>(*viewer.logic);
        viewer.window->applyLanguage(m_language);
        connect(viewer.window.get(), &TfrmViewCam::closeRequested, this, [this, publisher] { closeViewer(publisher); });
        centreOnScreen(viewer.window.get(), m_hooks.mainWindow ? m_hooks.mainWindow() : nullptr);
        std::vector<QRect> open;
        // The rectangles are gathered before the new viewer enters the map, so it is not measured
        // against itself.
        for (const auto &entry : m_viewers)
            if (entry.second.window && entry.second.window->isVisible())
                open.push_back(entry.second.window->frameGeometry());
        keepClear(viewer.window.get(), open);
        it = m_viewers.emplace(publisher, std::move(viewer)).first;
    }
    it->second.window->show();
    it->second.window->raise();
    // The grant is rechecked on every open, so one that arrived before this window asked starts
    // the fetching at once.
    it->second.logic->checkGrant();
    return it->second.window.get();
}

TfrmViewCam *WebcamWindows::viewerOf(const QString &publisher) const
{
    const auto it = m_viewers.find(publisher);
    return it == m_viewers.end() ? nullptr : it->second.window.get();
}

CamViewer *WebcamWindows::viewerLogic(const QString &publisher) const
{
    const auto it = m_viewers.find(publisher);
    return it == m_viewers.end() ? nullptr : it->second.logic.get();
}

void WebcamWindows::closeViewer(const QString &publisher)
{
    const auto it = m_viewers.find(publisher);
    if (it == m_viewers.end())
        return;
    // The fetching stops first, so no frame reaches a window that is on its way out.
    it->second.logic->end();
    it->second.window->hide();
    // Deleted once the click that closed it has been handled.
    it->second.window.release()->deleteLater();
    // Both objects leave their unique_ptrs before the entry is erased, so the erase destroys
    // nothing and deleteLater does the rest.
    it->second.logic.release()->deleteLater();
    m_viewers.erase(it);
}

void WebcamWindows::endViewer(const QString &publisher, const QString &notice)
{
    // The grant and the frames go even when no window is open; the notice is given only when a
    // window was closed.
    m_viewing.forget(publisher);
    if (!m_viewers.count(publisher))
        return;
    closeViewer(publisher);
    m_lastNotice = notice;
    if (m_hooks.notify)
        m_hooks.notify(notice);
}

void WebcamWindows::publisherStopped(const QString &publisher)
{
    endViewer(publisher, noticeText(m_language, false, publisher));
}

void WebcamWindows::userLeft(const QString &name)
{
    // A user who left also stops being a requester or viewer of the own camera.
    m_publishing.forgetUser(name);
    if (isOwnCamOpen())
        m_myCam->refreshRequests();
    endViewer(name, noticeText(m_language, true, name));
}

void WebcamWindows::roomEntered()
{
    // The names are copied first because closeViewer erases from the map being walked.
    std::vector<QString> open;
    for (const auto &entry : m_viewers)
        open.push_back(entry.first);
    for (const QString &publisher : open)
        closeViewer(publisher);
    m_viewing.clear();
    if (!isOwnCamOpen())
        return;
    // With the own camera open, requests and viewers from the old room go, and the camera-on line
    // is sent again for the new room.
    m_publishing.reset();
    m_myCam->refreshRequests();
    m_hooks.send(camButtonLine(true, m_hooks.ownName(), m_hooks.currentRoom()));
}

bool WebcamWindows::markCamera(const QString &user, const QString &flag)
{
    // False when no markCamera hook is set.
    return m_hooks.markCamera && m_hooks.markCamera(user, flag);
}

void WebcamWindows::setLanguage(const QString &code)
{
    // Any code other than "1" is stored as "2". The own window and every open viewer take it at
    // once.
    m_language = code == QLatin1String("1") ? code : QStringLiteral("2");
    m_myCam->applyLanguage(m_language);
    for (auto &entry : m_viewers)
        entry.second.window->applyLanguage(m_language);
}

} // namespace tarnelo::media
