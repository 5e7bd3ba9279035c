/*
 * Tests the pure row-layout functions, with no widget involved. planUserRow takes a UserRecord, a
 * RowGeometry (width, height, row count, optional right-to-left flag) and a brace-initialised
 * option set. The option set's first field is the row's top y, its third the typing flag, its
 * fourth the number of stored pictures and its optional fifth a text measure. From these it
 * returns a RowPlan: ImageOps in draw order plus optional name and status-line TextOps. The tests
 * also cover nameStyleFor's rank and badge table, elideText's cutting, RowGeometry::scrolls, a
 * seeded fuzz over random records, and the no-overlap and mirror rules. A fixed
 * 8-pixel-per-character measure makes every text width predictable.
 */
#include "room/userrowlayout.h"
#include "userfixtures.h"

#include <gtest/gtest.h>
#include <random>

using namespace tarnelo::room;
using tarnelo::test::user;

namespace {

// RowGeometry is {width, height, row count}; three 42-high rows need 126 of the 600 pixels, so
// planUserRow plans without a scroll bar.
RowGeometry fits(int width = 300)
{
    return {width, 600, 3};
} // 3 × 42 < 600: no scroll bar
// Fifteen rows need 630 pixels, more than 600, so the plan reserves room for the scroll bar.
RowGeometry scrolls(int width = 300)
{
    return {width, 600, 15};
} // 15 × 42 > 600

// Keeps the plan's order, so a comparison also checks the order in which the images are drawn.
QList<ImageOp> imagesOf(const RowPlan &plan, ImageSet set)
{
    QList<ImageOp> out;
    for (const ImageOp &op : plan.images)
        if (op.set == set)
            out.append(op);
    return out;
}

// Returns the first state-icon operation with that index, or nullopt when the plan draws none.
std::optional<ImageOp> stateIcon(const RowPlan &plan, int icon)
{
    for (const ImageOp &op : plan.images)
        if (op.set == ImageSet::StateIcons && op.index == icon)
            return op;
    return std::nullopt;
}

} // namespace

