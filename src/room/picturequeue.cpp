/*
 * Fetches user pictures one request at a time and hands each result to the user list. claimRow and
 * enqueue add rows; each tick settles finished rows, reuses pictures already fetched for the same
 * address, drops rows whose user left, and starts a download when none runs. start checks the host
 * list on the request and on every redirect, caps the size and arms a timeout. finish stores the
 * bytes, and complete marks one row so that the next tick delivers it. m_reply identifies the
 * single live reply, and resetDownload abandons it.
 */
#include "picturequeue.h"

#include "session/deployment.h"
#include "userlistmodel.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace tarnelo::room {

PictureQueue::PictureQueue(UserListModel *users, PictureStore *store, QObject *parent)
    : QObject(parent), m_users(users), m_store(store), m_network(new QNetworkAccessManager(this))
{
}

PictureQueue::~PictureQueue()
{
    // This object's connections are cut first, so the finished signal that abort raises does not
    // reach finish while the queue is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void PictureQueue::setAllowedHosts(const QStringList &hosts)
{
    m_hosts.clear();
    for (const QString &h : hosts)
        if (!h.isEmpty())
            m_hosts.append(h.toLower());
}

QStringList PictureQueue::hostsOf(const Deployment &d)
{
    QStringList hosts;
    for (const QString &base : {d.uploadBase, d.webBase, d.site}) {
        const QString host = QUrl(base).host().toLower();
        if (!host.isEmpty() && !hosts.contains(host))
            hosts.append(host);
    }
    return hosts;
}

bool PictureQueue::allowed(const QUrl &url) const
{
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    return m_hosts.contains(url.host().toLower());
}

void PictureQueue::enqueue(const QString &url, const QString &nickname)
{
    m_rows.append({url, nickname, {}, false});
    emit queued();
}

bool PictureQueue::claimRow(int row)
{
    const auto url = m_users->takePictureUrl(row);
    if (!url)
        return false;
    enqueue(*url, m_users->text(row, UserColumn::Nickname));
    return true;
}

void PictureQueue::tick()
{
    // Walks from the end so that removeAt does not skip a row, and so that the newest waiting row
    // starts first; after that, m_downloading holds the others back. A row refused by allowed
    // leaves m_downloading false, so the loop goes on to the next older row.
    for (int i = static_cast<int>(m_rows.size()) - 1; i >= 0; --i) {
        Row &row = m_rows[i];
        if (row.index) {
            m_users->setPictureFor(row.nickname, *row.index);
            m_rows.removeAt(i);
        } else if (row.failed) {
            m_users->dropPendingPictureFor(row.nickname);
            m_rows.removeAt(i);
        } else if (const auto known = m_downloaded.constFind(row.url); known != m_downloaded.cend()) {
            // Fetched before (a rejoin, a reconnect's fresh list, two users with one
            // picture): the picture is already in the list, so it is neither fetched nor
            // stored again and the list does not grow with every entry.
            m_users->setPictureFor(row.nickname, *known);
            m_rows.removeAt(i);
        } else if (m_users->findRow(row.nickname) < 0 && !(m_downloading && row.url == m_replyUrl)) {
            // Gone before the picture came: in a room where people come and go by the
            // thousand the queue would otherwise hold (and fetch) a picture for every visit.
            m_rows.removeAt(i);
        } else if (!m_downloading) {
            start(i);
        }
    }
}

void PictureQueue::start(int queueRow)
{
    Row &row = m_rows[queueRow];
    const QUrl url(row.url);
    if (!allowed(url)) {
        // Not a download at all: finish the row now; the next tick gives the user the avatar back.
        row.failed = true;
        emit downloadFinished(row.url, false);
        return;
    }
    QNetworkRequest request(url);
    // With this policy Qt waits at each redirect until redirectAllowed is emitted, so the handler
    // below checks every hop against the host list.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_downloading = true;
    m_replyUrl = row.url;
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl &target) {
        if (allowed(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // Aborts as soon as the bytes received so far or the announced total pass kMaxPictureBytes; an
    // unknown total arrives as -1 and never trips the second test.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kMaxPictureBytes || total > kMaxPictureBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    // The timer is parented to the reply and dies with it; a reply still running after m_timeoutMs
    // is aborted and ends in finish as a failure.
    QTimer::singleShot(m_timeoutMs, reply, [reply] {
        if (reply->isRunning())
            reply->abort();
    });
}

void PictureQueue::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply != m_reply)
        return; // abandoned by resetDownload()
    m_reply = nullptr;
    std::optional<int> index;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a transfer with no error and a 2xx status counts, and the size limit is checked again
    // on the bytes actually read.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        const QByteArray bytes = reply->readAll();
        if (bytes.size() <= kMaxPictureBytes)
            index = m_store->addPicture(bytes);
    }
    complete(m_replyUrl, index);
}

void PictureQueue::complete(const QString &url, std::optional<int> index)
{
    for (Row &row : m_rows) {
        // Only the first unfinished row with this address takes the outcome. Other rows for the
        // address pick a success up from m_downloaded on a later tick; failures are not
        // remembered, so those rows fetch the address again.
        if (row.url == url && !row.index && !row.failed) {
            if (index) {
                row.index = index;
                m_downloaded.insert(url, *index);
            } else
                row.failed = true;
            break;
        }
    }
    m_downloading = false;
    m_replyUrl.clear();
    emit downloadFinished(url, index.has_value());
}

void PictureQueue::resetDownload()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        // m_reply is cleared before abort, so the finished signal that abort raises reaches finish
        // as an abandoned reply; the row stays unfinished and a later tick starts it again.
        m_reply = nullptr;
        reply->abort();
    }
    m_downloading = false;
    m_replyUrl.clear();
}

} // namespace tarnelo::room
