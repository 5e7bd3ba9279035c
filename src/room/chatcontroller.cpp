/*
 * Runs the public chat and supplies the documents for private conversations. Every snippet goes
 * through addWeb, which drops it while the room window is hidden and scrolls only when not paused.
 * A public line passed to MsgAll is split into fields and checked for a mention of the user's own
 * name. It is then either held in a pause buffer capped at the history limit, or formatted with
 * ChkSml and ChatType and appended. resume replays the buffer, skipping ignored senders. Notices
 * for closed unanswered conversations are gathered and shown as one, after a quiet timer or a
 * maximum delay.
 */
#include "chatcontroller.h"

#include "session/wire.h"

#include <QLocale>
#include <QTime>

namespace tarnelo::chat {

// tabCount includes the public tab. From the public tab, two tabs means one private tab to close.
// From a private tab, it takes three, because the only other tab may be the public one.
ChatMenuItems chatMenuItems(bool publicTab, int tabCount, bool mayClearForAll)
{
    ChatMenuItems items;
    if (publicTab) {
        items.pauseText = true;
        items.clearForAll = mayClearForAll;
        items.closeConversation = false;
        items.closeOthers = tabCount >= 2;
    } else {
        items.pauseText = false;
        items.clearForAll = false;
        items.closeConversation = true;
        items.closeOthers = tabCount >= 3;
    }
    return items;
}

QString longTime()
{
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The 't' in a Qt time format is the zone name. Every 't' is removed and the leftover space
    // trimmed.
    format.remove(QLatin1Char('t'));
    return locale.toString(QTime::currentTime(), format.trimmed());
}

ChatController::ChatController(ChatHost &host, ChatPaths paths, QStringList pictureOrigins, QObject *parent)
    : QObject(parent), m_host(host), m_paths(std::move(paths)), m_pictureOrigins(std::move(pictureOrigins))
{
    // Each restart of this single-shot timer postpones the gathered notice.
    m_closedQuiet.setSingleShot(true);
    m_closedQuiet.setInterval(kClosedNoticeQuietMs);
    connect(&m_closedQuiet, &QTimer::timeout, this, &ChatController::flushClosedNotice);
}

std::unique_ptr<ChatDocument> ChatController::newDocument() const
{
    auto document = std::make_unique<ChatDocument>();
    // The limit and direction are copied at creation. A later setHistoryLimit changes only the
    // public document and the pause buffer.
    document->setHistoryLimit(m_public.historyLimit());
    document->setRightToLeft(m_public.isRightToLeft());
    return document;
}

void ChatController::setHistoryLimit(int limit)
{
    m_public.setHistoryLimit(limit);
    // Lowering the limit drops the oldest held messages. For example, 120 held with a limit of 100
    // loses the first 20.
    while (pausedCount() > m_public.historyLimit())
        m_buffer.pop_front();
}

void ChatController::addWeb(const QString &html, ChatDocument &document)
{
    // A snippet that arrives while the room is hidden is lost, not queued.
    if (!m_host.isRoomVisible() || html.isEmpty())
        return;
    document.append(html, !m_paused,
                    chat::scrollColours(m_host.roomSetting(kSettingTitleColour),
                                        m_host.roomSetting(kSettingFrameColour),
                                        m_host.roomSetting(kSettingBorderColour)));
}

void ChatController::ReWeb(ChatDocument &document)
{
    document.reload();
}

QString ChatController::styleFlag() const
{
    return chat::chatStyle(m_host.roomSetting(kSettingChatStyle));
}

SnippetStyle ChatController::snippetStyle() const
{
    SnippetStyle style;
    style.styleFlag = styleFlag();
    style.fontSize = m_host.fontSize();
    // Only the bubble style carries a time, from longTime unless setClock replaced it.
    if (style.styleFlag == kBubbleStyle)
        style.time = m_clock();
    style.paths = m_paths;
    style.pictureOrigins = m_pictureOrigins;
    return style;
}

QString ChatController::ChatType(const QString &escapedName, const QString &colour, const QString &rawName,
                                 const QString &text, const QString &badge, const QString &rank,
                                 const QString &avatar) const
{
    return chat::ChatType(escapedName, colour, rawName, text, badge, rank, avatar, snippetStyle());
}

EmoticonSettings ChatController::emoticonSettings() const
{
    std::array<QString, 5> groups;
    // Slots 31 to 35 hold the five emoticon groups.
    for (int g = 0; g < 5; ++g)
        groups[static_cast<std::size_t>(g)] = m_host.roomSetting(kSettingEmoticonGroup1 + g);
    return EmoticonSettings::fromRoomSettings(m_host.roomSetting(kSettingEmoticonsOff), groups);
}

QString ChatController::ChkSml(const QString &text) const
{
    return chat::ChkSml(text, emoticonSettings(), m_paths);
}

QString ChatController::SmlAll(const QString &text) const
{
    return chat::SmlAll(text, m_paths);
}

void ChatController::checkMention(const QString &sender, const QString &text)
{
    const QString own = m_host.ownName();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // There is nothing to check without a name of one's own or a comma, and no alert while the
    // room window is active.
    if (own.isEmpty() || comma < 0 || m_host.isRoomActive())
        return;
    // The name may open the message, follow the sender's style tags, or follow
    // an italic tag: "Ali, …", "<B>Ali, …", "<B><I>Ali, …".
    QStringList candidates{text.left(comma)};
    // Only the first '>' counts. For "<B><I>Ali, hi" the candidates are "<B><I>Ali", "<I>Ali" and
    // "Ali", compared exactly with the own name.
    const qsizetype gt = text.indexOf(QLatin1Char('>'));
    if (gt >= 0 && gt < comma)
        candidates << text.mid(gt + 1, comma - gt - 1);
    const qsizetype italic = text.indexOf(QStringLiteral("<I>"));
    if (italic >= 0 && italic + 3 <= comma)
        candidates << text.mid(italic + 3, comma - italic - 3);
    if (!candidates.contains(own))
        return;
    // The alert's parts are joined by '\r': settings slot 0, the sender, then the notice.
    m_host.mentionAlert(m_host.roomSetting(kSettingArabicName) + QLatin1Char('\r') + sender + QLatin1Char('\r') +
                        kMentionNotice);
}

void ChatController::MsgAll(const QString &line)
{
    using wire::field;
    // The field order on the wire is name 0, colour 1, text 2, avatar 3, rank 4, badge 5. The
    // struct lists text last.
    PausedMessage message{field(line, wire::fi, 0), field(line, wire::fi, 1), field(line, wire::fi, 3),
                          field(line, wire::fi, 4), field(line, wire::fi, 5), field(line, wire::fi, 2)};
    // Mentions are checked before the pause and ignore checks, so they alert even while paused or
    // from ignored senders.
    checkMention(message.name, message.text);
    if (m_paused) {
        // Ignored senders are still buffered; they are filtered when the buffer is replayed.
        m_buffer.push_back(std::move(message));
        while (pausedCount() > m_public.historyLimit())
            m_buffer.pop_front();
        emit pausedCountChanged(pausedCount());
        return;
    }
    // The ignore check is made at display time against the current list.
    if (m_host.isIgnored(message.name))
        return;
    showMessage(message);
}

void ChatController::showMessage(const PausedMessage &message)
{
    const QString text = ChkSml(message.text);
    const QString snippet = ChatType(escapeNickname(message.name), message.colour, message.name, text, message.badge,
                                     message.rank, message.avatar);
    addWeb(snippet, m_public);
}

void ChatController::pause()
{
    if (m_paused)
        return;
    m_paused = true;
    // Each pause starts with an empty buffer.
    m_buffer.clear();
    emit pauseChanged(true);
    emit pausedCountChanged(0);
}

void ChatController::resume()
{
    if (!m_paused)
        return;
    // Released first so that the held messages scroll into view as they land.
    m_paused = false;
    std::deque<PausedMessage> held;
    // The swap leaves the buffer empty before the replay starts.
    held.swap(m_buffer);
    for (const PausedMessage &message : held) {
        if (!m_host.isIgnored(message.name))
            showMessage(message);
    }
    emit pausedCountChanged(0);
    emit pauseChanged(false);
}

void ChatController::togglePause()
{
    if (m_paused)
        resume();
    else
        pause();
}

QString ChatController::clearedNotice() const
{
    return chat::clearedNotice(styleFlag(), m_host.language(), m_paths);
}

void ChatController::unansweredClosed(const QString &partner)
{
    // The first close since the last notice starts the maximum-delay clock.
    if (m_closedPartners.isEmpty())
        m_closedSince.start();
    m_closedPartners << partner;
    // Wait for a pause in the closing, but never hold the notice back for long.
    if (m_closedSince.elapsed() >= kClosedNoticeMaxDelayMs)
        flushClosedNotice();
    else
        m_closedQuiet.start();
}

void ChatController::flushClosedNotice()
{
    m_closedQuiet.stop();
    if (m_closedPartners.isEmpty())
        return;
    // One partner is named; two or more are told as a count.
    const QString text = m_closedPartners.size() == 1
                             ? chat::unansweredClosedText(m_host.language(), escapeNickname(m_closedPartners.front()))
                             : chat::unansweredClosedCountText(m_host.language(), m_closedPartners.size());
    m_closedPartners.clear();
    addWeb(chat::noticeBox(styleFlag(), text, m_paths), m_public);
}

void ChatController::clearConversation(ChatDocument &document)
{
    ReWeb(document);
    // A private conversation always gets the plain notice, whatever the room style.
    addWeb(chat::clearedNotice(kPlainStyle, m_host.language(), m_paths), document);
}

void ChatController::clearOwnView()
{
    ReWeb(m_public);
    // The public tab uses the room's current style, through clearedNotice().
    addWeb(clearedNotice(), m_public);
}

} // namespace tarnelo::chat
