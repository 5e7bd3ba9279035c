/*
 * Describes each settings line of a room and converts between its stored text and what an editor
 * shows. buildLines fills a table that settingLines builds once and caches; it gives each line
 * index a kind, a label, a choice count and a maximum length. settingLine, boxCanUse and
 * editorValueFor read the kind from that table to validate or present a value. Colours are held as
 * 00BBGGRR integers, with helpers to split, join, name, print and parse them. The welcome text has
 * its own stored form, with line breaks replaced by an arrow marker, and talkDurationLineFor and
 * durationSeconds map a rank to its talk-duration line and read its seconds.
 */
#include "roomsettings.h"

namespace tarnelo::room {

namespace {

// An Unused entry with an empty label and no choices or length limit; it is also returned for
// out-of-range lookups.
constexpr SettingLineInfo unused(int line)
{
    return {line, SettingKind::Unused, "", 0, 0};
}

std::array<SettingLineInfo, kSettingLineCount> buildLines()
{
    std::array<SettingLineInfo, kSettingLineCount> lines{};
    // Every index starts as Unused, so a line without a set call below still has a valid entry.
    for (int i = 0; i < kSettingLineCount; ++i)
        lines[size_t(i)] = unused(i);
    // choices counts the options of a chooser, and a maxLength of 0 means no length is given.
    auto set = [&](int line, SettingKind kind, const char *name, int choices = 0, int maxLength = 0) {
        lines[size_t(line)] = {line, kind, name, choices, maxLength};
    };
    set(kArabicName, SettingKind::Text, "room name in Arabic");
    set(kEnglishName, SettingKind::Text, "room name in English");
    set(kOwner, SettingKind::Text, "room owner");
    set(kEmail, SettingKind::Text, "e-mail");
    set(kCapacity, SettingKind::Text, "room capacity");
    set(kRoomNumber, SettingKind::Text, "room number");
    set(kStartDate, SettingKind::Text, "start date");
    set(kExpiryDate, SettingKind::Text, "expiry date");
    set(kMemberLimit, SettingKind::Text, "account limit: members");
    set(kAdminLimit, SettingKind::Text, "account limit: administrators");
    set(kSuperAdminLimit, SettingKind::Text, "account limit: super admins");
    set(kMasterLimit, SettingKind::Text, "account limit: masters");
    set(kTitleColour, SettingKind::Colour, "title colour");
    set(kBackColour, SettingKind::Colour, "back colour");
    set(kFrameColour, SettingKind::Colour, "frame colour");
    set(kBorderColour, SettingKind::Colour, "border colour");
    set(kFontColour, SettingKind::Colour, "font colour");
    set(kRoomStyle, SettingKind::RoomStyle, "room style", 15);
    set(kTextStyle, SettingKind::TextStyle, "text style", 2);
    set(kRoomTitle, SettingKind::Text, "room title", 0, 100);
    set(kWelcome, SettingKind::Welcome, "welcome message", 0, 300);
    set(kWhoTalks, SettingKind::Choice, "who can talk", 4);
    set(kTalkGuests, SettingKind::Duration, "talk duration of guests", 0, 4);
    set(kTalkMembers, SettingKind::Duration, "talk duration of members", 0, 4);
    set(kTalkAdmins, SettingKind::Duration, "talk duration of admins", 0, 4);
    set(kTalkSuperAdmins, SettingKind::Duration, "talk duration of super admins", 0, 4);
    set(kTalkMasters, SettingKind::Duration, "talk duration of masters", 0, 4);
    set(kWhoPublishes, SettingKind::Choice, "who can publish a webcam", 4);
    set(kVideoQuality, SettingKind::Choice, "video quality", 3);
    set(31, SettingKind::Check, "emoticon group 1 active");
    set(32, SettingKind::Check, "emoticon group 2 active");
    set(33, SettingKind::Check, "emoticon group 3 active");
    set(34, SettingKind::Check, "emoticon group 4 active");
    set(35, SettingKind::Check, "emoticon group 5 active");
    set(kEmoticonsOff, SettingKind::Check, "emoticons disabled");
    set(kWhoPrivate, SettingKind::Choice, "who can start a private chat", 4);
    set(kMastersAddMasters, SettingKind::Check, "masters may add masters");
    set(kMastersChangeSettings, SettingKind::Check, "masters may change room settings");
    set(kExternalDescription, SettingKind::Text, "external description", 0, 60);
    set(kExternalImage, SettingKind::Text, "external image", 0, 60);
    set(kRoomLock, SettingKind::Choice, "room lock", 3);
    set(kLockReason, SettingKind::Text, "lock reason", 0, 60);
    set(kFlatFrames, SettingKind::Check, "flat frames");
    return lines;
}

struct NamedColour {
    const char *name;
    ColourValue value;
};

// The standard sixteen and four more, as 00BBGGRR.
constexpr NamedColour kNamedColours[] = {
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},  {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},       {"clPurple", 0x800080},  {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},     {"clRed", 0x0000FF},     {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},  {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
};

const QString kArrow = QStringLiteral("\u2195\u2195\u2195");

void replaceTimes(QString &text, const QString &from, const QString &to, int times)
{
    for (int i = 0; i < times; ++i)
        text.replace(from, to);
}

} // namespace

const std::array<SettingLineInfo, kSettingLineCount> &settingLines()
{
    // Built on the first call; later calls return the same table, since a function-local static is
    // initialised once.
    static const auto lines = buildLines();
    return lines;
}

const SettingLineInfo &settingLine(int line)
{
    static const SettingLineInfo none = unused(-1);
    // Out-of-range lines, negative ones included, get a shared Unused entry with line -1 rather
    // than failing.
    if (line < 0 || line >= kSettingLineCount)
        return none;
    return settingLines()[size_t(line)];
}

QList<int> blockStoreOrder()
{
    QList<int> order;
    for (int i = 0; i <= 11; ++i)
        order << i;
    order << 44 << 19 << 20;
    for (int i = 14; i <= 18; ++i)
        order << i;
    for (int i = 21; i <= 43; ++i)
        order << i;
    return order;
}

ColourValue colourFromRgb(int red, int green, int blue)
{
    // Each channel is masked to 8 bits, so out-of-range inputs wrap. Example: red 0x12, green 0x34
    // and blue 0x56 give 0x563412.
    return ColourValue(blue & 0xFF) << 16 | ColourValue(green & 0xFF) << 8 | ColourValue(red & 0xFF);
}

int redOf(ColourValue colour)
{
    return int(colour & 0xFF);
}
int greenOf(ColourValue colour)
{
    return int((colour >> 8) & 0xFF);
}
int blueOf(ColourValue colour)
{
    return int((colour >> 16) & 0xFF);
}

QString htmlColour(ColourValue colour)
{
    // Swaps back to the web's red-first order, so 0x563412 prints as "#123456".
    return QStringLiteral("#%1%2%3")
        .arg(redOf(colour), 2, 16, QLatin1Char('0'))
        .arg(greenOf(colour), 2, 16, QLatin1Char('0'))
        .arg(blueOf(colour), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString colourText(ColourValue colour)
{
    for (const NamedColour &named : kNamedColours)
        if (named.value == colour)
            return QString::fromLatin1(named.name);
    // A colour without a name prints as '$' followed by eight upper-case hex digits, e.g. 0x563412
    // as "$00563412", which parseColourText reads back.
    return QLatin1Char('$') + QStringLiteral("%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<ColourValue> parseColourText(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Names match case-insensitively, so "clred" and "CLRED" both parse.
    for (const NamedColour &named : kNamedColours)
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    // "#RRGGBB" is the web's order (red first); every other number is 00BBGGRR.
    const bool web = text.startsWith(QLatin1Char('#'));
    const bool hex = text.startsWith(QLatin1Char('$'));
    const bool cHex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    // Example: "0x563412" keeps "563412" in base 16, while "255" stays decimal.
    const QString digits = web || hex ? text.mid(1) : cHex ? text.mid(2) : text;
    const int base = web || hex || cHex ? 16 : 10;
    // toLongLong takes signs and blanks ("$+12", "$ 1"); a colour is digits only.
    if (digits.isEmpty() || (web && digits.size() != 6))
        return std::nullopt;
    // Each character is checked so that only bare digits, plus a to f in hex, reach toLongLong;
    // "$-1" and "12a" are rejected.
    for (QChar c : digits) {
        const QChar l = c.toLower();
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter = l >= QLatin1Char('a') && l <= QLatin1Char('f');
        if (!decimal && !(base == 16 && letter))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok, base);
    // Above 00FFFFFF lie the system colours, which mean nothing outside their platform.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return std::nullopt;
    // A web colour is read as RRGGBB and repacked, so "#123456" gives 0x563412.
    if (web)
        return colourFromRgb(int(value >> 16) & 0xFF, int(value >> 8) & 0xFF, int(value) & 0xFF);
    // Other forms are already 00BBGGRR: "$00563412" and "5649426" give the same value.
    return ColourValue(value);
}

QString encodeWelcome(QString text)
{
    // A text edit here ends its lines with LF alone; the stored form knows only the
    // carriage return as a line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    text.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    text.replace(QChar(0x2029), QLatin1Char('\r'));
    // Each pass halves runs of spaces, so eight spaces become four, then two, then one.
    replaceTimes(text, QStringLiteral("  "), QStringLiteral(" "), 3);
    // Non-breaking spaces are dropped rather than turned into plain ones.
    text.remove(QChar(0x00A0));
    for (int i = 0; i < 3; ++i) {
        text.remove(QLatin1Char('\n'));
        // Each carriage return becomes the kArrow marker, so the stored text holds no line-break
        // characters.
        text.replace(QLatin1Char('\r'), kArrow);
    }
    // Merges adjacent markers, so two or four breaks in a row are stored as one marker.
    replaceTimes(text, kArrow + kArrow, kArrow, 3);
    // Angle brackets are escaped after the line work; decodeWelcome turns them back.
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

QString decodeWelcome(QString text)
{
    // Each marker becomes CR LF for the editor, but breaks merged during encoding do not come
    // back.
    replaceTimes(text, kArrow, QStringLiteral("\r\n"), 4);
    // Only &lt; and &gt; are unescaped, the two entities that encodeWelcome writes.
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    return text;
}

std::optional<StylePalette> stylePreset(int style)
{
    static const StylePalette presets[15] = {
        {0xFFAEFF, 0xFF7DFF, 0xF1A6FF, 0x5F1AFF, 0x390080}, // 0
        {0xD3D3D3, 0xF0F0F0, 0xE4E4E4, 0x515151, 0x3C3C3C}, // 1
        {0x969696, 0x9A9A9A, 0x3C9DFF, 0x003F7D, 0x000080}, // 2
        {0x8080FF, 0xC1C1FF, 0xBFBFFF, 0x0000B3, 0x000080}, // 3
        {0xC9C9E4, 0xADADD6, 0x9696CB, 0x002B55, 0x000040}, // 4
        {0x87DDE4, 0xC8EAE9, 0x9DE8EA, 0x4A8C9D, 0x274143}, // 5
        {0xC0C0C0, 0xE2E2E2, 0xE2E2E2, 0xC08000, 0x804000}, // 6
        {0x808040, 0xAFAF61, 0xD6D6AB, 0x404000, 0x000000}, // 7
        {0xC08080, 0xD09F9F, 0xE4CBCB, 0x773C3C, 0x301818}, // 8
        {0xFFCF9F, 0xFF870F, 0xFFB871, 0x643200, 0xA00000}, // 9
        {0xFFB9DC, 0xFFAAD5, 0xFFB9DC, 0xD7006B, 0xFF0080}, // 10
        {0x468C8C, 0x4E9A9A, 0xBADCDC, 0x2C5858, 0x000000}, // 11
        {0xDDC0BD, 0xCB9696, 0xE6CCCC, 0xA95454, 0x7B3E3E}, // 12
        {0x47A7ED, 0x5282D1, 0x8BD2F1, 0x404080, 0x36366D}, // 13
        {0x937DB7, 0x7E68BB, 0xBDAAD2, 0x6F3E82, 0x000000}, // 14
    };
    // Styles outside 0 to 14 have no preset.
    if (style < 0 || style > 14)
        return std::nullopt;
    return presets[style];
}

namespace {

std::optional<int> choiceIndex(const QString &value, int choices)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    // Requires canonical digits, so "01" or " 2" is rejected. Example with four choices: "3" gives
    // 3 and "4" gives nothing.
    if (!ok || n < 0 || n >= choices || value != QString::number(n))
        return std::nullopt;
    return n;
}

} // namespace

bool boxCanUse(int line, const QString &value)
{
    // Colour boxes accept empty text or anything parseColourText reads; numeric kinds accept empty
    // text or any integer, with no range check.
    switch (settingLine(line).kind) {
    case SettingKind::Colour:
        return value.isEmpty() || parseColourText(value).has_value();
    case SettingKind::RoomStyle:
    case SettingKind::TextStyle:
    case SettingKind::Choice:
    case SettingKind::Duration: {
        bool ok = false;
        value.toInt(&ok);
        return value.isEmpty() || ok;
    }
    case SettingKind::Unused:
    case SettingKind::Text:
    case SettingKind::Welcome:
    case SettingKind::Check:
        break;
    }
    // Text, welcome, check and unused lines accept any value.
    return true;
}

EditorValue editorValueFor(int line, const QString &value)
{
    const SettingLineInfo &info = settingLine(line);
    EditorValue shown;
    switch (info.kind) {
    case SettingKind::Unused:
        break;
    case SettingKind::Text:
        shown.show = EditorValue::Show::Text;
        shown.text = value;
        break;
    case SettingKind::Welcome:
        shown.show = EditorValue::Show::Text;
        shown.text = decodeWelcome(value);
        break;
    case SettingKind::Duration:
        shown.show = EditorValue::Show::Text;
        // An empty duration shows as "0".
        shown.text = value.isEmpty() ? QStringLiteral("0") : value;
        break;
    case SettingKind::Colour:
        shown.show = EditorValue::Show::Colour;
        // An unparsable colour leaves colour empty.
        shown.colour = parseColourText(value);
        break;
    case SettingKind::RoomStyle:
    case SettingKind::TextStyle:
        // An empty (or unknown) style puts the chooser on its first position.
        shown.show = EditorValue::Show::Choice;
        shown.choice = choiceIndex(value, info.choices).value_or(0);
        break;
    case SettingKind::Choice:
        shown.show = EditorValue::Show::Choice;
        // Unlike styles, an invalid choice stays empty here rather than falling back to 0.
        shown.choice = choiceIndex(value, info.choices);
        break;
    case SettingKind::Check:
        shown.show = EditorValue::Show::Check;
        // Only an exact "1" checks the box; empty or any other text leaves it unchecked.
        shown.checked = value == QLatin1String("1");
        break;
    }
    return shown;
}

std::optional<int> talkDurationLineFor(const QString &rank)
{
    if (rank == QLatin1String("0"))
        return kTalkGuests;
    if (rank == QLatin1String("1"))
        return kTalkMembers;
    if (rank == QLatin1String("2"))
        return kTalkAdmins;
    if (rank == QLatin1String("3"))
        return kTalkSuperAdmins;
    // Ranks "4" to "9" share the masters' line, and multi-character or empty ranks get none.
    if (rank.size() == 1 && rank[0] >= QLatin1Char('4') && rank[0] <= QLatin1Char('9'))
        return kTalkMasters;
    return std::nullopt;
}

int durationSeconds(const QString &value)
{
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    // Non-numbers, zero and negatives give 0, so " 45 " gives 45 and "-3" gives 0.
    return ok && seconds > 0 ? seconds : 0;
}

} // namespace tarnelo::room
