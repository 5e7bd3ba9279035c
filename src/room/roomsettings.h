#pragma once
// The room's settings as the settings page and the broadcasts carry them: what each
// line of the settings block holds, the colour text, the welcome message encoding,
// and what the settings editor shows for a stored value.

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tarnelo::room {

// Lines of the settings block, which are also the numbers of the settings slots.
enum SettingLine : int {
    kArabicName = 0,
    kEnglishName = 1,
    kOwner = 2,
    kEmail = 3,
    kCapacity = 4,
    kRoomNumber = 5,
    kStartDate = 6,
    kExpiryDate = 7,
    kMemberLimit = 8,
    kAdminLimit = 9,
    kSuperAdminLimit = 10,
    kMasterLimit = 11,
    kTitleColour = 14,
    kBackColour = 15,
    kFrameColour = 16,
    kBorderColour = 17,
    kFontColour = 18,
    kRoomStyle = 19,
    kTextStyle = 20,
    kRoomTitle = 21,
    kWelcome = 22,
    kWhoTalks = 23,
    kTalkGuests = 24,
    kTalkMembers = 25,
    kTalkAdmins = 26,
    kTalkSuperAdmins = 27,
    kTalkMasters = 28,
    kWhoPublishes = 29,
    kVideoQuality = 30,
    kEmoticonGroup1 = 31, // … 35
    kEmoticonsOff = 36,
    kWhoPrivate = 37,
    kMastersAddMasters = 38,
    kMastersChangeSettings = 39,
    kExternalDescription = 40,
    kExternalImage = 41,
    kRoomLock = 42,
    kLockReason = 43,
    kFlatFrames = 44,
};

enum class SettingKind {
    Unused,
    Text,      // shown as it is
    Colour,    // colour text
    RoomStyle, // "0" … "14"
    TextStyle, // "0" Modern, "1" Classic
    Welcome,   // encoded welcome message
    Choice,    // "0" … choices-1
    Duration,  // whole seconds; empty means "0"
    Check,     // "1" ticks the box
};

struct SettingLineInfo {
    int line = 0;
    SettingKind kind = SettingKind::Unused;
    const char *name = "";
    int choices = 0;   // Choice: how many
    int maxLength = 0; // texts limited by the editor; 0 = no limit
};

inline constexpr int kSettingLineCount = 53;
const std::array<SettingLineInfo, kSettingLineCount> &settingLines();
const SettingLineInfo &settingLine(int line); // an Unused entry outside 0 … 52

// The order in which a received block is stored into the slots.
QList<int> blockStoreOrder();

// Whether the box of a settings line can use a value it receives (from the settings
// page or a settings broadcast): a colour must read as a colour (or be empty, which
// keeps the colour), a style, choice or duration must be a whole number (or empty).
// Any other value, texts of any length and numbers out of range included, is stored
// as it comes; what each box shows for it is editorValueFor's matter.
bool boxCanUse(int line, const QString &value);

// ---- Colour text --------------------------------------------------------------
// A colour is kept as the value 00BBGGRR (blue, green, red bytes).
using ColourValue = quint32;

ColourValue colourFromRgb(int red, int green, int blue);
int redOf(ColourValue colour);
int greenOf(ColourValue colour);
int blueOf(ColourValue colour);
QString htmlColour(ColourValue colour); // "#RRGGBB"

// One of the twenty names, or "$" and eight upper-case hexadecimal digits.
QString colourText(ColourValue colour);
// The one reader of colour texts, for the settings slots and the chat documents alike:
// the names (any letter case), "$" hexadecimal, "0x" hexadecimal or decimal numbers in
// the order 00BBGGRR, and "#RRGGBB" (red first, as the web writes it). Empty text,
// anything else, and numbers beyond 00FFFFFF (system colours, which mean nothing
// outside the original platform) give no colour: the slot keeps its colour.
std::optional<ColourValue> parseColourText(const QString &text);

// ---- Welcome message ----------------------------------------------------------
// As sent and stored. Line breaks of any platform are taken as one carriage return
// each before the encoding steps, so a text typed here keeps its breaks.
QString encodeWelcome(QString text);
// On storing the slot: "↕↕↕" becomes CR LF, the angle bracket entities come back.
QString decodeWelcome(QString text);

// ---- Room style presets -------------------------------------------------------
struct StylePalette {
    ColourValue title, back, frame, border, font;
};
// Styles 0 … 14; none for anything else.
std::optional<StylePalette> stylePreset(int style);

// ---- What the settings editor shows for a stored value -------------------------
struct EditorValue {
    enum class Show { Nothing, Text, Choice, Check, Colour };
    Show show = Show::Nothing;
    QString text;                      // Text
    std::optional<int> choice;         // Choice; none leaves the chooser as it is
    bool checked = false;              // Check
    std::optional<ColourValue> colour; // Colour; none leaves the swatch as it is
};
EditorValue editorValueFor(int line, const QString &value);

// The talk duration slot of a rank code: guests for "0", members "1", admins "2",
// super admins "3", masters "4" … "9"; none for anything else.
std::optional<int> talkDurationLineFor(const QString &rank);
// A duration slot as seconds: empty and anything that is not a number count as 0.
int durationSeconds(const QString &value);

} // namespace tarnelo::room
