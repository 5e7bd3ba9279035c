/*
 * Builds the drawing plan for one user-list row from its record, the list geometry and the row
 * inputs. Images are appended in paint order: background strip, picture or avatar, separators,
 * then badges and state icons. Later images paint over earlier ones at the same spot. The icon
 * positions bound the name and status text boxes, and the text is shortened with the supplied
 * measure. When the row is right-to-left, every image except the backgrounds and every text box is
 * mirrored across the visible width.
 */
#include "userrowlayout.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace tarnelo::room {

namespace {

constexpr quint32 kBlack = 0x000000;
constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kYellowHalo = 0xFFF369;
constexpr quint32 kGrey = 0x808080;

// A halo style is always bold and uses the given point size.
NameStyle halo(int pt, quint32 haloColor, quint32 text)
{
    return {true, pt, true, haloColor, text};
}
NameStyle plain(bool bold, quint32 text)
{
    return {false, 10, bold, 0, text};
}

// Gives nothing when the text is not an integer, empty text included. Negative numbers come
// through, so callers still check the range.
std::optional<int> smallNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

bool in(const QString &value, std::initializer_list<const char16_t *> set)
{
    for (const char16_t *s : set)
        if (value == QStringView(s))
            return true;
    return false;
}

// Only badges and state icons limit the text box. Avatars, pictures, separators and backgrounds
// never do.
bool isIcon(const ImageOp &op)
{
    return op.set == ImageSet::Badges || op.set == ImageSet::StateIcons;
}

} // namespace

// The mirroring step uses this width, so a stretched background reports its stretch width rather
// than the width of its picture set.
int imageWidth(const ImageOp &op)
{
    if (op.stretchWidth > 0)
        return op.stretchWidth;
    switch (op.set) {
    case ImageSet::Avatars:
        return kAvatarSide;
    case ImageSet::StateIcons:
    case ImageSet::Badges:
        return kIconSide;
    case ImageSet::Backgrounds:
        return 255;
    case ImageSet::Separator:
        return kSeparatorWidth;
    case ImageSet::Pictures:
        return kPictureSide;
    }
    return 0;
}

QString elideText(const QString &text, int width, const NameStyle &style, const TextMeasure &measure)
{
    // With no measure the text is returned whole, however long.
    if (!measure || measure(text, style) <= width)
        return text;
    // Cut only between whole characters (a letter with its marks, a surrogate pair),
    // never inside one.
    QList<int> cuts;
    // Only the boundaries strictly inside the text become cut points, so the empty head and the
    // full text are left out. The full text has already failed to fit. For "abc" the cuts are 1
    // and 2, and a single-character text has none.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        cuts.append(static_cast<int>(at));
    const auto withEllipsis = [&](int cut) {
        QString head = text.left(cut);
        // A head of "ab " becomes "ab…". A head made only of spaces becomes "…" alone.
        while (!head.isEmpty() && head.back().isSpace())
            head.chop(1);
        return head + kEllipsis;
    };
    // Widths grow with the length: the longest fitting beginning by halving.
    int lo = 0, hi = static_cast<int>(cuts.size()) - 1, best = -1;
    // The binary search is only correct if the measured width never shrinks as the head grows.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (measure(withEllipsis(cuts[mid]), style) <= width) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    if (best >= 0)
        return withEllipsis(cuts[best]);
    // This line is reached when no cut fits or when there are no cuts at all.
    return measure(kEllipsis, style) <= width ? kEllipsis : QString();
}

