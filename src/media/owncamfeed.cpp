#include "owncamfeed.h"

namespace tarnelo::media {

OwnCamFeed::OwnCamFeed(FrameSource &source, FrameUploader &uploader, CamPublishing &publishing, Hooks hooks,
                       QObject *parent)
    : QObject(parent), m_source(source), m_uploader(uploader), m_publishing(publishing), m_hooks(std::move(hooks))
{
    m_timer.setInterval(kSendIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &OwnCamFeed::tick);
    connect(&m_uploader, &FrameUploader::uploaded, this, &OwnCamFeed::uploaded);
}

void OwnCamFeed::start()
{
    m_timer.start();
}

void OwnCamFeed::stop()
{
    m_timer.stop();
    m_uploader.cancel();
}

bool OwnCamFeed::tick()
{
    // Without a picture there is nothing worth sending: an empty frame would only
    // show the viewers a blank.
    if (!m_uploader.ready() || m_source.latest().isNull())
        return false;
    const QByteArray jpeg = encodeJpeg(m_source.latest(), kJpegQuality);
    return m_uploader.post(jpeg);
}

void OwnCamFeed::uploaded(const QString &reference)
{
    if (!m_timer.isActive())
        return; // closed meanwhile: nothing is announced any more
    if (const auto batch = m_publishing.addFrame(reference)) {
        ++m_announcements;
        m_hooks.send(sendVideoLine(m_hooks.ownName(), m_hooks.currentRoom(), *batch));
    }
}

} // namespace tarnelo::media
