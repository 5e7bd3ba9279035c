#pragma once
// Where the own webcam's pictures come from: a real camera through Qt Multimedia, or
// the built-in moving test picture that the demo and the tests choose explicitly
// (configuration "[webcam] source=test"). No widgets here.

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoSink;

namespace tarnelo::media {

class FrameSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~FrameSource() override = default;

    // Names of the cameras to choose from (at most ten are offered).
    virtual QStringList cameraNames() const = 0;
    // Starts on camera `index` (0: the first); false when it cannot start.
    virtual bool start(int index) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0; // `fActivated`

    // `fVideoBitmap`: the latest picture, null before the first.
    const QImage &latest() const { return m_latest; }

signals:
    void frameChanged(const QImage &image);
    void errorText(const QString &text);

protected:
    void setLatest(QImage image);

private:
    QImage m_latest;
};

// A camera of the machine. The picture is scaled down to the size we send.
class CameraSource : public FrameSource {
    Q_OBJECT
public:
    explicit CameraSource(QObject *parent = nullptr);
    ~CameraSource() override;
    QStringList cameraNames() const override;
    bool start(int index) override;
    void stop() override;
    bool isActive() const override;

private:
    void onFrame(const QVideoFrame &frame);

    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
    std::unique_ptr<QVideoSink> m_sink;
};

// A picture that changes with every frame: a moving ball, a sweeping bar and the
// frame number, so that a viewer can tell one frame from the next.
class TestPictureSource : public FrameSource {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    explicit TestPictureSource(QObject *parent = nullptr, int intervalMs = 100);
    QStringList cameraNames() const override;
    bool start(int index) override;
    void stop() override;
    bool isActive() const override { return m_timer.isActive(); }
    int frameNumber() const { return m_number; }

    // The picture of frame `number` (the same number always draws the same picture).
    static QImage picture(int number);

private:
    QTimer m_timer;
    int m_number = 0;
};

// JPEG bytes of a picture at a quality from 0 to 100; empty for a null picture.
QByteArray encodeJpeg(const QImage &image, int quality);

} // namespace tarnelo::media
