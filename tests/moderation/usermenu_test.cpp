// The user menu: which entries and quick buttons each rank and privilege string gets
// for each kind of selected row, and the checks made again when an entry is chosen.
#include "room/usermenurules.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace tarnelo::room;

namespace {

using I = MenuItem;
using B = QuickButton;

// Privilege strings are fifteen '0' or '1' characters. kAll sets every one and kNone none.
const QString kAll = QStringLiteral("111111111111111");
const QString kNone = QStringLiteral("000000000000000");
const QString kAdmin = QStringLiteral("111111000000000"); // the rights of an administrator's account

// Entries the user can actually choose: visible, enabled and, for the staff entries,
// inside a visible Admin Menu.
QSet<MenuItem> offered(const MenuState &s)
{
    // These staff entries sit inside the Admin Menu, so they count as offered only while AdminMenu
    // itself is shown. An entry missing from this set would be reported as offered even with the
    // menu hidden.
    static const QSet<MenuItem> inAdmin = {I::BanUser,   I::MuteUser,      I::UnMuteUser,
                                           I::Kickout,   I::UpdateMicTime, I::UnlimitedMicTime,
                                           I::LowerHand, I::LowerAllButMe, I::LowerAllButSelected,
                                           I::GiveMic,   I::DuplexTalk,    I::SendWarning,
                                           I::ClearText, I::SendVote,      I::UserInfo,
                                           I::Broadcast, I::Manage};
    QSet<MenuItem> out;
    // Casts each index from zero to kMenuItemCount minus one into a MenuItem and keeps those that
    // are both shown and on.
    for (int i = 0; i < kMenuItemCount; ++i) {
        const MenuItem item = MenuItem(i);
        if (!s.shown(item) || !s.on(item))
            continue;
        if (inAdmin.contains(item) && !s.shown(I::AdminMenu))
            continue;
        out.insert(item);
    }
    return out;
}

QSet<QuickButton> enabledButtons(const MenuState &s)
{
    QSet<QuickButton> out;
    // Casts each index up to kQuickButtonCount into a QuickButton and keeps those MenuState
    // reports as enabled.
    for (int i = 0; i < kQuickButtonCount; ++i)
        if (s.button(QuickButton(i)))
            out.insert(QuickButton(i));
    return out;
}

// Describes the selected row. The defaults give another visitor's row with mic, muteAu and clrType
// at fixed values. Brace lists fill the fields in this order, so {false, "0", "1", "1"} sets mic
// and muteAu to "1".
struct Target {
    bool self = false;
    const char *type = "0";
    const char *mic = "0";
    const char *muteAu = "0";
    const char *clrType = "1";
};

// Builds the inputs for a selected row. Every call shares nickname, camera "1", idUser "0" and
// unmuted text, private and camera flags, so cases differ only in rank, privileges, row and the
// caller's own microphone turn. talkStops and remaining stand for that turn.
MenuInputs inputs(const char *rank, const QString &privileges, const Target &t, bool talkStops = false,
                  int remaining = 60)
{
    MenuInputs in;
    in.rank = QString::fromLatin1(rank);
    in.privileges = privileges;
    in.selected = true;
    in.self = t.self;
    in.nickname = t.self ? QStringLiteral("Me") : QStringLiteral("Sara");
    in.type = QString::fromLatin1(t.type);
    in.mic = QString::fromLatin1(t.mic);
    in.cam = QStringLiteral("1");
    in.clrType = QString::fromLatin1(t.clrType);
    in.idUser = QStringLiteral("0");
    in.muteTx = in.mutePr = in.muteCa = QStringLiteral("0");
    in.muteAu = QString::fromLatin1(t.muteAu);
    in.talkButtonStops = talkStops;
    in.remainingTalk = remaining;
    return in;
}

// kUserItems is what every case on another user's row offers, whatever the rank. kMicItems groups
// the microphone entries.
const QSet<MenuItem> kUserItems = {I::PrivateChat, I::ViewWebcam, I::ViewProfile, I::Mention, I::Ignore};
const QSet<MenuItem> kMicItems = {I::UpdateMicTime,       I::UnlimitedMicTime, I::LowerHand, I::LowerAllButMe,
                                  I::LowerAllButSelected, I::GiveMic,          I::DuplexTalk};

TEST(UserMenuRules, EntriesAndButtonsByRankPrivilegesAndSelectedRow)
{
    // sameRank3 is a type "3" row, the same rank as the rank "3" caller in the case that uses it.
    // The other cases give the row's type inline.
    const Target visitorRow{};
    const Target sameRank3{false, "3"};
    struct Case {
        const char *what;
        MenuInputs in;
        QSet<MenuItem> items;
        QSet<QuickButton> buttons;
    } cases[] = {
        {"visitor on another user", inputs("0", kNone, visitorRow), kUserItems, {}},
        {"member with every right on another user", inputs("1", kAll, visitorRow), kUserItems, {}},
        {"administrator never kicks, bans or mutes, even with the rights",
         inputs("2", kAdmin, visitorRow),
         kUserItems +
             QSet<MenuItem>{I::AdminMenu, I::SendWarning, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast},
         {B::Q4, B::Q5}},
        {"super admin on a visitor",
         inputs("3", kAll, visitorRow),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::BanUser, I::MuteUser, I::Kickout, I::SendWarning, I::ClearText,
                                     I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q1, B::Q2, B::Q3, B::Q4, B::Q5, B::Settings}},
        {"super admin on the same rank",
         inputs("3", kAll, sameRank3),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q3, B::Q4, B::Q5, B::Settings}},
        {"master on a girl master: no kick or ban",
         inputs("4", kAll, {false, "5"}),
         kUserItems + kMicItems +
             QSet<MenuItem>{I::AdminMenu, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q3, B::Q4, B::Q5, B::Settings}},
        {"girl master on a master: no kick or ban",
         inputs("5", kAll, {false, "4"}),
         kUserItems + kMicItems +
             QSet<MenuItem>{I::AdminMenu, I::MuteUser, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q3, B::Q4, B::Q5, B::Settings}},
        {"owner on an owner",
         inputs("6", kAll, {false, "6"}),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q4, B::Q5, B::Settings}},
        {"staff on an owner",
         inputs("7", kAll, {false, "6"}),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::BanUser, I::MuteUser, I::Kickout, I::SendWarning, I::ClearText,
                                     I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q1, B::Q2, B::Q3, B::Q4, B::Q5, B::Settings}},
        {"top staff on a muted speaker",
         inputs("9", kAll, {false, "0", "1", "1"}),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::BandServer, I::BanUser, I::UnMuteUser, I::Kickout, I::SendWarning,
                                     I::UpdateMicTime, I::UnlimitedMicTime, I::LowerHand, I::LowerAllButSelected,
                                     I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q1, B::Q2, B::Q3, B::Q4, B::Q5, B::Settings}},
        {"super admin without microphone, clear or broadcast rights on a raised hand",
         inputs("3", QStringLiteral("111000000000000"), {false, "0", "2"}),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::BanUser, I::MuteUser, I::Kickout, I::SendWarning, I::SendVote,
                                     I::UserInfo, I::Manage},
         {B::Q1, B::Q2, B::Q3, B::Settings}},
        {"super admin holding the microphone, on a raised hand",
         inputs("3", kAll, {false, "0", "2"}, true),
         kUserItems + QSet<MenuItem>{I::AdminMenu, I::BanUser, I::MuteUser, I::Kickout, I::SendWarning, I::LowerHand,
                                     I::LowerAllButMe, I::LowerAllButSelected, I::GiveMic, I::DuplexTalk, I::ClearText,
                                     I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q1, B::Q2, B::Q3, B::Q4, B::Q5, B::Settings}},
        {"super admin on the own row while holding an unlimited turn",
         inputs("3", kAll, {true, "3", "1", "0", "0"}, true, 0),
         {I::Status, I::AdminMenu, I::UpdateMicTime, I::LowerAllButMe, I::ClearText, I::SendVote, I::UserInfo,
          I::Broadcast, I::Manage},
         {B::Q3, B::Q4, B::Q5, B::Settings}},
        {"super admin on the own row with a timed turn",
         inputs("3", kAll, {true, "3", "1", "0", "0"}, true, 45),
         {I::Status, I::AdminMenu, I::LowerAllButMe, I::ClearText, I::SendVote, I::UserInfo, I::Broadcast, I::Manage},
         {B::Q3, B::Q4, B::Q5, B::Settings}},
        {"administrator on the own row",
         inputs("2", kAdmin, {true, "2", "0", "0", "1"}),
         {I::Status, I::ViewProfile, I::AdminMenu, I::ClearText, I::SendVote, I::Broadcast},
         {B::Q4, B::Q5}},
        {"visitor on the own row", inputs("0", kNone, {true, "0", "0", "0", "0"}), {I::Status}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case prepares from a default MenuState, so no case inherits entries from the
        // previous one.
        const MenuState s = prepareMenu(MenuState(), c.in);
        const QSet<MenuItem> got = offered(s);
        for (int i = 0; i < kMenuItemCount; ++i)
            EXPECT_EQ(got.contains(MenuItem(i)), c.items.contains(MenuItem(i))) << "entry " << i;
        EXPECT_EQ(enabledButtons(s), c.buttons);
        if (!c.in.self) {
            // The caption is the row's nickname followed by ", ". Only another user's row is
            // checked, since the own row's nickname differs.
            EXPECT_EQ(s.mentionCaption, QStringLiteral("Sara, "));
        }
    }
}

