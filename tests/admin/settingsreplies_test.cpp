// Settings lines from the room: each tab's line into the settings slots and onto the
// room's look, stored as they come unless a box cannot use a value; and the answers
// to account changes.

#include "admin/settingslines.h"
#include "dispatch/accountreplies.h"
#include "dispatch/settingsreplies.h"
#include "dispatch/webcamhandlers.h"
#include "media/webcam.h"
#include "room/roomlook.h"
#include "room/roomrules.h"
#include "room/userlistmodel.h"
#include "session/wire.h"

#include "fakes.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// Stands in for the room window: it records each group passed to ChangeSetting and each public
// notice instead of acting on them, so a test can check which setting groups a line applied again
// and how many changes were announced.
struct Surface : SettingsReplySurface {
    QList<int> groups;
    QStringList notices;
    room::UserListModel list; // the room's user list, for the webcam handlers' marks
    void ChangeSetting(int group) override { groups << group; }
    void addPublic(const QString &html) override { notices << html; }
};

class SettingsReplies : public ::testing::Test {
protected:
    // Room 12 and the name Me are what incoming lines are measured against; the lines below come
    // from Boss in room 12 unless a test wants another room.
    SettingsReplies() : dispatcher(ctx), look(ctx.store)
    {
        ctx.loginWindow.room = QStringLiteral("12");
        ctx.loginWindow.name = QStringLiteral("Me");
        // The settings handlers must be on the dispatcher before any handle() call, or the lines
        // below would reach no handler and change no slot.
        plugSettingsReplies(dispatcher, surface);
    }
    // Reads the stored value of one numbered settings slot, so checks name the slot the line
    // should have filled.
    QString slot(int i) const { return ctx.store.slot(i); }

    // ctx is declared before dispatcher and look, so it is built first; both take it or its store
    // in their constructors, and moving ctx below them would hand them an unbuilt object.
    RecordingContext ctx;
    Dispatcher dispatcher;
    Surface surface;
    room::RoomLook look;
};