TEST(UserRowLayout, NameStyleTable)
{
    struct Case {
        const char *t;
        const char *c;
        std::optional<NameStyle> style;
    };
    // The two builders show NameStyle's field order: halo flag, point size, bold, halo colour,
    // text colour. Halo names are always bold, and plain names are always 10 point with no halo
    // colour.
    const auto halo = [](int pt, quint32 h, quint32 text) { return NameStyle{true, pt, true, h, text}; };
    const auto plain = [](bool bold, quint32 text) { return NameStyle{false, 10, bold, 0, text}; };
    const quint32 Y = 0xFFF369, W = 0xFFFFFF;
    // Badge 5 gives a yellow halo to every rank but 6, at 11 points for ranks 0 and 8 and 10
    // points for the rest. Badge 4 gives a white 11-point halo only to ranks 0, 4, 5, 7 and 8.
    // Badges 6 and 7 give a white 10-point halo only to rank 0. Every other pair falls back to the
    // rank's plain colour.
    const std::vector<Case> cases = {
        {"0", "5", halo(11, Y, 0x000000)},
        {"1", "5", halo(10, Y, 0xB4499E)},
        {"2", "5", halo(10, Y, 0x1B0EBE)},
        {"3", "5", halo(10, Y, 0x509003)},
        {"4", "5", halo(10, Y, 0xCA0404)},
        {"5", "5", halo(10, Y, 0xFF33EB)},
        {"7", "5", halo(10, Y, 0xFF8000)},
        {"8", "5", halo(11, Y, 0x000000)},
        // Rank 6 has no halo line: plain bold red whatever the badge.
        {"6", "5", plain(true, 0xCA0404)},
        {"6", "4", plain(true, 0xCA0404)},
        {"6", "0", plain(true, 0xCA0404)},
        {"0", "4", halo(11, W, 0x000000)},
        {"8", "4", halo(11, W, 0x000000)},
        {"4", "4", halo(11, W, 0xCA0404)},
        {"5", "4", halo(11, W, 0xFF33EB)},
        {"7", "4", halo(11, W, 0xFF8000)},
        // Ranks 1 to 3 with badge 4 fall through to their plain style.
        {"1", "4", plain(false, 0xB4499E)},
        {"2", "4", plain(true, 0x1B0EBE)},
        {"3", "4", plain(true, 0x509003)},
        {"0", "6", halo(10, W, 0x000000)},
        {"0", "7", halo(10, W, 0x000000)},
        {"1", "6", plain(false, 0xB4499E)},
        {"0", "0", plain(false, 0x000000)},
        {"0", "3", plain(false, 0x000000)},
        {"1", "1", plain(false, 0xB4499E)},
        {"2", "2", plain(true, 0x1B0EBE)},
        {"3", "7", plain(true, 0x509003)},
        {"4", "0", plain(true, 0xCA0404)},
        {"5", "1", plain(true, 0xFF33EB)},
        {"7", "3", plain(true, 0xFF8000)},
        {"8", "0", plain(false, 0x000000)},
        {"8", "6", plain(false, 0x000000)},
        // Ranks outside 0…8 draw no name.
        {"9", "0", std::nullopt},
        {"9", "5", std::nullopt},
        {"-1", "0", std::nullopt},
        {"", "0", std::nullopt},
        {"10", "0", std::nullopt},
        {"x", "5", std::nullopt},
    };
    // Type and badge arrive as text, so empty, negative, two-digit and non-numeric ranks go
    // through the same parsing as real records.
    for (const Case &c : cases)
        EXPECT_EQ(nameStyleFor(QString::fromLatin1(c.t), QString::fromLatin1(c.c)), c.style)
            << "rank " << c.t << " badge " << c.c;
}

