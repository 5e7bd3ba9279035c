// One second of the microphone timer: the turn countdown and the holder's own release,
// the mute countdown and the single request to end a mute.

#include "dispatch/michandlers.h"
#include "room/mictimer.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarnelo;

namespace {

struct FakeTarget : room::MicTimerTarget {
    bool mutePanel = false;
    QString muteSecs = QStringLiteral("0"), muteText;
    int muteOvers = 0;
    bool mainArea = true;
    int turn = 0;
    QString turnText;
    bool timerOn = true;
    QString label = QStringLiteral("Mic free."), own = QStringLiteral("Me");
    int releases = 0;

    bool isMutePanelVisible() const override { return mutePanel; }
    QString muteSeconds() const override { return muteSecs; }
    void setMuteSeconds(const QString &t) override { muteSecs = t; }
    void setMuteTimeText(const QString &t) override { muteText = t; }
    void sendMuteOver() override { ++muteOvers; }
    bool isMainAreaEnabled() const override { return mainArea; }
    int turnTime() const override { return turn; }
    void setTurnTime(int s) override { turn = s; }
    void setTurnTimeText(const QString &t) override { turnText = t; }
    void stopTimer() override { timerOn = false; }
    QString speakerLabel() const override { return label; }
    QString ownName() const override { return own; }
    void sendRelease() override { ++releases; }
};

TEST(MinutesSeconds, DropsHours)
{
    const std::pair<int, const char *> cases[] = {{0, "00:00"},    {3, "00:03"},    {59, "00:59"},  {61, "01:01"},
                                                  {3599, "59:59"}, {3600, "00:00"}, {3725, "02:05"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(mic::minutesSeconds(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(MicTimer, OwnTurnCountsDownAndReleasesInAnyLanguage)
{
    for (const char *prefix : {"Talking User : ", "Parler Utilisateur : ", "المتحدث الان : "}) {
        FakeTarget t;
        t.label = QString::fromUtf8(prefix) + QStringLiteral("Me");
        t.turn = 3;
        room::MicTimer timer(t);
        QStringList shown;
        for (int i = 0; i < 2; ++i) {
            timer.tick();
            shown << t.turnText;
        }
        EXPECT_EQ(shown, (QStringList{"00:02", "00:01"}));
        EXPECT_EQ(t.releases, 0);
        timer.tick();
        EXPECT_FALSE(t.timerOn);
        EXPECT_EQ(t.releases, 1) << prefix;
        EXPECT_EQ(t.turnText, QStringLiteral("00:01")) << "the display keeps its last value";
    }
}

TEST(MicTimer, SomebodyElsesTurnEndsWithoutARelease)
{
    FakeTarget t;
    t.label = QStringLiteral("Talking User : Another");
    t.turn = 1;
    room::MicTimer(t).tick();
    EXPECT_FALSE(t.timerOn);
    EXPECT_EQ(t.releases, 0);
}

TEST(MicTimer, OpenTimeAndAReconnectingRoom)
{
    FakeTarget t;
    t.turn = 0;
    room::MicTimer timer(t);
    timer.tick();
    EXPECT_EQ(t.turnText, QStringLiteral("وقت مفتوح"));
    t.turn = 10;
    t.turnText.clear();
    t.mainArea = false;
    timer.tick();
    EXPECT_EQ(t.turn, 10);
    EXPECT_TRUE(t.turnText.isEmpty());
}

TEST(MicTimer, MuteCountdownAsksEverySecondUntilTheMuteIsLifted)
{
    FakeTarget t;
    t.mutePanel = true;
    t.muteSecs = QStringLiteral("2");
    qint64 now = 0;
    room::MicTimer timer(t, [&now] { return now; });
    timer.tick();
    EXPECT_EQ(t.muteText, QStringLiteral("00:01"));
    now += 1000;
    timer.tick();
    EXPECT_EQ(t.muteSecs, QStringLiteral("0"));
    EXPECT_EQ(t.muteOvers, 0);
    // The service stays silent for 95 seconds: asked at every tick.
    for (int second = 0; second <= 95; ++second) {
        now += 1000;
        timer.tick();
    }
    EXPECT_EQ(t.muteOvers, 96);
    // The service lifts it: the panel goes, nothing more is sent.
    t.mutePanel = false;
    for (int second = 0; second < 40; ++second) {
        now += 1000;
        timer.tick();
    }
    EXPECT_EQ(t.muteOvers, 96);
    // A mute given again and run out again asks again, at once.
    t.mutePanel = true;
    now += 1000;
    timer.tick();
    EXPECT_EQ(t.muteOvers, 97);
}

TEST(MicTimer, MuteCountdownCountsTheClocksSecondsNotTheTicks)
{
    // A fifteen-minute mute under a timer that fires 5 % late: the end is still asked
    // for fifteen minutes after the first tick, not after 900 ticks.
    FakeTarget t;
    t.mutePanel = true;
    t.muteSecs = QStringLiteral("900");
    qint64 now = 0;
    room::MicTimer timer(t, [&now] { return now; });
    std::optional<qint64> askedAt;
    for (int ticks = 0; ticks < 1000 && !askedAt; ++ticks, now += 1050) {
        timer.tick();
        if (ticks == 58) { // 60.9 s in
            EXPECT_EQ(t.muteText, QStringLiteral("13:58"));
        }
        if (t.muteOvers > 0)
            askedAt = now;
    }
    ASSERT_TRUE(askedAt);
    EXPECT_GE(*askedAt, 900 * 1000 - 500);
    EXPECT_LE(*askedAt, 900 * 1000 + 1050);

    // A window that stood still for ten seconds catches up at its next tick; new seconds
    // from the service start the count again.
    FakeTarget u;
    u.mutePanel = true;
    u.muteSecs = QStringLiteral("120");
    now = 0;
    room::MicTimer stalled(u, [&now] { return now; });
    QStringList shown;
    for (qint64 at : {0, 1000, 11000, 12000}) {
        now = at;
        stalled.tick();
        shown << u.muteSecs;
    }
    EXPECT_EQ(shown, (QStringList{"119", "118", "108", "107"}));
    u.muteSecs = QStringLiteral("60"); // a moderator mutes again
    now += 1000;
    stalled.tick();
    EXPECT_EQ(u.muteSecs, QStringLiteral("59"));
    EXPECT_EQ(u.muteText, QStringLiteral("00:59"));
}

TEST(MicTimer, AMuteWithoutEndShowsForeverAndNeverAsks)
{
    FakeTarget t;
    t.mutePanel = true;
    t.muteSecs = QStringLiteral("-1");
    room::MicTimer timer(t);
    for (int i = 0; i < 40; ++i)
        timer.tick();
    EXPECT_EQ(t.muteText, QStringLiteral("Forever"));
    EXPECT_EQ(t.muteOvers, 0);
}

} // namespace
