#pragma once
// A hidden page loader: fetches one page at a time and hands over its body text.
// A new request replaces the one in flight, as a browser control that navigates
// again drops the page it was loading.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace tarnelo {

class PageLoader : public QObject {
    Q_OBJECT
public:
    explicit PageLoader(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~PageLoader() override;

    void navigate(const QUrl &url);
    bool isLoading() const { return !m_reply.isNull(); }
    QUrl lastUrl() const { return m_url; }

signals:
    void loaded(const QString &bodyText);
    void failed(const QString &error);

private:
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
};

} // namespace tarnelo