TEST(UserRowLayout, BadgesAndStateIconsMoveLeftWithTheScrollBar)
{
    // Every icon on, one at a time, at both layouts: x from the right edge, y from the top.
    struct Case {
        UserColumn column;
        const char *value;
        ImageSet set;
        int index;
        int fromRight;
        int dy;
    };
    // Each case is {column, value, image set, index, offset from the right edge, offset from the
    // row's top}. Different columns share a slot: status and mute sit at 82, camera and camera ban
    // at 106, microphone and microphone ban at 130, text and private ban at 58.
    const std::vector<Case> cases = {
        {UserColumn::ClrType, "1", ImageSet::Badges, 0, 30, 2},
        {UserColumn::ClrType, "6", ImageSet::Badges, 0, 30, 2},
        {UserColumn::ClrType, "2", ImageSet::Badges, 1, 30, 0},
        {UserColumn::ClrType, "5", ImageSet::Badges, 1, 30, 0},
        {UserColumn::IcState, "1", ImageSet::StateIcons, IconAway, 82, 6},
        {UserColumn::IcState, "6", ImageSet::StateIcons, 9, 82, 6},
        {UserColumn::Mute, "1", ImageSet::StateIcons, IconMuted, 82, 6},
        {UserColumn::Cam, "1", ImageSet::StateIcons, IconWebcam, 106, 6},
        {UserColumn::Mic, "1", ImageSet::StateIcons, IconMicrophone, 130, 6},
        {UserColumn::Mic, "-1", ImageSet::StateIcons, IconMicrophone, 130, 6},
        {UserColumn::Mic, "2", ImageSet::StateIcons, IconHand, 130, 6},
        {UserColumn::Mic, "14", ImageSet::StateIcons, IconHand, 130, 6},
        {UserColumn::MuteAu, "1", ImageSet::StateIcons, IconMicBanned, 130, 6},
        {UserColumn::MuteCa, "1", ImageSet::StateIcons, IconWebcamBanned, 106, 6},
        {UserColumn::MuteTx, "1", ImageSet::StateIcons, IconTextBanned, 58, 6},
        {UserColumn::MutePr, "1", ImageSet::StateIcons, IconPrivateBanned, 58, 6},
    };
    for (const Case &c : cases) {
        const UserRecord r = user(QStringLiteral("n"), {{c.column, QString::fromLatin1(c.value)}});
        for (const bool scroll : {false, true}) {
            const RowPlan plan = planUserRow(r, scroll ? scrolls() : fits(), {84, false, true, 0});
            // Example: Cam "1" with the scroll bar at row top 84 gives x = 300 − 106 − 15 = 179
            // and y = 84 + 6 = 90.
            const ImageOp expected{c.set, c.index, 300 - c.fromRight - (scroll ? 15 : 0), 84 + c.dy};
            EXPECT_TRUE(plan.images.contains(expected))
                << userColumnName(col(c.column)).toStdString() << "=" << c.value << " scroll " << scroll;
            // The column narrows to 283 with the scroll bar, while the icons move only 15 to the
            // left.
            EXPECT_EQ(plan.column0Width, scroll ? 283 : 300);
        }
    }
    // Typing shows only while the list's typing flag is on.
    const UserRecord typing = user(QStringLiteral("t"), {{UserColumn::Typing, QStringLiteral("1")}});
    // Typing shares the 58 slot: 300 − 58 = 242, at y 6 for row top 0.
    EXPECT_EQ(stateIcon(planUserRow(typing, fits(), {0, false, true, 0}), IconTyping),
              (ImageOp{ImageSet::StateIcons, IconTyping, 242, 6}));
    EXPECT_EQ(stateIcon(planUserRow(typing, fits(), {0, false, false, 0}), IconTyping), std::nullopt);
    // Nothing set, no icon; status "0" is Available (no icon).
    const RowPlan quiet = planUserRow(user(QStringLiteral("q")), fits(), {0, false, true, 0});
    EXPECT_TRUE(imagesOf(quiet, ImageSet::StateIcons).isEmpty());
    EXPECT_TRUE(imagesOf(quiet, ImageSet::Badges).isEmpty());
}

TEST(UserRowLayout, LaterIconsPaintOverEarlierOnesAtTheSamePlace)
{
    // Seven flags that overlap in slots are set at once. The draw order is fixed, so where two
    // icons share a slot, the later one covers the earlier one.
    const UserRecord r = user(QStringLiteral("n"), {{UserColumn::IcState, QStringLiteral("2")},
                                                    {UserColumn::Mute, QStringLiteral("1")},
                                                    {UserColumn::Mic, QStringLiteral("3")},
                                                    {UserColumn::MuteAu, QStringLiteral("1")},
                                                    {UserColumn::Typing, QStringLiteral("1")},
                                                    {UserColumn::MuteTx, QStringLiteral("1")},
                                                    {UserColumn::MutePr, QStringLiteral("1")}});
    const RowPlan plan = planUserRow(r, fits(), {0, false, true, 0});
    QList<int> order;
    for (const ImageOp &op : imagesOf(plan, ImageSet::StateIcons))
        order.append(op.index);
    // Status "2" plans index 5, listed right after typing. The microphone value 3 plans the hand,
    // and the microphone ban is drawn after it.
    EXPECT_EQ(order,
              (QList<int>{IconTyping, 5, IconMuted, IconHand, IconMicBanned, IconTextBanned, IconPrivateBanned}));
}

