#pragma once
// Where everything of one user list row goes. The delegate paints exactly this plan, so
// the layout rules can be checked without a screen.

#include "userrecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace tarnelo::room {

inline constexpr int kUserRowHeight = 42;
inline constexpr int kScrollBarWidth = 17;
inline constexpr int kAvatarCount = 57; // 0…53 avatars, 54 device, 55 group, 56 ignored mark
inline constexpr int kIgnoredMark = 56;
inline constexpr int kStateIconCount = 15;
inline constexpr int kBackgroundCount = 5; // badge types 3…7
inline constexpr int kPictureSide = 41;    // downloaded pictures are shown at 41 × 41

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

struct TextOp {
    QString text;
    int x;
    int y; // top of the text
    NameStyle style;
};

// The name style for rank `type` and badge type `clrType`; none for a rank outside
// "0" … "8", which is drawn without a name.
std::optional<NameStyle> nameStyleFor(const QString &type, const QString &clrType);

// The halo is the text drawn in the halo colour at these offsets, then once in the
// text colour at (0, 0).
inline constexpr int kHaloOffsets[9][2] = {{0, 0}, {-1, 0}, {-1, 1}, {-1, -1}, {1, 0},
                                           {1, 1}, {1, -1}, {0, 1},  {0, -1}};

struct RowGeometry {
    int listWidth = 0;  // W: the width of the whole list
    int listHeight = 0; // visible height of the list
    int rowCount = 0;   // rows in the list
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
    bool typingFlag = false; // the list's typing flag
    int pictureCount = 0;    // downloaded pictures available
};

// The plan of one row. A value that cannot be drawn (an avatar or picture number that
// is not a number or out of range) leaves out only its own picture.
RowPlan planUserRow(const UserRecord &record, const RowGeometry &geometry, const RowInputs &inputs);

} // namespace tarnelo::room
