#pragma once
// Downloads the pictures users chose for themselves, one at a time, driven by the room
// window's ticker so that nothing ever waits on the network.

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnelo {
struct Deployment;
}

namespace tarnelo::room {

class UserListModel;

// Where downloaded pictures go (`img2`). The windows decode; the queue only moves bytes.
class PictureStore {
public:
    virtual ~PictureStore() = default;
    // Decodes and keeps the picture; its number, or none when the bytes hold no picture.
    virtual std::optional<int> addPicture(const QByteArray &bytes) = 0;
    virtual int pictureCount() const = 0;
};

class PictureQueue : public QObject {
    Q_OBJECT
public:
    // One row of the queue (`lv2`): the picture address, the user, and the outcome.
    struct Row {
        QString url;
        QString nickname;
        std::optional<int> index; // the downloaded picture, once known
        bool failed = false;      // finished without a picture
    };

    static constexpr int kDefaultTimeoutMs = 20000;
    static constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

    PictureQueue(UserListModel *users, PictureStore *store, QObject *parent = nullptr);
    ~PictureQueue() override;

    // Pictures are fetched only over http and https from these hosts (compared without
    // case); anything else finishes at once without a picture. An empty list allows none.
    void setAllowedHosts(const QStringList &hosts);
    QStringList allowedHosts() const { return m_hosts; }
    // The hosts of this installation's web and upload servers.
    static QStringList hostsOf(const Deployment &deployment);

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    void enqueue(const QString &url, const QString &nickname);
    bool hasWork() const { return !m_rows.isEmpty(); }
    // Takes the picture address of a list row, if it has one not yet queued, and queues it.
    bool claimRow(int row);

    // One tick: finished rows hand their outcome to the list and leave the queue, as do
    // rows whose address was downloaded before; if nothing is downloading, the newest
    // waiting row starts.
    void tick();

    bool WbDown() const { return m_downloading; }
    // A new room entry: forget the running download (its outcome is ignored, its row
    // will be fetched again), so that the queue can move on.
    void resetDownload();

    const QList<Row> &rows() const { return m_rows; }
    QNetworkAccessManager *network() const { return m_network; }

signals:
    // A download ended, with or without a picture.
    void downloadFinished(const QString &url, bool gotPicture);
    // A picture joined the queue: work for the ticker.
    void queued();

private:
    bool allowed(const QUrl &url) const;
    void start(int queueRow);
    void finish(QNetworkReply *reply);
    void complete(const QString &url, std::optional<int> index);

    UserListModel *m_users;
    PictureStore *m_store;
    QNetworkAccessManager *m_network;
    QList<Row> m_rows;
    QHash<QString, int> m_downloaded; // picture address -> picture number
    QStringList m_hosts;
    int m_timeoutMs = kDefaultTimeoutMs;
    bool m_downloading = false;
    QPointer<QNetworkReply> m_reply;
    QString m_replyUrl;
};

} // namespace tarnelo::room
