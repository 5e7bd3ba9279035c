#pragma once
// What a screen reader is told when messages arrive. A few messages are read one
// by one ("Omar: hello"); many at once, or a room that has been busy for a while,
// are read as one count ("40 new messages"), and the next count waits for a pause,
// so that a flood never keeps the reader talking for minutes. Messages are gathered
// for a moment first: lines that come together are one batch.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace tarnelo::chat {

class ChatAnnouncer : public QObject {
    Q_OBJECT
public:
    // More messages than this in one batch are read as their count.
    static constexpr int kEach = 3;
    // More readings than this within kBusyWindowMs and the rest is counted too.
    static constexpr int kBusy = 8;
    static constexpr int kBusyWindowMs = 10000;
    // How long arriving messages are gathered into one batch.
    static constexpr int kGatherMs = 300;
    // After a count, the next reading waits this long: the flood's next count.
    static constexpr int kCountPauseMs = 4000;

    explicit ChatAnnouncer(QObject *parent = nullptr);

    // The count's text in the interface's language; "%1" is the number.
    void setManyText(const QString &pattern);
    // The readable text of each new message, in order. `unseen` messages came too but
    // were never drawn (a batch larger than the document): they count.
    void arrived(const QStringList &texts, qsizetype unseen = 0);
    // The document was drawn anew (cleared, or the newest entries again after a
    // backlog): what was gathered is not read any more.
    void drop();
    // Reads what was gathered now instead of when the gathering ends.
    void flush();
    // Milliseconds of a steady clock; tests give one of their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    qsizetype waiting() const { return m_count; }

signals:
    void announce(const QString &text);

private:
    QString m_many = QStringLiteral("%1 new messages");
    QStringList m_texts; // the first kEach + 1 of the batch: enough to know it is too many
    qsizetype m_count = 0;
    std::deque<qint64> m_readAt;
    bool m_counting = false;
    QTimer m_timer;
    std::function<qint64()> m_clock;
};

} // namespace tarnelo::chat