TEST(UserRowLayout, PictureAvatarAndIgnoredMark)
{
    // Joins downloaded pictures and avatars, the two sets that can fill the avatar slot, in that
    // order.
    const auto pictures = [](const RowPlan &plan) {
        QList<ImageOp> out = imagesOf(plan, ImageSet::Pictures);
        out += imagesOf(plan, ImageSet::Avatars);
        return out;
    };
    // Row top 42 and three stored pictures by default, so ImageUrl indices 0 to 2 count as
    // drawable.
    const auto plan = [](std::initializer_list<std::pair<UserColumn, QString>> changes, int pictureCount = 3) {
        return planUserRow(user(QStringLiteral("n"), changes), fits(), {42, false, true, pictureCount});
    };
    // Avatar at (8, Y + 8).
    EXPECT_EQ(pictures(plan({{UserColumn::Icon, QStringLiteral("17")}})),
              (QList<ImageOp>{{ImageSet::Avatars, 17, 8, 50}}));
    // Ignored: the prohibition sign instead of the avatar.
    EXPECT_EQ(pictures(plan({{UserColumn::Icon, QStringLiteral("17")}, {UserColumn::IdUser, QStringLiteral("1")}})),
              (QList<ImageOp>{{ImageSet::Avatars, kIgnoredMark, 8, 50}}));
    // An address not yet downloaded, or queued: neither picture nor avatar.
    EXPECT_TRUE(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("http://h/a.png")}})).isEmpty());
    // A non-numeric address, or the pending marker "White", draws neither a picture nor an avatar,
    // leaving the slot blank until the download ends.
    EXPECT_TRUE(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("White")}})).isEmpty());
    // A downloaded picture at (0, Y), the ignored mark over it.
    EXPECT_EQ(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("2")}})),
              (QList<ImageOp>{{ImageSet::Pictures, 2, 0, 42}}));
    // A downloaded picture fills the slot from (0, 42), and for an ignored user the mark is still
    // drawn on top at the avatar position.
    EXPECT_EQ(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("2")}, {UserColumn::IdUser, QStringLiteral("1")}})),
              (QList<ImageOp>{{ImageSet::Pictures, 2, 0, 42}, {ImageSet::Avatars, kIgnoredMark, 8, 50}}));
    // Values that cannot be drawn leave out only their picture; the name still shows.
    for (const auto &bad :
         {std::pair{UserColumn::Icon, QStringLiteral("x")}, std::pair{UserColumn::Icon, QStringLiteral("57")},
          std::pair{UserColumn::Icon, QStringLiteral("-1")}, std::pair{UserColumn::ImageUrl, QStringLiteral("3")},
          std::pair{UserColumn::ImageUrl, QStringLiteral("abc")}}) {
        const RowPlan p = plan({bad});
        EXPECT_TRUE(pictures(p).isEmpty()) << bad.second.toStdString();
        ASSERT_TRUE(p.name.has_value());
        EXPECT_EQ(p.name->text, QStringLiteral("n"));
    }
}

