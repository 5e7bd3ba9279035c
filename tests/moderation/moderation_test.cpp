// Moderation notices as the client handles them, the orders it writes, the ban list
// rows it reads and the name codes of profile addresses.
#include "admin/moderationlines.h"
#include "admin/nameconversion.h"
#include "dispatch/handlerkit.h"
#include "dispatch/moderation.h"

#include "../login/fakes.h"
#include "session/windowrows.h"
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// Stands in for the moderation surface by recording each call the handlers make in a plain field,
// so tests check the fields afterwards. The starting values (marks "----", seconds "(unset)", talk
// and webcam true) differ from what the handlers write, so a test can tell an untouched control
// from one that was set.
struct FakeModeration : ModerationSurface {
    int voiceStops = 0;
    RemovedBy removed = RemovedBy::None;
    MuteFlags own{"0", "0", "0", "0"};
    // Holds one character per mute kind in T, P, M, C order, where '-' means that mark was not
    // shown.
    QString marks = "----";
    QString seconds = "(unset)";
    bool panel = false, privateShown = false, locked = false, talk = true, webcam = true;
    int talkRuleRuns = 0;
    QStringList listChanges, notices;

    void stopRoomVoice() override { ++voiceStops; }
    void setRemoved(RemovedBy reason) override { removed = reason; }
    QString alertCaption() const override { return QStringLiteral("Tarnelo"); }
    void setOwnMutes(const MuteFlags &flags) override { own = flags; }
    void showMuteMarks(bool t, bool p, bool m, bool c) override
    {
        // Flattens the four booleans into one string. For example, only the third argument true
        // gives "--M-", which the microphone mute test compares directly.
        marks = QString(t ? 'T' : '-') + (p ? 'P' : '-') + (m ? 'M' : '-') + (c ? 'C' : '-');
    }
    void setMuteSeconds(const QString &s) override { seconds = s; }
    void setMutePanelVisible(bool visible) override { panel = visible; }
    bool privateConversationShown() const override { return privateShown; }
    void setComposerLocked(bool l) override { locked = l; }
    void setTalkEnabled(bool enabled) override { talk = enabled; }
    // Counts the runs and also enables talk again, so a test sees both that the talk rule was
    // reapplied and what it left on the button.
    void applyTalkPermission() override
    {
        ++talkRuleRuns;
        talk = true;
    }
    void setWebcamEnabled(bool enabled) override { webcam = enabled; }
    void setListMutes(const QString &name, const QString &machine, const MuteFlags &f, const QString &date) override
    {
        // Flattens each row change to name@machine:flags/date. For example, a mute of Ali on HDD-1
        // with flags "0010" and 600 seconds gives "Ali@HDD-1:0010/600", so a whole list of changes
        // compares as one QStringList.
        listChanges << name + "@" + machine + ":" + f[0] + f[1] + f[2] + f[3] + "/" + date;
    }
    void addPublic(const QString &html) override { notices << html; }
};

// Fixture shared by the handler tests. The context plays Ali on machine HDD-1 in room 100 with
// menu "2", which the language tests below pair with English texts, while "1" pairs with Arabic.
// The dispatcher is declared after ctx, so ctx is already constructed when the dispatcher takes
// it.
struct ModerationHandlers : ::testing::Test {
    RecordingContext ctx;
    FakeModeration surface;
    Dispatcher dispatcher{ctx};

    void SetUp() override
    {
        ctx.loginWindow.room = QStringLiteral("100");
        ctx.loginWindow.name = QStringLiteral("Ali");
        ctx.machine = QStringLiteral("HDD-1");
        ctx.roomWindow.menu = QStringLiteral("2");
        // gtest builds a new fixture for each test, so every test starts with a fresh surface,
        // fresh context and freshly plugged handlers. The identity fields are set before plugging.
        plugModerationHandlers(dispatcher, surface);
    }
    // Builds one incoming wire line from a token and its values in the wire::sfile2 layout. order
    // and mute both go through it, so every notice in these tests shares one format.
    static QString line(const QString &token, const QStringList &values)
    {
        wire::LineBuilder b(token, wire::sfile2);
        for (const QString &v : values)
            b.add(v);
        return b.build();
    }
    static QString order(const QString &token, const QString &user, const QString &machine,
                         const QString &room = QStringLiteral("100"), const QString &moderator = QStringLiteral("Mod"))
    {
        // The fields are target user, target machine, a cpu field, room, moderator, moderator
        // machine, then the fixed "600", "1" and "236". The tests vary only user, machine, room
        // and moderator.
        return line(token, {user, machine, "cpu", room, moderator, "HDD-M", "600", "1", "236"});
    }
    static QString mute(const QString &user, const QString &machine, const QString &flags,
                        const QString &secs = QStringLiteral("600"))
    {
        // A mute has the same nine leading fields, with secs in the seventh place, followed by one
        // field per flag character. For example, "0010" appends "0", "0", "1", "0".
        QStringList v{user, machine, "cpu", "100", "Mod", "HDD-M", secs, "1", "236"};
        for (const QChar f : flags)
            v << QString(f);
        return line(QStringLiteral("**Mute(01)**"), v);
    }
};

