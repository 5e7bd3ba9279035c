#pragma once
// Moving webcam frames over HTTP: the publisher's uploads to "/UpCam/up.php" (one at
// a time, a pause after a failure) and a viewer's downloads of announced frames (one
// at a time, newest batch first, only from this installation's own hosts).

#include <deque>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

namespace tarnelo::media {

inline const QString kCamUploadPath = QStringLiteral("/UpCam/up.php");

// The folder of the uploaded frames under the web base: "<web base>/UpCam/".
QUrl camFolderUrl(const QString &webBase);
// The upload address: the web base URL followed by "/UpCam/up.php" (pictures of the
// chat and of profiles go to the upload base instead).
QUrl camUploadUrl(const QString &webBase);

class FrameUploader : public QObject {
    Q_OBJECT
public:
    // `tempFile`: where each frame is written before it is posted ("temp.dat").
    FrameUploader(QNetworkAccessManager &network, QUrl url, QString tempFile, QObject *parent = nullptr);
    ~FrameUploader() override;
    const QUrl &url() const { return m_url; }

    // A failed upload holds the next one back this long, so that a service that is
    // down is not hammered, yet uploads never stop for good.
    void setRetryPause(int ms) { m_retryPauseMs = ms; }

    // `OkSend`: nothing in flight and no pause running.
    bool ready() const;
    bool inFlight() const { return m_reply != nullptr; }
    // Starts one upload; false when not ready or the frame is empty.
    bool post(const QByteArray &jpeg);
    // Drops an upload in flight (window closed).
    void cancel();

    qint64 bytesSent() const { return m_bytes; }
    int uploads() const { return m_uploads; }
    int failures() const { return m_failures; }

signals:
    void uploaded(const QString &reference);
    void failed();

private:
    void finished();

    QNetworkAccessManager &m_network;
    QUrl m_url;
    QString m_tempFile;
    QPointer<QNetworkReply> m_reply;
    QElapsedTimer m_sinceFailure;
    int m_retryPauseMs = 2000;
    qint64 m_bytes = 0;
    int m_uploads = 0;
    int m_failures = 0;
};

// Whether a frame reference may be fetched: http(s) on the scheme, host and port of
// one of `bases`; the path is the installation's to choose.
bool isOwnFrameAddress(const QUrl &reference, const QList<QUrl> &bases);

class FrameFetcher : public QObject {
    Q_OBJECT
public:
    // `intervalMs`: the pace of fetching (one frame per tick at most).
    FrameFetcher(QNetworkAccessManager &network, QList<QUrl> bases, int intervalMs = 100, QObject *parent = nullptr);
    ~FrameFetcher() override;

    // The newest announced batch replaces whatever of an older one still waits, so
    // that a slow viewer skips ahead instead of falling further behind; inside a batch
    // the frames come in order. References that are not ours are dropped.
    void setBatch(const QStringList &references);
    // Where references without a server of their own live: the web base's webcam
    // folder. A frame file name is fetched from there (and then checked like any
    // other address).
    void setFolder(const QUrl &folder) { m_folder = folder; }
    int waiting() const { return int(m_queue.size()); }
    bool busy() const { return m_reply != nullptr; }

    void start();
    void stop();
    // One step of the pace timer: fetches the next frame unless one is in flight.
    bool fetchNext();

    int fetched() const { return m_fetched; }
    int refused() const { return m_refused; }

signals:
    void frame(const QByteArray &data, const QString &reference);

private:
    void finished();

    QNetworkAccessManager &m_network;
    QList<QUrl> m_bases;
    QUrl m_folder;
    // The address fetched and the reference as announced.
    std::deque<std::pair<QUrl, QString>> m_queue;
    QPointer<QNetworkReply> m_reply;
    QTimer m_pace;
    int m_fetched = 0;
    int m_refused = 0;
};

class CamViewing;

// One viewer's life: requesting until the publisher's grant is there, then loading
// until the first frame arrives, then showing; it ends when the publisher stops or
// leaves. The frames of the publisher's newest batch are fetched one at a time.
class CamViewer : public QObject {
    Q_OBJECT
public:
    enum class State { Requesting, Loading, Showing, Ended };

    CamViewer(const QString &publisher, CamViewing &viewing, QNetworkAccessManager &network, QList<QUrl> bases,
              QObject *parent = nullptr);
    const QString &publisher() const { return m_publisher; }
    State state() const { return m_state; }
    // The grant check: looks for the publisher among the granted ones (a grant that
    // came before the window opened counts too).
    bool checkGrant();
    // The publisher is gone; the fetching stops.
    void end();
    FrameFetcher &fetcher() { return m_fetcher; }
    int shownFrames() const { return m_shown; }

signals:
    void stateChanged(tarnelo::media::CamViewer::State state);
    void frame(const QByteArray &jpeg);

private:
    void setState(State state);

    QString m_publisher;
    CamViewing &m_viewing;
    FrameFetcher m_fetcher;
    State m_state = State::Requesting;
    int m_shown = 0;
};

} // namespace tarnelo::media