// One line per settings tab goes through the dispatcher as the room would receive it; each must
// land in its slots and, for the design tab, on the room's look.
TEST_F(SettingsReplies, EachTabsLineReachesItsSlotsAndTheLook)
{
    admin::DesignValues d;
    d.title = room::colourFromRgb(0xFF, 0, 0);
    d.back = room::colourFromRgb(0x0F, 0x87, 0xFF);
    d.frame = room::colourFromRgb(0x71, 0xB8, 0xFF);
    d.border = room::colourFromRgb(0, 0x32, 0x64);
    d.font = room::colourFromRgb(0, 0, 0xA0);
    d.roomStyle = 9;
    d.textStyle = 1;
    d.roomTitle = QStringLiteral("Evening room");
    d.welcome = QStringLiteral("Hello\nfriends <3");
    d.flat = true;
    // The design tab's line is built from d for room 12, sent by Boss, and handled like any
    // received line.
    dispatcher.handle(admin::designLine(d, QStringLiteral("12"), QStringLiteral("Boss")));
    // The title colour, given as pure red, is stored by its name in slot 14, not as a number.
    EXPECT_EQ(slot(14), QStringLiteral("clRed"));
    EXPECT_EQ(slot(19), QStringLiteral("9"));
    EXPECT_EQ(slot(20), QStringLiteral("1"));
    // The flat flag is stored as "1" in slot 44, the last box of the design tab.
    EXPECT_EQ(slot(44), QStringLiteral("1"));
    EXPECT_EQ(room::htmlColour(*look.backColour()), QStringLiteral("#0F87FF"));
    EXPECT_EQ(room::htmlColour(*look.fontColour()), QStringLiteral("#0000A0"));
    EXPECT_TRUE(look.flat());
    EXPECT_EQ(look.roomTitle(), QStringLiteral("Evening room"));
    // The welcome's bare line feed reaches the look as a carriage return and line feed; the "<3"
    // stays as plain text.
    EXPECT_EQ(look.welcomeText(), QStringLiteral("Hello\r\nfriends <3"));
    // The design line applies no setting group again; it only leaves one notice.
    EXPECT_TRUE(surface.groups.isEmpty());
    ASSERT_EQ(surface.notices.size(), 1);
    EXPECT_TRUE(surface.notices[0].contains(QStringLiteral("<strong>Boss</strong> has update the room settings")));

    admin::VoiceValues v;
    v.whoTalks = 3;
    v.durations = {"10", "20", "30", "40", "50"};
    // whoTalks lands in slot 23 and the five durations in slots 24 to 28, the last being "50".
    dispatcher.handle(admin::voiceLine(v, QStringLiteral("12"), QStringLiteral("Boss")));
    EXPECT_EQ(slot(23), QStringLiteral("3"));
    EXPECT_EQ(slot(28), QStringLiteral("50"));
    // What ChangeSetting(1) then does with it: nobody may talk.
    EXPECT_EQ(room::voiceRule(ctx.store, QStringLiteral("6"), QStringLiteral("0"), false).talkEnabled, false);

    // The webcam tab's two values fill slots 29 and 30 with "1" and "2".
    dispatcher.handle(admin::webcamLine({1, 2}, QStringLiteral("12"), QStringLiteral("Boss")));
    admin::EmoticonValues e;
    // Five emoticon flags go out on the emoticon tab's line; the check below reads slots 31, 33,
    // 35 and 36 of that tab.
    e.groups = {true, true, false, false, true};
    dispatcher.handle(admin::emoticonsLine(e, QStringLiteral("12"), QStringLiteral("Boss")));
    // The private tab has one box, slot 37, which takes "2".
    dispatcher.handle(admin::privateLine(2, QStringLiteral("12"), QStringLiteral("Boss")));
    admin::AdvancedValues a;
    a.addMasters = true;
    a.roomLock = 1;
    a.reason = QStringLiteral("members only");
    // The advanced tab's reason is stored as text in slot 43.
    dispatcher.handle(admin::advancedLine(a, QStringLiteral("12"), QStringLiteral("Boss")));
    // One comparison covers the slots of the four lines, so a value in the wrong slot shows as a
    // single diff of the whole row.
    EXPECT_EQ(QStringList({slot(29), slot(30), slot(31), slot(33), slot(35), slot(36), slot(37), slot(38), slot(39),
                           slot(42), slot(43)}),
              QStringList({"1", "2", "1", "0", "1", "0", "2", "1", "0", "1", "members only"}));
    // Voice applied group 1 again; of the four lines after it only two applied a group, 2 and then
    // 3, in the order they were handled.
    EXPECT_EQ(surface.groups, QList<int>({1, 2, 3}));
    // Six lines were handled and six notices made: each tab's line is announced once.
    EXPECT_EQ(surface.notices.size(), 6);
}

// The settings page at login and the room's broadcasts store a value by one rule:
// as it comes, unless its box cannot use it at all.
struct ReceivedValue {
    int slot;
    // The value exactly as it arrives, on the settings page or in a broadcast.
    QString value;
    // Whether the slot should end up holding the value; when false the earlier value must stay.
    bool stored;
};

// Built once on first call and returned by reference. Long texts are kept whole, with no length
// cut. Number boxes refuse text that is not a number but take five digits and the empty string.
// Colour boxes take a colour name or a $-hex value and refuse anything else.
const QList<ReceivedValue> &receivedValues()
{
    static const QList<ReceivedValue> cases{
        {21, QString(101, QLatin1Char('t')), true}, // a long title
        {22, QString(400, QLatin1Char('w')), true}, // a long welcome
        {40, QString(61, QLatin1Char('d')), true},  // a long description
        {41, QString(61, QLatin1Char('i')), true},
        {43, QString(61, QLatin1Char('r')), true},
        {24, QStringLiteral("99999"), true}, // five digits
        {25, QStringLiteral(""), true},      // empty: zero seconds
        {26, QStringLiteral("12x"), false},  // not a number
        {19, QStringLiteral("15"), true},    // a style the editor does not list
        {20, QStringLiteral("Classic"), false},
        {23, QStringLiteral("7"), true},
        {30, QStringLiteral("high"), false},
        {31, QStringLiteral("yes"), true},
        {14, QStringLiteral("clRed"), true},
        {15, QStringLiteral("not a colour"), false},
        {16, QStringLiteral("$00FFB871"), true},
        {17, QStringLiteral("$01000000"), false}, // a system colour means nothing here
        {18, QStringLiteral(""), true},           // empty keeps the colour
    };
    // The same table drives both paths in the test below, so they cannot drift apart.
    return cases;
}