// Name and machine both match the fixture's own identity, so the kick is treated as aimed here.
// The user gets a modal alert and the removed state instead of a public notice.
TEST_F(ModerationHandlers, AKickAimedHereEndsTheRoomWithoutANoticeAndIsRecordedAsState)
{
    dispatcher.handle(order("**kickout(00)**", "Ali", "HDD-1"));
    EXPECT_TRUE(surface.notices.isEmpty());
    EXPECT_EQ(surface.voiceStops, 1);
    EXPECT_EQ(surface.removed, RemovedBy::Kick);
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    const ShownAlert &a = ctx.alertWindows.shown[0];
    EXPECT_EQ(a.title, QStringLiteral("Kicked out")); // English has a title too
    EXPECT_EQ(a.message, QStringLiteral(" You have been Kicked out by Mod"));
    EXPECT_EQ(a.icon, 4);
    EXPECT_TRUE(a.modal);
    EXPECT_FALSE(a.adminsOnly);
}

TEST_F(ModerationHandlers, KicksAndBansOfOthersAreNoticesWithEscapedNames)
{
    // Each case gives the order token, target, room, whether a public notice is expected and the
    // text between the two names. The room 101 case differs from the fixture's room 100 and
    // expects nothing.
    struct Case {
        const char *token, *user, *machine, *room;
        bool notice;
        const char *middle;
    } cases[] = {
        {"**kickout(00)**", "<b>Sara", "HDD-2", "100", true, "</strong> has been kicked out by <strong>"},
        // The own name from another machine is somebody else.
        {"**kickout(00)**", "Ali", "HDD-2", "100", true, "</strong> has been kicked out by <strong>"},
        {"**Block(ID)**", "<b>Sara", "HDD-2", "100", true, "</strong> has been Ban by <strong>"},
        {"**Block(IP)**", "<b>Sara", "HDD-2", "100", true, "</strong> has been Ban by <strong>"},
        // Bans of absent users never alert, even when they name us.
        {"**Block(ID)**OF", "Ali", "HDD-1", "100", true, "</strong> has been Ban by <strong>"},
        {"**Block(IP)**OF", "<b>Sara", "", "100", true, "</strong> has been Ban by <strong>"},
        {"**kickout(00)**", "Sara", "HDD-2", "101", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token);
        // Cleared for each case, so the size check counts only the notice this case produced.
        surface.notices.clear();
        // The moderator is always "M>d", so the moderator name must also reach the notice escaped,
        // as "M&gt;d".
        dispatcher.handle(order(QString::fromLatin1(c.token), QString::fromLatin1(c.user),
                                QString::fromLatin1(c.machine), QString::fromLatin1(c.room), "M>d"));
        if (!c.notice) {
            EXPECT_TRUE(surface.notices.isEmpty());
            continue;
        }
        ASSERT_EQ(surface.notices.size(), 1);
        // Mirrors the escaping the notice is expected to carry. For example, "<b>Sara" becomes
        // "&lt;b&gt;Sara".
        const QString user = QString::fromLatin1(c.user).replace("<", "&lt;").replace(">", "&gt;");
        EXPECT_EQ(surface.notices[0], kit::chatNotice(user, QString::fromLatin1(c.middle), "M&gt;d"));
    }
    // Checked after all cases together, so none of them may alert, set removed or stop voice. This
    // includes the absent-user ban that names Ali on HDD-1.
    EXPECT_TRUE(ctx.alertWindows.shown.isEmpty());
    EXPECT_EQ(surface.removed, RemovedBy::None);
    EXPECT_EQ(surface.voiceStops, 0);
}

