/*
 * Fetches one page at a time: navigate() stops any reply in flight and starts a GET with the
 * loader's timeout and cap. When the reply finishes, the loader emits loaded() with the decoded
 * body text or failed() with a classified PageFailure. m_reply is a guarded pointer, cleared on
 * finish or stop, and isLoading() reads it.
 */
#include "pageloader.h"

#include "pagetext.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnelo {

PageLoader::PageLoader(QNetworkAccessManager *network, QObject *parent) : QObject(parent), m_network(network) {}

PageLoader::~PageLoader()
{
    stop();
}

void PageLoader::stop()
{
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        // Disconnected first, so the finished signal that abort() raises never reaches the handler
        // in navigate().
        reply->disconnect(this);
        // A reply that has already failed is only waiting to say so: aborting it
        // would report its error a second time.
        if (reply->error() == QNetworkReply::NoError)
            reply->abort();
        reply->deleteLater();
    }
}

void PageLoader::navigate(const QUrl &url)
{
    stop();
    m_url = url;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    limitReply(reply, m_maxBytes);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 (no HTTP status at all) counts as success, while a 3xx such as 304 arrives
        // without an error but still fails here.
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
            emit failed(pageFailureOf(*reply, m_timeoutMs));
            return;
        }
        emit loaded(pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
}

} // namespace tarnelo
