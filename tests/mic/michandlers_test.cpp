// The microphone queue on a recording room: shifts, the duplex release, places that
// are not numbers, the talk permission, the moderators' orders and the speaker mute.

#include "dispatch/dispatcher.h"
#include "dispatch/michandlers.h"
#include "room/roomsettings.h"
#include "session/wire.h"

#include "../login/fakes.h"
#include "micfakes.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;
using room::UserColumn;

namespace {

// The room number the login window is in; lines that carry another room, such as "999", are
// checked to change nothing.
const QString kRoom = QStringLiteral("117");

// One user-list row for rows(). In the mic column, "0" means none, "1" means holder, higher
// numbers are queue places and "-1" is the duplex partner. rank fills the Type column and defaults
// to "0".
struct Row {
    const char *name;
    const char *mic;
    const char *rank = "0";
};

// Each test gets a fresh RecordingContext, which keeps the lines sent and the sounds played. The
// Dispatcher routes incoming lines to the mic handlers, and those handlers act on the FakeMic.
class MicHandlers : public ::testing::Test {
protected:
    // Stores turn times at consecutive keys from kTalkGuests, so rank r gets 60 * (r + 1) seconds.
    // For example, rank "3" gets 60 * 4 = 240, which is what the new-holder test expects.
    void SetUp() override
    {
        ctx.loginWindow.name = QStringLiteral("Me");
        ctx.loginWindow.room = kRoom;
        ctx.roomWindow.menu = QStringLiteral("2");
        ctx.store.store(room::kWhoTalks, QStringLiteral("0"));
        // Turn times by rank: guests 60, members 120, admins 180, super admins 240, masters 300.
        for (int i = 0; i < 5; ++i)
            ctx.store.store(room::kTalkGuests + i, QString::number(60 * (i + 1)));
        // Must run before any handle() call, or the lines would find no mic handler.
        plugMicHandlers(dispatcher, mic);
    }
    // Rows are added in the listed order with Mute "0", so order() can show whether a handler
    // re-sorted them.
    void rows(std::initializer_list<Row> list)
    {
        for (const Row &r : list) {
            room::UserRecord record;
            record[UserColumn::Nickname] = QString::fromUtf8(r.name);
            record[UserColumn::Mic] = QString::fromUtf8(r.mic);
            record[UserColumn::Type] = QString::fromUtf8(r.rank);
            record[UserColumn::Mute] = QStringLiteral("0");
            mic.model.addRow(record);
        }
    }
    QString micOf(const QString &name) const { return mic.model.text(mic.model.findRow(name), UserColumn::Mic); }
    // Nicknames from top to bottom; a holder moved to the first row shows up here.
    QStringList order() const
    {
        QStringList names;
        for (int row = 0; row < mic.model.count(); ++row)
            names << mic.model.text(row, UserColumn::Nickname);
        return names;
    }
    // Expected outbound lines are built with this same builder, so comparisons do not depend on
    // the separator format.
    static QString line(const QString &token, const QStringList &values)
    {
        wire::LineBuilder b(token, wire::sfile);
        for (const QString &v : values)
            b.add(v);
        return b.build();
    }

