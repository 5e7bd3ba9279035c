#pragma once
// Webcam logic without widgets: the lines of the webcam exchange, the publisher's
// requests, viewers and frame batches, and the viewer side's two stores (who let us
// watch, and the frames they announced).

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnelo::media {

// ---- Lines and texts ------------------------------------------------------------

QString camButtonLine(bool on, const QString &own, const QString &room);                  // "**Cam(Btn)**"
QString showCamLine(const QString &own, const QString &room, const QString &requester);   // "*ShoCam(XX)*"
QString cancelCamLine(const QString &own, const QString &room, const QString &requester); // "*CancelCam(XX)*"
QString sendVideoLine(const QString &own, const QString &room, const QString &batch);     // "*SendVideo*"
QString chkCamLine(const QString &publisher, const QString &ownIcon, const QString &ownRank, const QString &room,
                   const QString &own, const QString &machine); // "*ChkCam(XX)*"

// For each reference in order: "<1>" reference "<2>@".
QString batchText(const QStringList &references);
// The receiving side: "@" ends a line, "<1>" and "<2>" go; the non-empty lines.
QStringList batchEntries(const QString &field);
// The frame reference of an upload answer: the text between the first "SFILE00" and
// the first "SFILE01" after it; nothing for "NOT", an empty answer or missing markers.
std::optional<QString> frameReference(const QString &answer);

// Every frame is encoded at this JPEG quality, whatever the room's video quality
// setting says: viewers of any client decode the frames the same way, and the upload
// size stays what the web server expects.
inline constexpr int kJpegQuality = 50;

// The requester label and viewer list style of a rank code; nothing for other codes
// (the label keeps its previous style).
struct RankStyle {
    QString colour;
    bool bold = false;
};
std::optional<RankStyle> rankStyle(const QString &rank);

// ---- Publishing ---------------------------------------------------------------

struct CamRequest {
    QString name;
    QString icon;
    QString rank;
    bool operator==(const CamRequest &) const = default;
};

// The own webcam's requests (`lv1`, oldest first), its accepted viewers (`UL`) and
// the frame references not yet announced.
class CamPublishing : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 10;
    // Bounds that keep a long evening from growing the lists: requests beyond this are
    // dropped (the requester may ask again), viewers likewise.
    static constexpr int kMaxPending = 100;
    static constexpr int kMaxViewers = 200;

    enum class Answer { Accept, Reject, Queued, Ignored };

    bool acceptAll = false; // `chkAALL`
    bool rejectAll = false; // `chkRALL`

    // A request from another user: answered at once by the two options, else queued
    // unless that user is already pending or watching.
    Answer incoming(const CamRequest &request);

    const QList<CamRequest> &pending() const { return m_pending; }
    const QList<CamRequest> &viewers() const { return m_viewers; }
    bool isPendingOrViewer(const QString &name) const;

    // The first pending request, answered: accept also makes it a viewer; all three
    // take it off the list. Nothing when none is pending.
    std::optional<CamRequest> accept();
    std::optional<CamRequest> reject();
    std::optional<CamRequest> ignore();
    // A viewer taken off the list (kick); false when not a viewer.
    bool removeViewer(const QString &name);
    // A user who left is neither pending nor watching any more.
    void forgetUser(const QString &name);

    // One uploaded frame: the batch text once ten have gathered (the list is empty again).
    std::optional<QString> addFrame(const QString &reference);
    const QStringList &frames() const { return m_frames; }

    // Window opened again: no requests, viewers or frames.
    void reset();

signals:
    void requestsChanged();
    void viewersChanged();

private:
    std::optional<CamRequest> takeFirst();

    QList<CamRequest> m_pending;
    QList<CamRequest> m_viewers;
    QStringList m_frames;
};

// ---- Viewing ------------------------------------------------------------------

// Who let this client watch (`CamRc`) and the frames they announced (`lv2`). Both are
// bounded and a publisher who stops or leaves is forgotten, so that a long evening
// of cameras going on and off does not grow them.
class CamViewing : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFramesPerPublisher = 30;
    static constexpr int kMaxPublishers = 100;

    // A grant for this client; a publisher already listed stays listed once.
    void grant(const QString &publisher);
    bool isGranted(const QString &publisher) const { return m_granted.contains(publisher); }
    const QStringList &granted() const { return m_granted; }

    // A batch of a publisher: kept (and announced) only when the publisher granted us.
    // Returns the number of references kept.
    int announce(const QString &publisher, const QStringList &references);
    QStringList frames(const QString &publisher) const;
    int frameRows() const;

    // The publisher stopped or left: the grant and the frames go.
    void forget(const QString &publisher);
    // A new room entry: nothing from before applies.
    void clear();

signals:
    void grantArrived(const QString &publisher);
    void announced(const QString &publisher, const QStringList &references);
    void publisherGone(const QString &publisher);

private:
    QStringList m_granted;
    QList<QPair<QString, QStringList>> m_frames; // by publisher
};

} // namespace tarnelo::media
