/*
 * Holds uploaded JPEG frames in memory in two stages, pending under the uploader's address and
 * published under a room and publisher, and serves them to viewers. upload admits a frame as
 * pending, announce moves pending frames to a publisher, and frame checks the requester's sessions
 * against the publisher and its grants. held and released keep one byte and age ledger across both
 * stages, and keepWithinLimits evicts the oldest frames by that ledger. The two registered web
 * routes wrap upload and frame, passing the peer address with any IPv4-mapped prefix removed.
 */
#include "webcamframes.h"

#include "pictureupload.h"
#include "voicerelay.h"
#include "webserver.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace tarnelo::service {

std::optional<QString> WebcamFrames::upload(const QString &address, const QByteArray &jpeg)
{
    // Refused when the data is empty, over kMaxFrameBytes (512 KiB), or not reported as a JPEG by
    // pictureKind.
    if (jpeg.isEmpty() || jpeg.size() > kMaxFrameBytes || pictureKind(jpeg) != QLatin1String("jpg"))
        return std::nullopt;
    // With no uploader check set, every upload is refused.
    if (!m_mayUpload || !m_mayUpload(address))
        return std::nullopt;
    // 16 random bytes, filled as four 32-bit words, become 32 lowercase hex characters, which is
    // exactly the form idOf's pattern accepts.
    QByteArray raw(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 4);
    const QString id = QString::fromLatin1(raw.toHex());
    m_pending.insert(id, Pending{address, jpeg});
    held(id, address, jpeg.size());
    auto &mine = m_byAddress[address];
    mine.push_back(id);
    m_pendingOrder.push_back(id);
    // Frames never announced (a client that only uploads) must not pile up.
    while (mine.size() > size_t(kPendingPerAddress))
        dropPending(mine.front());
    // The new id sits at the back of both queues, so these loops evict older frames first; the cap
    // of 1000 pending frames counts all addresses together.
    while (m_pending.size() > kMaxPending && !m_pendingOrder.empty())
        dropPending(m_pendingOrder.front());
    // Byte limits are checked last, after the count caps have freed what they could.
    keepWithinLimits(address);
    return id;
}

// Each frame is entered here once per stage and appended as the newest for its address and
// overall; released undoes exactly this, so the two must stay paired.
void WebcamFrames::held(const QString &id, const QString &address, qsizetype bytes)
{
    m_bytes += bytes;
    m_bytesFrom[address] += bytes;
    m_heldFrom[address].push_back(id);
    m_held.push_back(id);
}

// An address's byte entry is erased once it reaches zero, so bytesFrom falls back to the default 0
// for addresses holding nothing.
void WebcamFrames::released(const QString &id, const QString &address, qsizetype bytes)
{
    m_bytes -= bytes;
    auto it = m_bytesFrom.find(address);
    if (it != m_bytesFrom.end() && (*it -= bytes) <= 0)
        m_bytesFrom.erase(it);
    auto from = m_heldFrom.find(address);
    if (from != m_heldFrom.end()) {
        from->erase(std::remove(from->begin(), from->end(), id), from->end());
        if (from->empty())
            m_heldFrom.erase(from);
    }
    m_held.erase(std::remove(m_held.begin(), m_held.end(), id), m_held.end());
}

// Evicts oldest first: from the given address until it is within its share, then from anyone until
// the total fits. For example, with the default 16 MiB share and 512 KiB frames, an address's 33rd
// held frame brings it to 16.5 MiB, and its oldest frame goes. The lambda takes the id by value
// because the front() it is given lives in a queue that the drop edits.
void WebcamFrames::keepWithinLimits(const QString &address)
{
    auto drop = [this](QString id) {
        if (m_pending.contains(id))
            dropPending(id);
        else
            dropPublished(id);
    };
    // The contains check ends the loop once the address has nothing left to drop.
    while (m_bytesFrom.value(address) > m_limits.perAddress && m_heldFrom.contains(address))
        drop(m_heldFrom[address].front());
    while (m_bytes > m_limits.total && !m_held.empty())
        drop(m_held.front());
}

// Unknown ids are ignored, so calling this for an id already gone is harmless. The accounting is
// released before the entry is erased because it reads the address and size from that entry.
void WebcamFrames::dropPublished(QString id)
{
    const auto it = m_frames.constFind(id);
    if (it == m_frames.constEnd())
        return;
    auto mine = m_byPublisher.find(key(it->room, it->publisher));
    if (mine != m_byPublisher.end()) {
        mine->erase(std::remove(mine->begin(), mine->end(), id), mine->end());
        if (mine->empty())
            m_byPublisher.erase(mine);
    }
    released(id, it->address, it->data.size());
    m_frames.erase(it);
}

// The id is removed from m_pendingOrder even when it is no longer pending, so a leftover order
// entry is cleared as well.
void WebcamFrames::dropPending(QString id)
{
    const auto it = m_pending.constFind(id);
    if (it != m_pending.constEnd()) {
        auto &mine = m_byAddress[it->address];
        mine.erase(std::remove(mine.begin(), mine.end(), id), mine.end());
        if (mine.empty())
            m_byAddress.remove(it->address);
        released(id, it->address, it->data.size());
        m_pending.erase(it);
    }
    m_pendingOrder.erase(std::remove(m_pendingOrder.begin(), m_pendingOrder.end(), id), m_pendingOrder.end());
}

// Only a 32-character lowercase hex id at the very end, after "?f=" or "&f=", is accepted;
// anything else yields an empty string.
QString WebcamFrames::idOf(const QString &frameAddress)
{
    static const QRegularExpression re(QStringLiteral("[?&]f=([0-9a-f]{32})$"));
    const auto m = re.match(frameAddress);
    return m.hasMatch() ? m.captured(1) : QString();
}

