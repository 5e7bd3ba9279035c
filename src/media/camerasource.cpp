/*
 * Supplies the own webcam's pictures through one interface. FrameSource keeps the latest picture
 * and signals each new one, CameraSource feeds it from a Qt Multimedia camera scaled to fit 320 by
 * 240, and TestPictureSource draws a numbered picture on a timer. encodeJpeg turns a picture into
 * JPEG bytes.
 */
#include "camerasource.h"

#include <QBuffer>
#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>
#include <cmath>

namespace tarnelo::media {

namespace {
constexpr int kSendWidth = 320;
constexpr int kSendHeight = 240;
} // namespace

// Stored before the signal, so a slot that reads latest() sees the new picture.
void FrameSource::setLatest(QImage image)
{
    m_latest = std::move(image);
    emit frameChanged(m_latest);
}

// ---- Camera ----------------------------------------------------------------------------

CameraSource::CameraSource(QObject *parent) : FrameSource(parent) {}

CameraSource::~CameraSource()
{
    stop();
}

QStringList CameraSource::cameraNames() const
{
    QStringList names;
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        names.append(device.description().trimmed());
    return names;
}

// Any running camera is stopped first. An index outside the device list returns false with nothing
// created. The list is read afresh, so the index means the same device as in cameraNames only
// while the devices stay unchanged.
bool CameraSource::start(int index)
{
    stop();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size())
        return false;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_camera = std::make_unique<QCamera>(devices.at(index));
    m_sink = std::make_unique<QVideoSink>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(m_sink.get());
    connect(m_sink.get(), &QVideoSink::videoFrameChanged, this, &CameraSource::onFrame);
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { emit errorText(text); });
    m_camera->start();
    // True when the camera runs or has reported no error yet; a failure reported later arrives
    // through errorText.
    return m_camera->isActive() || m_camera->error() == QCamera::NoError;
}

void CameraSource::stop()
{
    if (m_camera)
        m_camera->stop();
    // The session goes first, while the camera and sink it was given still exist.
    m_session.reset();
    m_camera.reset();
    m_sink.reset();
}

bool CameraSource::isActive() const
{
    return m_camera && m_camera->isActive();
}

void CameraSource::onFrame(const QVideoFrame &frame)
{
    QImage image = frame.toImage();
    // Frames that give no image are skipped. The rest are fitted into 320 by 240 with the aspect
    // kept: 1280x720 becomes 320x180.
    if (image.isNull())
        return;
    setLatest(image.scaled(kSendWidth, kSendHeight, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// ---- Test picture ------------------------------------------------------------------------

TestPictureSource::TestPictureSource(QObject *parent, int intervalMs) : FrameSource(parent)
{
    m_timer.setInterval(intervalMs);
    // Each tick draws the next number, and stop does not reset it, so numbers keep rising across
    // stop and start.
    connect(&m_timer, &QTimer::timeout, this, [this] { setLatest(picture(++m_number)); });
}

QStringList TestPictureSource::cameraNames() const
{
    return {QStringLiteral("Test picture")};
}

// Only index 0 exists; the first picture is set at once instead of after the first interval.
bool TestPictureSource::start(int index)
{
    if (index != 0)
        return false;
    setLatest(picture(++m_number));
    m_timer.start();
    return true;
}

void TestPictureSource::stop()
{
    m_timer.stop();
}

QImage TestPictureSource::picture(int number)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(20, 40, 70));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Colour bars along the top, shifted by one bar width every frame.
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // 320 / 7 + 1 = 46, so the seven bars span 322 pixels and leave no gap at the right; bar i
    // shows colour (i + number) % 7.
    const int barWidth = kWidth / 7 + 1;
    for (int i = 0; i < 7; ++i)
        p.fillRect(i * barWidth, 0, barWidth, 60, bars[(i + number) % 7]);
    // A ball going round the middle.
    const double angle = number * 0.2;
    // The ball moves on an ellipse 100 by 50 pixels around (160, 150), turning 0.2 radian per
    // frame.
    const QPointF centre(kWidth / 2 + std::cos(angle) * 100, 150 + std::sin(angle) * 50);
    p.setBrush(QColor(255, 140, 0));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, 22, 22);
    // The frame number, large enough to survive JPEG.
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    // Padded to five digits: frame 42 reads "TEST 00042".
    p.drawText(QRect(0, kHeight - 40, kWidth, 36), Qt::AlignCenter,
               QStringLiteral("TEST %1").arg(number, 5, 10, QLatin1Char('0')));
    return image;
}

// Empty bytes both for a null image and when the JPEG writer fails.
QByteArray encodeJpeg(const QImage &image, int quality)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", quality))
        return {};
    return bytes;
}

} // namespace tarnelo::media