TEST(UserMenuRules, NothingSelected)
{
    MenuInputs in;
    in.rank = QStringLiteral("3");
    // Only the fifth privilege is set. In the mayRun cases below, that same string lets rank 2 run
    // ClearText.
    in.privileges = QStringLiteral("000010000000000");
    // A click on the empty list: the staff bar keeps clear and settings only.
    MenuState s = applySelectionRules(MenuState(), in);
    EXPECT_EQ(enabledButtons(s), (QSet<QuickButton>{B::Q4, B::Settings}));
    // The menu opened there offers nothing about a user.
    s = prepareMenu(s, in);
    EXPECT_TRUE(offered(s).isEmpty());
    // A member's bar is left as it was.
    in.rank = QStringLiteral("1");
    // A bar with only Q3 on. Rank "1" must return it unchanged, where rank "3" above rewrote it.
    MenuState before;
    before.setButton(B::Q3, true);
    EXPECT_EQ(enabledButtons(applySelectionRules(before, in)), QSet<QuickButton>{B::Q3});
}

TEST(UserMenuRules, LaterClicksStartFromTheMenuAsItWas)
{
    // A muted user offers UnMute; the next user, not muted, offers Mute again.
    MenuState s = prepareMenu(MenuState(), inputs("3", kAll, {false, "0", "0", "1"}));
    EXPECT_TRUE(offered(s).contains(I::UnMuteUser));
    EXPECT_FALSE(offered(s).contains(I::MuteUser));
    // The next selection starts from the muted row's state, so the rules must switch MuteUser back
    // on and UnMuteUser off themselves.
    s = applySelectionRules(s, inputs("3", kAll, {}));
    EXPECT_TRUE(offered(s).contains(I::MuteUser));
    EXPECT_FALSE(offered(s).contains(I::UnMuteUser));
    // The ignore entry offers to lift an ignore.
    MenuInputs ignored = inputs("0", kNone, {});
    // A nonzero idUser is the only change from a plain row, and it flips the ignore caption to
    // offer lifting the ignore.
    ignored.idUser = QStringLiteral("1");
    EXPECT_TRUE(applySelectionRules(s, ignored).ignoreCaptionUnignore);
}

