/*
 * Turns the settings slots into the room window's colours, flat-frame switch, names, titles and
 * welcome text, and builds style sheets from them. Each stored slot passes through onStored, which
 * updates the cached colours, the flat switch or the welcome text and emits the matching signal. A
 * stored block instead takes a snapshot of the two room names for the program's title. The room
 * name and room title are read live from the store. The style sheets and alert colours are
 * assembled from the cached values on every call, so they reflect each lookChanged right away.
 */
#include "roomlook.h"

#include "session/settingsstore.h"

namespace tarnelo::room {

QString plainTitle(const QString &text)
{
    constexpr int kTitleLimit = 100;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Bidirectional embedding, override and isolate marks are dropped outright, with nothing
        // put in their place.
        const bool overrides = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        // Line and paragraph separators and control characters such as newline and tab become
        // spaces, so the words on either side stay apart. Example: A, newline, B, U+202E, space, C
        // becomes "A B C".
        const bool breaks = u == 0x2028 || u == 0x2029 || c.category() == QChar::Other_Control;
        if (breaks)
            out += QLatin1Char(' ');
        else if (!overrides)
            out += c;
    }
    // simplified trims both ends and folds each run of whitespace, including the spaces just
    // inserted, into a single space.
    out = out.simplified();
    if (out.size() > kTitleLimit) {
        // The limit counts UTF-16 units. If the cut falls between the two halves of a surrogate
        // pair, the lone high half is removed: a 101-unit title whose 100th unit opens a pair ends
        // up 99 units long.
        out.truncate(kTitleLimit);
        if (out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

RoomLook::RoomLook(SettingsStore &settings, QObject *parent) : QObject(parent), m_settings(settings)
{
    // Every slot the store reports from now on runs through onStored.
    connect(&settings, &SettingsStore::slotStored, this, &RoomLook::onStored);
    // A whole block takes a snapshot of both name slots as they stand at that moment. The program
    // title reads only this snapshot, so a name slot stored on its own later changes the room
    // title but not the program title until the next block.
    connect(&settings, &SettingsStore::blockStored, this, [this] {
        m_blockNames = std::make_pair(m_settings.slot(kArabicName), m_settings.slot(kEnglishName));
        emit applicationTitleChanged(applicationTitle());
    });
    // Slots stored before the look was made count as well.
    for (int line = 0; line < SettingsStore::kSlotCount; ++line)
        if (!settings.slot(line).isEmpty())
            onStored(line, settings.slot(line));
}

std::optional<ColourValue> RoomLook::colour(int line) const
{
    // Lines outside the colour range give none. Inside it, the line minus kTitleColour indexes the
    // five-entry array, so kTitleColour maps to 0 and kFontColour to 4.
    if (line < kTitleColour || line > kFontColour)
        return std::nullopt;
    return m_colours[size_t(line - kTitleColour)];
}

void RoomLook::setLanguage(const QString &code)
{
    // Only the code "1" means Arabic; any other code, the empty one included, means English.
    const bool arabic = code == QLatin1String("1");
    // An unchanged language emits nothing.
    if (arabic == m_arabic)
        return;
    m_arabic = arabic;
    // Until a block has been stored there is no program title to announce.
    if (m_blockNames)
        emit applicationTitleChanged(applicationTitle());
    emit titleChanged(roomTitle());
}

namespace {
QString nameIn(bool arabic, const QString &arabicName, const QString &englishName)
{
    // The preferred name wins unless it is empty, in which case the other name is used; both empty
    // gives an empty result. Example: with English preferred, an empty English name and a set
    // Arabic name, the result is the Arabic name.
    if (arabic)
        return arabicName.isEmpty() ? englishName : arabicName;
    return englishName.isEmpty() ? arabicName : englishName;
}
} // namespace

QString RoomLook::roomName() const
{
    // Unlike the two titles, this follows the interface language, and it reads the store's current
    // slots rather than the block snapshot.
    return nameIn(m_arabic, m_settings.slot(kArabicName), m_settings.slot(kEnglishName));
}

QString RoomLook::applicationTitle() const
{
    // The room's first name (line 0) names the program in either interface, like the
    // room's title below: it is the room's own name, not a text of the interface.
    return m_blockNames ? nameIn(true, m_blockNames->first, m_blockNames->second) : QString();
}

QString RoomLook::roomTitle() const
{
    const QString title = m_settings.slot(kRoomTitle);
    // The fallback always prefers the Arabic name, whatever m_arabic holds.
    return title.isEmpty() ? nameIn(true, m_settings.slot(kArabicName), m_settings.slot(kEnglishName)) : title;
}

QString RoomLook::barBackground() const
{
    const auto frame = frameColour();
    if (!frame)
        return {};
    // Flat frames give a solid frame colour. Otherwise the bar is a vertical gradient, white at
    // the top and the frame colour at the bottom.
    if (m_flat)
        return htmlColour(*frame);
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, stop:1 %1)").arg(htmlColour(*frame));
}

QString RoomLook::windowSheet(const QString &separatorPicture, const QString &checkPicture) const
{
    // An unset colour becomes an empty string, which the checks below use to skip that colour's
    // rules.
    auto css = [](const std::optional<room::ColourValue> &colour) {
        return colour ? htmlColour(*colour) : QString();
    };
    const QString back = css(backColour());
    const QString title = css(titleColour());
    const QString border = css(borderColour());
    const QString font = css(fontColour());
    const QString frame = css(frameColour());
    const QString bar = barBackground();

    // Each colour adds its rules only when it is set, so a room that sent only some colours keeps
    // Qt's defaults for the rest; a %1 used twice is filled at both places. The menu rules are
    // always added, with #CDE8FF under the highlighted item until a frame colour arrives. The
    // three-argument arg fills %1 to %3 in one pass, so a percent sign inside a picture path is
    // not substituted again.
    QString sheet;
    if (!back.isEmpty())
        sheet += QStringLiteral("TfrmMain, #pnlTT, #lblTTime { background: %1; }"
                                " QSplitter::handle { background: %1; }")
                     .arg(back);
    if (!title.isEmpty())
        // The room's own title only: the dialogs over the room have titles named alike.
        sheet += QStringLiteral(" #pnlTT #lblTitle { color: %1; }").arg(title);
    if (!bar.isEmpty())
        sheet += QStringLiteral(" #barMMenu, #pnlTB, #pnlSend, #pnlAudioBar { background: %1; }"
                                " QTabBar::tab { background: %1; padding: 4px 10px; }")
                     .arg(bar);
    if (!border.isEmpty())
        sheet += QStringLiteral(" #barMMenu, #pnlTB, #pnlSend, #pnlAudioBar { border: 1px solid %1; }"
                                " #lv1 { border: 1px solid %1; }")
                     .arg(border);
    if (!font.isEmpty())
        sheet += QStringLiteral(" #mnuFile, #mnuOptions, #menuHelp, #pnlTT QLabel, #pnlTB QPushButton, #btnSend,"
                                " #btnMute, #btnTalk, QTabBar::tab { color: %1; }")
                     .arg(font);
    // Menus: 25-pixel items, the room's frame colour under the highlighted one.
    sheet += QStringLiteral(" QMenu { background: #F0F0F0; border: 1px solid #A0A0A0; }"
                            " QMenu::item { height: 25px; padding: 0 16px 0 35px; color: black; }"
                            " QMenu::item:disabled { color: #C0C0C0; }"
                            " QMenu::item:selected { background: %1; }"
                            " QMenu::separator { height: 3px; margin: 0 0 0 29px; image: url(\"%2\"); }"
                            " QMenu::indicator:checked { image: url(\"%3\"); }"
                            // An entry with its own picture shows its check as a frame
                            // round the picture (the current status).
                            " QMenu::icon:checked { background: #FFFFFF; border: 1px solid #404040;"
                            " border-radius: 2px; }")
                 .arg(frame.isEmpty() ? QStringLiteral("#CDE8FF") : frame, separatorPicture, checkPicture);
    return sheet;
}

QString RoomLook::dialogSheet() const
{
    QString sheet;
    const QString bar = barBackground();
    if (!bar.isEmpty())
        sheet += QStringLiteral("QTabBar::tab, QHeaderView::section { background: %1; padding: 4px 10px; }"
                                " QTabBar::tab:selected { background: #FFFFFF; }")
                     .arg(bar);
    // The border and font rules are added on their own, so they apply even when no frame colour
    // has produced a bar shading.
    if (const auto border = borderColour())
        sheet +=
            QStringLiteral(" QTabBar::tab, QHeaderView::section { border: 1px solid %1; }").arg(htmlColour(*border));
    if (const auto font = fontColour())
        sheet += QStringLiteral(" QTabBar::tab { color: %1; }").arg(htmlColour(*font));
    return sheet;
}

std::optional<AlertColours> RoomLook::alertColours() const
{
    // Returns none only when the back, frame and border colours are all unset. The title and font
    // colours never count here.
    if (!backColour() && !frameColour() && !borderColour())
        return std::nullopt;
    AlertColours colours;
    // Each colour that is missing becomes an empty string in the result.
    colours.back = backColour() ? htmlColour(*backColour()) : QString();
    colours.frame = frameColour() ? htmlColour(*frameColour()) : QString();
    colours.border = borderColour() ? htmlColour(*borderColour()) : QString();
    colours.flat = m_flat;
    return colours;
}

void RoomLook::onStored(int line, const QString &value)
{
    // The five colour lines are handled before the switch and return early.
    if (line >= kTitleColour && line <= kFontColour) {
        // A text that is no colour leaves the colour as it was.
        if (const auto parsed = parseColourText(value)) {
            // Only text that parses replaces the colour and emits lookChanged. Text that does not
            // parse emits nothing.
            m_colours[size_t(line - kTitleColour)] = parsed;
            emit lookChanged();
        }
        return;
    }
    switch (line) {
    case kFlatFrames:
        // Any text other than "1" means not flat. lookChanged fires even when the value has not
        // changed.
        m_flat = value == QLatin1String("1");
        emit lookChanged();
        break;
    case kArabicName:
    case kEnglishName:
        // The room title falls back to the names, so a name change can alter it and both signals
        // go out. The program title's snapshot is not touched here.
        emit roomNamesChanged();
        emit titleChanged(roomTitle());
        break;
    case kRoomTitle:
        emit titleChanged(roomTitle());
        break;
    case kWelcome:
        // The welcome text is decoded once here. welcomeText returns this copy, and no signal
        // announces it.
        m_welcome = decodeWelcome(value);
        break;
    default:
        break;
    }
}

} // namespace tarnelo::room