// The settings line of the tab that holds `slot`, every other value of the tab empty.
QString broadcastFor(int slot, const QString &value)
{
    // token heads the line, twoDigit picks the sfile2 separator over sfile, and boxes lists the
    // slots in the order the line carries them.
    struct Tab {
        const char *token;
        bool twoDigit;
        QList<int> boxes;
    };
    // Of the six tabs, only the design tab uses the two-digit separator; a slot belongs to exactly
    // one tab.
    const Tab tabs[] = {
        {"**Design(Setting)**", true, {14, 15, 16, 17, 18, 19, 20, 21, 22, 44}},
        {"**Voice(Setting)**", false, {23, 24, 25, 26, 27, 28}},
        {"**WebCam(Setting)**", false, {29, 30}},
        {"**Emoticons(Setting)**", false, {31, 32, 33, 34, 35, 36}},
        {"**Private(Setting)**", false, {37}},
        {"**advanced(Setting)**", false, {38, 39, 40, 41, 42, 43}},
    };
    // The first tab that lists the slot builds the line; a slot that no tab lists gives an empty
    // string.
    for (const Tab &tab : tabs) {
        if (!tab.boxes.contains(slot))
            continue;
        wire::LineBuilder b(QString::fromLatin1(tab.token), tab.twoDigit ? wire::sfile2 : wire::sfile);
        // Every other box of the tab is sent empty, so the case also relies on an empty value
        // leaving those boxes acceptable.
        for (int s : tab.boxes)
            b.add(s == slot ? value : QString());
        // Room 12 and the sender Boss follow the boxes, as on every settings line.
        return b.add("12").add("Boss").build();
    }
    return {};
}

// Each case is run twice, once as a broadcast and once as the settings page read at login, and
// both must keep or refuse the value alike.
TEST_F(SettingsReplies, TheSettingsPageAndTheBroadcastsStoreByTheSameRule)
{
    const QString before = QStringLiteral("7"); // a value every box can use
    for (const ReceivedValue &c : receivedValues()) {
        // Colour boxes 14 to 18 start at clBlue and the rest at 7, so a value that is refused is
        // never equal to what stays.
        ctx.store.store(c.slot, c.slot >= 14 && c.slot <= 18 ? QStringLiteral("clBlue") : before);
        // The value before the line arrives: this is what a refused value must leave in place.
        const QString kept = slot(c.slot);
        dispatcher.handle(broadcastFor(c.slot, c.value));
        EXPECT_EQ(slot(c.slot), c.stored ? c.value : kept) << "broadcast, slot " << c.slot;

        // The slot is reset before the page path, so both paths start from the same value.
        ctx.store.store(c.slot, kept);
        // A page of 45 empty lines with the value at the line whose index is the slot, joined by
        // line feeds, as AddSetting takes the page.
        QStringList block(45);
        block[c.slot] = c.value;
        ctx.store.AddSetting(block.join(QLatin1Char('\n')));
        EXPECT_EQ(slot(c.slot), c.stored ? c.value : kept) << "page, slot " << c.slot;
    }
}