    RecordingContext ctx;
    Dispatcher dispatcher{ctx};
    FakeMic mic;
};

// ---- Releases and the queue shift ---------------------------------------------------

TEST_F(MicHandlers, ReleaseShiftsTheQueue)
{
    // own is the logged-in name and released is the name in the Ma(0) line. turn -1 means
    // setTurnTime must not be called.
    struct Case {
        const char *what;
        const char *own;
        const char *released;
        QStringList mics; // A, B, C afterwards
        const char *label;
        QStringList audio;
        QStringList sounds;
        int turn;
    };
    // Start from A=1, B=2, C=3. Releasing A gives A=0, B=1, C=2, and B's rank "1" sets 120 s.
    // Releasing B lowers only a raised hand: A stays holder, C moves up to 2, and the turn stays
    // -1.
    const Case cases[] = {
        {"holder leaves, the next one talks on his own client",
         "B",
         "A",
         {"0", "1", "2"},
         "Talking User : B",
         {"send"},
         {"talk.wav"},
         120},
        {"holder leaves, seen by a listener", "Me", "A", {"0", "1", "2"}, "Talking User : B", {}, {}, 120},
        {"a raised hand is lowered: the holder stays", "Me", "B", {"1", "0", "2"}, "Talking User : A", {}, {}, -1},
    };
    // The fixture is shared by every case, so the model, audio, sounds and turn are reset before
    // each one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        mic.model.clear();
        mic.audio.clear();
        ctx.sounds.clear();
        mic.turn = -1;
        ctx.loginWindow.name = QString::fromUtf8(c.own);
        rows({{"A", "1", "0"}, {"B", "2", "1"}, {"C", "3", "2"}});
        dispatcher.handle(line("**Ma(0)**", {c.released, kRoom}));
        EXPECT_EQ((QStringList{micOf("A"), micOf("B"), micOf("C")}), c.mics);
        EXPECT_EQ(mic.label, QString::fromUtf8(c.label));
        EXPECT_EQ(mic.audio, c.audio);
        EXPECT_EQ(ctx.sounds, c.sounds);
        EXPECT_EQ(mic.turn, c.turn);
        EXPECT_TRUE(mic.turnLabel);
        // The level bar is expected only when the own client is B and B has just become the
        // holder.
        EXPECT_EQ(mic.levelBar, QString::fromUtf8(c.own) == QLatin1String("B") && c.mics[1] == QLatin1String("1"));
    }
}

// After A leaves nobody holds the mic: the label returns to free and the turn display hides. The
// timer starts once, and Zed stays above A, which shows no sort was done.
TEST_F(MicHandlers, TheLastHolderLeavingFreesTheMicrophoneWithoutSorting)
{
    rows({{"Zed", "0"}, {"A", "1"}});
    mic.turnLabel = mic.levelBar = true;
    dispatcher.handle(line("**Ma(0)**", {"A", kRoom}));
    EXPECT_EQ(mic.label, QStringLiteral("Mic free."));
    EXPECT_FALSE(mic.turnLabel);
    EXPECT_FALSE(mic.levelBar);
    EXPECT_EQ(mic.timerStarts, 1);
    EXPECT_EQ(order(), (QStringList{"Zed", "A"}));
}

