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

// What the frames may take of the service's memory. Over either figure the oldest
// frames go first: the uploader's own over its address's share, anybody's over the total.
struct FrameLimits {
    qint64 perAddress = 16LL * 1024 * 1024;
    qint64 total = 256LL * 1024 * 1024;
};

class WebcamFrames {
public:
    static constexpr qsizetype kMaxFrameBytes = 512 * 1024;
    static constexpr int kPendingPerAddress = 40;  // uploaded, not yet announced
    static constexpr int kFramesPerPublisher = 30; // announced, newest kept
    static constexpr int kMaxPending = 1000;       // all addresses together

    void setLimits(FrameLimits limits) { m_limits = limits; }
    // Bytes of the frames held, in all and of one uploader's address.
    qint64 bytes() const { return m_bytes; }
    qint64 bytesFrom(const QString &address) const { return m_bytesFrom.value(address); }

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
        QString address; // of the uploader
    };
    static QString key(int room, const QString &name) { return QString::number(room) + QLatin1Char('/') + name; }
    void dropPending(QString id); // by value: callers pass ids from the lists it edits
    void dropPublished(QString id);
    // Memory accounting of every frame held, pending or announced.
    void held(const QString &id, const QString &address, qsizetype bytes);
    void released(const QString &id, const QString &address, qsizetype bytes);
    void keepWithinLimits(const QString &address);

    std::function<bool(const QString &)> m_mayUpload;
    std::function<QStringList(int, const QString &)> m_namesAt;
    QHash<QString, Pending> m_pending;                 // by id
    QHash<QString, std::deque<QString>> m_byAddress;   // pending ids, oldest first
    std::deque<QString> m_pendingOrder;                // all pending ids, oldest first
    QHash<QString, Published> m_frames;                // by id
    QHash<QString, std::deque<QString>> m_byPublisher; // by key, oldest first
    QHash<QString, QStringList> m_grants;              // publisher key -> viewers
    FrameLimits m_limits;
    qint64 m_bytes = 0;
    QHash<QString, qint64> m_bytesFrom;             // by uploader address
    QHash<QString, std::deque<QString>> m_heldFrom; // every frame id by uploader address, oldest first
    std::deque<QString> m_held;                     // every frame id, oldest first
};

// "/UpCam/up.php" and "/UpCam/frame.php" on the web server. Clients post frames to
// their web base URL followed by "/UpCam/up.php", so the upload is also taken under
// `webRoot` ("/tarnelochatwebroot/UpCam/up.php"), by the same rules.
void registerWebcamPages(WebServer &web, WebcamFrames &frames, const QString &webRoot);

} // namespace tarnelo::service
