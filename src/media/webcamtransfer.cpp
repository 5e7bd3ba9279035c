/*
 * Moves webcam frames over HTTP for both sides. FrameUploader posts one JPEG at a time as a
 * multipart form and turns the service's answer into a frame reference; after a failure, ready()
 * holds back the next post for a pause. FrameFetcher turns each announced batch into a queue of
 * checked addresses. On each tick of its pace timer it downloads the next one, unless a download
 * is in flight. CamViewer ties a fetcher to CamViewing: a grant starts it, each announced batch
 * refills it, and the first frame moves the state from loading to showing.
 */
#include "webcamtransfer.h"

#include "session/replylimit.h"
#include "session/serviceaddress.h"
#include "webcam.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnelo::media {

namespace {
// Upload answers and frames are small; anything bigger is not what we asked for.
constexpr qint64 kMaxAnswerBytes = 4096;
constexpr qint64 kMaxFrameBytes = 2 * 1024 * 1024;
constexpr int kTransferTimeoutMs = 15000;
} // namespace

QUrl camFolderUrl(const QString &webBase)
{
    return serviceFolder(webBase, QStringLiteral("UpCam"));
}

QUrl camUploadUrl(const QString &webBase)
{
    QString base = webBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + kCamUploadPath);
}

// ---- Upload -------------------------------------------------------------------------

FrameUploader::FrameUploader(QNetworkAccessManager &network, QUrl url, QString tempFile, QObject *parent)
    : QObject(parent), m_network(network), m_url(std::move(url)), m_tempFile(std::move(tempFile))
{
}

FrameUploader::~FrameUploader()
{
    cancel();
}

bool FrameUploader::ready() const
{
    if (m_reply)
        return false;
    // An invalid timer means no failure since the last success. After one, the uploader stays
    // unready until m_retryPauseMs has passed (2000 unless set).
    return !m_sinceFailure.isValid() || m_sinceFailure.elapsed() >= m_retryPauseMs;
}

bool FrameUploader::post(const QByteArray &jpeg)
{
    if (!ready() || jpeg.isEmpty())
        return false;
    if (!m_tempFile.isEmpty()) {
        QFile temp(m_tempFile);
        if (temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
            temp.write(jpeg); // the copy on disk is only a convenience; the post uses the bytes
    }
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"temp.dat\""));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("file"));
    part.setBody(jpeg);
    form->append(part);
    QNetworkRequest request(m_url);
    request.setTransferTimeout(kTransferTimeoutMs);
    m_reply = m_network.post(request, form);
    limitReply(m_reply, replycap::kUploadAnswer);
    // The form is parented to the reply, so it lives until the request is done and goes with the
    // reply. m_bytes also counts frames whose upload later fails.
    form->setParent(m_reply);
    m_bytes += jpeg.size();
    connect(m_reply, &QNetworkReply::finished, this, &FrameUploader::finished);
    return true;
}

void FrameUploader::cancel()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // m_reply is cleared and the reply disconnected before abort, so finished() does not run for a
    // dropped upload.
    m_reply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void FrameUploader::finished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    std::optional<QString> reference;
    if (reply->error() == QNetworkReply::NoError)
        reference = frameReference(QString::fromUtf8(reply->read(kMaxAnswerBytes)));
    if (!reference) {
        ++m_failures;
        m_sinceFailure.start();
        emit failed();
        return;
    }
    // A success ends any pause, so the next frame can go at once.
    m_sinceFailure.invalidate();
    ++m_uploads;
    emit uploaded(*reference);
}

// ---- Download -------------------------------------------------------------------------

bool isOwnFrameAddress(const QUrl &reference, const QList<QUrl> &bases)
{
    if (!reference.isValid() || reference.host().isEmpty() || !reference.userInfo().isEmpty())
        return false;
    if (reference.scheme() != QLatin1String("http") && reference.scheme() != QLatin1String("https"))
        return false;
    auto port = [](const QUrl &u) { return u.port(u.scheme() == QLatin1String("https") ? 443 : 80); };
    for (const QUrl &base : bases)
        if (base.scheme() == reference.scheme() && base.host().compare(reference.host(), Qt::CaseInsensitive) == 0 &&
            port(base) == port(reference))
            return true;
    return false;
}