// A value its box cannot use is refused on its own: the rest of the line applies,
// the group is applied again and the change announced.
TEST_F(SettingsReplies, AnUnusableValueIsRefusedAloneAndTheRestApplies)
{
    // Earlier values for slot 24 and slot 15; the refused values below must leave them.
    ctx.store.store(24, QStringLiteral("60"));
    ctx.store.store(15, QStringLiteral("clBlue"));
    // The fields fill slots 23 to 28 in order: 24 gets "12x", which is refused, while the
    // five-digit "99999" for 26 and the empty 27 are taken.
    const QString voice = wire::LineBuilder(QStringLiteral("**Voice(Setting)**"), wire::sfile)
                              .add("1")
                              .add("12x") // not a number
                              .add("90")
                              .add("99999")
                              .add("")
                              .add("300")
                              .add("12")
                              .add("Boss")
                              .build();
    dispatcher.handle(voice);
    EXPECT_EQ(slot(23), QStringLiteral("1"));
    EXPECT_EQ(slot(24), QStringLiteral("60"));
    EXPECT_EQ(slot(25), QStringLiteral("90"));
    EXPECT_EQ(slot(26), QStringLiteral("99999"));
    EXPECT_EQ(slot(28), QStringLiteral("300"));
    // Despite one refusal, the voice group is still applied again, once.
    EXPECT_EQ(surface.groups, QList<int>({1}));
    // And the change is still announced, once.
    EXPECT_EQ(surface.notices.size(), 1);

    // Slots 14 to 22 and 44 in order: 15, 17 and 19 get unusable values, while the 101-character
    // title goes to 21 and is taken whole.
    const QString design = wire::LineBuilder(QStringLiteral("**Design(Setting)**"), wire::sfile2)
                               .add("clRed")
                               .add("not a colour")
                               .add("$00FFB871")
                               .add("$01000000")
                               .add("clBlack")
                               .add("x") // not a style number
                               .add("0")
                               .add(QString(101, QLatin1Char('t')))
                               .add("Hi")
                               .add("1")
                               .add("12")
                               .add("Boss")
                               .build();
    dispatcher.handle(design);
    EXPECT_EQ(room::htmlColour(*look.titleColour()), QStringLiteral("#FF0000"));
    // Slot 15 started at clBlue and refused "not a colour", so the back colour stays blue.
    EXPECT_EQ(room::htmlColour(*look.backColour()), QStringLiteral("#0000FF")); // kept
    EXPECT_EQ(room::htmlColour(*look.frameColour()), QStringLiteral("#71B8FF"));
    EXPECT_EQ(slot(21), QString(101, QLatin1Char('t')));
    EXPECT_EQ(look.roomTitle(), QString(101, QLatin1Char('t')));
    EXPECT_EQ(slot(22), QStringLiteral("Hi"));
    EXPECT_TRUE(look.flat());
    // effectOf reports the refused slots for a line and a room without handling it; the order is
    // 19, 15, 17, not the order of the slots on the line.
    EXPECT_EQ(settingsreply::effectOf(design, QStringLiteral("12")).refused, QList<int>({19, 15, 17}));
}

