/*
 * Builds the text lines of the webcam exchange and the batch texts that carry frame references,
 * and keeps the state of both sides of a webcam. CamPublishing queues incoming requests, turns the
 * oldest into a viewer or drops it, and gathers uploaded frame references until kBatchSize of them
 * make one batch text. CamViewing records which publishers granted this client and the newest
 * frames each announced. Its grant, announce and forget calls keep both stores bounded and emit
 * the signals that viewer windows follow.
 */
#include "webcam.h"

#include "session/wire.h"

namespace tarnelo::media {

using wire::LineBuilder;

QString camButtonLine(bool on, const QString &own, const QString &room)
{
    return LineBuilder(QStringLiteral("**Cam(Btn)**"), wire::sfile)
        .add(on ? QStringLiteral("1") : QStringLiteral("0"))
        .add(own)
        .add(room)
        .build();
}

QString showCamLine(const QString &own, const QString &room, const QString &requester)
{
    return LineBuilder(QStringLiteral("*ShoCam(XX)*"), wire::sfile).add(own).add(room).add(requester).build();
}

QString cancelCamLine(const QString &own, const QString &room, const QString &requester)
{
    return LineBuilder(QStringLiteral("*CancelCam(XX)*"), wire::sfile).add(own).add(room).add(requester).build();
}

QString sendVideoLine(const QString &own, const QString &room, const QString &batch)
{
    return LineBuilder(QStringLiteral("*SendVideo*"), wire::sfile).add(own).add(room).add(batch).build();
}

QString chkCamLine(const QString &publisher, const QString &ownIcon, const QString &ownRank, const QString &room,
                   const QString &own, const QString &machine)
{
    return LineBuilder(QStringLiteral("*ChkCam(XX)*"), wire::sfile2)
        .add(publisher)
        .add(ownIcon)
        .add(ownRank)
        .add(room)
        .add(own)
        .add(machine)
        .build();
}

QString batchText(const QStringList &references)
{
    QString text;
    for (const QString &r : references)
        text += QStringLiteral("<1>") + r + QStringLiteral("<2>@");
    return text;
}

QStringList batchEntries(const QString &field)
{
    QString text = field;
    // The reverse of batchText: "<1>a<2>@<1>b<2>@" becomes "a\nb\n" and then ["a","b"], because
    // the empty piece after the last "@" is dropped.
    text.replace(QLatin1Char('@'), QLatin1Char('\n'));
    text.remove(QStringLiteral("<1>"));
    text.remove(QStringLiteral("<2>"));
    QStringList entries;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (!line.isEmpty())
            entries.append(line);
    return entries;
}

std::optional<QString> frameReference(const QString &answer)
{
    if (answer.isEmpty() || answer == QLatin1String("NOT"))
        return std::nullopt;
    // 7 is the length of each marker. For "SFILE00f1.jpgSFILE01" start is 0 and the search for the
    // end begins at 7. The end is found at 13, and mid(7, 6) gives "f1.jpg". Markers with nothing
    // between them also give nothing.
    const qsizetype start = answer.indexOf(QLatin1String("SFILE00"));
    if (start < 0)
        return std::nullopt;
    const qsizetype end = answer.indexOf(QLatin1String("SFILE01"), start + 7);
    if (end < 0)
        return std::nullopt;
    const QString reference = answer.mid(start + 7, end - start - 7);
    if (reference.isEmpty())
        return std::nullopt;
    return reference;
}

std::optional<RankStyle> rankStyle(const QString &rank)
{
    // Twelve codes, "0" to "11", are compared as exact strings, so "03" or " 3" give nothing;
    // several codes share a colour.
    static const struct {
        const char *rank;
        const char *colour;
        bool bold;
    } kStyles[] = {
        {"0", "#000000", false}, {"1", "#B4499E", false}, {"2", "#1B0EBE", true},  {"3", "#509003", true},
        {"4", "#CA0404", true},  {"5", "#FF33EB", true},  {"6", "#CA0404", true},  {"7", "#FF8000", true},
        {"8", "#000000", false}, {"9", "#FF8000", true},  {"10", "#808080", true}, {"11", "#FF0080", true},
    };
    for (const auto &s : kStyles)
        if (rank == QLatin1String(s.rank))
            return RankStyle{QString::fromLatin1(s.colour), s.bold};
    return std::nullopt;
}

// ---- Publishing -------------------------------------------------------------------

bool CamPublishing::isPendingOrViewer(const QString &name) const
{
    auto has = [&name](const QList<CamRequest> &list) {
        return std::any_of(list.begin(), list.end(), [&name](const CamRequest &r) { return r.name == name; });
    };
    return has(m_pending) || has(m_viewers);
}

CamPublishing::Answer CamPublishing::incoming(const CamRequest &request)
{
    // The two options come before the queue, and acceptAll wins when both are set. An Accept or
    // Reject answer leaves both lists untouched; nothing here makes that requester a viewer.
    if (acceptAll)
        return Answer::Accept;
    if (rejectAll)
        return Answer::Reject;
    // A repeat from someone already queued or watching, or any request once kMaxPending are
    // waiting, is Ignored without a signal.
    if (isPendingOrViewer(request.name) || m_pending.size() >= kMaxPending)
        return Answer::Ignored;
    m_pending.append(request);
    emit requestsChanged();
    return Answer::Queued;
}

std::optional<CamRequest> CamPublishing::takeFirst()
{
    if (m_pending.isEmpty())
        return std::nullopt;
    CamRequest first = m_pending.takeFirst();
    emit requestsChanged();
    return first;
}

std::optional<CamRequest> CamPublishing::accept()
{
    auto first = takeFirst();
    // With kMaxViewers already watching, the request is still taken off the queue and returned,
    // but the viewer list stays as it was.
    if (first && m_viewers.size() < kMaxViewers) {
        m_viewers.append(*first);
        emit viewersChanged();
    }
    return first;
}

std::optional<CamRequest> CamPublishing::reject()
{
    return takeFirst();
}

std::optional<CamRequest> CamPublishing::ignore()
{
    return takeFirst();
}

bool CamPublishing::removeViewer(const QString &name)
{
    const auto removed = m_viewers.removeIf([&name](const CamRequest &r) { return r.name == name; });
    if (removed > 0)
        emit viewersChanged();
    return removed > 0;
}

void CamPublishing::forgetUser(const QString &name)
{
    // removeViewer emits viewersChanged itself when the user was watching; requestsChanged follows
    // only when a pending request went.
    removeViewer(name);
    if (m_pending.removeIf([&name](const CamRequest &r) { return r.name == name; }) > 0)
        emit requestsChanged();
}

std::optional<QString> CamPublishing::addFrame(const QString &reference)
{
    m_frames.append(reference);
    // With kBatchSize 10, calls one to nine return nothing. The tenth returns the text of all ten
    // and empties the list, so the count starts again.
    if (m_frames.size() < kBatchSize)
        return std::nullopt;
    const QString batch = batchText(m_frames);
    m_frames.clear();
    return batch;
}

void CamPublishing::reset()
{
    m_pending.clear();
    m_viewers.clear();
    m_frames.clear();
    emit requestsChanged();
    emit viewersChanged();
}

// ---- Viewing -------------------------------------------------------------------

void CamViewing::grant(const QString &publisher)
{
    if (publisher.isEmpty())
        return;
    // Once kMaxPublishers are listed, the oldest grant goes through forget, which also drops its
    // frames and emits publisherGone. grantArrived fires even for a publisher already listed, so a
    // waiting viewer rechecks.
    if (!m_granted.contains(publisher)) {
        if (m_granted.size() >= kMaxPublishers)
            forget(QString(m_granted.first())); // a copy: forget() edits the list
        m_granted.append(publisher);
    }
    emit grantArrived(publisher);
}

int CamViewing::announce(const QString &publisher, const QStringList &references)
{
    if (!isGranted(publisher) || references.isEmpty())
        return 0;
    auto it = std::find_if(m_frames.begin(), m_frames.end(),
                           [&publisher](const auto &entry) { return entry.first == publisher; });
    if (it == m_frames.end()) {
        m_frames.append({publisher, {}});
        it = std::prev(m_frames.end());
    }
    // Only the newest kMaxFramesPerPublisher survive: of 40 references the last 30 are kept. With
    // 25 already stored, the list grows to 55 and its oldest 25 go. The return value and the
    // signal carry only the kept references.
    QStringList kept = references.mid(std::max<qsizetype>(0, references.size() - kMaxFramesPerPublisher));
    it->second.append(kept);
    if (it->second.size() > kMaxFramesPerPublisher)
        it->second.erase(it->second.begin(), it->second.begin() + (it->second.size() - kMaxFramesPerPublisher));
    emit announced(publisher, kept);
    return int(kept.size());
}

QStringList CamViewing::frames(const QString &publisher) const
{
    for (const auto &entry : m_frames)
        if (entry.first == publisher)
            return entry.second;
    return {};
}

int CamViewing::frameRows() const
{
    int rows = 0;
    for (const auto &entry : m_frames)
        rows += int(entry.second.size());
    return rows;
}

void CamViewing::forget(const QString &publisher)
{
    const bool wasGranted = m_granted.removeAll(publisher) > 0;
    // The frames go even when no grant was listed; publisherGone fires only for a grant actually
    // removed.
    m_frames.removeIf([&publisher](const auto &entry) { return entry.first == publisher; });
    if (wasGranted)
        emit publisherGone(publisher);
}

void CamViewing::clear()
{
    // The copy lets publisherGone fire after both stores are empty, so a slot reading this object
    // sees the cleared state.
    const QStringList before = m_granted;
    m_granted.clear();
    m_frames.clear();
    for (const QString &p : before)
        emit publisherGone(p);
}

} // namespace tarnelo::media
