// Joins, leaves, avatar and status changes, and the room entry, on a recording room.

#include "dispatch/dispatcher.h"
#include "dispatch/presence.h"
#include "dispatch/roomentry.h"
#include "dispatch/soundgate.h"
#include "room/maskedaddress.h"

#include "presencefakes.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;
using room::UserColumn;

namespace {

// Builds a protocol line from a token and its values in order, with the sfile markers between
// them. Handler tests use it for leave, state and icon lines.
QString line(const QString &token, const QStringList &values)
{
    wire::LineBuilder b(token, wire::sfile);
    for (const QString &v : values)
        b.add(v);
    return b.build();
}

// ---- Country table ----------------------------------------------------------------

TEST(CountryTable, HasEveryIdTheServerUses)
{
    // Each row gives an id and both names that presence::country must return for it.
    struct Row {
        int id;
        const char *english;
        const char *arabic;
    };
    // Spot checks cover names with apostrophes and semicolons, and the two last ids, 236 Unknown
    // and 237 Hidden.
    const Row rows[] = {
        {0, "Afghanistan", "أفغانستان"},
        {47, "Cote D'ivoire", "ساحل العاج"},
        {94, "alquds", "القدس"},
        {193, "Taiwan; Republic of China (ROC)", "تايوان"},
        {224, "Bonaire; Sint Eustatius; Saba", "بونير سينت أوستاتيوس سابا"},
        {235, "United States Minor", "جزر الولايات المتحدة"},
        {236, "Unknown", "غير معروف"},
        {237, "Hidden", "مخفي"},
    };
    for (const Row &row : rows) {
        const auto c = presence::country(row.id);
        ASSERT_TRUE(c) << row.id;
        EXPECT_EQ(c->english, QString::fromUtf8(row.english)) << row.id;
        EXPECT_EQ(c->arabic, QString::fromUtf8(row.arabic)) << row.id;
    }
    // Every id below kCountryCount must have an entry with both names non-empty, not only the ids
    // sampled above.
    for (int id = 0; id < presence::kCountryCount; ++id) {
        const auto c = presence::country(id);
        ASSERT_TRUE(c) << id;
        EXPECT_FALSE(c->english.isEmpty() || c->arabic.isEmpty()) << id;
    }
    // Ids just outside the table, -1 and 238, give no entry instead of a wrong one.
    EXPECT_FALSE(presence::country(-1));
    EXPECT_FALSE(presence::country(238));
}

// ---- Notices ----------------------------------------------------------------------

TEST(PresenceNotice, ByStyleAndLanguage)
{
    // Each case has a style, a language code, join or leave, and the exact HTML expected.
    struct Case {
        const char *style, *lang;
        bool join;
        const char *expected;
    };
    // Style "0" gives a bare div with id jo2 for joins and in2 for leaves. Style "1" wraps the
    // text in an AA2 div after the picture, with class t4 for joins and t5 for leaves. The
    // language code picks the sentence.
    const Case cases[] = {
        {"0", "1", true, "<div id=\"jo2\"><B>Ali</B> انضم للغرفة</div>"},
        {"0", "2", true, "<div id=\"jo2\"><B>Ali</B> has joined the room.</div>"},
        {"0", "3", true, "<div id=\"jo2\"><B>Ali</B> a rejoint la salle.</div>"},
        {"0", "4", true, "<div id=\"jo2\"><B>Ali</B> odaya katıldı.</div>"},
        {"1", "2", true,
         "<div class=\"AA2\"><img class=\"p\" src=\"P\"/><div class=\"t4\"><B>Ali</B> has joined the "
         "room.</div></div>"},
        {"1", "1", true,
         "<div class=\"AA2\"><img class=\"p\" src=\"P\"/><div class=\"t4\"><B>Ali</B> انضم للغرفة</div></div>"},
        {"0", "1", false, "<div id=\"in2\"><B>Ali</B> غادر الغرفة </div>"},
        {"0", "2", false, "<div id=\"in2\"><B>Ali</B> has lift the room. </div>"},
        {"0", "3", false, "<div id=\"in2\"><B>Ali</B> a quitté la salle. </div>"},
        {"0", "4", false, "<div id=\"in2\"><B>Ali</B> odadan ayrıldı. </div>"},
        {"1", "4", false,
         "<div class=\"AA2\"><img class=\"p\" src=\"P\"/><div class=\"t5\"><B>Ali</B> odadan ayrıldı. </div></div>"},
        // A style the client does not know (or none yet) reads as the plain one.
        {"7", "2", true, "<div id=\"jo2\"><B>Ali</B> has joined the room.</div>"},
        {"", "1", false, "<div id=\"in2\"><B>Ali</B> غادر الغرفة </div>"},
    };
    for (const Case &c : cases) {
        const QString style = QString::fromLatin1(c.style), lang = QString::fromLatin1(c.lang);
        const QString got = c.join ? presence::joinNotice(style, lang, QStringLiteral("Ali"), QStringLiteral("P"))
                                   : presence::leaveNotice(style, lang, QStringLiteral("Ali"), QStringLiteral("P"));
        // The failure output names the style, language and join flag of the case that failed.
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.style << c.lang << c.join;
    }
}

TEST(PresenceNotice, NameEscaping)
{
    // Angle brackets become single entities, but an ampersand already in the name comes out as
    // &amp;amp;. So an entity in the name shows as its literal text and is not decoded into a
    // bracket.
    const std::pair<const char *, const char *> cases[] = {
        {"Ali", "Ali"},
        {"<b>x</b>", "&lt;b&gt;x&lt;/b&gt;"},
        {"a&lt;b", "a&amp;amp;lt;b"}, // escaped twice over
        {"a&gt;b", "a&amp;amp;gt;b"},
        {"a&amp;b", "a&amp;amp;b"},
        {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(presence::escapePresenceName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// ---- Records ----------------------------------------------------------------------

TEST(UserRecords, JoinRecordColumns)
{
    RecordSpec r;
    // The name arrives percent-encoded. The Nickname column below holds it decoded, "Sara K".
    r.name = QStringLiteral("Sara%20K");
    r.country = QStringLiteral("57");
    // The second argument is the room, the third the device type that ends up in the DeviceType
    // column.
    const QString joinText = joinLine(r, QStringLiteral("7"), QStringLiteral("Mobile"));
    // joinRow reports whether every column was filled, alongside the row itself.
    const auto filled = presence::joinRow(presence::RecordFields(joinText));
    ASSERT_TRUE(filled.complete);
    const room::UserRecord &row = filled.record;
    EXPECT_EQ(row[UserColumn::Nickname], QStringLiteral("Sara K"));
    // The shown address is whatever maskedAddress gives for this address and country. The next
    // check shows it differs from the raw one.
    EXPECT_EQ(row[UserColumn::IpAddress], room::maskedAddress(QStringLiteral("10.0.0.1"), QStringLiteral("57")));
    EXPECT_NE(row[UserColumn::IpAddress], QStringLiteral("10.0.0.1"));
    EXPECT_EQ(row[UserColumn::IdContry], QStringLiteral("57"));
    // Both country names come from the country table entry for id 57.
    EXPECT_EQ(row[UserColumn::EnContry], QStringLiteral("Egypt"));
    EXPECT_EQ(row[UserColumn::ArContry], QStringLiteral("مصر"));
    EXPECT_EQ(row[UserColumn::IdUser], QStringLiteral("0"));
    EXPECT_EQ(row[UserColumn::Typing], QStringLiteral("0"));
    EXPECT_EQ(row[UserColumn::DeviceType], QStringLiteral("Mobile"));
    EXPECT_EQ(row[UserColumn::Icon], QStringLiteral("3"));
}

// Country 237 replaces the masked address with all zeros, and both names read Hidden.
TEST(UserRecords, HiddenCountryHidesTheAddress)
{
    RecordSpec r;
    r.country = QStringLiteral("237");
    const auto filled = presence::joinRow(presence::RecordFields(joinLine(r, QStringLiteral("7"))));
    EXPECT_EQ(filled.record[UserColumn::IpAddress], QStringLiteral("000.000.000.000"));
    EXPECT_EQ(filled.record[UserColumn::EnContry], QStringLiteral("Hidden"));
    EXPECT_EQ(filled.record[UserColumn::ArContry], QStringLiteral("مخفي"));
}

TEST(UserRecords, UnusableCountryStopsTheRowAtTheCountryId)
{
    // Out of range, negative, non-numeric and empty ids all stop the fill at the country id.
    for (const char *id : {"238", "-1", "x1", ""}) {
        RecordSpec r;
        r.country = QString::fromLatin1(id);
        const auto filled = presence::joinRow(presence::RecordFields(joinLine(r, QStringLiteral("7"))));
        // The row is marked incomplete, but the columns before the country id keep their values,
        // and the id itself is kept as received.
        EXPECT_FALSE(filled.complete) << id;
        EXPECT_EQ(filled.record[UserColumn::Nickname], QStringLiteral("Omar")) << id;
        EXPECT_EQ(filled.record[UserColumn::IdContry], QString::fromLatin1(id)) << id;
        EXPECT_TRUE(filled.record[UserColumn::EnContry].isEmpty()) << id;
        // Columns after the country id stay empty, including the device type that comes later in
        // the line.
        EXPECT_TRUE(filled.record[UserColumn::DeviceType].isEmpty()) << id;
    }
}

TEST(UserRecords, PageRecordColumns)
{
    RecordSpec r;
    r.mic = QStringLiteral("1");
    // For page lines, the second argument lands in the Typing column and the third in DeviceType.
    const auto row = presence::pageRow(presence::RecordFields(pageLine(r, QStringLiteral("45"), QStringLiteral("PC"))));
    EXPECT_EQ(row[UserColumn::ArContry], QStringLiteral("عربي"));
    EXPECT_EQ(row[UserColumn::EnContry], QStringLiteral("English"));
    EXPECT_EQ(row[UserColumn::Typing], QStringLiteral("45"));
    EXPECT_EQ(row[UserColumn::DeviceType], QStringLiteral("PC"));
    EXPECT_EQ(row[UserColumn::Mic], QStringLiteral("1"));
}

TEST(UserRecords, FieldsReadAsTheLineFormatDoes)
{
    const QString text =
        QStringLiteral("**MeMo()**") + wire::kSeparator + recordFields({QStringLiteral("a"), {}, QStringLiteral("c")});
    // RecordFields reads the line once. Each of its 26 fields must equal what wire::field finds
    // when it searches for that one marker.
    const presence::RecordFields fields(text);
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(fields[i], wire::field(text, wire::sf, i)) << i;

    // Odd lines read exactly as a field-by-field search reads them.
    const QString odd[] = {
        wire::sf(1) + QStringLiteral("b") + wire::sf(0) + QStringLiteral("a") + wire::sf(2), // out of order
        wire::sf(0) + QStringLiteral("a") + wire::sf(1) + QStringLiteral("b") + wire::sf(0) + QStringLiteral("c") +
            wire::sf(1),                                                                          // repeated
        QStringLiteral("xxxxxxxxxxSf(0") + wire::sf(1) + QStringLiteral("Sf(1)le") + wire::sf(2), // broken markers
        QStringLiteral("Sf(Sf(00)leabc") + wire::sf(1),                                           // overlapping
        QStringLiteral("no markers at all, just text"),
        wire::sf(0) + QStringLiteral("only the first"),
        QStringLiteral("Sf(99)le") + wire::sf(25) + QStringLiteral("z") + wire::sf(26),
    };
    for (const QString &line : odd) {
        const presence::RecordFields f(line);
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(f[i], wire::field(line, wire::sf, i)) << qPrintable(line) << " field " << i;
    }
}

// ---- Handlers ---------------------------------------------------------------------

struct Handlers : ::testing::Test {
    // The context collects sounds and ends. The dispatcher is built on it and routes lines to the
    // recording room.
    PresenceContext ctx;
    FakePresence room;
    Dispatcher dispatcher{ctx};
    Handlers()
    {
        // The surface is set before the handlers are plugged in, so the first line handled already
        // has a room to write to.
        ctx.surface = &room;
        // Language code "2" gives the English notices the tests compare against.
        ctx.roomWindow.menu = QStringLiteral("2");
        // Slot 20 "0" selects the plain notice style unless a test stores another.
        ctx.store.store(20, QStringLiteral("0"));
        plugPresence(dispatcher, room);
    }
    // The default room "7" is the one whose joins are taken. JoinOfAnotherRoomOrNoRoomIsIgnored
    // shows that rooms 8, 0 and empty are not.
    void join(const QString &name, const QString &room = QStringLiteral("7"))
    {
        RecordSpec r;
        r.name = name;
        dispatcher.handle(joinLine(r, room));
    }
};

TEST_F(Handlers, JoinAddsTheRowTheNoticeAndTheSound)
{
    join(QStringLiteral("Omar%3Cb%3E"));
    ASSERT_EQ(room.model.count(), 1);
    // The list row holds the decoded name, "Omar<b>".
    EXPECT_EQ(room.model.text(0, UserColumn::Nickname), QStringLiteral("Omar<b>"));
    // The notice shows the name as received, made harmless.
    ASSERT_EQ(room.publicHtml.size(), 1);
    // The notice uses the name still percent-encoded. Since it holds no markup, escaping leaves it
    // as it is.
    EXPECT_EQ(room.publicHtml[0], QStringLiteral("<div id=\"jo2\"><B>Omar%3Cb%3E</B> has joined the room.</div>"));
    // The private side is told of the join as "in:" plus the received name.
    EXPECT_EQ(room.privateCalls, QStringList{QStringLiteral("in:Omar%3Cb%3E")});
    EXPECT_EQ(ctx.sounds, QStringList{QStringLiteral("add.wav")});
    // A zero count shows that any batch the join opened was closed again.
    EXPECT_EQ(room.openBatches, 0);
}

TEST_F(Handlers, JoinNoticeEscapesMarkup)
{
    join(QStringLiteral("<script>"));
    ASSERT_EQ(room.publicHtml.size(), 1);
    EXPECT_FALSE(room.publicHtml[0].contains(QStringLiteral("<script>")));
    EXPECT_TRUE(room.publicHtml[0].contains(QStringLiteral("&lt;script&gt;")));
}

TEST_F(Handlers, JoinOfAnotherRoomOrNoRoomIsIgnored)
{
    // None of these three joins adds a row, a notice or a sound.
    join(QStringLiteral("A"), QStringLiteral("8"));
    join(QStringLiteral("B"), QStringLiteral("0"));
    join(QStringLiteral("C"), QString());
    EXPECT_EQ(room.model.count(), 0);
    EXPECT_TRUE(room.publicHtml.isEmpty());
    EXPECT_TRUE(ctx.sounds.isEmpty());
}

TEST_F(Handlers, BadCountryStillCountsAndAnnounces)
{
    RecordSpec r;
    r.country = QStringLiteral("999");
    // Country 999 gives an incomplete row, yet the user is still listed and announced.
    dispatcher.handle(joinLine(r, QStringLiteral("7")));
    EXPECT_EQ(room.model.count(), 1);
    EXPECT_EQ(room.publicHtml.size(), 1);
    // The incomplete row must not leave a batch open.
    EXPECT_EQ(room.openBatches, 0);
}

TEST_F(Handlers, BubbleStyleNoticesCarryThePictures)
{
    // Style "1" makes both notices carry a picture: in.png for the join, out.png for the leave.
    ctx.store.store(20, QStringLiteral("1"));
    join(QStringLiteral("Omar"));
    dispatcher.handle(line(QStringLiteral("**MrM**()"), {QStringLiteral("Omar")}));
    ASSERT_EQ(room.publicHtml.size(), 2);
    EXPECT_TRUE(room.publicHtml[0].contains(QStringLiteral("src=\"file:///a/ua/in.png\"/><div class=\"t4\">")));
    EXPECT_TRUE(room.publicHtml[1].contains(QStringLiteral("src=\"file:///a/ua/out.png\"/><div class=\"t5\">")));
}

TEST_F(Handlers, SoundOptionSilencesButNoticesStay)
{
    // silent stands for the sound-alerts option being off. Both notices must still be written.
    room.silent = true;
    join(QStringLiteral("Omar"));
    dispatcher.handle(line(QStringLiteral("**MrM**()"), {QStringLiteral("Omar")}));
    EXPECT_TRUE(ctx.sounds.isEmpty());
    EXPECT_EQ(room.publicHtml.size(), 2);
}

TEST_F(Handlers, LeaveRemovesTheLastRowOfTheName)
{
    join(QStringLiteral("Omar"));
    join(QStringLiteral("Sara"));
    // Omar joins twice, and the first row is tagged through its Icon column.
    join(QStringLiteral("Omar"));
    room.model.setText(0, UserColumn::Icon, QStringLiteral("first"));
    dispatcher.handle(line(QStringLiteral("**MrM**()"), {QStringLiteral("Omar")}));
    ASSERT_EQ(room.model.count(), 2);
    // The tag survives at row 0, so the leave removed the later Omar row, not the first.
    EXPECT_EQ(room.model.text(0, UserColumn::Icon), QStringLiteral("first"));
    EXPECT_EQ(room.publicHtml.last(), QStringLiteral("<div id=\"in2\"><B>Omar</B> has lift the room. </div>"));
    // The private side gets "out:" with the name.
    EXPECT_EQ(room.privateCalls.last(), QStringLiteral("out:Omar"));
    EXPECT_EQ(ctx.sounds.last(), QStringLiteral("leave.wav"));
    EXPECT_EQ(room.openBatches, 0);
}

TEST_F(Handlers, LeaveOfAnUnknownNameChangesNothing)
{
    join(QStringLiteral("Ali"));
    room.publicHtml.clear();
    ctx.sounds.clear();
    // Names are compared case-sensitively, so "ali" matches no row. Nothing changes and the client
    // does not end.
    dispatcher.handle(line(QStringLiteral("**MrM**()"), {QStringLiteral("ali")}));
    EXPECT_EQ(room.model.count(), 1);
    EXPECT_TRUE(room.publicHtml.isEmpty());
    EXPECT_TRUE(ctx.sounds.isEmpty());
    EXPECT_EQ(ctx.ends, 0);
}

TEST_F(Handlers, LeaveOfTheOwnNameEndsTheClient)
{
    join(QStringLiteral("Ali")); // "Ali" is the own name of the recording login window
    dispatcher.handle(line(QStringLiteral("**MrM**()"), {QStringLiteral("Ali")}));
    // The own-name leave ends the client but leaves the list untouched, at one row.
    EXPECT_EQ(ctx.ends, 1);
    EXPECT_EQ(room.model.count(), 1);
}

TEST_F(Handlers, StatusAndAvatarChanges)
{
    join(QStringLiteral("Sara"));
    join(QStringLiteral("Ali"));
    dispatcher.handle(
        line(QStringLiteral("**Change(State)**"), {QStringLiteral("Sara"), QStringLiteral("7"), QStringLiteral("2")}));
    EXPECT_EQ(room.model.text(0, UserColumn::IcState), QStringLiteral("2"));
    EXPECT_EQ(room.model.text(1, UserColumn::IcState), QStringLiteral("0"));
    // ownStatus stays at -1, untouched, because Sara is not the own name.
    EXPECT_EQ(room.ownStatus, -1);
    EXPECT_TRUE(room.model.typing());

    dispatcher.handle(
        line(QStringLiteral("**Change(State)**"), {QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("4")}));
    EXPECT_EQ(room.ownStatus, 4);

    dispatcher.handle(
        line(QStringLiteral("**Change(Icons)**"), {QStringLiteral("Sara"), QStringLiteral("7"), QStringLiteral("12")}));
    EXPECT_EQ(room.model.text(0, UserColumn::Icon), QStringLiteral("12"));
    EXPECT_EQ(room.ownAvatar, -1);
    // An avatar change of another user also tells the private side, as "tab:" name ":" icon.
    EXPECT_EQ(room.privateCalls.last(), QStringLiteral("tab:Sara:12"));

    dispatcher.handle(
        line(QStringLiteral("**Change(Icons)**"), {QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("9")}));
    // The own avatar is updated only when the line names the own user.
    EXPECT_EQ(room.ownAvatar, 9);

    // Another room's change and an unknown name change nothing.
    dispatcher.handle(
        line(QStringLiteral("**Change(State)**"), {QStringLiteral("Sara"), QStringLiteral("8"), QStringLiteral("5")}));
    dispatcher.handle(line(QStringLiteral("**Change(State)**"),
                           {QStringLiteral("Nobody"), QStringLiteral("7"), QStringLiteral("5")}));
    // Sara's state is still 2, so neither the room-8 line nor the unknown name reached any row.
    EXPECT_EQ(room.model.text(0, UserColumn::IcState), QStringLiteral("2"));
}

TEST_F(Handlers, OwnChangeWithABadNumberKeepsTheRowChange)
{
    join(QStringLiteral("Ali"));
    dispatcher.handle(
        line(QStringLiteral("**Change(Icons)**"), {QStringLiteral("Ali"), QStringLiteral("7"), QStringLiteral("x")}));
    // The column takes the text "x" as it is, before the own avatar is read as a number.
    EXPECT_EQ(room.model.text(0, UserColumn::Icon), QStringLiteral("x"));
    EXPECT_EQ(room.ownAvatar, -1);
    // The failed number leaves the own avatar unset and is counted by the dispatcher as a dropped
    // error, instead of stopping it.
    EXPECT_EQ(dispatcher.droppedErrors(), 1);
}

// ---- Room entry -------------------------------------------------------------------

struct Entry : ::testing::Test {
    PresenceContext ctx;
    FakePresence room;
    // RoomEntry works on the same context and recording room as the fixture's other members.
    RoomEntry entry{ctx, room};
    Entry()
    {
        ctx.surface = &room;
        ctx.roomWindow.menu = QStringLiteral("2");
        ctx.store.store(20, QStringLiteral("0"));
        // Slot 1 holds the room name, shown below as "Room Name : Lounge".
        ctx.store.store(1, QStringLiteral("Lounge"));
    }
    static RecordSpec user(const char *name)
    {
        RecordSpec r;
        r.name = QString::fromUtf8(name);
        return r;
    }
};

TEST_F(Entry, ThreeRecordsWithTheOwnRankAndAMicrophoneBan)
{
    RecordSpec own = user("Ali");
    own.rank = QStringLiteral("2");
    own.badge = QStringLiteral("3");
    own.privileges = QStringLiteral("110000000000000");
    own.muteAu = QStringLiteral("1");
    // The records are separated by \r\n and by a blank line, to check that both separators are
    // accepted.
    const QString page = pageLine(user("Omar")) + QStringLiteral("\r\n") + pageLine(own) + QStringLiteral("\n\n") +
                         pageLine(user("Sara"));
    // enter returns no error when the load succeeds.
    EXPECT_FALSE(entry.enter(page));
    EXPECT_EQ(room.model.count(), 3);
    EXPECT_EQ(room.own.rank, QStringLiteral("2"));
    EXPECT_EQ(room.own.badge, QStringLiteral("3"));
    EXPECT_EQ(room.own.privileges, QStringLiteral("110000000000000"));
    EXPECT_EQ(room.own.mu3, QStringLiteral("1"));
    EXPECT_FALSE(room.marks[0]);
    // With only muteAu set among the bans, marks[2] is on and marks[0] stays off.
    EXPECT_TRUE(room.marks[2]);
    EXPECT_TRUE(room.muteShown);
    EXPECT_FALSE(room.talkEnabled);
    EXPECT_TRUE(room.camEnabled);
    EXPECT_FALSE(room.readOnly);
    EXPECT_EQ(room.userName, QStringLiteral("Username : Ali"));
    // The count comes from the three records on the page.
    EXPECT_EQ(room.count, QStringLiteral("Room Count : 3"));
    EXPECT_EQ(room.roomName, QStringLiteral("Room Name : Lounge"));
    EXPECT_TRUE(room.passwordChange);
    EXPECT_TRUE(room.shown);
    EXPECT_EQ(room.openBatches, 0);
    // Lines wait for the whole load; the keep-alive starts before the window shows.
    EXPECT_EQ(room.calls.first(), QStringLiteral("hold"));
    EXPECT_EQ(room.calls.last(), QStringLiteral("release"));
    EXPECT_TRUE(room.calls.contains(QStringLiteral("keepAlive")));
    EXPECT_TRUE(room.calls.contains(QStringLiteral("hideLogin")));
}

TEST_F(Entry, BansFollowTheTabShown)
{
    struct Case {
        bool privateTab;
        const char *mu1, *mu2;
        bool readOnly;
    };
    // Each case gives the tab shown, the text ban, the private ban and the expected read-only
    // state. The editor is read-only only when the ban matches the tab: the text ban on the public
    // tab, the private ban on the private tab.
    const Case cases[] = {
        {false, "1", "0", true}, {false, "0", "1", false}, {true, "0", "1", true}, {true, "1", "0", false}};
    for (const Case &c : cases) {
        FakePresence fresh;
        PresenceContext context;
        context.surface = &fresh;
        fresh.privateTab = c.privateTab;
        RecordSpec own = user("Ali");
        own.muteTx = QString::fromLatin1(c.mu1);
        own.mutePr = QString::fromLatin1(c.mu2);
        RoomEntry e(context, fresh);
        EXPECT_FALSE(e.enter(pageLine(own)));
        EXPECT_EQ(fresh.readOnly, c.readOnly) << c.privateTab << c.mu1 << c.mu2;
        // In every case one ban is set, so the panel shows even when the editor stays writable.
        EXPECT_TRUE(fresh.muteShown);
    }
}

TEST_F(Entry, NoBansLeaveTheMarksHiddenAndThePanelAsItWas)
{
    EXPECT_FALSE(entry.enter(pageLine(user("Ali"))));
    for (bool mark : room.marks)
        EXPECT_FALSE(mark);
    EXPECT_FALSE(room.muteShown);
    EXPECT_TRUE(room.talkEnabled);
}

TEST_F(Entry, VisitorsCannotChangeAPassword)
{
    EXPECT_FALSE(entry.enter(pageLine(user("Ali"))));
    EXPECT_FALSE(room.passwordChange);
}

TEST_F(Entry, MicrophoneHolder)
{
    struct Case {
        const char *holder;
        const char *seconds;
        bool speakerMuted;
        const char *speaker;
        bool bar;
        const char *lastAudio;
    };
    // Omar holding the microphone, Ali holding it, and Omar holding it with the speaker muted. The
    // turn bar shows only for the own user, and a muted speaker changes the audio call.
    const Case cases[] = {
        {"Omar", "45", false, "Talking User : Omar", false, "receive"},
        {"Ali", "30", false, "Talking User : Ali", true, "receive"},
        {"Omar", "45", true, "Talking User : Omar", false, "receiveOff"},
    };
    for (const Case &c : cases) {
        FakePresence fresh;
        PresenceContext context;
        context.surface = &fresh;
        context.roomWindow.menu = QStringLiteral("2");
        fresh.speakerMuted = c.speakerMuted;
        RecordSpec holder = user(c.holder);
        holder.mic = QStringLiteral("1");
        // The other user is put first on the page, so the holder reaching row 0 shows the sort
        // worked.
        const QString other =
            QString::fromUtf8(c.holder) == QLatin1String("Ali") ? QStringLiteral("Omar") : QStringLiteral("Ali");
        RoomEntry e(context, fresh);
        EXPECT_FALSE(e.enter(pageLine(user(other.toUtf8().constData())) + QStringLiteral("\n") +
                             pageLine(holder, QString::fromLatin1(c.seconds))));
        EXPECT_EQ(fresh.turn, QString::fromLatin1(c.seconds).toInt()) << c.holder;
        EXPECT_EQ(fresh.speaker, QString::fromUtf8(c.speaker));
        EXPECT_TRUE(fresh.turnLabel);
        EXPECT_EQ(fresh.turnBar, c.bar) << c.holder;
        // The audio call comes just before the final call, which is the release of held lines.
        EXPECT_EQ(fresh.calls[fresh.calls.size() - 2], QString::fromLatin1(c.lastAudio));
        // The holder is sorted to the top.
        EXPECT_EQ(fresh.model.text(0, UserColumn::Nickname), QString::fromUtf8(c.holder));
    }
}

TEST_F(Entry, NoHolderMeansTheMicrophoneIsFree)
{
    // With no record flagged as holding the microphone, the speaker text reads free and both turn
    // widgets stay hidden.
    EXPECT_FALSE(entry.enter(pageLine(user("Omar"))));
    EXPECT_EQ(room.speaker, QStringLiteral("Mic free."));
    EXPECT_FALSE(room.turnLabel);
    EXPECT_FALSE(room.turnBar);
}

TEST_F(Entry, TurnTimeThatIsNotANumberStopsTheEntry)
{
    RecordSpec holder = user("Omar");
    holder.mic = QStringLiteral("1");
    // The error comes back as a value. The window is not shown, and the held lines are still
    // released.
    const auto error = entry.enter(pageLine(holder, QStringLiteral("soon")));
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("'soon' is not a valid integer value"));
    EXPECT_FALSE(room.shown);
    EXPECT_EQ(room.calls.last(), QStringLiteral("release"));
    EXPECT_FALSE(entry.isLoading());
}

TEST_F(Entry, HeldLinesAreReleasedWhateverStopsTheEntry)
{
    // A window that fails in its own way (not one of the errors the entry reports) still
    // gets the lines it held back, and the next page is taken.
    struct WindowGone {};
    // A showRoom that throws an exception the entry does not know stands for a window that fails.
    struct FailingPresence : FakePresence {
        bool fail = true;
        void showRoom() override
        {
            if (fail)
                throw WindowGone{};
            FakePresence::showRoom();
        }
    } failing;
    RoomEntry broken{ctx, failing};
    // The exception passes through enter, but the held lines are released and loading is cleared
    // before it leaves.
    EXPECT_THROW(broken.enter(pageLine(user("Omar"))), WindowGone);
    EXPECT_EQ(failing.calls.count(QStringLiteral("hold")), 1);
    EXPECT_EQ(failing.calls.last(), QStringLiteral("release"));
    EXPECT_FALSE(broken.isLoading());
    failing.fail = false;
    // Because loading was cleared, the next page is accepted and shows the room.
    EXPECT_FALSE(broken.enter(pageLine(user("Omar"))));
    EXPECT_TRUE(failing.shown);
}

TEST_F(Entry, BlankLinesAndLinesWithoutANameAreSkipped)
{
    // Blank lines, a line without markers, and a record whose name field is empty are all skipped.
    // Only Omar is listed.
    const QString page = QStringLiteral("\n  \n") + pageLine(user("Omar")) + QStringLiteral("\nno markers here\n") +
                         recordFields({QString(), QStringLiteral("1.2.3.4")}) + QStringLiteral("\n");
    EXPECT_FALSE(entry.enter(page));
    EXPECT_EQ(room.model.count(), 1);
}

TEST_F(Entry, ReplacesTheWholeList)
{
    EXPECT_FALSE(entry.enter(pageLine(user("Omar")) + QStringLiteral("\n") + pageLine(user("Sara"))));
    // A second entry clears the first page's rows, leaving only Lina.
    EXPECT_FALSE(entry.enter(pageLine(user("Lina"))));
    ASSERT_EQ(room.model.count(), 1);
    EXPECT_EQ(room.model.text(0, UserColumn::Nickname), QStringLiteral("Lina"));
}

TEST_F(Entry, EncodedWelcomeBecomesLinesOfTheSnippet)
{
    // The slot holds the welcome as the server stores it: "↕↕↕" per line break and the
    // angle brackets as entities. The room shows the lines, the brackets as text.
    const QString arrows = QStringLiteral("\u2195\u2195\u2195");
    ctx.store.store(22, QStringLiteral("Hello %NAME%") + arrows + QStringLiteral("Welcome &lt;b&gt;all&lt;/b&gt;") +
                            arrows + QStringLiteral("Bye"));
    EXPECT_FALSE(entry.enter(pageLine(user("Ali"))));
    // The %NAME% placeholder becomes the name between &nbsp; padding. Each ↕↕↕ becomes <Br /> plus
    // a newline. The stored entities stay escaped, so the brackets show as text.
    EXPECT_EQ(room.welcome,
              QStringLiteral("<table class=\"tb2\" align=\"center\"><tbody><tr><th><div class=\"wl1\"><div "
                             "class=\"wl2\">Hello &nbsp;Ali&nbsp;<Br />\nWelcome &lt;b&gt;all&lt;/b&gt;<Br "
                             "/>\nBye</div></div></th></tr></tbody></table>"));
    EXPECT_FALSE(room.welcome.contains(QChar(0x2195)));
}

TEST(WelcomeSnippet, Styles)
{
    const auto same = [](const QString &t) { return t; };
    // A trailing \r\n becomes <Br /> plus a newline inside the style-0 table.
    EXPECT_EQ(
        entry::welcomeSnippet(QStringLiteral("Hello %NAME%\r\n"), QStringLiteral("Ali"), QStringLiteral("0"), same),
        QStringLiteral("<table class=\"tb2\" align=\"center\"><tbody><tr><th><div class=\"wl1\"><div "
                       "class=\"wl2\">Hello &nbsp;Ali&nbsp;<Br />\n</div></div></th></tr></tbody></table>"));
    // Style "1" uses the wl3 and wl4 divs, with a <Br /> before and after the text.
    EXPECT_EQ(entry::welcomeSnippet(QStringLiteral("Hi"), QStringLiteral("Ali"), QStringLiteral("1"), same),
              QStringLiteral("<div class=\"wl3\"><div class=\"wl4\"><Br />Hi<Br /></div></div>"));
    // Markup in the text or the name is shown as text; a name holding the placeholder
    // is expanded a bounded number of times.
    const QString s =
        entry::welcomeSnippet(QStringLiteral("<i>%NAME%</i>"), QStringLiteral("<%NAME%>"), QStringLiteral("0"), same);
    // The nested &lt;&nbsp; runs ending in a literal %NAME% show that the placeholder inside the
    // name is replaced a few times and then left alone.
    EXPECT_TRUE(s.contains(QStringLiteral("&lt;i&gt;&nbsp;&lt;&nbsp;&lt;&nbsp;&lt;&nbsp;&lt;%NAME%&gt;&nbsp;&gt;")));
    EXPECT_FALSE(s.contains(QStringLiteral("<i>")));
    // Emoticon codes go through the given conversion.
    EXPECT_TRUE(
        entry::welcomeSnippet(QStringLiteral(":)"), QStringLiteral("A"), QStringLiteral("0"), [](const QString &) {
            return QStringLiteral("[pic]");
        }).contains(QStringLiteral("[pic]")));
}

TEST(PageLines, AnyLineBreak)
{
    // \r\n, \n and a lone \r each count as one break, giving four lines without empty ones between
    // them.
    EXPECT_EQ(entry::pageLines(QStringLiteral("a\r\nb\nc\rd")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
}

// ---- Sounds of a busy room ------------------------------------------------------------

TEST(SoundGate, EachSoundStartsAtMostOncePerGap)
{
    // Requests in time order: when (ms), which file, and whether it may start.
    struct Step {
        // Time in milliseconds, as read from the gate's clock.
        qint64 at;
        const char *file;
        bool starts;
    };
    const qint64 gap = SoundGate::kDefaultGapMs;
    const Step steps[] = {
        {0, "add.wav", true},            // the first of a file always plays
        {0, "add.wav", false},           // the same moment: dropped
        {1, "leave.wav", true},          // another file has a gap of its own
        {gap - 1, "add.wav", false},     // still within the gap of add.wav's start
        {gap, "add.wav", true},          // the gap has passed
        {gap, "leave.wav", false},       // leave.wav started at 1: one short
        {gap + 1, "leave.wav", true},    // now it may
        {gap + 2, "talk.wav", true},     // a file never heard before
        {2 * gap - 1, "add.wav", false}, // dropped requests do not move the gap
        {2 * gap, "add.wav", true},
    };
    // The clock is a variable the loop sets before each request, so the gaps are exact.
    SoundGate gate;
    qint64 now = 0;
    gate.setClock([&] { return now; });
    for (const Step &s : steps) {
        now = s.at;
        EXPECT_EQ(gate.admit(QString::fromLatin1(s.file)), s.starts) << s.file << " at " << s.at;
    }
}

TEST(SoundGate, AThousandRequestsAtOnceStartOneSound)
{
    SoundGate gate;
    // A fixed clock puts all thousand requests at the same moment.
    gate.setClock([] { return qint64(5000); });
    int started = 0;
    for (int i = 0; i < 1000; ++i)
        started += gate.admit(QStringLiteral("add.wav")) ? 1 : 0;
    // Only the first request starts. Every later one falls within the gap of that start.
    EXPECT_EQ(started, 1);
}

} // namespace