TEST(UserMenuRules, ChosenEntriesCheckRankAndPrivilegeAgain)
{
    // Each case gives an entry, a rank, a privilege string and whether the entry may run. The
    // pairs show that rank and privilege both count. Kickout runs for rank 3 with only the third
    // character set, fails for rank 3 with every other character set, and fails for rank 1 with
    // all of them. GiveMic behaves the same way on the fourth character at rank 2. BandServer
    // fails at rank 7 even with every right.
    struct Case {
        MenuItem item;
        const char *rank;
        const char *privileges;
        bool runs;
    } cases[] = {
        {I::Kickout, "3", "001000000000000", true},        {I::Kickout, "3", "110111111111111", false},
        {I::Kickout, "1", "111111111111111", false},       {I::BanUser, "2", "100000000000000", true},
        {I::MuteUser, "4", "010000000000000", true},       {I::UnMuteUser, "4", "101111111111111", false},
        {I::ClearText, "2", "000010000000000", true},      {I::Broadcast, "2", "000001000000000", true},
        {I::SendVote, "2", "111110000000000", false},      {I::BandServer, "7", "111111111111111", false},
        {I::BandServer, "8", "001000000000000", true},     {I::GiveMic, "1", "111111111111111", false},
        {I::GiveMic, "2", "000000000000000", false},       {I::GiveMic, "2", "000100000000000", true},
        {I::DuplexTalk, "3", "111011111111111", false},    {I::LowerHand, "9", "000100000000000", true},
        {I::UpdateMicTime, "4", "111011111111111", false}, {I::UserInfo, "0", "111111111111111", false},
        {I::PrivateChat, "0", "000000000000000", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mayRun(c.item, QString::fromLatin1(c.rank), QString::fromLatin1(c.privileges)), c.runs)
            << int(c.item) << " rank " << c.rank;
    // The language code chooses the text, with "1" giving Arabic and "2" English, as in the menu
    // settings above.
    EXPECT_EQ(permissionMessage(QStringLiteral("1")), QStringLiteral("لا تملك صلاحيات كافية لاجراء هذا الامر"));
    EXPECT_EQ(permissionMessage(QStringLiteral("2")), QStringLiteral("You do not have enough permissions to do this"));
}

TEST(UserMenuRules, DurationText)
{
    // durationText keeps the largest unit that fits and drops the remainder, using the plural unit
    // names even for one. For example, 90061 gives 1 Days and 86399 gives 23 Hours. -1 means
    // Forever, while other negatives use their size, so -120 gives 2 Mins.
    const struct {
        const char *seconds, *text;
    } cases[] = {{"90061", "1 Days"}, {"90000", "1 Days"}, {"86399", "23 Hours"},
                 {"7200", "2 Hours"}, {"150", "2 Mins"},   {"59", "59 Secs"},
                 {"-1", "Forever"},   {"-120", "2 Mins"},  {"0", "0 Secs"}};
    for (const auto &c : cases)
        EXPECT_EQ(durationText(QString::fromLatin1(c.seconds), QStringLiteral("2")), QString::fromLatin1(c.text))
            << c.seconds;
    // The Arabic interface names its units in Arabic.
    const struct {
        const char *seconds, *text;
    } arabic[] = {{"90061", "1 يوم"}, {"7200", "2 ساعة"}, {"-120", "2 دقيقة"}, {"0", "0 ثانية"}, {"-1", "دائم"}};
    // Arabic unit names replace the English ones, while the number and the rounding stay the same.
    for (const auto &c : arabic)
        EXPECT_EQ(durationText(QString::fromLatin1(c.seconds), QStringLiteral("1")), QString::fromUtf8(c.text))
            << c.seconds;
}

} // namespace