TEST(UserRowLayout, BackgroundsSeparatorsAndText)
{
    // Badge types 3…7 have a background strip stretched to the list width.
    for (int c = 0; c <= 7; ++c) {
        const RowPlan p = planUserRow(user(QStringLiteral("n"), {{UserColumn::ClrType, QString::number(c)}}), fits(320),
                                      {0, false, true, 0});
        const QList<ImageOp> bk = imagesOf(p, ImageSet::Backgrounds);
        if (c >= 3) {
            ASSERT_EQ(bk.size(), 1) << c;
            // The strip's fifth field is the width to draw it at, here the full 320, and its index
            // is the badge − 3, so badge 3 uses strip 0.
            EXPECT_EQ(bk.first(), (ImageOp{ImageSet::Backgrounds, c - 3, 0, 0, 320}));
            EXPECT_EQ(p.images.first(), bk.first()); // drawn first, under everything
        } else {
            EXPECT_TRUE(bk.isEmpty()) << c;
        }
        // The status line exactly for the crown badges, with the name moved up.
        const bool crown = c == 2 || c == 4 || c == 5;
        EXPECT_EQ(p.statusLine.has_value(), crown) << c;
        ASSERT_TRUE(p.name.has_value());
        // Crown rows move the name up to y 5 to make room for the status line; every other row
        // centres it at y 12.
        EXPECT_EQ(p.name->y, crown ? 5 : 12);
        EXPECT_EQ(p.name->x, 42);
    }
    const RowPlan crowned = planUserRow(user(QStringLiteral("n"), {{UserColumn::ClrType, QStringLiteral("4")},
                                                                   {UserColumn::TxState, QStringLiteral("busy day")}}),
                                        fits(), {84, false, true, 0});
    ASSERT_TRUE(crowned.statusLine.has_value());
    // The status text is drawn with one leading space added.
    EXPECT_EQ(crowned.statusLine->text, QStringLiteral(" busy day"));
    EXPECT_EQ(crowned.statusLine->x, 42);
    // The status line sits 25 below the row's top, in grey 8-point text with no halo and no bold.
    EXPECT_EQ(crowned.statusLine->y, 84 + 25);
    EXPECT_EQ(crowned.statusLine->style, (NameStyle{false, 8, false, 0, 0x808080}));

    // Two separators, a third in the middle on a wide list.
    const auto separators = [](int width) {
        return imagesOf(planUserRow(user(QStringLiteral("n")), fits(width), {10, false, true, 0}), ImageSet::Separator);
    };
    // At 430 wide there are two separators, at x 1 and x 230. One pixel wider, the second moves to
    // 231, and a third is added at x 215, after the other two.
    EXPECT_EQ(separators(430), (QList<ImageOp>{{ImageSet::Separator, 0, 1, 51}, {ImageSet::Separator, 0, 230, 51}}));
    EXPECT_EQ(separators(431), (QList<ImageOp>{{ImageSet::Separator, 0, 1, 51},
                                               {ImageSet::Separator, 0, 231, 51},
                                               {ImageSet::Separator, 0, 215, 51}}));
}

TEST(UserRowLayout, ScrollBarShowsWhenTheRowsDoNotFit)
{
    // A list scrolls when rows × 42 exceed the height: 10 × 42 = 420 fits into 420 exactly, while
    // 11 rows, or one pixel less height, do not.
    EXPECT_FALSE((RowGeometry{300, 420, 10}).scrolls()); // exactly fits
    EXPECT_TRUE((RowGeometry{300, 420, 11}).scrolls());
    EXPECT_TRUE((RowGeometry{300, 419, 10}).scrolls());
}

TEST(UserRowLayout, AnyRecordFromTheWireGivesADrawablePlan)
{
    // Records are other clients' words: whatever they hold, every picture the plan asks
    // for exists, and the name shows exactly for ranks 0 to 8.
    const QStringList values = {"",           "0",     "1",        "2",  "3",  "5",      "6",
                                "7",          "8",     "9",        "-1", "56", "57",     "999999999999",
                                "x",          "White", "http://h", " 1", "1 ", "\u0663", "2147483648",
                                "-2147483649"};
    // A fixed seed makes all 20000 records the same on every run, so a failing trial number can be
    // rerun.
    std::mt19937 rng(3);
    const auto pick = [&] { return values.at(static_cast<int>(rng() % static_cast<unsigned>(values.size()))); };
    // The number of pictures in each set, matching the fixture sizes of the view test. A set not
    // listed reaches the return of 0, which fails every index check.
    const auto limit = [](ImageSet set, int pictureCount) {
        switch (set) {
        case ImageSet::Avatars:
            return kAvatarCount;
        case ImageSet::StateIcons:
            return kStateIconCount;
        case ImageSet::Badges:
            return 2;
        case ImageSet::Backgrounds:
            return kBackgroundCount;
        case ImageSet::Separator:
            return 1;
        case ImageSet::Pictures:
            return pictureCount;
        }
        return 0;
    };
    for (int trial = 0; trial < 20000; ++trial) {
        UserRecord r;
        for (int c = 0; c < kUserColumnCount; ++c)
            r.at(c) = pick();
        const int pictureCount = static_cast<int>(rng() % 4);
        // Row counts from 0 to 19 in a 400-high list cover both layouts (10 rows is the largest
        // count that fits); the typing flag is on half the time.
        const RowPlan plan =
            planUserRow(r, {300, 400, static_cast<int>(rng() % 20)}, {0, false, rng() % 2 == 0, pictureCount});
        for (const ImageOp &op : plan.images) {
            ASSERT_GE(op.index, 0) << trial;
            ASSERT_LT(op.index, limit(op.set, pictureCount)) << trial;
        }
        const QString &type = r[UserColumn::Type];
        // The name is shown exactly when Type is a single character from '0' to '8', so " 1", "1
        // ", "-1" and "10" must all plan no name.
        const bool rankShown = type.size() == 1 && type[0] >= u'0' && type[0] <= u'8';
        ASSERT_EQ(plan.name.has_value(), rankShown) << type.toStdString();
    }
}