// All ids are checked before any is moved, so a rejected announcement leaves every frame pending.
bool WebcamFrames::announce(int room, const QString &publisher, const QString &address, const QStringList &ids)
{
    if (ids.isEmpty())
        return false;
    for (const QString &id : ids) {
        const auto it = m_pending.constFind(id);
        if (it == m_pending.constEnd() || it->address != address)
            return false;
    }
    const QString k = key(room, publisher);
    auto &mine = m_byPublisher[k];
    for (const QString &id : ids) {
        const Pending pending = m_pending.value(id);
        // dropPending followed by held re-enters the frame as the newest in the byte ledger, so
        // its eviction age restarts at announcement.
        dropPending(id);
        m_frames.insert(id, Published{pending.data, room, publisher, pending.address});
        held(id, pending.address, pending.data.size());
        mine.push_back(id);
    }
    // Only the 30 most recently announced frames of this publisher are kept.
    while (mine.size() > size_t(kFramesPerPublisher))
        dropPublished(mine.front());
    return true;
}

void WebcamFrames::grant(int room, const QString &publisher, const QString &viewer)
{
    // A viewer is listed at most once per publisher.
    QStringList &list = m_grants[key(room, publisher)];
    if (!list.contains(viewer))
        list.append(viewer);
}

void WebcamFrames::revoke(int room, const QString &publisher, const QString &viewer)
{
    const QString k = key(room, publisher);
    auto it = m_grants.find(k);
    if (it == m_grants.end())
        return;
    it->removeAll(viewer);
    // An emptied grant list is removed, so no stale key remains.
    if (it->isEmpty())
        m_grants.erase(it);
}

bool WebcamFrames::isGranted(int room, const QString &publisher, const QString &viewer) const
{
    // An unknown publisher key yields an empty list, and therefore no grant.
    return m_grants.value(key(room, publisher)).contains(viewer);
}

QStringList WebcamFrames::viewers(int room, const QString &publisher) const
{
    return m_grants.value(key(room, publisher));
}

void WebcamFrames::dropPublisher(int room, const QString &publisher)
{
    const QString k = key(room, publisher);
    // This iterates a copy taken by value(), since dropPublished edits this very entry and may
    // erase it.
    for (const QString &id : m_byPublisher.value(k))
        dropPublished(id);
    m_byPublisher.remove(k);
    m_grants.remove(k);
}

void WebcamFrames::dropUser(int room, const QString &name)
{
    dropPublisher(room, name);
    // The prefix ends in a slash, so room 3 ("3/") does not match the keys of room 13 ("13/").
    const QString prefix = QString::number(room) + QLatin1Char('/');
    for (auto it = m_grants.begin(); it != m_grants.end();) {
        if (it.key().startsWith(prefix))
            it->removeAll(name);
        // Lists left empty by the removal are erased, as revoke would erase them.
        it = it->isEmpty() ? m_grants.erase(it) : std::next(it);
    }
}

std::optional<QByteArray> WebcamFrames::frame(const QString &id, const QString &address) const
{
    const auto it = m_frames.constFind(id);
    // Without the session lookup, nothing is served. Otherwise the frame is served when any name
    // the lookup gives for the address in the frame's room is the publisher or a viewer the
    // publisher granted.
    if (it == m_frames.constEnd() || !m_namesAt)
        return std::nullopt;
    for (const QString &name : m_namesAt(it->room, address))
        if (name == it->publisher || isGranted(it->room, it->publisher, name))
            return it->data;
    return std::nullopt;
}

int WebcamFrames::publishedFrames() const
{
    return int(m_frames.size());
}

// Counts viewer entries summed over all publishers, not the number of publishers.
int WebcamFrames::grants() const
{
    int n = 0;
    for (const QStringList &list : m_grants)
        n += int(list.size());
    return n;
}

void registerWebcamPages(WebServer &web, WebcamFrames &frames, const QString &webRoot)
{
    // The handlers capture these pointers, so the server and the store must outlive the registered
    // routes.
    WebServer *server = &web;
    WebcamFrames *store = &frames;
    const WebHandler upload = [server, store](const WebRequest &request) {
        const auto data = multipartPart(request.contentType, request.body, "image");
        // The Host header is copied into the returned URL, so only a host name or a bracketed IPv6
        // literal, each with an optional port, passes.
        static const QRegularExpression hostRe(
            QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
        const QString host = QString::fromLatin1(request.host);
        if (!data || !hostRe.match(host).hasMatch())
            return WebReply::html(QStringLiteral("NOT"));
        const auto id = store->upload(plainAddress(request.peer).toString(), *data);
        if (!id)
            return WebReply::html(QStringLiteral("NOT"));
        // The address the viewers fetch: the host the uploader reached us on.
        const QString url = (server->secure() ? QStringLiteral("https://") : QStringLiteral("http://")) + host +
                            kCamFramePath + QStringLiteral("?f=") + *id;
        return WebReply::html(QStringLiteral("SFILE00") + url + QStringLiteral("SFILE01"));
    };
    // The same handler serves both paths.
    web.addPostRoute(QLatin1Char('/') + webRoot + kCamUploadPath, upload);
    web.addPostRoute(kCamUploadPath, upload);
    web.addRoute(kCamFramePath, [store](const WebRequest &request) {
        // A missing, unknown or forbidden frame gets the same 404.
        const auto data = store->frame(request.value(QStringLiteral("f")), plainAddress(request.peer).toString());
        if (!data)
            return WebReply::notFound();
        return WebReply{200, "image/jpeg", *data};
    });
}

} // namespace tarnelo::service