TEST_F(SettingsReplies, OtherRoomsAndMobLinesAndRecolouring)
{
    // The line names room 99 while this client is in room 12: nothing is stored and nothing
    // announced.
    dispatcher.handle(admin::privateLine(3, QStringLiteral("99"), QStringLiteral("Boss")));
    EXPECT_EQ(slot(37), QString());
    EXPECT_TRUE(surface.notices.isEmpty());

    // A voice line with the MOB token stores its values and applies group 1, but makes no notice.
    const QString mob = wire::LineBuilder(QStringLiteral("**Voice(MOB)**"), wire::sfile)
                            .add("3")
                            .add("1")
                            .add("2")
                            .add("3")
                            .add("4")
                            .add("5")
                            .add("12")
                            .add("Boss")
                            .build();
    dispatcher.handle(mob);
    EXPECT_EQ(slot(23), QStringLiteral("3"));
    EXPECT_EQ(surface.groups, QList<int>({1}));
    EXPECT_TRUE(surface.notices.isEmpty());

    // The Style(MOB) line sets the welcome and the title; its second field is not used.
    const QString style = wire::LineBuilder(QStringLiteral("**Style(MOB)**"), wire::sfile2)
                              .add("Welcome↕↕↕all")
                              .add("ignored")
                              .add("New title")
                              .add("12")
                              .add("<i>Boss</i>")
                              .build();
    // The runs of ↕ in the welcome become a carriage return and line feed on the look.
    dispatcher.handle(style);
    EXPECT_EQ(look.roomTitle(), QStringLiteral("New title"));
    EXPECT_EQ(look.welcomeText(), QStringLiteral("Welcome\r\nall"));
    // The style line applies no group, so the list still holds only the voice line's 1.
    EXPECT_EQ(surface.groups, QList<int>({1}));
    ASSERT_EQ(surface.notices.size(), 1);
    // The administrator's name is text, never markup.
    EXPECT_TRUE(surface.notices[0].contains(QStringLiteral("&lt;i&gt;Boss&lt;/i&gt;")));

    // Unchanged colours are applied again.
    ctx.store.store(14, QStringLiteral("clRed"));
    // Counts every lookChanged the design line causes.
    QSignalSpy changed(&look, &room::RoomLook::lookChanged);
    admin::DesignValues d;
    d.title = room::colourFromRgb(0xFF, 0, 0);
    // Only the title is set; the other colours go out with d's defaults.
    dispatcher.handle(admin::designLine(d, QStringLiteral("12"), QStringLiteral("Boss")));
    // Even though slot 14 already held clRed, the line fires at least five changes: no colour is
    // skipped for being unchanged.
    EXPECT_GE(changed.count(), 5);
}

// A webcam switch is the webcam handlers' line; it marks the list as the room window does.
struct Cams : WebcamSurface {
    // Holds the caller's list by reference; that list must outlive this object.
    explicit Cams(room::UserListModel &l) : list(l) {}
    room::UserListModel &list;
    media::CamPublishing publishing_;
    media::CamViewing viewing_;
    media::CamPublishing &publishing() override { return publishing_; }
    media::CamViewing &viewing() override { return viewing_; }
    void showRequests() override {}
    void publisherStopped(const QString &) override {}
    // Sets the list's typing flag and then writes the flag in the Cam column for the user; it
    // returns what setTextFor returns.
    bool markCamera(const QString &user, const QString &flag) override
    {
        list.setTyping(true);
        return list.setTextFor(user, room::UserColumn::Cam, flag);
    }
};

// Two rows share the nickname Ali: a switch for room 12 marks only the later row, and a switch for
// another room marks none.
TEST_F(SettingsReplies, AWebcamSwitchMarksTheLastRowOfThatUserInThisRoomOnly)
{
    // The webcam handlers go on the same dispatcher as the settings replies and mark surface.list
    // through Cams.
    Cams cams(surface.list);
    plugWebcamHandlers(dispatcher, cams);
    room::UserRecord first, second;
    first[room::UserColumn::Nickname] = second[room::UserColumn::Nickname] = QStringLiteral("Ali");
    first[room::UserColumn::Cam] = second[room::UserColumn::Cam] = QStringLiteral("0");
    surface.list.addRow(first);
    surface.list.addRow(second);
    // A Cam(Btn) line carries the on flag, the user and the room.
    auto cam = [](const char *on, const char *room) {
        return wire::LineBuilder(QStringLiteral("**Cam(Btn)**"), wire::sfile).add(on).add("Ali").add(room).build();
    };
    // Room 99 is not this room: row 1 keeps "0".
    dispatcher.handle(cam("1", "99"));
    EXPECT_EQ(surface.list.text(1, room::UserColumn::Cam), QStringLiteral("0"));
    // In room 12 the last row named Ali is marked and the first stays "0".
    dispatcher.handle(cam("1", "12"));
    EXPECT_EQ(surface.list.text(1, room::UserColumn::Cam), QStringLiteral("1"));
    EXPECT_EQ(surface.list.text(0, room::UserColumn::Cam), QStringLiteral("0"));
    // typing() turns true only through markCamera, so this shows the mark went through the
    // handler.
    EXPECT_TRUE(surface.list.typing());
}

