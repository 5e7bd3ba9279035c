#include "adminpages.h"

#include "session/pagetext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace tarnelo::admin {

QString requestStamp(const QDateTime &at)
{
    return at.toString(QStringLiteral("ddMMyyhhmmss"));
}

QUrl listUrl(const QString &webBase, const QString &path, const QString &room, const QString &stamp,
             const QString &extraQuery)
{
    QString base = webBase;
    QString tail = path;
    if (base.endsWith(QLatin1Char('/')) && tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return QUrl(base + tail + QString::fromLatin1(QUrl::toPercentEncoding(room)) + extraQuery +
                QStringLiteral("&time=") + stamp);
}

QStringList pageLines(const QString &bodyText)
{
    const QString text = trimPageText(bodyText);
    if (text.isEmpty())
        return {};
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

AdminPageFetcher::AdminPageFetcher(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network)
{
}

AdminPageFetcher::~AdminPageFetcher()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

quint64 AdminPageFetcher::request(const QString &marker, const QString &path, const QString &extraQuery)
{
    const quint64 generation = ++m_generation;
    m_marker = marker;
    if (m_reply) {
        // The older page no longer counts; its reply, should it still come, is dropped.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    emit loading(marker);
    const QUrl url =
        listUrl(m_base, path, m_room ? m_room() : QString(), requestStamp(QDateTime::currentDateTime()), extraQuery);
    if (!m_network || !url.isValid()) {
        deliverFailure(generation, QStringLiteral("bad address"));
        return generation;
    }
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(60000);
    QNetworkReply *reply = m_network->get(req);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (m_reply == reply)
            m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
            deliverFailure(generation, reply->errorString());
            return;
        }
        deliver(generation,
                pageBodyText(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
    return generation;
}

void AdminPageFetcher::deliver(quint64 generation, const QString &bodyText)
{
    if (generation != m_generation) {
        ++m_dropped;
        return;
    }
    const QStringList lines = pageLines(bodyText);
    const QString marker = m_marker;
    if (const auto it = m_parsers.constFind(marker); it != m_parsers.constEnd() && *it)
        (*it)(lines);
    emit loaded(marker, int(lines.size()));
}

void AdminPageFetcher::deliverFailure(quint64 generation, const QString &error)
{
    if (generation != m_generation) {
        ++m_dropped;
        return;
    }
    emit failed(m_marker, error);
}

} // namespace tarnelo::admin
