// What screen readers are told when messages arrive: a few one by one, many as a
// count, a busy room counted with pauses between readings, a redrawn document never.

#include "room/chatannouncer.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <utility>

using tarnelo::chat::ChatAnnouncer;

namespace {

struct Announcer {
    Announcer()
    {
        announcer.setClock([this] { return now; });
        announcer.setManyText(QStringLiteral("%1 new messages"));
        QObject::connect(&announcer, &ChatAnnouncer::announce, [this](const QString &text) { heard << text; });
    }
    QStringList take()
    {
        announcer.flush();
        return std::exchange(heard, {});
    }
    static QStringList messages(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("Omar: line %1").arg(i);
        return out;
    }

    ChatAnnouncer announcer;
    qint64 now = 100000;
    QStringList heard;
};

struct BatchCase {
    const char *what;
    QStringList texts;
    qsizetype unseen;
    QStringList expected;
};

TEST(ChatAnnouncer, OneBatchIsReadOneByOneOrAsItsCount)
{
    const BatchCase cases[] = {
        {"one message", {QStringLiteral("Omar: hello")}, 0, {QStringLiteral("Omar: hello")}},
        {"the most read one by one", Announcer::messages(1, 3), 0, Announcer::messages(1, 3)},
        {"one more is a count", Announcer::messages(1, 4), 0, {QStringLiteral("4 new messages")}},
        {"a flood", Announcer::messages(1, 40), 0, {QStringLiteral("40 new messages")}},
        {"messages the page never drew count too",
         {QStringLiteral("Omar: hi")},
         1200,
         {QStringLiteral("1201 new messages")}},
        {"blank texts are not read",
         {QStringLiteral("  "), QStringLiteral("Omar:\n  hi")},
         0,
         {QStringLiteral("Omar: hi")}},
        {"nothing new, nothing said", {}, 0, {}},
    };
    for (const BatchCase &c : cases) {
        Announcer a;
        a.announcer.arrived(c.texts, c.unseen);
        EXPECT_EQ(a.take(), c.expected) << c.what;
    }
}

TEST(ChatAnnouncer, ArrivalsGatherIntoOneBatchUntilRead)
{
    Announcer a;
    a.announcer.arrived({QStringLiteral("Omar: a")});
    a.announcer.arrived(Announcer::messages(1, 2));
    EXPECT_TRUE(a.heard.isEmpty()); // nothing before the gathering ends
    EXPECT_EQ(a.announcer.waiting(), 3);
    EXPECT_EQ(a.take(),
              (QStringList{QStringLiteral("Omar: a"), QStringLiteral("Omar: line 1"), QStringLiteral("Omar: line 2")}));
    a.announcer.arrived(Announcer::messages(1, 2));
    a.announcer.arrived(Announcer::messages(3, 5));
    EXPECT_EQ(a.take(), QStringList{QStringLiteral("5 new messages")});
}

TEST(ChatAnnouncer, ABusyRoomIsCountedAndAPauseEndsIt)
{
    Announcer a;
    // Eight single messages in a few seconds are all read.
    for (int i = 1; i <= ChatAnnouncer::kBusy; ++i) {
        a.announcer.arrived({QStringLiteral("Omar: m%1").arg(i)});
        EXPECT_EQ(a.take(), QStringList{QStringLiteral("Omar: m%1").arg(i)});
        a.now += 500;
    }
    // The room stays that busy: two more are a count, not two more readings.
    a.announcer.arrived({QStringLiteral("Omar: m9"), QStringLiteral("Omar: m10")});
    EXPECT_EQ(a.take(), QStringList{QStringLiteral("2 new messages")});
    // While counting, a single message is read as itself (at the pace of the pauses).
    a.now += ChatAnnouncer::kCountPauseMs;
    a.announcer.arrived({QStringLiteral("Omar: m11")});
    EXPECT_EQ(a.take(), QStringList{QStringLiteral("Omar: m11")});
    // A pause with nothing new ends counting; once the busy stretch is over,
    // messages are read one by one again.
    EXPECT_TRUE(a.take().isEmpty());
    a.now += ChatAnnouncer::kBusyWindowMs;
    a.announcer.arrived(Announcer::messages(1, 3));
    EXPECT_EQ(a.take(), Announcer::messages(1, 3));
}

TEST(ChatAnnouncer, ARedrawnDocumentIsNotReadAndTheWordingFollowsTheLanguage)
{
    Announcer a;
    a.announcer.arrived(Announcer::messages(1, 2));
    a.announcer.drop();
    EXPECT_EQ(a.announcer.waiting(), 0);
    EXPECT_TRUE(a.take().isEmpty());

    a.announcer.setManyText(QStringLiteral("رسائل جديدة: %1"));
    a.announcer.setManyText(QStringLiteral("no number in it")); // ignored: the count must be said
    a.announcer.arrived(Announcer::messages(1, 12));
    EXPECT_EQ(a.take(), QStringList{QStringLiteral("رسائل جديدة: 12")});
}

} // namespace
