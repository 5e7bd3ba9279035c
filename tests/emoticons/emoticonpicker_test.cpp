// The picker's pages, codes and recent picks, without its window.

#include <gtest/gtest.h>

#include "room/emoticonpicker.h"
#include "room/emoticons.h"
#include "room/roomsettings.h"
#include "session/keystore.h"
#include "session/usersettings.h"
#include "testenv.h"


using namespace tarnelo;
using namespace tarnelo::room;

namespace {

TEST(PickerPages, FourPagesOfFortyEightHoldPictures1To192)
{
    // Page p starts at 1 + 48 × p: 1, 49, 97 and 145; the last page ends at 145 + 47 = 192, and
    // each page's group equals its index.
    const std::vector<PickerPage> &pages = pickerPages();
    ASSERT_EQ(pages.size(), 4u);
    const int firsts[] = {1, 49, 97, 145};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(pages[size_t(p)].first, firsts[p]) << p;
        EXPECT_EQ(pages[size_t(p)].count(), 48) << p;
        EXPECT_EQ(pages[size_t(p)].group, p) << p;
    }
    EXPECT_EQ(pages.back().last, 192);
}

TEST(PickerPages, TabsFollowTheFirstFourGroupSettings)
{
    struct Case {
        std::array<const char *, 5> groups;
        std::vector<bool> visible;
        std::optional<int> first;
    };
    const Case cases[] = {
        {{"1", "1", "1", "1", "1"}, {true, true, true, true}, 0},
        {{"0", "1", "1", "1", "1"}, {false, true, true, true}, 1}, // opens on page 2
        {{"1", "1", "1", "0", "0"}, {true, true, true, false}, 0},
        {{"0", "0", "0", "0", "1"}, {false, false, false, false}, std::nullopt}, // group 5 shows no tab
        {{"0", "0", "0", "0", "0"}, {false, false, false, false}, std::nullopt},
        {{"", "", "", "", ""}, {true, true, true, true}, 0}, // before the settings came
    };
    for (const Case &c : cases) {
        // Maps a settings line number to the case's five group switches by its offset from
        // kEmoticonGroup1; lines outside the five read as empty.
        const auto setting = [&c](int line) {
            const int g = line - kEmoticonGroup1;
            return g >= 0 && g < 5 ? QString::fromLatin1(c.groups[static_cast<std::size_t>(g)]) : QString();
        };
        // Only the first four groups give tabs; an empty value counts as shown, and
        // firstVisiblePage gives the first shown index or nullopt when none is.
        const std::vector<bool> visible = visiblePages(setting);
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(firstVisiblePage(visible), c.first);
    }
}

TEST(PickerCodes, CellNamesAndCodes)
{
    // A pick is written as the picture number between ':' and '.'.
    EXPECT_EQ(pickCode(23), QStringLiteral(":23."));
    EXPECT_EQ(pictureOfCell(QStringLiteral("I23")), 23);
    EXPECT_EQ(pictureOfCell(QStringLiteral("i150")), 150);
    for (const char *bad : {"", "I", "I0", "I339", "Ix", "I-3", "LS1"})
        EXPECT_FALSE(pictureOfCell(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(RecentPicks, FillInTurnAndTheNinthOverwritesTheFirst)
{
    // Picking the same picture again still takes a new cell.
    RecentPicks recent;
    for (int i = 0; i < 3; ++i)
        recent.pick(23);
    EXPECT_EQ(recent.picture(1), 23);
    EXPECT_EQ(recent.picture(2), 23);
    EXPECT_EQ(recent.picture(3), 23);
    EXPECT_FALSE(recent.picture(4).has_value());
    EXPECT_EQ(recent.next(), 4);
    // Trace: 100 to 104 fill cells 4 to 8, then 105 wraps round to cell 1, so cell 2 (23) is next
    // to be overwritten.
    for (int n = 100; n < 106; ++n)
        recent.pick(n); // cells 4 … 8, then 1
    EXPECT_EQ(recent.picture(8), 104);
    EXPECT_EQ(recent.picture(1), 105);
    EXPECT_EQ(recent.picture(2), 23);
    EXPECT_EQ(recent.next(), 2);
}

TEST(RecentPicks, KeptInTheSettingsStore)
{
    test::IsolatedHome home;
    // The store lies under the isolated home, so it starts empty.
    KeyStore store(settingsKeyPath());
    RecentPicks recent;
    recent.load(store); // no key yet: all empty, next is 1
    EXPECT_EQ(recent.next(), 1);
    recent.pick(7);
    recent.pick(150);
    // save() writes one "I<n>" value per cell (empty for unused ones), the next cell as SS, and
    // the nickname passed in.
    recent.save(store, QStringLiteral("Ali"));
    EXPECT_EQ(store.value(QStringLiteral("S1")), QStringLiteral("I7"));
    EXPECT_EQ(store.value(QStringLiteral("S2")), QStringLiteral("I150"));
    EXPECT_EQ(store.value(QStringLiteral("S3")), QString());
    EXPECT_EQ(store.value(QStringLiteral("SS")), QStringLiteral("3"));
    EXPECT_EQ(store.value(QStringLiteral("NICKNAME")), QStringLiteral("Ali"));

    // Stored junk leaves its cell empty and an unusable next cell starts at 1.
    store.setValue(QStringLiteral("S4"), QStringLiteral("I9999"));
    store.setValue(QStringLiteral("SS"), QStringLiteral("12"));
    RecentPicks again;
    again.load(store);
    EXPECT_EQ(again.picture(1), 7);
    EXPECT_EQ(again.picture(2), 150);
    EXPECT_FALSE(again.picture(4).has_value());
    EXPECT_EQ(again.next(), 1);
}

} // namespace