// Me is the duplex partner ("-1"). Its release also sends a release for holder A, and the own
// button goes back to hint "0" and "Talk".
TEST_F(MicHandlers, TheDuplexPartnerReleasingGivesBackTheHolderToo)
{
    rows({{"A", "1"}, {"Me", "-1"}, {"B", "2"}});
    mic.hint = QStringLiteral("1");
    dispatcher.handle(line("**Ma(0)**", {"Me", kRoom}));
    EXPECT_EQ(ctx.sent, QStringList{line("**Ma(0)**", {"A", kRoom})});
    EXPECT_EQ((QStringList{micOf("A"), micOf("Me"), micOf("B")}), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(mic.hint, QStringLiteral("0"));
    EXPECT_EQ(mic.caption, QStringLiteral("Talk"));
}

// When the own holder leaves, a release is sent for partner D and the audio switches back to
// speaker mode.
TEST_F(MicHandlers, TheHolderReleasingGivesBackTheDuplexPartnerAndListensAgain)
{
    rows({{"Me", "1"}, {"D", "-1"}});
    dispatcher.handle(line("**Ma(0)**", {"Me", kRoom}));
    EXPECT_EQ(ctx.sent, QStringList{line("**Ma(0)**", {"D", kRoom})});
    EXPECT_EQ(mic.audio, QStringList{"speaker"});
}

// B's "x" stops the shift at B: A is already cleared, B and C stay as they were, and one dropped
// error is counted.
TEST_F(MicHandlers, APlaceThatIsNoNumberEndsTheShiftWhereItIsRead)
{
    rows({{"A", "1"}, {"B", "x"}, {"C", "3"}});
    dispatcher.handle(line("**Ma(0)**", {"A", kRoom}));
    EXPECT_EQ(dispatcher.droppedErrors(), 1);
    EXPECT_EQ((QStringList{micOf("A"), micOf("B"), micOf("C")}), (QStringList{"0", "x", "3"}));
}

// Me has no row: only the own button is reset, and the rows and the speaker label stay as they
// were.
TEST_F(MicHandlers, AReleaseOfSomebodyNotListedOnlyResetsTheOwnButton)
{
    rows({{"A", "1"}, {"B", "2"}});
    mic.hint = QStringLiteral("1");
    mic.label = QStringLiteral("Talking User : A");
    dispatcher.handle(line("**Ma(0)**", {"Me", kRoom}));
    EXPECT_EQ(mic.hint, QStringLiteral("0"));
    EXPECT_EQ(micOf("B"), QStringLiteral("2"));
    EXPECT_EQ(mic.label, QStringLiteral("Talking User : A"));
}

// ---- Raised hands ---------------------------------------------------------------------

TEST_F(MicHandlers, OwnRaisedHandInTheQueueKeepsTheAudioAsItIs)
{
    // Me is queued at place 3 while A holds the mic. The button turns to "Stop" with no audio
    // call.
    rows({{"A", "1"}, {"Me", "0"}});
    mic.label = QStringLiteral("Talking User : A");
    dispatcher.handle(line("**Ma(1)**", {"Me", "3"}));
    EXPECT_EQ(mic.hint, QStringLiteral("1"));
    EXPECT_EQ(mic.caption, QStringLiteral("Stop"));
    EXPECT_TRUE(mic.audio.isEmpty());
    EXPECT_EQ(micOf("Me"), QStringLiteral("3"));
}

TEST_F(MicHandlers, ANewHolderIsHeardUnlessTheSpeakersAreMuted)
{
    // Runs once unmuted and once muted: the list, label and turn change the same way, and only the
    // receiveIfIdle call depends on the mute.
    for (bool muted : {false, true}) {
        mic.model.clear();
        mic.audio.clear();
        mic.muted = muted;
        rows({{"Zed", "0", "0"}, {"A", "0", "3"}});
        dispatcher.handle(line("**Ma(1)**", {"A", "1"}));
        EXPECT_EQ(mic.label, QStringLiteral("Talking User : A"));
        EXPECT_EQ(order().first(), QStringLiteral("A"));
        EXPECT_EQ(mic.turn, 240) << "the new holder's own rank sets the turn";
        EXPECT_EQ(mic.audio, muted ? QStringList{} : QStringList{"receiveIfIdle"});
    }
}

// Place "-1" makes Me send alongside holder A, and A stays in the label.
TEST_F(MicHandlers, TheDuplexPartnerSpeaksToo)
{
    rows({{"A", "1"}, {"Me", "0"}});
    mic.label = QStringLiteral("Talking User : A");
    dispatcher.handle(line("**Ma(1)**", {"Me", "-1"}));
    EXPECT_EQ(mic.audio, QStringList{"send"});
    EXPECT_EQ(mic.hint, QStringLiteral("1"));
    EXPECT_EQ(mic.label, QStringLiteral("Talking User : A"));
}

TEST_F(MicHandlers, OwnTurnStartsSendingAndPlaysTheTalkSound)
{
    // Rank "1" gives 60 * 2 = 120 s.
    ctx.roomWindow.rank = QStringLiteral("1");
    rows({{"Me", "0", "1"}});
    dispatcher.handle(line("**Ma(1)**", {"Me", "1"}));
    EXPECT_EQ(mic.audio, QStringList{"send"});
    EXPECT_EQ(ctx.sounds, QStringList{"talk.wav"});
    EXPECT_EQ(mic.turn, 120);
    EXPECT_TRUE(mic.levelBar);
}

// ---- Talk permission ------------------------------------------------------------------

TEST(TalkPermission, BanAndPolicyDecide)
{
    // allowed is empty where talkPermission returns no decision. In these cases a ban of "1"
    // always gives false, and policies "7" and "" give no decision unless banned.
    struct Case {
        const char *ban, *policy, *rank;
        std::optional<bool> allowed;
    };
    const Case cases[] = {
        {"1", "0", "9", false},       {"0", "0", "0", true},  {"0", "1", "0", false}, {"0", "1", "1", true},
        {"0", "2", "1", false},       {"0", "2", "2", true},  {"0", "3", "9", false}, {"0", "7", "2", std::nullopt},
        {"0", "", "2", std::nullopt}, {"1", "7", "2", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mic::talkPermission(c.ban, c.policy, c.rank), c.allowed) << c.ban << c.policy << c.rank;
}

// mu3 is what micBan() returns. talkEnabled is set to false before each line, so any handler that
// enabled the button would fail the check.
TEST_F(MicHandlers, AMicrophoneBanKeepsTheButtonDisabledWhateverComes)
{
    mic.mu3 = QStringLiteral("1");
    rows({{"Me", "0"}, {"A", "1"}, {"B", "2"}});
    for (const QString &l :
         {line("**Ma(1)**", {"Me", "3"}), line("**Ma(0)**", {"A", kRoom}), line("**Ma(0)**", {"Me", kRoom})}) {
        mic.talkEnabled = false;
        dispatcher.handle(l);
        EXPECT_FALSE(mic.talkEnabled) << l.toStdString();
    }
}

// ---- Moderators' orders ---------------------------------------------------------------

TEST_F(MicHandlers, GiveMicMovesTheMicrophoneAndEscapesTheNames)
{
    // GiveMic fields are chosen, moderator, room and old holder. Me's rank "2" gives 180 s once
    // the own room's order arrives.
    rows({{"Old", "1"}, {"Me", "0", "2"}});
    ctx.roomWindow.rank = QStringLiteral("2");
    dispatcher.handle(line("**GiveMic**", {"Me", "<b>Mod</b>", "999", "Old"}));
    EXPECT_EQ(micOf("Me"), QStringLiteral("0")) << "another room's order changes nothing";
    dispatcher.handle(line("**GiveMic**", {"Me", "<b>Mod</b>", kRoom, "Old"}));
    EXPECT_EQ(order(), (QStringList{"Me", "Old"}));
    EXPECT_EQ(micOf("Old"), QStringLiteral("0"));
    EXPECT_EQ(mic.hint, QStringLiteral("1"));
    EXPECT_EQ(mic.audio, QStringList{"send"});
    EXPECT_EQ(mic.turn, 180);
    EXPECT_EQ(mic.label, QStringLiteral("Talking User : Me"));
    ASSERT_EQ(mic.publicHtml.size(), 1);
    EXPECT_TRUE(
        mic.publicHtml[0].contains(QStringLiteral("&lt;b&gt;Mod&lt;/b&gt;</strong> Gave the mic to <strong>Me")));
}

// The table's results are: ONLY releases only the chosen user, ALL_BUT_SELECTED releases others
// whose hint is "1", and ALL_BUT_ME spares the moderator. Each release sends Ma(0) for Me and
// disables the button.
TEST_F(MicHandlers, LowerHandFormsReleaseTheRightHands)
{
    struct Case {
        const char *token, *chosen, *moderator, *hint;
        bool released;
    };
    const Case cases[] = {
        {"**LowerHand**(ONLY)", "Me", "Mod", "1", true},
        {"**LowerHand**(ONLY)", "B", "Mod", "1", false},
        {"**LowerHand**(ALL_BUT_SELECTED)", "B", "Mod", "1", true},
        {"**LowerHand**(ALL_BUT_SELECTED)", "Me", "Mod", "1", false},
        {"**LowerHand**(ALL_BUT_SELECTED)", "B", "Mod", "0", false},
        {"**LowerHand**(ALL_BUT_ME)", "B", "Mod", "1", true},
        {"**LowerHand**(ALL_BUT_ME)", "B", "Me", "1", false},
    };
    for (const Case &c : cases) {
        ctx.sent.clear();
        mic.publicHtml.clear();
        // talkEnabled is reset to true so that a release turning it off is visible.
        mic.talkEnabled = true;
        mic.hint = QString::fromUtf8(c.hint);
        dispatcher.handle(line(c.token, {c.chosen, c.moderator, kRoom, "0"}));
        const QString trace = QStringLiteral("%1 %2 by %3").arg(c.token, c.chosen, c.moderator);
        EXPECT_EQ(ctx.sent, c.released ? QStringList{line("**Ma(0)**", {"Me", kRoom})} : QStringList{})
            << trace.toStdString();
        EXPECT_EQ(mic.talkEnabled, !c.released) << trace.toStdString();
        EXPECT_EQ(mic.publicHtml.size(), 1) << trace.toStdString();
    }
    // publicHtml still holds the last case's one entry, so the count stays 1 when this line adds
    // nothing.
    dispatcher.handle(line("**LowerHand**(ONLY)", {"Me", "Mod", "999", "0"}));
    EXPECT_EQ(mic.publicHtml.size(), 1) << "another room's order shows nothing";
}

TEST_F(MicHandlers, NewTurnTimesFollowTheRankOrOpenTheTime)
{
    // NewTimMic(1) takes the rank field, so rank "3" gives 240 s. NewTimMic(2) opens the time,
    // which setTurnTime(0) shows.
    dispatcher.handle(line("**NewTimMic**(1)", {"A", "Mod", kRoom, "3"}));
    EXPECT_EQ(mic.turn, 240);
    dispatcher.handle(line("**NewTimMic**(1)", {"A", "Mod", kRoom, "x"}));
    EXPECT_EQ(mic.turn, 240) << "a rank outside 0 … 9 leaves the turn";
    dispatcher.handle(line("**NewTimMic**(2)", {"A", "Mod", "999", "3"}));
    EXPECT_EQ(mic.turn, 240);
    dispatcher.handle(line("**NewTimMic**(2)", {"A", "Mod", kRoom, "3"}));
    EXPECT_EQ(mic.turn, 0);
    ASSERT_EQ(mic.publicHtml.size(), 3);
    EXPECT_TRUE(mic.publicHtml[2].contains(QStringLiteral("Mod</strong> unlimited mic by <strong>A")));
}

// ---- Speaker mute -----------------------------------------------------------------------

TEST_F(MicHandlers, SpeakerMuteEchoChangesOnlyThatRowAndBringsOwnSoundBack)
{
    rows({{"A", "1"}, {"B", "0"}, {"Me", "0"}});
    // Mute(Btn) fields are flag, name and room. A mute for another user touches only that user's
    // row and makes no audio call.
    dispatcher.handle(line("**Mute(Btn)**", {"1", "B", kRoom}));
    EXPECT_EQ(mic.model.text(mic.model.findRow("B"), UserColumn::Mute), QStringLiteral("1"));
    EXPECT_EQ(mic.model.text(mic.model.findRow("A"), UserColumn::Mute), QStringLiteral("0"));
    EXPECT_TRUE(mic.audio.isEmpty());

    mic.muted = true;
    // An unmute for the own name releases the own speaker mute, and the client receives again
    // unless it is sending.
    dispatcher.handle(line("**Mute(Btn)**", {"0", "Me", kRoom}));
    EXPECT_FALSE(mic.muted);
    EXPECT_TRUE(mic.muteEnabled);
    EXPECT_EQ(mic.audio, QStringList{"receiveIfIdle"});

    mic.audio.clear();
    mic.sendSelected = true;
    dispatcher.handle(line("**Mute(Btn)**", {"0", "Me", kRoom}));
    EXPECT_TRUE(mic.audio.isEmpty()) << "a talking client keeps sending";
}

// ---- Outbound lines ----------------------------------------------------------------------

TEST(MicLines, MuteLinesCarryTheirFields)
{
    // The expected texts are literal, so any change to field order or separators fails here. The
    // two lines use different separator forms.
    EXPECT_EQ(mic::muteOverLine("Me", "HDD", "5"),
              QStringLiteral("**Mute(Auto)**<Mv(@)Mv>*Sfile00Me*Sfile01HDD*Sfile025*Sfile03"));
    EXPECT_EQ(mic::speakerMuteLine(true, "Me", "5"),
              QStringLiteral("**Mute(Btn)**<Mv(@)Mv>*Sfile*01*Sfile*1Me*Sfile*25*Sfile*3"));
}

} // namespace