namespace {

// A font where every character is 8 pixels wide (the ellipsis too).
int eightEach(const QString &text, const NameStyle &)
{
    // Counts UTF-16 units, so an emoji made of a surrogate pair measures 16 and an accent written
    // as a combining mark adds its own 8.
    return static_cast<int>(text.size()) * 8;
}

struct Span {
    // Half-open, so two spans that only touch at an edge do not overlap.
    int left, right; // [left, right)
};
Span spanOf(const ImageOp &op)
{
    // imageWidth gives the drawn width, including a stretched strip's full row width.
    return {op.x, op.x + imageWidth(op)};
}
Span spanOf(const TextOp &t)
{
    return {t.x, t.x + t.width};
}
bool overlaps(Span a, Span b)
{
    return a.left < b.right && b.left < a.right;
}
bool isIconOp(const ImageOp &op)
{
    return op.set == ImageSet::Badges || op.set == ImageSet::StateIcons;
}

} // namespace

TEST(UserRowLayout, LongTextsAreCutWithAnEllipsisBetweenWholeCharacters)
{
    struct Case {
        const char *what;
        QString text;
        int width;
        QString expected;
    };
    const QString e = kEllipsis;
    // Each expected result is the longest prefix that still fits together with the 8-pixel
    // ellipsis. For example, at width 48 the text gets 6 units: "Alexa…". "Abc   " plus the
    // ellipsis would also fit, but the trailing spaces are dropped, giving "Abc…".
    const std::vector<Case> cases = {
        {"fits", QStringLiteral("Sara"), 40, QStringLiteral("Sara")},
        {"fits exactly", QStringLiteral("Sara"), 32, QStringLiteral("Sara")},
        {"one pixel short", QStringLiteral("Sara"), 31, QStringLiteral("Sa") + e},
        {"long", QStringLiteral("Alexandrina"), 48, QStringLiteral("Alexa") + e},
        {"no space before the ellipsis", QStringLiteral("Abc   defghij"), 48, QStringLiteral("Abc") + e},
        {"only the ellipsis fits", QStringLiteral("Sara"), 8, e},
        {"not even the ellipsis", QStringLiteral("Sara"), 7, QString()},
        {"empty", QString(), 0, QString()},
        // U+1F600 is two UTF-16 units: never cut in half.
        {"surrogate pair", QStringLiteral("ab\U0001F600cd"), 32, QStringLiteral("ab") + e},
        // A letter with its mark stays whole.
        {"combining accent", QStringLiteral("abe\u0301cd"), 32, QStringLiteral("ab") + e},
        {"Arabic vowel marks", QStringLiteral("\u0645\u064E\u0631\u0652\u064A\u064E\u0645"), 32,
         QStringLiteral("\u0645\u064E") + e},
    };
    for (const Case &c : cases)
        EXPECT_EQ(elideText(c.text, c.width, {}, eightEach), c.expected) << c.what;
    // Without a measure the text stays as it is (the box still clips it).
    EXPECT_EQ(elideText(QStringLiteral("Alexandrina"), 8, {}, {}), QStringLiteral("Alexandrina"));
}

