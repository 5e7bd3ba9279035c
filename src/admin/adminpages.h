#pragma once
// How the administration panel fetches its list pages: one request counts at a time.
// Each request takes a new generation number and names its list by a marker
// (`VAAAL`); a reply that arrives for an older generation is dropped, so a slow
// page never fills the list of a newer request. Pages of other lists (bans, logs,
// reports) plug their parsers in by marker.

#include <QDateTime>
#include <any>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tarnelo::admin {

inline const QString kAccountsMarker = QStringLiteral("**Admn(pri1)**");
inline const QString kAccountsPath = QStringLiteral("/getadmin.php?room=");

// The cache-defeating stamp: day, month, two-digit year and the time, written by a
// fixed pattern so that it never depends on the machine's locale.
QString requestStamp(const QDateTime &at);
// Web base + path + room + "&time=" + stamp; `path` ends with "room=" or with a query
// that `extraQuery` continues after the room (for example "&p=1").
QUrl listUrl(const QString &webBase, const QString &path, const QString &room, const QString &stamp,
             const QString &extraQuery = {});
// The page's body text, trimmed, as lines.
QStringList pageLines(const QString &bodyText);

class AdminPageFetcher : public QObject {
    Q_OBJECT
public:
    using Parser = std::function<void(const QStringList &lines)>;
    // A list that takes long to read: `read` runs on a worker thread (it must touch
    // nothing but its lines), `show` on this one with what `read` made.
    using Reader = std::function<std::any(const QStringList &lines)>;
    using Shower = std::function<void(const std::any &read)>;

    AdminPageFetcher(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~AdminPageFetcher() override;

    void setWebBase(const QString &base) { m_base = base; }
    void setRoomSource(std::function<QString()> room) { m_room = std::move(room); }
    void setParser(const QString &marker, Parser parser);
    void setParser(const QString &marker, Reader read, Shower show);

    // Starts loading a list; returns the request's generation.
    quint64 request(const QString &marker, const QString &path, const QString &extraQuery = {});
    QString pendingMarker() const { return m_marker; } // `VAAAL`
    quint64 generation() const { return m_generation; }
    bool isLoading() const { return m_awaiting != 0; }
    qint64 droppedReplies() const { return m_dropped; }
    // The cap the last failed page went over, 0 when it failed for another reason.
    qint64 lastFailureCap() const { return m_failureCap; }

    // Hands a page's body text to the parser of the current marker, as a reply of
    // generation `generation` (tests and the network path both come through here).
    void deliver(quint64 generation, const QString &bodyText);
    void deliverLines(quint64 generation, const QStringList &lines);
    void deliverRead(quint64 generation, int lineCount, const std::any &read);
    void deliverFailure(quint64 generation, const QString &error, qint64 overCap = 0);

signals:
    void loading(const QString &marker);
    void loaded(const QString &marker, int lineCount);
    void failed(const QString &marker, const QString &error);

private:
    QNetworkAccessManager *m_network;
    QString m_base;
    std::function<QString()> m_room;
    struct Handler {
        Reader read;
        Shower show;
    };
    QHash<QString, Handler> m_parsers;
    QString m_marker;
    quint64 m_generation = 0;
    quint64 m_awaiting = 0; // the generation whose page has not been handed over yet
    QPointer<QNetworkReply> m_reply;
    qint64 m_dropped = 0;
    qint64 m_failureCap = 0;
    // Pages are read into lines on a worker thread; the lines come back through this
    // object, which lives on this thread and outlasts the fetcher while work is out.
    std::shared_ptr<QObject> m_relay;
};

} // namespace tarnelo::admin
