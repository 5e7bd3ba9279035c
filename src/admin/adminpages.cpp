/*
 * Builds list-page addresses and fetches one page at a time, reading each reply into lines on a
 * worker thread. The result is handed back through the relay object to the show handler registered
 * for the current marker. Every `request` raises the generation and aborts the older reply.
 * `deliverRead` and `deliverFailure` drop, and count, anything whose generation is not the latest.
 * `deliver` and `deliverLines` feed the same path synchronously.
 */
#include "adminpages.h"

#include "session/pagetext.h"
#include "session/replylimit.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QThreadPool>

namespace tarnelo::admin {

QString requestStamp(const QDateTime &at)
{
    // Twelve digits with a 24-hour hour, the same on every locale.
    return at.toString(QStringLiteral("ddMMyyhhmmss"));
}

QUrl listUrl(const QString &webBase, const QString &path, const QString &room, const QString &stamp,
             const QString &extraQuery)
{
    QString base = webBase;
    QString tail = path;
    // One slash is removed when both sides have one, so ".../" plus "/getadmin.php?room=" joins to
    // ".../getadmin.php?room="; other pairs join unchanged.
    if (base.endsWith(QLatin1Char('/')) && tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    // Only the room is percent-encoded; `extraQuery` and the stamp are appended as given.
    return QUrl(base + tail + QString::fromLatin1(QUrl::toPercentEncoding(room)) + extraQuery +
                QStringLiteral("&time=") + stamp);
}

QStringList pageLines(const QString &bodyText)
{
    const QString text = trimPageText(bodyText);
    // Empty text returns no lines; splitting it would return one empty line.
    if (text.isEmpty())
        return {};
    // All three break styles split, so no line keeps a stray "\r".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

AdminPageFetcher::AdminPageFetcher(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_network(network), m_relay(new QObject, [](QObject *relay) { relay->deleteLater(); })
{
}

void AdminPageFetcher::setParser(const QString &marker, Parser parser)
{
    // A plain parser becomes a reader that only wraps the lines in `std::any`, so its parsing runs
    // in `show` on this thread. A null parser makes `show` do nothing.
    m_parsers.insert(marker, {[](const QStringList &lines) { return std::any(lines); },
                              [parser = std::move(parser)](const std::any &read) {
                                  if (parser)
                                      parser(std::any_cast<QStringList>(read));
                              }});
}

void AdminPageFetcher::setParser(const QString &marker, Reader read, Shower show)
{
    m_parsers.insert(marker, {std::move(read), std::move(show)});
}

AdminPageFetcher::~AdminPageFetcher()
{
    if (m_reply) {
        // Disconnecting first keeps the `finished` signal that the abort raises away from an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

quint64 AdminPageFetcher::request(const QString &marker, const QString &path, const QString &extraQuery)
{
    const quint64 generation = ++m_generation;
    m_awaiting = generation;
    m_marker = marker;
    if (m_reply) {
        // The older page no longer counts; its reply, should it still come, is dropped.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // The failure cap describes only the latest request.
    m_failureCap = 0;
    emit loading(marker);
    const QUrl url =
        listUrl(m_base, path, m_room ? m_room() : QString(), requestStamp(QDateTime::currentDateTime()), extraQuery);
    // No network or an invalid address fails at once, inside `request`, before the caller receives
    // the generation.
    if (!m_network || !url.isValid()) {
        deliverFailure(generation, QStringLiteral("bad address"));
        return generation;
    }
    QNetworkRequest req(url);
    // The cache is bypassed, and a stalled transfer ends after 60 seconds.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setTransferTimeout(60000);
    QNetworkReply *reply = m_network->get(req);
    limitReply(reply, replycap::kAdminPage);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        // A newer request may already hold `m_reply`, so it is cleared only if it is still this
        // reply.
        if (m_reply == reply)
            m_reply = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0, when no HTTP status is present, passes. An error-free reply with a status such
        // as 404 fails.
        if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status >= 300))) {
            deliverFailure(generation, reply->errorString(), replyOverLimit(reply) ? replyLimit(reply) : 0);
            return;
        }
        // A list of thousands of lines is read out of its page away from the window,
        // so that the window keeps answering.
        const Handler handler = m_parsers.value(m_marker);
        // Body, content type and reader are copied into the task. The fetcher is seen through a
        // `QPointer`, so a fetcher destroyed meanwhile receives nothing.
        QThreadPool::globalInstance()->start([relay = m_relay, self = QPointer<AdminPageFetcher>(this), generation,
                                              read = handler.read, body = reply->readAll(),
                                              type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()] {
            const QStringList lines = pageLines(pageBodyText(body, type));
            std::any made = read ? read(lines) : std::any();
            // Queued onto the relay, which was made on the fetcher's thread, so `deliverRead` and
            // `show` run there.
            QMetaObject::invokeMethod(
                relay.get(),
                [self, generation, count = int(lines.size()), made = std::move(made)] {
                    if (self)
                        self->deliverRead(generation, count, made);
                },
                Qt::QueuedConnection);
        });
    });
    return generation;
}

void AdminPageFetcher::deliver(quint64 generation, const QString &bodyText)
{
    deliverLines(generation, pageLines(bodyText));
}

void AdminPageFetcher::deliverLines(quint64 generation, const QStringList &lines)
{
    const Handler handler = m_parsers.value(m_marker);
    // Here the reader runs synchronously on the calling thread.
    deliverRead(generation, int(lines.size()), handler.read ? handler.read(lines) : std::any());
}

void AdminPageFetcher::deliverRead(quint64 generation, int lineCount, const std::any &read)
{
    // A stale generation is only counted: nothing is shown and no signal is emitted.
    if (generation != m_generation) {
        ++m_dropped;
        return;
    }
    m_awaiting = 0;
    const QString marker = m_marker;
    const Handler handler = m_parsers.value(marker);
    // `loaded` is emitted even when no handler or no read result exists.
    if (handler.show && read.has_value())
        handler.show(read);
    emit loaded(marker, lineCount);
}

void AdminPageFetcher::deliverFailure(quint64 generation, const QString &error, qint64 overCap)
{
    if (generation != m_generation) {
        ++m_dropped;
        return;
    }
    m_awaiting = 0;
    m_failureCap = overCap;
    emit failed(m_marker, error);
}

} // namespace tarnelo::admin