TEST(UserRowLayout, NamesAndStatusLinesNeverRunUnderIconsInEitherDirection)
{
    using Changes = std::vector<std::pair<UserColumn, QString>>;
    struct Icons {
        const char *what;
        Changes changes;
        // The value is the first icon's offset from the right edge, or 0 when there are none and
        // the text may run to the row's end. The crown case ends at the webcam's 106 even though
        // its badge sits further right, at 30.
        int firstIconFromRight; // where the text must end, from the right (no scroll bar)
    };
    const std::vector<Icons> iconSets = {
        {"no icons", {}, 0},
        {"badge", {{UserColumn::ClrType, QStringLiteral("1")}}, 30},
        {"typing", {{UserColumn::Typing, QStringLiteral("1")}}, 58},
        {"crown with status line",
         {{UserColumn::ClrType, QStringLiteral("4")},
          {UserColumn::Type, QStringLiteral("4")},
          {UserColumn::TxState, QStringLiteral("a very long status text that never ends")},
          {UserColumn::Cam, QStringLiteral("1")}},
         106},
        {"every icon",
         {{UserColumn::ClrType, QStringLiteral("2")},
          {UserColumn::IcState, QStringLiteral("2")},
          {UserColumn::Cam, QStringLiteral("1")},
          {UserColumn::Mic, QStringLiteral("3")},
          {UserColumn::MutePr, QStringLiteral("1")}},
         130},
    };
    const QStringList names = {QStringLiteral("Sami"), QString(40, QLatin1Char('W')),
                               QStringLiteral("\u0639\u0628\u062F\u0627\u0644\u0644\u0647 \u0628\u0646 "
                                              "\u0639\u0628\u062F\u0627\u0644\u0631\u062D\u0645\u0646")};
    // Five icon sets × three names × three widths × two layouts × two directions give 180 plans,
    // each checked separately.
    for (const Icons &icons : iconSets)
        for (const QString &name : names)
            for (const int width : {292, 360, 450})
                for (const bool scroll : {false, true})
                    for (const bool rtl : {false, true}) {
                        UserRecord r = user(name);
                        for (const auto &[column, value] : icons.changes)
                            r[column] = value;
                        const RowGeometry g{width, 600, scroll ? 15 : 3, rtl};
                        // eightEach stands in for the font, so the text widths and cut points in
                        // the checks can be computed exactly.
                        const RowPlan plan = planUserRow(r, g, {0, false, true, 0, eightEach});
                        const std::string where = std::string(icons.what) + " / " + name.toStdString() + " / " +
                                                  std::to_string(width) + (scroll ? " scroll" : "") +
                                                  (rtl ? " rtl" : " ltr");
                        const int V = plan.column0Width;
                        ASSERT_TRUE(plan.name.has_value()) << where;
                        std::vector<TextOp> texts = {*plan.name};
                        if (plan.statusLine)
                            texts.push_back(*plan.statusLine);
                        for (const TextOp &t : texts) {
                            EXPECT_LE(eightEach(t.text, t.style), t.width) << where;
                            EXPECT_EQ(t.alignRight, rtl) << where;
                            // Clear of the avatar, inside the row.
                            EXPECT_EQ(rtl ? V - (t.x + t.width) : t.x, kTextLeft) << where;
                            // The box runs up to the first icon, less the gap.
                            const int shift = scroll ? 15 : 0;
                            // Example: a badge at 292 wide with a scroll bar gives end = 292 − 30
                            // − 15 = 247, and a box width of 247 − kTextGap − kTextLeft.
                            const int end = icons.firstIconFromRight ? width - icons.firstIconFromRight - shift
                                                                     : V; // the row's end
                            EXPECT_EQ(t.width, end - kTextGap - kTextLeft) << where;
                            for (const ImageOp &op : plan.images) {
                                if (isIconOp(op)) {
                                    EXPECT_FALSE(overlaps(spanOf(op), spanOf(t))) << where << " icon " << op.index;
                                }
                            }
                        }
                        // A name that does not fit ends in the ellipsis; one that fits is whole.
                        if (eightEach(name, {}) <= plan.name->width) {
                            EXPECT_EQ(plan.name->text, name) << where;
                        } else {
                            ASSERT_TRUE(plan.name->text.endsWith(kEllipsis)) << where;
                            EXPECT_TRUE(name.startsWith(plan.name->text.chopped(1))) << where;
                            EXPECT_GT(plan.name->text.size(), 1) << where;
                        }
                    }
}