std::optional<NameStyle> nameStyleFor(const QString &type, const QString &clrType)
{
    // Text such as "", "10" or "9" gives no style, and the row is then drawn without a name.
    if (type.size() != 1 || type[0] < u'0' || type[0] > u'8')
        return std::nullopt;
    const int t = type[0].unicode() - u'0';
    const QString &c = clrType;
    // Badge "5" gives a yellow halo for every rank except 6, with ranks 0 and 8 at 11 points.
    if (c == u"5") {
        switch (t) {
        case 0:
            return halo(11, kYellowHalo, kBlack);
        case 1:
            return halo(10, kYellowHalo, 0xB4499E);
        case 2:
            return halo(10, kYellowHalo, 0x1B0EBE);
        case 3:
            return halo(10, kYellowHalo, 0x509003);
        case 4:
            return halo(10, kYellowHalo, 0xCA0404);
        case 5:
            return halo(10, kYellowHalo, 0xFF33EB);
        case 7:
            return halo(10, kYellowHalo, 0xFF8000);
        case 8:
            return halo(11, kYellowHalo, kBlack);
        default:
            break; // rank 6 falls through to its plain style
        }
    }
    // Badge "4" gives an 11-point white halo only for ranks 0, 8, 4, 5 and 7. Any other rank falls
    // through to its plain style.
    if (c == u"4") {
        switch (t) {
        case 0:
        case 8:
            return halo(11, kWhite, kBlack);
        case 4:
            return halo(11, kWhite, 0xCA0404);
        case 5:
            return halo(11, kWhite, 0xFF33EB);
        case 7:
            return halo(11, kWhite, 0xFF8000);
        default:
            break;
        }
    }
    if (t == 0 && (c == u"6" || c == u"7"))
        return halo(10, kWhite, kBlack);
    switch (t) {
    case 0:
        return plain(false, kBlack);
    case 1:
        return plain(false, 0xB4499E);
    case 2:
        return plain(true, 0x1B0EBE);
    case 3:
        return plain(true, 0x509003);
    case 4:
        return plain(true, 0xCA0404);
    case 5:
        return plain(true, 0xFF33EB);
    case 6:
        return plain(true, 0xCA0404);
    case 7:
        return plain(true, 0xFF8000);
    default:
        return plain(false, kBlack); // 8
    }
}

