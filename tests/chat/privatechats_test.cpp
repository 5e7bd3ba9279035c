/*
 * Tests PrivateChats through one fake host that implements both ChatHost and PrivateHost and
 * records every sent line, sound and flash, so side effects can be asserted. Each test builds
 * private-message lines with pri() and feeds them to Prv1. It then checks tabs, captions, tags and
 * per-conversation documents, and the public document of the shared ChatController. Tab 0 is the
 * public chat, so conversation tabs start at index 1 and tabCount() is 1 when none are open. The
 * unanswered-limit tests also rely on the controller holding closing notices until
 * flushClosedNotice() or an idle event loop delivers them.
 */
#include "room/privatechats.h"

#include "room/composer.h"
#include "session/wire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace tarnelo::chat;

namespace {

// Answers as a visible, active room "100" whose own nickname defaults to "Ali". Its public fields
// let each test switch refusal, quiet mode and the ignore and noPr lists mid-test.
class Host : public ChatHost, public PrivateHost {
public:
    // ChatHost
    bool isRoomVisible() const override { return true; }
    bool isRoomActive() const override { return true; }
    QString ownName() const override { return own; }
    bool isIgnored(const QString &nick) const override { return ignored.contains(nick); }
    // Only the chat-style setting is answered, with "0", which the controller tests show selects
    // the plain layout; every other setting reads as empty.
    QString roomSetting(int line) const override { return line == kSettingChatStyle ? QStringLiteral("0") : QString(); }
    QString language() const override { return QStringLiteral("2"); }
    int fontSize() const override { return 10; }
    void mentionAlert(const QString &) override {}
    // PrivateHost
    QString currentRoom() const override { return QStringLiteral("100"); }
    bool rejectsPrivate() const override { return refusing; }
    // Hands out a reference, so PrivateChats edits the test's own noPr list; the close tests check
    // it is emptied this way.
    QStringList &ListNoPr() override { return noPr; }
    bool sendLine(const QString &line) override
    {
        // Every outgoing line is kept here, so refusal tests can compare the whole list with
        // refusalLine() results.
        sent << line;
        return true;
    }
    bool noRoomNotices() const override { return quiet; }
    void playSound(const QString &file) override { sounds << file; }
    void flash() override { ++flashes; }
    // Always "9", which lets the own-echo test tell an avatar taken from the host apart from the
    // "3" carried in a received line.
    QString avatarOf(const QString &) const override { return QStringLiteral("9"); }

