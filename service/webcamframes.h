#pragma once
// The webcam frames of the service, in memory and bounded. A publisher's client posts
// each frame to "/UpCam/up.php" under the web root and gets back the frame's address; the frame waits
// under the uploader's address until the publisher announces it ("*SendVideo*"), and
// from then on belongs to that publisher, whose latest frames are kept. A frame is
// served only to addresses that hold a session of the publisher or of a viewer the
// publisher granted. Publishers who stop or leave take their frames and grants along.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace tarnelo::service {

class WebServer;

inline const QString kCamUploadPath = QStringLiteral("/UpCam/up.php");
inline const QString kCamFramePath = QStringLiteral("/UpCam/frame.php");

class WebcamFrames {
public:
    static constexpr qsizetype kMaxFrameBytes = 512 * 1024;
    static constexpr int kPendingPerAddress = 40;  // uploaded, not yet announced
    static constexpr int kFramesPerPublisher = 30; // announced, newest kept
    static constexpr int kMaxPending = 1000;       // all addresses together

    // Who may upload: an address with a session of a user whose camera is on.
    void setUploaderCheck(std::function<bool(const QString &address)> check) { m_mayUpload = std::move(check); }
    // Names of the users of a room with a session from an address.
    void setSessionLookup(std::function<QStringList(int room, const QString &address)> lookup)
    {
        m_namesAt = std::move(lookup);
    }

    // A frame from an address: its id, or nothing when refused.
    std::optional<QString> upload(const QString &address, const QByteArray &jpeg);
    // The frame ids of an announcement; all of them must wait under `address`. They
    // then belong to the publisher. False (nothing moves) otherwise.
    bool announce(int room, const QString &publisher, const QString &address, const QStringList &ids);
    // The id in a frame address ("...?f=ID"), or empty.
    static QString idOf(const QString &frameAddress);

    void grant(int room, const QString &publisher, const QString &viewer);
    void revoke(int room, const QString &publisher, const QString &viewer);
    bool isGranted(int room, const QString &publisher, const QString &viewer) const;
    QStringList viewers(int room, const QString &publisher) const;

    // Camera off: frames and grants of the publisher go.
    void dropPublisher(int room, const QString &publisher);
    // Left the room: as publisher and as viewer.
    void dropUser(int room, const QString &name);

    // The frame for a request from `address`, when that address may see it.
    std::optional<QByteArray> frame(const QString &id, const QString &address) const;

    int pendingFrames() const { return int(m_pending.size()); }
    int publishedFrames() const;
    int grants() const;

private:
    struct Pending {
        QString address;
        QByteArray data;
    };
    struct Published {
        QByteArray data;
        int room = 0;
        QString publisher;
    };
    static QString key(int room, const QString &name) { return QString::number(room) + QLatin1Char('/') + name; }
    void dropPending(const QString &id);

    std::function<bool(const QString &)> m_mayUpload;
    std::function<QStringList(int, const QString &)> m_namesAt;
    QHash<QString, Pending> m_pending;                 // by id
    QHash<QString, std::deque<QString>> m_byAddress;   // pending ids, oldest first
    std::deque<QString> m_pendingOrder;                // all pending ids, oldest first
    QHash<QString, Published> m_frames;                // by id
    QHash<QString, std::deque<QString>> m_byPublisher; // by key, oldest first
    QHash<QString, QStringList> m_grants;              // publisher key -> viewers
};

// "/UpCam/up.php" and "/UpCam/frame.php" on the web server. Clients post frames to
// their web base URL followed by "/UpCam/up.php", so the upload is also taken under
// `webRoot` ("/tarnelochatwebroot/UpCam/up.php"), by the same rules.
void registerWebcamPages(WebServer &web, WebcamFrames &frames, const QString &webRoot);

} // namespace tarnelo::service