FrameFetcher::FrameFetcher(QNetworkAccessManager &network, QList<QUrl> bases, int intervalMs, QObject *parent)
    : QObject(parent), m_network(network), m_bases(std::move(bases))
{
    m_pace.setInterval(intervalMs);
    connect(&m_pace, &QTimer::timeout, this, &FrameFetcher::fetchNext);
}

FrameFetcher::~FrameFetcher()
{
    stop();
}

void FrameFetcher::setBatch(const QStringList &references)
{
    // Whatever was still queued is dropped, not merged. Each reference is resolved against the
    // folder and then checked; a refused one only raises the counter.
    m_queue.clear();
    for (const QString &r : references) {
        const QUrl address = resolveServiceAddress(m_folder, r);
        if (isOwnFrameAddress(address, m_bases))
            m_queue.emplace_back(address, r);
        else
            ++m_refused;
    }
}

void FrameFetcher::start()
{
    m_pace.start();
}

void FrameFetcher::stop()
{
    m_pace.stop();
    m_queue.clear();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

bool FrameFetcher::fetchNext()
{
    // A tick while a frame is still loading does nothing, so a slow server lowers the frame rate
    // instead of piling up requests.
    if (m_reply || m_queue.empty())
        return false;
    // The pair is copied before pop_front removes it. The reference rides on the reply as a
    // property so finished() can report it.
    const auto [address, reference] = m_queue.front();
    m_queue.pop_front();
    QNetworkRequest request{address};
    request.setTransferTimeout(kTransferTimeoutMs);
    // A redirect could lead anywhere: frames come from where they were announced.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    m_reply = m_network.get(request);
    m_reply->setProperty("reference", reference);
    limitReply(m_reply, kMaxFrameBytes);
    connect(m_reply, &QNetworkReply::finished, this, &FrameFetcher::finished);
    return true;
}

void FrameFetcher::finished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // Anything but status 200 is dropped, including redirects, which the manual policy leaves
    // unfollowed.
    if (reply->error() != QNetworkReply::NoError ||
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    const QByteArray data = reply->readAll();
    if (data.isEmpty() || data.size() > kMaxFrameBytes)
        return;
    ++m_fetched;
    emit frame(data, reply->property("reference").toString());
}

// ---- Viewer ----------------------------------------------------------------------------

CamViewer::CamViewer(const QString &publisher, CamViewing &viewing, QNetworkAccessManager &network, QList<QUrl> bases,
                     QObject *parent)
    : QObject(parent), m_publisher(publisher), m_viewing(viewing), m_fetcher(network, std::move(bases))
{
    connect(&m_viewing, &CamViewing::grantArrived, this, [this](const QString &who) {
        if (who == m_publisher)
            checkGrant();
    });
    connect(&m_viewing, &CamViewing::announced, this, [this](const QString &who, const QStringList &references) {
        // A batch announced while still requesting fills the queue, but nothing is fetched until
        // checkGrant starts the timer. After end(), batches are ignored.
        if (who == m_publisher && m_state != State::Ended)
            m_fetcher.setBatch(references);
    });
    connect(&m_fetcher, &FrameFetcher::frame, this, [this](const QByteArray &data) {
        if (m_state == State::Ended)
            return;
        ++m_shown;
        // The first frame moves Loading to Showing; setState ignores the repeat for later frames.
        setState(State::Showing);
        emit frame(data);
    });
}

bool CamViewer::checkGrant()
{
    // Only a viewer still requesting reacts, so a second grant or a call after end() returns
    // false.
    if (m_state != State::Requesting || !m_viewing.isGranted(m_publisher))
        return false;
    setState(State::Loading);
    // Frames announced before this window asked are worth showing at once.
    const QStringList known = m_viewing.frames(m_publisher);
    // Only the newest kBatchSize frames are queued: with 30 stored, mid(20) keeps the last 10.
    m_fetcher.setBatch(known.mid(std::max<qsizetype>(0, known.size() - CamPublishing::kBatchSize)));
    m_fetcher.start();
    return true;
}

void CamViewer::end()
{
    m_fetcher.stop();
    setState(State::Ended);
}

void CamViewer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

} // namespace tarnelo::media