// The menu is switched between the two orders, so the language is read again for each incoming
// line. An address ban aimed here also sets removed to Kick, the same state a kick sets.
TEST_F(ModerationHandlers, ABanAimedHereAlertsInTheChosenLanguage)
{
    ctx.roomWindow.menu = QStringLiteral("1");
    dispatcher.handle(order("**Block(IP)**", "Ali", "HDD-1"));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_EQ(ctx.alertWindows.shown[0].title, QStringLiteral("مطرود"));
    EXPECT_EQ(ctx.alertWindows.shown[0].message, QStringLiteral("Mod قام بطردك وحظرك من هذه الغرفة "));
    EXPECT_EQ(surface.removed, RemovedBy::Kick);
    ctx.roomWindow.menu = QStringLiteral("2");
    dispatcher.handle(order("**Block(ID)**", "Ali", "HDD-1"));
    // Index 1 is the second alert, from the machine ban sent after the menu went back to "2".
    EXPECT_EQ(ctx.alertWindows.shown[1].title, QStringLiteral("Kicked & Banned"));
    EXPECT_EQ(ctx.alertWindows.shown[1].message, QStringLiteral(" You have been Kicked & Ban out by Mod"));
}

// Flags "0010" set only the third kind, so talk is disabled while webcam and composer stay as they
// were. One reply line naming Ali and room 100 is sent. The alert is not modal, and its message
// ends with one line naming the muted kind.
TEST_F(ModerationHandlers, AMicrophoneMuteReleasesTheMicrophoneAndLocksOnlyTheTalkButton)
{
    dispatcher.handle(mute("Ali", "HDD-1", "0010"));
    EXPECT_EQ(ctx.sent, QStringList{QStringLiteral("**Ma(0)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1100*Sfile*2")});
    EXPECT_EQ(surface.marks, QStringLiteral("--M-"));
    EXPECT_FALSE(surface.talk);
    EXPECT_TRUE(surface.webcam);
    EXPECT_FALSE(surface.locked);
    EXPECT_TRUE(surface.panel);
    EXPECT_EQ(surface.seconds, QStringLiteral("600"));
    // The flags are stored as the strings that came in, one per kind.
    EXPECT_EQ(surface.own, (MuteFlags{"0", "0", "1", "0"}));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_EQ(ctx.alertWindows.shown[0].title, QStringLiteral("You have been Muted"));
    EXPECT_TRUE(ctx.alertWindows.shown[0].message.endsWith(QStringLiteral("\r\nVoice")));
    EXPECT_FALSE(ctx.alertWindows.shown[0].modal);
    EXPECT_EQ(surface.listChanges, QStringList{QStringLiteral("Ali@HDD-1:0010/600")});
    ASSERT_EQ(surface.notices.size(), 1);
    EXPECT_TRUE(surface.notices[0].contains(QStringLiteral("has been Mute by")));
}

TEST_F(ModerationHandlers, TheComposerLocksForTheConversationShown)
{
    // Each case gives the mute flags, whether a private conversation is shown, and the expected
    // lock. Flag one locks only while no private conversation is shown and flag two only while one
    // is. "1111" locks either way, and "2000" locks nothing because '2' is not '1'.
    struct Case {
        const char *flags;
        bool privateShown, locked;
    } cases[] = {{"0100", false, false}, {"0100", true, true}, {"1000", false, true},
                 {"1000", true, false},  {"1111", true, true}, {"2000", false, false}};
    for (const Case &c : cases) {
        // Reset before each case because the fake otherwise keeps the previous case's lock.
        surface.locked = false;
        surface.privateShown = c.privateShown;
        dispatcher.handle(mute("Ali", "HDD-1", QString::fromLatin1(c.flags)));
        EXPECT_EQ(surface.locked, c.locked) << c.flags << " private " << c.privateShown;
    }
    // Flags other than "0" and "1" are kept as they came.
    EXPECT_EQ(surface.own[0], QStringLiteral("2"));
}

