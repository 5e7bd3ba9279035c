#include "pageloader.h"

#include "pagetext.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace tarnelo {

PageLoader::PageLoader(QNetworkAccessManager *network, QObject *parent) : QObject(parent), m_network(network) {}

PageLoader::~PageLoader()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void PageLoader::navigate(const QUrl &url)
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_url = url;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(60000);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
            emit failed(reply->errorString());
            return;
        }
        emit loaded(pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
}

} // namespace tarnelo