RowPlan planUserRow(const UserRecord &r, const RowGeometry &g, const RowInputs &in_)
{
    RowPlan plan;
    const int W = g.listWidth;
    const int Y = in_.top;
    plan.top = Y;
    plan.selected = in_.selected;

    // 1. Background strip for the badge types that have one.
    const QString &clr = r[UserColumn::ClrType];
    if (in(clr, {u"3", u"4", u"5", u"6", u"7"}))
        plan.images.append({ImageSet::Backgrounds, clr[0].unicode() - u'3', 0, Y, W});

    // 2. A typing mark left over from before the typing timer ran is not shown.
    const bool typing = r[UserColumn::Typing] == u"1" && in_.typingFlag;

    // 3. Picture or avatar.
    const bool ignored = r[UserColumn::IdUser] != u"0";
    const QString &picture = r[UserColumn::ImageUrl];
    if (!picture.isEmpty()) {
        // A URL, "White" or an index outside 0 … pictureCount−1 draws no picture. Because the
        // picture text is not empty, the avatar is also left out in these cases.
        if (!picture.contains(u"http") && picture != u"White") {
            const auto index = smallNumber(picture);
            // The ignored mark is drawn over the picture, at the same offset an avatar would use.
            if (index && *index >= 0 && *index < in_.pictureCount) {
                plan.images.append({ImageSet::Pictures, *index, 0, Y});
                if (ignored)
                    plan.images.append({ImageSet::Avatars, kIgnoredMark, 8, Y + 8});
            }
        }
    } else if (ignored) {
        plan.images.append({ImageSet::Avatars, kIgnoredMark, 8, Y + 8});
    } else if (const auto icon = smallNumber(r[UserColumn::Icon]); icon && *icon >= 0 && *icon < kAvatarCount) {
        plan.images.append({ImageSet::Avatars, *icon, 8, Y + 8});
    }

    // 4. Separators.
    plan.images.append({ImageSet::Separator, 0, 1, Y + 41});
    // With W = 500 the lines start at x = 1, 300 and 215.
    plan.images.append({ImageSet::Separator, 0, W - 200, Y + 41});
    if (W > 430)
        plan.images.append({ImageSet::Separator, 0, 215, Y + 41});

    // 5. With a scroll bar everything on the right moves 15 pixels left.
    plan.scroll = g.scrolls();
    // The text column loses 17 pixels to the scroll bar, but the icons shift only 15. With W = 300
    // and a scroll bar, at(30) gives 255.
    plan.column0Width = plan.scroll ? W - kScrollBarWidth : W;
    const int shift = plan.scroll ? 15 : 0;
    const auto at = [&](int fromRight) { return W - fromRight - shift; };

    // 6. Badges and state icons; later ones paint over earlier ones.
    if (in(clr, {u"1", u"3", u"6", u"7"}))
        plan.images.append({ImageSet::Badges, 0, at(30), Y + 2});
    if (in(clr, {u"2", u"4", u"5"}))
        plan.images.append({ImageSet::Badges, 1, at(30), Y});
    if (typing)
        plan.images.append({ImageSet::StateIcons, IconTyping, at(58), Y + 6});
    const QString &state = r[UserColumn::IcState];
    if (in(state, {u"1", u"2", u"3", u"4", u"5", u"6"}))
        plan.images.append({ImageSet::StateIcons, 3 + (state[0].unicode() - u'0'), at(82), Y + 6});
    if (r[UserColumn::Mute] == u"1")
        plan.images.append({ImageSet::StateIcons, IconMuted, at(82), Y + 6});
    if (r[UserColumn::Cam] == u"1")
        plan.images.append({ImageSet::StateIcons, IconWebcam, at(106), Y + 6});
    const QString &mic = r[UserColumn::Mic];
    // Any other non-empty value except "0" shows the hand, including values that are not numbers.
    if (mic == u"1" || mic == u"-1")
        plan.images.append({ImageSet::StateIcons, IconMicrophone, at(130), Y + 6});
    else if (!mic.isEmpty() && mic != u"0")
        plan.images.append({ImageSet::StateIcons, IconHand, at(130), Y + 6});
    if (r[UserColumn::MuteAu] == u"1")
        plan.images.append({ImageSet::StateIcons, IconMicBanned, at(130), Y + 6});
    if (r[UserColumn::MuteCa] == u"1")
        plan.images.append({ImageSet::StateIcons, IconWebcamBanned, at(106), Y + 6});
    if (r[UserColumn::MuteTx] == u"1")
        plan.images.append({ImageSet::StateIcons, IconTextBanned, at(58), Y + 6});
    if (r[UserColumn::MutePr] == u"1")
        plan.images.append({ImageSet::StateIcons, IconPrivateBanned, at(58), Y + 6});

    // 7. Status line for the crown badges; the name moves up to make room for it. Both
    // end before the first icon of the row (or the row's end when it has none).
    int textRight = plan.column0Width - kTextGap;
    for (const ImageOp &op : plan.images)
        if (isIcon(op))
            textRight = std::min(textRight, op.x - kTextGap);
    // The width is clamped at 0 when the icons reach past kTextLeft.
    const int boxWidth = std::max(0, textRight - kTextLeft);
    const auto textOp = [&](const QString &text, int y, const NameStyle &style) {
        return TextOp{elideText(text, boxWidth, style, in_.measure), kTextLeft, y, style, boxWidth, false};
    };
    int nameY = Y + 12;
    // The crown badges "2", "4" and "5" get an 8-point grey status line at Y + 25, prefixed with a
    // space, and the name moves up to Y + 5.
    if (in(clr, {u"2", u"4", u"5"})) {
        plan.statusLine = textOp(QStringLiteral(" ") + r[UserColumn::TxState], Y + 25, {false, 8, false, 0, kGrey});
        nameY = Y + 5;
    }

    // 8. The name in its rank style.
    if (const auto style = nameStyleFor(r[UserColumn::Type], clr))
        plan.name = textOp(r[UserColumn::Nickname], nameY, *style);

    // A right-to-left row is the mirror image across the visible width.
    if (g.rightToLeft) {
        // Images and text boxes are mirrored across the visible width, not W. Backgrounds keep x =
        // 0 and their stretch to W. With V = 300, an avatar at x = 8 (width 26) moves to 266, and
        // a text box at 42 (width 224) moves to 34.
        const int V = plan.column0Width;
        for (ImageOp &op : plan.images)
            if (op.set != ImageSet::Backgrounds)
                op.x = V - op.x - imageWidth(op);
        for (std::optional<TextOp> *text : {&plan.statusLine, &plan.name})
            if (*text) {
                (*text)->x = V - (*text)->x - (*text)->width;
                (*text)->alignRight = true;
            }
    }
    return plan;
}

} // namespace tarnelo::room
