#pragma once
// How the administration panel fetches its list pages: one request counts at a time.
// Each request takes a new generation number and names its list by a marker
// (`VAAAL`); a reply that arrives for an older generation is dropped, so a slow
// page never fills the list of a newer request. Pages of other lists (bans, logs,
// reports) plug their parsers in by marker.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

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

    AdminPageFetcher(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~AdminPageFetcher() override;

    void setWebBase(const QString &base) { m_base = base; }
    void setRoomSource(std::function<QString()> room) { m_room = std::move(room); }
    void setParser(const QString &marker, Parser parser) { m_parsers.insert(marker, std::move(parser)); }

    // Starts loading a list; returns the request's generation.
    quint64 request(const QString &marker, const QString &path, const QString &extraQuery = {});
    QString pendingMarker() const { return m_marker; } // `VAAAL`
    quint64 generation() const { return m_generation; }
    bool isLoading() const { return !m_reply.isNull(); }
    qint64 droppedReplies() const { return m_dropped; }

    // Hands a page's body text to the parser of the current marker, as a reply of
    // generation `generation` (tests and the network path both come through here).
    void deliver(quint64 generation, const QString &bodyText);
    void deliverFailure(quint64 generation, const QString &error);

signals:
    void loading(const QString &marker);
    void loaded(const QString &marker, int lineCount);
    void failed(const QString &marker, const QString &error);

private:
    QNetworkAccessManager *m_network;
    QString m_base;
    std::function<QString()> m_room;
    QHash<QString, Parser> m_parsers;
    QString m_marker;
    quint64 m_generation = 0;
    QPointer<QNetworkReply> m_reply;
    qint64 m_dropped = 0;
};

} // namespace tarnelo::admin
