/*
 * Rebuilds the room from the user list page and readies the room window around it. `enter` refuses
 * a second load while one runs, holds incoming lines, and calls `run` under a scope guard that
 * always clears the flag and releases the lines; a thrown error comes back as the returned text.
 * `run` clears the list, adds one row per record, applies the own record's bans, then sets the
 * welcome, the status bar and the controls, finds the microphone holder and shows the room.
 * `breathe` lets waiting events run at most once per time slice during both loops. The `entry`
 * helpers are pure text functions that `run` uses.
 */
#include "roomentry.h"

#include "dispatcher.h"
#include "handlerkit.h"
#include "room/roomrules.h"
#include "room/roomsettings.h"
#include "room/userlistmodel.h"
#include "session/languagetables.h"
#include "session/settingsstore.h"

#include <QScopeGuard>

namespace tarnelo {

namespace entry {

// A lone "\n", a lone "\r" and "\r\n" each end one line. For "a\r\nb\n": "a" is cut at the "\r",
// the "\n" after it is skipped, "b" is cut at the last "\n", and the empty tail gives a third line
// "". An empty page gives one empty line.
QStringList pageLines(const QString &pageText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = pageText.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = pageText.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(pageText.mid(start, i - start));
        // Without this skip, "\r\n" would yield an extra empty line between the two halves.
        if (c == u'\r' && i + 1 < size && pageText.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // The text after the last break, which may be empty.
    lines.append(pageText.mid(start));
    return lines;
}

// Only "<" and ">" are escaped, in both the text and the own name, so neither can open a tag of
// its own; the markup added later is inserted after the escaping and survives.
QString welcomeSnippet(QString text, QString ownName, const QString &chatStyle,
                       const std::function<QString(const QString &)> &smlAll)
{
    for (QString *value : {&text, &ownName}) {
        value->replace(QLatin1Char('<'), QLatin1String("&lt;"));
        value->replace(QLatin1Char('>'), QLatin1String("&gt;"));
    }
    // Runs after the escaping, so the inserted "<Br />" tags stay tags.
    text.replace(QLatin1Char('\r'), QLatin1String("<Br />"));
    // With an empty function the emoticon codes stay as plain text.
    if (smlAll)
        text = smlAll(text);
    // Four passes, so that a name that itself holds the placeholder is expanded again,
    // but never without end.
    const QString name = QStringLiteral("&nbsp;") + ownName + QStringLiteral("&nbsp;");
    for (int pass = 0; pass < 4; ++pass)
        text.replace(QLatin1String("%NAME%"), name);
    // "0" gets the centred table; every other style value gets the nested divs.
    if (chatStyle == QLatin1String("0"))
        return QStringLiteral("<table class=\"tb2\" align=\"center\"><tbody><tr><th><div class=\"wl1\"><div "
                              "class=\"wl2\">") +
               text + QStringLiteral("</div></div></th></tr></tbody></table>");
    return QStringLiteral("<div class=\"wl3\"><div class=\"wl4\"><Br />") + text + QStringLiteral("<Br /></div></div>");
}

QString talkerPrefix(const QString &language)
{
    return kit::byLanguage(language, QStringLiteral("المتحدث الان : "), QStringLiteral("Talking User : "),
                           QStringLiteral("Parler Utilisateur : "), QStringLiteral("Konuşan Kullanıcı : "));
}

QString micFreeText(const QString &language)
{
    return kit::byLanguage(language, lang::kMicFreeTexts[0], lang::kMicFreeTexts[1], lang::kMicFreeTexts[2],
                           lang::kMicFreeTexts[3]);
}

} // namespace entry

namespace {

using room::UserColumn;

// Only the exact text "1" counts: "01", " 1" and "" are all unset.
bool isSet(const QString &flag)
{
    return flag == QLatin1String("1");
}

// The chat style is read from the settings slot that `room::kTextStyle` names.
constexpr int kChatStyleSlot = room::kTextStyle;

} // namespace

RoomEntry::RoomEntry(RoomContext &context, RoomEntrySurface &surface) : m_ctx(context), m_surface(surface) {}

// Nothing is shown by this method itself on failure; the caller decides what to do with the
// returned text.
std::optional<QString> RoomEntry::enter(const QString &pageText)
{
    // A nested call, which can come from events run in `breathe`, returns no error, the same value
    // as a finished load.
    if (m_loading)
        return std::nullopt; // the load under way shows the room
    m_loading = true;
    m_surface.holdLines();
    // However the load ends, the held lines run again and the next page is taken:
    // a stuck hold would silence the room for good.
    const auto release = qScopeGuard([this] {
        m_loading = false;
        m_surface.releaseLines();
    });
    // Errors of other types leave this method; the guard still releases the held lines.
    try {
        return run(pageText);
    } catch (const HandlerError &e) {
        return e.what;
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    }
}

void RoomEntry::breathe(bool inBatch)
{
    // A big room has thousands of records: waiting events run every few milliseconds
    // rather than after every record, which keeps the window answering without
    // making the load wait on the event loop thousands of times.
    if (m_slice.elapsed() < m_sliceMs)
        return;
    // Closing the batch lets the rows added so far repaint; it is opened again before the loop
    // adds the next row.
    if (inBatch)
        m_surface.endListUpdates();
    m_surface.processEvents();
    if (inBatch)
        m_surface.beginListUpdates();
    m_slice.restart();
}

std::optional<QString> RoomEntry::run(const QString &pageText)
{
    room::UserListModel &users = m_surface.users();
    // The list and the picture downloads start empty, so rows of an earlier session never mix with
    // this page.
    users.clear();
    m_surface.resetPictureDownloads();

    const QString ownName = m_ctx.ownName();
    // The first slice is measured from here, so with the default of 15 ms the first pause comes 15
    // ms into the load.
    m_slice.start();
    m_surface.processEvents();
    m_surface.beginListUpdates();
    // Trimming first drops leading and trailing breaks, so they yield no empty lines.
    const QStringList lines = entry::pageLines(pageText.trimmed());
    for (const QString &line : lines) {
        const presence::RecordFields fields(line);
        const QString nickname = fields[0];
        // Empty lines and records without a nickname add no row.
        if (nickname.isEmpty())
            continue;
        users.addRow(presence::pageRow(fields));
        // The own record is matched by exact text; when no row matches, this load sets none of the
        // own state, ban marks or controls.
        if (nickname == ownName) {
            OwnState own;
            own.badge = fields[10];
            own.rank = fields[11];
            own.privileges = fields[12];
            own.mu1 = fields[16];
            own.mu2 = fields[17];
            own.mu3 = fields[18];
            own.mu4 = fields[19];
            own.muteSeconds = fields[20];
            m_surface.setOwnState(own);
            m_surface.showBanMarks(isSet(own.mu1), isSet(own.mu2), isSet(own.mu3), isSet(own.mu4));
            m_surface.setMuteSeconds(own.muteSeconds);
            const bool privateShown = m_surface.privateTabShown();
            // Which ban locks the composer depends on the tab: with mu1 "1", mu2 "0" and a private
            // tab shown, the composer stays writable.
            if ((privateShown && isSet(own.mu2)) || (!privateShown && isSet(own.mu1)))
                m_surface.setComposerReadOnly();
            if (isSet(own.mu3))
                m_surface.disableTalk();
            if (isSet(own.mu4))
                m_surface.disableCam();
        }
        breathe(true);
    }
    m_surface.endListUpdates();
    m_surface.processEvents();

    SettingsStore &settings = m_ctx.settings();
    // The slot keeps the text as the server stores it ("↕↕↕" for line breaks); the
    // welcome shows the text as the settings editor does.
    m_surface.setWelcome(entry::welcomeSnippet(room::decodeWelcome(settings.slot(room::kWelcome)), ownName,
                                               settings.slot(kChatStyleSlot),
                                               [this](const QString &text) { return m_surface.SmlAll(text); }));
    m_surface.shareAvatars();

    const QString language = m_ctx.roomLanguage();
    // The count is taken after every record has been added.
    m_surface.setStatusBar(
        room::userNameText(language, ownName), room::roomCountText(language, users.count()),
        room::roomNameText(language, settings.slot(room::kArabicName), settings.slot(room::kEnglishName)));

    m_surface.startKeepAlive();
    m_surface.hideLogin();
    m_surface.hideReconnectPanel();
    m_surface.setMainAreaEnabled(true);
    m_surface.lv1Click();
    users.SortNum();
    // Only a rank of exactly "0" disables the password change.
    m_surface.setPasswordChangeEnabled(m_ctx.ownRank() != QLatin1String("0"));
    users.SortNum();
    m_surface.ChangeSetting(-1);

    // Who holds the microphone: the last row that says so.
    QString holder;
    // Each row with the microphone flag sets the turn time and starts receiving audio; the
    // nickname of the last such row is kept as the holder.
    for (int row = 0; row < users.count(); ++row) {
        if (users.text(row, UserColumn::Mic) == QLatin1String("1")) {
            m_surface.setTurnTime(kit::number(users.text(row, UserColumn::Typing)));
            holder = users.text(row, UserColumn::Nickname);
            m_surface.audioReceive();
        }
        breathe(false);
    }
    if (holder.isEmpty()) {
        m_surface.showTurnTime(false, false);
        m_surface.startMicTimer();
        m_surface.setSpeakerLabel(entry::micFreeText(language));
    } else {
        const QString label = entry::talkerPrefix(language) + holder;
        m_surface.setSpeakerLabel(label);
        bool ownTurn = false;
        // The bar shows when the label equals any of the four language prefixes followed by the
        // own name, which holds when the holder is the own name and the room language is one of
        // the four codes.
        for (const char *code : {"1", "2", "3", "4"})
            ownTurn = ownTurn || label == entry::talkerPrefix(QLatin1String(code)) + ownName;
        m_surface.showTurnTime(true, ownTurn);
        m_surface.startMicTimer();
        if (m_surface.isSpeakerMuted())
            m_surface.audioReceiveOff();
        else
            m_surface.audioReceive();
    }
    // Shown last, after every control is in its final state; returning nothing reports success.
    m_surface.showRoom();
    return std::nullopt;
}

} // namespace tarnelo