TEST(UserRowLayout, ARightToLeftRowIsTheMirrorImage)
{
    // Badge 3 adds a strip, so the mirror check covers both stretched and fixed-width images.
    const UserRecord r = user(QStringLiteral("Sami"), {{UserColumn::ClrType, QStringLiteral("3")},
                                                       {UserColumn::Icon, QStringLiteral("9")},
                                                       {UserColumn::Cam, QStringLiteral("1")},
                                                       {UserColumn::Mic, QStringLiteral("1")},
                                                       {UserColumn::Typing, QStringLiteral("1")}});
    for (const bool scroll : {false, true}) {
        const RowGeometry ltrGeometry{300, 600, scroll ? 15 : 3, false};
        RowGeometry rtlGeometry = ltrGeometry;
        rtlGeometry.rightToLeft = true;
        const RowPlan ltr = planUserRow(r, ltrGeometry, {42, false, true, 0, eightEach});
        const RowPlan rtl = planUserRow(r, rtlGeometry, {42, false, true, 0, eightEach});
        const int V = ltr.column0Width;
        // The plans list the same images in the same order. Each image keeps its set, index and y,
        // and x becomes V − x − width. The strip is the exception: it spans the whole column, so
        // it stays at its own x.
        ASSERT_EQ(rtl.images.size(), ltr.images.size());
        for (qsizetype i = 0; i < ltr.images.size(); ++i) {
            const ImageOp &a = ltr.images[i];
            const ImageOp &b = rtl.images[i];
            EXPECT_EQ(b.set, a.set);
            EXPECT_EQ(b.index, a.index);
            EXPECT_EQ(b.y, a.y);
            // The strip is a picture of its own and keeps its side.
            EXPECT_EQ(b.x, a.set == ImageSet::Backgrounds ? a.x : V - a.x - imageWidth(a)) << i;
        }
        // The name box is mirrored about the column the same way, and the text is unchanged, so
        // elision does not depend on direction.
        EXPECT_EQ(rtl.name->x, V - ltr.name->x - ltr.name->width);
        EXPECT_EQ(rtl.name->width, ltr.name->width);
        EXPECT_EQ(rtl.name->text, ltr.name->text);
    }
    // Where things land without a scroll bar, 300 wide: the avatar on the right, the
    // badge and icons on the left.
    const RowPlan rtl = planUserRow(r, {300, 600, 3, true}, {0, false, true, 0, eightEach});
    // With the full 300 width the avatar lands at 300 − 8 − 26 = 266, the badge at 30 − 24 = 6,
    // and the microphone at 130 − 24 = 106.
    EXPECT_TRUE(rtl.images.contains((ImageOp{ImageSet::Avatars, 9, 300 - 8 - 26, 8})));
    EXPECT_TRUE(rtl.images.contains((ImageOp{ImageSet::Badges, 0, 30 - 24, 2})));
    EXPECT_TRUE(rtl.images.contains((ImageOp{ImageSet::StateIcons, IconMicrophone, 130 - 24, 6})));
    // In right-to-left mode the box ends kTextLeft short of the right edge, leaving the avatar's
    // margin free.
    EXPECT_EQ(rtl.name->x + rtl.name->width, 300 - kTextLeft);
}