TEST_F(ModerationHandlers, AMuteOfSomebodyElseOnlyMarksTheirRows)
{
    // Same name as the fixture but machine HDD-9, so the mute is treated as somebody else's.
    // Seconds "-1" are passed to the row's date field as they are.
    dispatcher.handle(mute("Ali", "HDD-9", "1111", "-1"));
    EXPECT_TRUE(ctx.alertWindows.shown.isEmpty());
    EXPECT_TRUE(ctx.sent.isEmpty());
    EXPECT_FALSE(surface.panel);
    // Only the other user's row and the public notice change, with no alert, reply or panel.
    EXPECT_EQ(surface.listChanges, QStringList{QStringLiteral("Ali@HDD-9:1111/-1")});
    EXPECT_EQ(surface.notices.size(), 1);
}

TEST_F(ModerationHandlers, UnmuteAndTheMuteTimersOwnEnd)
{
    // Mutes every kind first so the reset that follows is visible, then clears the recorders so
    // only the unmute's effects remain.
    dispatcher.handle(mute("Ali", "HDD-1", "1111"));
    surface.notices.clear();
    surface.listChanges.clear();
    ctx.alertWindows.shown.clear();

    // The own end of the mute: the seconds label keeps its text, no notice.
    surface.seconds = QStringLiteral("0");
    // The automatic end carries only name, machine and room. It clears all four own flags, hides
    // the panel, unlocks, reruns the talk rule once and writes the row with an empty date.
    dispatcher.handle(line("**Mute(Auto)**", {"Ali", "HDD-1", "100"}));
    EXPECT_EQ(surface.own, (MuteFlags{"0", "0", "0", "0"}));
    EXPECT_FALSE(surface.panel);
    EXPECT_FALSE(surface.locked);
    EXPECT_TRUE(surface.webcam);
    EXPECT_EQ(surface.talkRuleRuns, 1);
    EXPECT_EQ(surface.seconds, QStringLiteral("0"));
    EXPECT_TRUE(surface.notices.isEmpty());
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_EQ(ctx.alertWindows.shown[0].message, QStringLiteral("UnMuted has been .. You can continue"));
    EXPECT_EQ(surface.listChanges, QStringList{QStringLiteral("Ali@HDD-1:0000/")});

    // A moderator's unmute: the seconds go to "0" and everybody reads it.
    dispatcher.handle(mute("Ali", "HDD-1", "1111"));
    // Set to a nonzero value first, so the later check proves that the moderator's unmute writes
    // "0" itself.
    surface.seconds = QStringLiteral("321");
    surface.notices.clear();
    // A moderator's unmute travels as an ordinary order with the "**Mute(00)**" token.
    dispatcher.handle(order("**Mute(00)**", "Ali", "HDD-1"));
    EXPECT_EQ(surface.seconds, QStringLiteral("0"));
    EXPECT_EQ(ctx.alertWindows.shown.last().message, QStringLiteral(" You have been UnMuted out by Mod"));
    ASSERT_EQ(surface.notices.size(), 1);
    EXPECT_TRUE(surface.notices[0].contains(QStringLiteral("has been UnMute by")));
}

TEST_F(ModerationHandlers, LanguagesWithoutTextsAlertEmptyAndArabicHasItsOwn)
{
    // Menu "3" has no texts, yet an alert is still shown, with an empty title and message.
    ctx.roomWindow.menu = QStringLiteral("3");
    dispatcher.handle(mute("Ali", "HDD-1", "1000"));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_TRUE(ctx.alertWindows.shown[0].title.isEmpty());
    EXPECT_TRUE(ctx.alertWindows.shown[0].message.isEmpty());

    ctx.roomWindow.menu = QStringLiteral("1");
    // Flags "1001" mute the first and fourth kinds. The Arabic message joins the moderator phrase
    // and one \r\n-separated line per muted kind, in flag order.
    dispatcher.handle(mute("Ali", "HDD-1", "1001"));
    EXPECT_EQ(ctx.alertWindows.shown[1].title, QStringLiteral("تم ايقافك"));
    EXPECT_EQ(ctx.alertWindows.shown[1].message, QStringLiteral("Mod قام بأيقافك \r\nالكتابة العامة\r\nالكاميرا"));
    EXPECT_TRUE(surface.notices.last().contains(QStringLiteral("تم ايقافه بواسطة")));
}