    QString own = QStringLiteral("Ali");
    QStringList ignored, noPr, sent, sounds;
    bool refusing = false, quiet = false;
    int flashes = 0;
};

QString pri(const QString &from, const QString &to, const QString &text)
{
    // The third field is the avatar, as the first test reads it back as "3"; every line built here
    // also carries room "100", matching currentRoom().
    SenderFields f{from,
                   QStringLiteral("#000080"),
                   QStringLiteral("3"),
                   QStringLiteral("1"),
                   QStringLiteral("0"),
                   QStringLiteral("100")};
    return privateMessageLine(f, text, to);
}

struct Conversations : ::testing::Test {
    Host host;
    // Members initialise in declaration order, so host and chat exist before chats takes
    // references to both.
    ChatController chat{host, ChatPaths{QStringLiteral("file:///opt/tarnelo")}, {}};
    PrivateChats chats{host, chat};
};

TEST_F(Conversations, AStrangersMessageOpensABlinkingTabWithItsOwnDocument)
{
    int tags = 0;
    QObject::connect(&chats, &PrivateChats::tagChanged, [&tags] { ++tags; });
    // The public tab is active, so the new conversation opens at index 1 without being selected,
    // gets tag 1 (blinking), plays kImSound once and flashes once; its text never reaches the
    // public document.
    chats.Prv1(pri(QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("hi :)")));
    ASSERT_EQ(chats.tabCount(), 2);
    EXPECT_EQ(chats.caption(1), QStringLiteral("Sara"));
    EXPECT_EQ(chats.activeTab(), 0);
    EXPECT_EQ(chats.conversation(1)->tag, 1);
    EXPECT_EQ(chats.conversation(1)->avatar, QStringLiteral("3"));
    ASSERT_EQ(chats.document(1)->count(), 1);
    EXPECT_TRUE(chats.document(1)->last().contains(QStringLiteral("Sara")));
    EXPECT_EQ(chat.publicDocument().count(), 0);
    EXPECT_EQ(host.sounds, QStringList{kImSound});
    EXPECT_EQ(host.flashes, 1);
    EXPECT_GE(tags, 1);

    // Selecting the tab clears its tag, and PRVT() then names the selected partner.
    chats.selectTab(1);
    EXPECT_EQ(chats.conversation(1)->tag, 0);
    EXPECT_EQ(chats.PRVT(), QStringLiteral("Sara"));
    // On the active tab: no blink, no sound; still a flash.
    host.quiet = false;
    // A second message on the selected tab adds to the same document, with no new sound but a
    // second flash.
    chats.Prv1(pri(QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("again")));
    EXPECT_EQ(chats.document(1)->count(), 2);
    EXPECT_EQ(host.sounds.size(), 1);
    EXPECT_EQ(host.flashes, 2);
}

TEST_F(Conversations, RefuseModeAnswersStrangersUntilWeWriteToThem)
{
    host.refusing = true;
    // In refuse mode a stranger gets no tab; instead one refusalLine(true, …) is sent back,
    // addressed from Sara to Ali in room 100.
    chats.Prv1(pri(QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("hi")));
    EXPECT_EQ(chats.tabCount(), 1);
    EXPECT_EQ(host.sent,
              QStringList{refusalLine(true, QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100"))});
    // Our own echo always comes through, and once we wrote, their answers do too.
    host.noPr << QStringLiteral("Sara");
    // With Sara in noPr the same message opens a tab and sends nothing more. Closing that tab then
    // removes Sara from noPr again.
    chats.Prv1(pri(QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("hi")));
    EXPECT_EQ(chats.tabCount(), 2);
    EXPECT_EQ(host.sent.size(), 1);
    chats.closeTab(1);
    EXPECT_TRUE(host.noPr.isEmpty());
}

TEST_F(Conversations, IgnoredSendersGetTheOtherRefusalAndLinesForOthersNothing)
{
    host.ignored << QStringLiteral("Troll");
    chats.Prv1(pri(QStringLiteral("Troll"), QStringLiteral("Ali"), QStringLiteral("hi")));
    // An ignored sender is answered with the false variant of refusalLine, not the refuse-mode
    // one.
    EXPECT_EQ(host.sent,
              QStringList{refusalLine(false, QStringLiteral("Troll"), QStringLiteral("Ali"), QStringLiteral("100"))});
    // The line is addressed to "Omar", not to own name "Ali", so it is dropped: no tab and nothing
    // sent.
    chats.Prv1(pri(QStringLiteral("Sara"), QStringLiteral("Omar"), QStringLiteral("not for us")));
    EXPECT_EQ(chats.tabCount(), 1);
    EXPECT_EQ(host.sent.size(), 1);
}

TEST_F(Conversations, OwnEchoReopensAClosedConversationAsTabOneSelected)
{
    chats.Prv1(pri(QStringLiteral("Omar"), QStringLiteral("Ali"), QStringLiteral("x")));
    ASSERT_EQ(chats.caption(1), QStringLiteral("Omar"));
    // Own echo to Sara inserts her conversation at index 1, pushing Omar's to 2, and selects it.
    // Its avatar is the host's avatarOf answer "9" rather than the line's "3".
    chats.Prv1(pri(QStringLiteral("Ali"), QStringLiteral("Sara"), QStringLiteral("my line")));
    EXPECT_EQ(chats.tabCount(), 3);
    EXPECT_EQ(chats.caption(1), QStringLiteral("Sara"));
    EXPECT_EQ(chats.caption(2), QStringLiteral("Omar"));
    EXPECT_EQ(chats.activeTab(), 1);
    EXPECT_EQ(chats.conversation(1)->avatar, QStringLiteral("9"));
    EXPECT_EQ(chats.document(1)->count(), 1);
}

TEST_F(Conversations, PartnerLeavesAndComesBack)
{
    int presence = 0;
    QObject::connect(&chats, &PrivateChats::partnerPresenceChanged, [&presence] { ++presence; });
    // With no tab for Sara, PrvOut changes nothing.
    chats.PrvOut(QStringLiteral("Sara"), QStringLiteral("left")); // only the public tab: nothing
    EXPECT_EQ(chats.tabCount(), 1);
    chats.PrOpen(QStringLiteral("Sara"));
    chats.PrvOut(QStringLiteral("Sara"), QStringLiteral("<p>left</p>"));
    // A departed partner's caption gets a trailing space, and composerModeFor, given that caption,
    // yields ComposerMode{true, true}.
    EXPECT_EQ(chats.caption(1), QStringLiteral("Sara "));
    EXPECT_EQ(presence, 1);
    EXPECT_EQ(chats.document(1)->last(), QStringLiteral("<p>left</p>"));
    EXPECT_EQ(
        composerModeFor(false, chats.caption(1), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), {}),
        (ComposerMode{true, true}));
    // PrvIn restores the bare caption, appends its HTML and emits presence a second time.
    chats.PrvIn(QStringLiteral("Sara"), QStringLiteral("<p>back</p>"));
    EXPECT_EQ(chats.caption(1), QStringLiteral("Sara"));
    EXPECT_EQ(presence, 2);
    EXPECT_EQ(chats.document(1)->last(), QStringLiteral("<p>back</p>"));
}

TEST_F(Conversations, CloseCloseOthersAndClear)
{
    for (const char *n : {"A", "B", "C"})
        chats.PrOpen(QString::fromLatin1(n));
    host.noPr << QStringLiteral("A") << QStringLiteral("C");
    chats.selectTab(2);
    chats.Prv1(pri(QStringLiteral("B"), QStringLiteral("Ali"), QStringLiteral("x")));
    // PrDeleteText clears the selected document and leaves only the cleared notice, whose tx1
    // class matches the plain notice in the controller tests.
    chats.PrDeleteText();
    ASSERT_EQ(chats.document(2)->count(), 1);
    EXPECT_TRUE(chats.document(2)->last().contains(QStringLiteral("tx1")));
    // PrCloseAll keeps the public tab and the selected conversation, which moves to index 1, and
    // removes A and C from noPr.
    chats.PrCloseAll();
    EXPECT_EQ(chats.tabCount(), 2);
    EXPECT_EQ(chats.caption(1), QStringLiteral("B"));
    EXPECT_EQ(chats.activeTab(), 1);
    EXPECT_TRUE(host.noPr.isEmpty());
    // PrClose closes the selected tab and falls back to the public tab, where PRVT() is empty.
    chats.PrClose();
    EXPECT_EQ(chats.tabCount(), 1);
    EXPECT_EQ(chats.activeTab(), 0);
    EXPECT_EQ(chats.PRVT(), QString());
}

} // namespace

namespace {

// A crowd of strangers: beyond the limit, the oldest conversation nobody answered
// goes, with a notice in the public chat; answered ones and the open one stay.
TEST_F(Conversations, StrangersBeyondTheLimitCloseTheOldestUnansweredConversation)
{
    // With limit 3, the fourth unanswered stranger forces a closing.
    chats.setUnansweredLimit(3);
    chats.PrOpen(QStringLiteral("Friend")); // opened by us: never closed for strangers
    chats.selectTab(0);
    chats.Prv1(pri(QStringLiteral("S1"), QStringLiteral("Ali"), QStringLiteral("hi")));
    chats.Prv1(pri(QStringLiteral("S2"), QStringLiteral("Ali"), QStringLiteral("hi")));
    // We answer S2 (our echo), and look at S1 without answering.
    chats.Prv1(pri(QStringLiteral("Ali"), QStringLiteral("S2"), QStringLiteral("hello")));
    // S1 is now the open tab, so it is protected while it stays selected.
    chats.selectTab(chats.findTab(QStringLiteral("S1")));
    for (const char *name : {"S3", "S4", "S5", "S6"})
        chats.Prv1(pri(QString::fromLatin1(name), QStringLiteral("Ali"), QStringLiteral("hi")));

    QStringList captions;
    for (int t = 1; t < chats.tabCount(); ++t)
        captions << chats.caption(t);
    // S2 is answered and S1 open (never closed under the user): S3, then S4 had to go.
    EXPECT_EQ(captions, (QStringList{"Friend", "S1", "S2", "S5", "S6"}));
    EXPECT_EQ(chats.PRVT(), QStringLiteral("S1"));
    EXPECT_EQ(chats.unansweredCount(), 3);
    // Both closings of the burst are told together, once the closing pauses.
    EXPECT_EQ(chat.publicDocument().count(), 0);
    chat.flushClosedNotice();
    ASSERT_EQ(chat.publicDocument().count(), 1);
    EXPECT_TRUE(chat.publicDocument().snippets()[0].contains(
        QStringLiteral(" 2 private chats closed: too many unanswered conversations ")));

    // The next stranger makes S1's turn come once the user has left it; alone, the
    // notice names the conversation.
    chats.selectTab(0);
    // S1 is no longer selected, so as the oldest unanswered conversation it is the one closed when
    // S7 arrives.
    chats.Prv1(pri(QStringLiteral("S7"), QStringLiteral("Ali"), QStringLiteral("hi")));
    EXPECT_EQ(chats.findTab(QStringLiteral("S1")), -1);
    EXPECT_EQ(chats.unansweredCount(), 3);
    chat.flushClosedNotice();
    ASSERT_EQ(chat.publicDocument().count(), 2);
    EXPECT_TRUE(chat.publicDocument().snippets()[1].contains(
        QStringLiteral(" Private chat with S1 closed: too many unanswered conversations ")));
}

// A crowd of strangers: their closings reach the public chat as one counted notice
// when the closing pauses, without waiting for a flush.
TEST_F(Conversations, ACrowdOfClosedConversationsIsOneNotice)
{
    chats.setUnansweredLimit(2);
    // With limit 2, the 40 strangers leave 2 open and close 38, all reported in one notice.
    for (int i = 0; i < 40; ++i)
        chats.Prv1(pri(QStringLiteral("S%1").arg(i), QStringLiteral("Ali"), QStringLiteral("hi")));
    EXPECT_EQ(chats.unansweredCount(), 2);
    EXPECT_EQ(chat.publicDocument().count(), 0);
    QElapsedTimer waited;
    waited.start();
    // Polls the event loop for up to ten seconds until the queued notice arrives without an
    // explicit flush.
    while (chat.publicDocument().count() == 0 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(chat.publicDocument().count(), 1);
    EXPECT_TRUE(chat.publicDocument().snippets()[0].contains(
        QStringLiteral(" 38 private chats closed: too many unanswered conversations ")));
    chat.flushClosedNotice(); // nothing pending: nothing more
    EXPECT_EQ(chat.publicDocument().count(), 1);
}

TEST(UnansweredNotice, FollowsTheLanguage)
{
    // The language code selects the wording, and the name or count is placed inside the text; code
    // "2" is the English wording.
    EXPECT_EQ(unansweredClosedText(QStringLiteral("1"), QStringLiteral("Sara")),
              QStringLiteral(" أُغلقت المحادثة الخاصة مع Sara: محادثات كثيرة لم تردّ عليها "));
    EXPECT_EQ(unansweredClosedText(QStringLiteral("2"), QStringLiteral("Sara")),
              QStringLiteral(" Private chat with Sara closed: too many unanswered conversations "));
    EXPECT_EQ(unansweredClosedCountText(QStringLiteral("1"), 7),
              QStringLiteral(" أُغلقت 7 من المحادثات الخاصة: محادثات كثيرة لم تردّ عليها "));
}

} // namespace
