#pragma once
// A hidden page loader: fetches one page at a time and hands over its body text.
// A new request replaces the one in flight, as a browser control that navigates
// again drops the page it was loading.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "pagefailure.h"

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

signals:
    void loaded(const QString &bodyText);
    void failed(const tarnelo::PageFailure &failure);

private:
    int m_timeoutMs = 20000;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
};

} // namespace tarnelo