// Records what the account replies ask of the window: reloads counted, own rank and privileges
// kept, notices listed; users() hands out the list the replies mark.
struct Accounts : AccountReplySurface {
    room::UserListModel list;
    int reloads = 0;
    QString rank, privileges;
    QStringList notices;
    void reloadAccounts() override { ++reloads; }
    void setOwnAccount(const QString &r, const QString &p) override
    {
        rank = r;
        privileges = p;
    }
    room::UserListModel &users() override { return list; }
    void addPublic(const QString &html) override { notices << html; }
};

// Edits aimed at this client's own name change its rank and its row; edits made by this client as
// administrator only reload the account list.
TEST(AccountReplies, TheMemberTakesTheNewRankAndTheAdministratorReloads)
{
    RecordingContext ctx;
    ctx.loginWindow.room = QStringLiteral("12");
    ctx.loginWindow.name = QStringLiteral("Sara");
    ctx.roomWindow.menu = QStringLiteral("2");
    Dispatcher dispatcher(ctx);
    Accounts surface;
    plugAccountReplies(dispatcher, surface);
    room::UserRecord sara;
    sara[room::UserColumn::Nickname] = QStringLiteral("Sara");
    surface.list.addRow(sara);
    // An Adm(edt) line carries the member, the rank, the privileges, the room and the
    // administrator, in that order.
    auto edited = [](const char *member, const char *rank, const char *privileges, const char *room,
                     const char *admin) {
        return wire::LineBuilder(QStringLiteral("**Adm(edt)**"), wire::sfile)
            .add(member)
            .add(rank)
            .add(privileges)
            .add(room)
            .add(admin)
            .build();
    };
    // Sara is the own name: she takes rank 2, ctx records the granted rank, her row shows the rank
    // and the privileges with their trailing spaces, and one notice is made without a reload.
    dispatcher.handle(edited("Sara", "2", "111111         ", "12", "Boss"));
    EXPECT_EQ(surface.rank, QStringLiteral("2"));
    EXPECT_EQ(ctx.grantedRank, QStringLiteral("2"));
    EXPECT_EQ(surface.list.text(0, room::UserColumn::Type), QStringLiteral("2"));
    EXPECT_EQ(surface.list.text(0, room::UserColumn::Sla7yat), QStringLiteral("111111         "));
    EXPECT_EQ(surface.reloads, 0);
    EXPECT_EQ(surface.notices.size(), 1);
    // Raised to staff: quietly.
    dispatcher.handle(edited("Sara", "8", "111111111111111", "12", "Boss"));
    EXPECT_EQ(surface.rank, QStringLiteral("8"));
    // At rank 8 the own rank follows, but ctx's granted rank stays 2 and no notice is added.
    EXPECT_EQ(ctx.grantedRank, QStringLiteral("2"));
    EXPECT_EQ(surface.notices.size(), 1);
    // Another room: nothing.
    dispatcher.handle(edited("Sara", "1", "", "13", "Boss"));
    EXPECT_EQ(surface.rank, QStringLiteral("8"));

    // Now the client is Boss, the administrator named on the lines that follow.
    ctx.loginWindow.name = QStringLiteral("Boss");
    dispatcher.handle(wire::LineBuilder(QStringLiteral("**Adm(Pri)**"), wire::sfile)
                          .add("Lina")
                          .add("1")
                          .add("")
                          .add("12")
                          .add("Boss")
                          .build());
    // Boss's own privilege change for Lina reloads the account list once.
    EXPECT_EQ(surface.reloads, 1);
    dispatcher.handle(wire::LineBuilder(QStringLiteral("**Adm(Del)**"), wire::sfile)
                          .add("Sara")
                          .add("2")
                          .add("12")
                          .add("Boss")
                          .build());
    // Deleting Sara reloads again, puts her row's Type back to "0" and announces it.
    EXPECT_EQ(surface.reloads, 2);
    EXPECT_EQ(surface.list.text(0, room::UserColumn::Type), QStringLiteral("0"));
    EXPECT_TRUE(surface.notices.last().contains(QStringLiteral("has deleted member")));
}

} // namespace
