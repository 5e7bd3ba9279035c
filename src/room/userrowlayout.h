#pragma once
// Where everything of one user list row goes. The delegate paints exactly this plan, so
// the layout rules can be checked without a screen.

#include "userrecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tarnelo::room {

inline constexpr int kUserRowHeight = 42;
inline constexpr int kScrollBarWidth = 17;
inline constexpr int kAvatarCount = 57; // 0…53 avatars, 54 device, 55 group, 56 ignored mark
inline constexpr int kIgnoredMark = 56;
inline constexpr int kStateIconCount = 15;
inline constexpr int kBackgroundCount = 5; // badge types 3…7
inline constexpr int kPictureSide = 41;    // downloaded pictures are shown at 41 × 41
inline constexpr int kAvatarSide = 26;
inline constexpr int kIconSide = 24; // state icons and badges
inline constexpr int kSeparatorWidth = 215;
inline constexpr int kTextLeft = 42; // where the name starts, from the row's leading edge
// Room left between the name and the first icon, and the row's far edge: the halo
// reaches one pixel beyond the letters.
inline constexpr int kTextGap = 4;

// The picture sets of the list (names as the room window calls them).
enum class ImageSet {
    Avatars,     // `Avatars`, 26 × 26
    StateIcons,  // `img5`, 24 × 24
    Badges,      // `img3`: 0 check mark, 1 crown
    Backgrounds, // `ImgBK`, 255 × 41 strips, drawn stretched to the row width
    Separator,   // `img1`, the 215 × 1 line
    Pictures,    // `img2`, downloaded pictures
};

// State icons of `img5`.
enum StateIcon : int {
    IconWebcam = 0,
    IconHand = 1,
    IconMicrophone = 2,
    IconMuted = 3,
    IconAway = 4, // 4 … 9: status codes 1 … 6
    IconTyping = 10,
    IconWebcamBanned = 11,
    IconMicBanned = 12,
    IconPrivateBanned = 13,
    IconTextBanned = 14,
};

struct ImageOp {
    ImageSet set;
    int index;
    int x;
    int y;
    int stretchWidth = 0; // > 0: drawn stretched to this width (row backgrounds)
    bool operator==(const ImageOp &) const = default;
};

// Colours as 0xRRGGBB.
struct NameStyle {
    bool halo = false;
    int pointSize = 10;
    bool bold = false;
    quint32 haloColor = 0;
    quint32 textColor = 0;
    bool operator==(const NameStyle &) const = default;
};

// A line of text in its box: the text never leaves the box (a name too long for it is
// cut with "…" when the plan is made with a measure), and it sits at the box's leading
// edge: the left one, or the right one in a mirrored row.
struct TextOp {
    QString text;
    int x; // left edge of the box
    int y; // top of the text
    NameStyle style;
    int width = 0; // width of the box
    bool alignRight = false;
};

// How wide a text is drawn in a style, in pixels.
using TextMeasure = std::function<int(const QString &text, const NameStyle &style)>;

// The text as it fits in `width`: unchanged when it fits, else the longest beginning
// (whole characters, trailing spaces dropped) followed by "…" that fits; empty when not
// even "…" fits.
QString elideText(const QString &text, int width, const NameStyle &style, const TextMeasure &measure);
inline const QString kEllipsis = QStringLiteral("\u2026");

// The name style for rank `type` and badge type `clrType`; none for a rank outside
// "0" … "8", which is drawn without a name.
std::optional<NameStyle> nameStyleFor(const QString &type, const QString &clrType);

// The halo is the text drawn in the halo colour at these offsets, then once in the
// text colour at (0, 0).
inline constexpr int kHaloOffsets[9][2] = {{0, 0}, {-1, 0}, {-1, 1}, {-1, -1}, {1, 0},
                                           {1, 1}, {1, -1}, {0, 1},  {0, -1}};

struct RowGeometry {
    int listWidth = 0;        // W: the width of the whole list
    int listHeight = 0;       // visible height of the list
    int rowCount = 0;         // rows in the list
    bool rightToLeft = false; // the row is mirrored: avatar and name on the right, icons on the left
    bool scrolls() const { return rowCount * kUserRowHeight > listHeight; }
};

struct RowPlan {
    int top = 0;           // Y
    bool selected = false; // filled with the room's frame colour, else white
    int column0Width = 0;  // W, or W − 17 while the scroll bar shows
    bool scroll = false;
    QList<ImageOp> images; // in drawing order
    std::optional<TextOp> statusLine;
    std::optional<TextOp> name;
};

struct RowInputs {
    int top = 0; // Y
    bool selected = false;
    bool typingFlag = false;  // the list's typing flag
    int pictureCount = 0;     // downloaded pictures available
    TextMeasure measure = {}; // none: texts are not cut to their box (they are still clipped)
};

// The plan of one row. A value that cannot be drawn (an avatar or picture number that
// is not a number or out of range) leaves out only its own picture. The name and the
// status line end before the first icon of the row, so icons never cover letters; a
// mirrored row is the same row seen in a mirror (the background strips are not
// turned, as their pictures are not meant to be read backwards).
RowPlan planUserRow(const UserRecord &record, const RowGeometry &geometry, const RowInputs &inputs);

// The width an image of the plan covers.
int imageWidth(const ImageOp &op);

} // namespace tarnelo::room
