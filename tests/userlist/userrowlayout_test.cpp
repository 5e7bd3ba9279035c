#include "room/userrowlayout.h"
#include "userfixtures.h"

#include <gtest/gtest.h>
#include <random>

using namespace tarnelo::room;
using tarnelo::test::user;

namespace {

RowGeometry fits(int width = 300)
{
    return {width, 600, 3};
} // 3 × 42 < 600: no scroll bar
RowGeometry scrolls(int width = 300)
{
    return {width, 600, 15};
} // 15 × 42 > 600

QList<ImageOp> imagesOf(const RowPlan &plan, ImageSet set)
{
    QList<ImageOp> out;
    for (const ImageOp &op : plan.images)
        if (op.set == set)
            out.append(op);
    return out;
}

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
    const auto halo = [](int pt, quint32 h, quint32 text) { return NameStyle{true, pt, true, h, text}; };
    const auto plain = [](bool bold, quint32 text) { return NameStyle{false, 10, bold, 0, text}; };
    const quint32 Y = 0xFFF369, W = 0xFFFFFF;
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
            const ImageOp expected{c.set, c.index, 300 - c.fromRight - (scroll ? 15 : 0), 84 + c.dy};
            EXPECT_TRUE(plan.images.contains(expected))
                << userColumnName(col(c.column)).toStdString() << "=" << c.value << " scroll " << scroll;
            EXPECT_EQ(plan.column0Width, scroll ? 283 : 300);
        }
    }
    // Typing shows only while the list's typing flag is on.
    const UserRecord typing = user(QStringLiteral("t"), {{UserColumn::Typing, QStringLiteral("1")}});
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
    EXPECT_EQ(order,
              (QList<int>{IconTyping, 5, IconMuted, IconHand, IconMicBanned, IconTextBanned, IconPrivateBanned}));
}

TEST(UserRowLayout, PictureAvatarAndIgnoredMark)
{
    const auto pictures = [](const RowPlan &plan) {
        QList<ImageOp> out = imagesOf(plan, ImageSet::Pictures);
        out += imagesOf(plan, ImageSet::Avatars);
        return out;
    };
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
    EXPECT_TRUE(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("White")}})).isEmpty());
    // A downloaded picture at (0, Y), the ignored mark over it.
    EXPECT_EQ(pictures(plan({{UserColumn::ImageUrl, QStringLiteral("2")}})),
              (QList<ImageOp>{{ImageSet::Pictures, 2, 0, 42}}));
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
            EXPECT_EQ(bk.first(), (ImageOp{ImageSet::Backgrounds, c - 3, 0, 0, 320}));
            EXPECT_EQ(p.images.first(), bk.first()); // drawn first, under everything
        } else {
            EXPECT_TRUE(bk.isEmpty()) << c;
        }
        // The status line exactly for the crown badges, with the name moved up.
        const bool crown = c == 2 || c == 4 || c == 5;
        EXPECT_EQ(p.statusLine.has_value(), crown) << c;
        ASSERT_TRUE(p.name.has_value());
        EXPECT_EQ(p.name->y, crown ? 5 : 12);
        EXPECT_EQ(p.name->x, 42);
    }
    const RowPlan crowned = planUserRow(user(QStringLiteral("n"), {{UserColumn::ClrType, QStringLiteral("4")},
                                                                   {UserColumn::TxState, QStringLiteral("busy day")}}),
                                        fits(), {84, false, true, 0});
    ASSERT_TRUE(crowned.statusLine.has_value());
    EXPECT_EQ(crowned.statusLine->text, QStringLiteral(" busy day"));
    EXPECT_EQ(crowned.statusLine->x, 42);
    EXPECT_EQ(crowned.statusLine->y, 84 + 25);
    EXPECT_EQ(crowned.statusLine->style, (NameStyle{false, 8, false, 0, 0x808080}));

    // Two separators, a third in the middle on a wide list.
    const auto separators = [](int width) {
        return imagesOf(planUserRow(user(QStringLiteral("n")), fits(width), {10, false, true, 0}), ImageSet::Separator);
    };
    EXPECT_EQ(separators(430), (QList<ImageOp>{{ImageSet::Separator, 0, 1, 51}, {ImageSet::Separator, 0, 230, 51}}));
    EXPECT_EQ(separators(431), (QList<ImageOp>{{ImageSet::Separator, 0, 1, 51},
                                               {ImageSet::Separator, 0, 231, 51},
                                               {ImageSet::Separator, 0, 215, 51}}));
}

TEST(UserRowLayout, ScrollBarShowsWhenTheRowsDoNotFit)
{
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
    std::mt19937 rng(3);
    const auto pick = [&] { return values.at(static_cast<int>(rng() % static_cast<unsigned>(values.size()))); };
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
        const RowPlan plan =
            planUserRow(r, {300, 400, static_cast<int>(rng() % 20)}, {0, false, rng() % 2 == 0, pictureCount});
        for (const ImageOp &op : plan.images) {
            ASSERT_GE(op.index, 0) << trial;
            ASSERT_LT(op.index, limit(op.set, pictureCount)) << trial;
        }
        const QString &type = r[UserColumn::Type];
        const bool rankShown = type.size() == 1 && type[0] >= u'0' && type[0] <= u'8';
        ASSERT_EQ(plan.name.has_value(), rankShown) << type.toStdString();
    }
}
