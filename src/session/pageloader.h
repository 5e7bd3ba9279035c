#pragma once
// A hidden page loader: fetches one page at a time and hands over its body text.
// A new request replaces the one in flight, as a browser control that navigates
// again drops the page it was loading.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "pagefailure.h"
#include "replylimit.h"

namespace tarnelo {

class PageLoader : public QObject {
    Q_OBJECT
public:
    explicit PageLoader(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~PageLoader() override;

    void navigate(const QUrl &url);
    // Drops the page on its way, if any; nothing is signalled for it.
    void stop();
    bool isLoading() const { return !m_reply.isNull(); }
    QUrl lastUrl() const { return m_url; }
    // A page that sends nothing for this long has failed.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // A page longer than this is dropped as soon as that is known, and fails as TooLarge.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }

signals:
    void loaded(const QString &bodyText);
    void failed(const tarnelo::PageFailure &failure);

private:
    int m_timeoutMs = 20000;
    qint64 m_maxBytes = replycap::kAdminPage;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
};

} // namespace tarnelo