// talkPermission looks at the mute flag first: mu3 "1" denies even at rank 9. Otherwise the policy
// decides. For example, policy "1" denies rank 0 and allows rank 1, policy "2" denies rank 1 and
// allows rank 2, "3" denies rank 9, and the unknown "7" gives nullopt rather than a decision.
TEST(TalkPermission, MuteFirstThenTheRoomsVoicePolicy)
{
    const struct {
        const char *mu3, *policy, *rank;
        std::optional<bool> allowed;
    } cases[] = {{"1", "0", "9", false}, {"0", "0", "0", true}, {"0", "1", "0", false}, {"0", "1", "1", true},
                 {"0", "2", "1", false}, {"0", "2", "2", true}, {"0", "3", "9", false}, {"0", "7", "3", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(talkPermission(c.mu3, c.policy, c.rank), c.allowed) << c.mu3 << c.policy << c.rank;
}

// ---- Orders, durations, ban lists ---------------------------------------------------------

TEST(ModerationLines, OrdersCarryTheirFieldsInTheirOrder)
{
    // The target's values are chosen distinct, so each field's position in the outgoing lines can
    // be read off. 1234 and 98 appear only in the ban, mute and unban lines, after the duration.
    const admin::ModerationTarget t{"Sara", "3", "1", "HDD-S", "CPU-S", "1234", "98"};
    const admin::Sender s{"Mod", "100", "HDD-M"};
    EXPECT_EQ(
        admin::kickLine(t, s),
        "**kickout(00)**<Mv(@)Mv>*Sfile00Sara*Sfile01HDD-S*Sfile02CPU-S*Sfile03100*Sfile04Mod*Sfile05HDD-M*Sfile06");
    // The boolean true keeps the chosen duration "3600". The address kind writes the "IP" token.
    EXPECT_EQ(admin::banLine(admin::BanKind::Address, true, t, s, "3600"),
              "**Block(IP)**<Mv(@)Mv>*Sfile00Sara*Sfile01HDD-S*Sfile02CPU-S*Sfile03100*Sfile04Mod*Sfile05HDD-M"
              "*Sfile063600*Sfile071234*Sfile0898*Sfile09");
    // A user who is not present is banned for good.
    EXPECT_EQ(admin::banLine(admin::BanKind::Machine, false, t, s, "900"),
              "**Block(ID)**OF<Mv(@)Mv>*Sfile00Sara*Sfile01HDD-S*Sfile02CPU-S*Sfile03100*Sfile04Mod*Sfile05HDD-M"
              "*Sfile06-1*Sfile071234*Sfile0898*Sfile09");
    // Only three parts are switched off. The member left at its default prints "1" in the eleventh
    // field, giving 0, 0, 1, 0 after the ids.
    admin::MuteParts voiceOnly;
    voiceOnly.text = voiceOnly.priv = voiceOnly.webcam = false;
    EXPECT_TRUE(admin::muteLine(t, s, "900", voiceOnly)
                    .endsWith("*Sfile06900*Sfile071234*Sfile0898*Sfile090*Sfile100*Sfile111*Sfile120*Sfile13"));
    EXPECT_TRUE(
        admin::unbanLine(admin::BanKind::Address, t, s).endsWith("*Sfile06-1*Sfile071234*Sfile0898*Sfile09IP*Sfile10"));
    // Uses the "*Sfile*N" separators and puts the machine before the name, unlike the other
    // orders.
    EXPECT_EQ(
        admin::serverBanLine(t, s),
        "**BL(Srv22)**<Mv(@)Mv>*Sfile*0HDD-S*Sfile*1Sara*Sfile*2CPU-S*Sfile*3100*Sfile*4Mod*Sfile*5HDD-M*Sfile*6");
    EXPECT_EQ(admin::clearTextLine(s), "**Clear(Text)**<Mv(@)Mv>*Sfile*0Mod*Sfile*1100*Sfile*2");
}

TEST(ModerationLines, Durations)
{
    // The seconds per duration index: 15 minutes, 1 hour, 6 hours, 1 day, 7 days, 30 days, 365
    // days, and -1 for the "Forever" caption.
    const QStringList seconds{"900", "3600", "21600", "86400", "604800", "2592000", "31536000", "-1"};
    ASSERT_EQ(admin::durations().size(), seconds.size());
    for (int i = 0; i < seconds.size(); ++i)
        EXPECT_EQ(admin::durationSeconds(i), seconds[i]);
    // The captions the dialogs show are the language tables' items, one per duration.
    EXPECT_EQ(lang::durationItems(true).size(), seconds.size());
    EXPECT_EQ(lang::durationItems(false).last(), QStringLiteral("Forever"));
    // Index 8 is one past the list, yet it yields "900", the same as index 0.
    EXPECT_EQ(admin::durationSeconds(8), QStringLiteral("900"));
}

TEST(ModerationLines, BanListRowsNewestFirstAndRowsWithoutAnIdSkipped)
{
    // Each row tags its fields <0> to <9> as id, name, two ids, moderator, date, machine, cpu and
    // remaining seconds. The second row has an empty id, so it is dropped. The "junk" line has no
    // tags.
    const QString page = QStringLiteral("<0>1<1>Sara<2>1234<3>98<4>Mod<5>01/01/2026<6>HDD-S<7>CPU-S<8>-1<9>\n"
                                        "<0><1>Nobody<2><3><4><5><6><7><8>5<9>\n"
                                        "junk\n"
                                        "<0>7<1>Huda<2>55<3>57<4>Mod<5>02/01/2026<6>HDD-H<7>CPU-H<8>7200<9>");
    const QList<admin::BanRow> rows = admin::parseBanList(page);
    // Two rows survive, and the later row in the page (id 7) comes first.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].id, QStringLiteral("7"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Huda"));
    EXPECT_EQ(rows[0].remain, QStringLiteral("7200"));
    EXPECT_EQ(rows[1].hdd, QStringLiteral("HDD-S"));
    EXPECT_EQ(rows[1].country, QStringLiteral("98"));
    EXPECT_TRUE(admin::parseBanList(QString()).isEmpty());
    // The time argument and the kind are passed through as the time and type query values.
    EXPECT_EQ(admin::banListPath("100", "1200", admin::BanKind::Address), "getBlock.php?room=100&time=1200&type=IP");
}

// ---- Name codes ---------------------------------------------------------------------------

TEST(NameConversion, OrderedCaseInsensitiveReplacements)
{
    // Each case runs the whole input through the listed replacements in list order, matching
    // case-insensitively. Listed characters become a code, '\'' becomes "%27", and an existing
    // escape like "%20" passes through unchanged.
    EXPECT_EQ(admin::nameCodeCount(), 538);
    const struct {
        QString in, out;
    } cases[] = {
        {QStringLiteral("ابن"), QStringLiteral("*-A013-**-A014-**-A015-*")},
        {QStringLiteral("علي"), QStringLiteral("*-A018-**-A017-**-A036-*")},
        {QStringLiteral("a<b"), QStringLiteral("a*-A266-*b")},
        {QStringLiteral("A>B"), QStringLiteral("A*-A265-*B")},
        {QStringLiteral("x&y"), QStringLiteral("x*-A390-*y")},
        {QStringLiteral("o'k"), QStringLiteral("o%27k")},
        {QStringLiteral("Ali%20x"), QStringLiteral("Ali%20x")},
        // Upper and lower case share the code listed first.
        {QString(QChar(0x01FE)), QStringLiteral("*-A004-*")},
        {QString(QChar(0x00E5)), QStringLiteral("*-A202-*")},
        // A key of two code points, and its first one alone, which is not listed.
        {QString::fromUcs4(U"\u270C\uFE0F!"), QStringLiteral("*-A571-**-A085-*")},
        {QString::fromUcs4(U"\u270C"), QString::fromUcs4(U"\u270C")},
        // "}" is replaced before the listed "}{", which never matches.
        {QStringLiteral("}{"), QStringLiteral("*-A368-**-A364-*")},
        // Keys outside the Basic Multilingual Plane.
        {QString::fromUcs4(U"a\U0001F496b"), QStringLiteral("a*-A491-*b")},
        {QString::fromUcs4(U"\U0001D122\U0001F3BB"), QStringLiteral("*-A614-**-A495-*")},
        // An unlisted character outside the plane passes whole.
        {QString::fromUcs4(U"\U0001F600"), QString::fromUcs4(U"\U0001F600")},
    };
    // The failure message prints the input, so a failing case can be found among the rows.
    for (const auto &c : cases)
        EXPECT_EQ(admin::MySqlUtfToCh(c.in), c.out) << c.in.toStdString();
}

} // namespace
