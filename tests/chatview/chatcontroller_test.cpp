/*
 * Tests ChatController's public chat. A FakeHost supplies visibility, activity, ignore list,
 * language, font size and numbered room settings, and msgAll() builds raw public-message lines
 * that MsgAll turns into HTML snippets in the public ChatDocument. Assertions compare whole
 * snippets and check layout choice, sanitising, pause buffering, mention alerts, clearing notices,
 * scroll colours and history limits. The last tests cover free functions: the history limit read
 * from a deployment file, and the chat menu items chosen by tab and privilege.
 */
#include "room/chatcontroller.h"

#include "session/deployment.h"
#include "session/wire.h"
#include "testenv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace tarnelo;
using namespace tarnelo::chat;

namespace {

const ChatPaths kPaths{QStringLiteral("file:///opt/tarnelo")};

class FakeHost : public ChatHost {
public:
    // Defaults: an Arabic room name for the mention toast, plain style, emoticons on and all five
    // emoticon groups enabled. Tests override single entries.
    FakeHost()
    {
        settings[kSettingArabicName] = QStringLiteral("غرفة الأصدقاء");
        settings[kSettingChatStyle] = QStringLiteral("0");
        settings[kSettingEmoticonsOff] = QStringLiteral("0");
        for (int g = 0; g < 5; ++g)
            settings[kSettingEmoticonGroup1 + g] = QStringLiteral("1");
    }
    bool isRoomVisible() const override { return visible; }
    bool isRoomActive() const override { return active; }
    QString ownName() const override { return own; }
    bool isIgnored(const QString &nickname) const override { return ignored.contains(nickname); }
    QString roomSetting(int line) const override
    {
        // A missing setting yields an empty string; the layout test shows empty falls back to
        // plain style.
        const auto it = settings.find(line);
        return it == settings.end() ? QString() : it->second;
    }
    QString language() const override { return lang; }
    int fontSize() const override { return size; }
    // Keeps each toast text so tests can count alerts and compare the last one.
    void mentionAlert(const QString &text) override { mentions << text; }

    bool visible = true;
    bool active = true;
    QString own = QStringLiteral("Ali");
    QStringList ignored;
    std::map<int, QString> settings;
    QString lang = QStringLiteral("2");
    int size = 10;
    QStringList mentions;
};

QString msgAll(const QString &name, const QString &text, const QString &colour = QStringLiteral("#000080"),
               const QString &avatar = QStringLiteral("5"), const QString &rank = QStringLiteral("1"),
               const QString &badge = QStringLiteral("0"))
{
    // Fields sit between numbered fi(..)le markers in the order name, colour, text, avatar, rank,
    // badge, and the line ends with room1. The defaults give colour #000080, avatar "5", rank "1"
    // and badge "0".
    return QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)le") + name + QStringLiteral("fi(01)le") + colour +
           QStringLiteral("fi(02)le") + text + QStringLiteral("fi(03)le") + avatar + QStringLiteral("fi(04)le") + rank +
           QStringLiteral("fi(05)le") + badge + QStringLiteral("fi(06)leSe(01)nDroom1Se(02)nD");
}

struct ChatFixture : ::testing::Test {
    FakeHost host;
    ChatController chat{host, kPaths, {QStringLiteral("https://web.tarnelo.test:443")}};
    // Reference into chat, declared after it, so it is bound once the controller exists.
    ChatDocument &doc = chat.publicDocument();

    QString expectedPlain(const QString &name, const QString &text, const QString &rank = QStringLiteral("1"))
    {
        // Builds the expected plain snippet with the same ChatType call, escaping and host.size.
        // Comparisons therefore follow whatever font size the test has set.
        SnippetStyle s;
        s.styleFlag = kPlainStyle;
        s.fontSize = host.size;
        s.paths = kPaths;
        return ChatType(escapeNickname(name), QStringLiteral("#000080"), name, text, QStringLiteral("0"), rank,
                        QStringLiteral("5"), s);
    }
};

TEST_F(ChatFixture, PublicMessageBecomesOneSnippet)
{
    host.size = 14;
    // Font size 14 appears as 14pt, the name is escaped to Sara&lt;3 in both the onclick and the
    // label, <B> is kept and ":)" becomes Smily/1.gif.
    chat.MsgAll(msgAll(QStringLiteral("Sara<3"), QStringLiteral("<B>hi :)</B>")));
    ASSERT_EQ(doc.count(), 1);
    EXPECT_EQ(doc.last(),
              QStringLiteral("<div class=\"e1\" style=\"color: #000080; font-size: 14pt;\"><span "
                             "onclick=\"document.title=('Sara&lt;3');\"><img class=\"pe\" "
                             "src=\"file:///opt/tarnelo/ua/5.png\"/> Sara&lt;3 </span><a style=\"font-size: 1pt; "
                             "color: #ffffff;\">i</a><p><B>hi <img border=\"0\" align=\"middle\" "
                             "src=\"file:///opt/tarnelo/Smily/1.gif\"></B></p></div>"));
    // Each appended snippet outside a pause adds one scroll request.
    EXPECT_EQ(doc.scrollRequests(), 1);
}

TEST_F(ChatFixture, BubbleLayoutUsesTheClock)
{
    // Style "1" selects the bubble layout; rank "4" shows as class Q4, and the fixed clock string
    // fills the "ti" time div.
    host.settings[kSettingChatStyle] = QStringLiteral("1");
    chat.setClock([] { return QStringLiteral("12:00:00"); });
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("x"), QStringLiteral("#000080"), QStringLiteral("5"),
                       QStringLiteral("4"), QStringLiteral("2")));
    EXPECT_EQ(doc.last(),
              QStringLiteral("<div class=\"Q4\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/5.png\"/><div "
                             "class=\"ti\">12:00:00</div><div class=\"n2\"><span "
                             "onclick=\"document.title=('Sara');\">Sara <img "
                             "src=\"file:///opt/tarnelo/ua/p.png\" alt=\"\" /></span></div><div "
                             "class=\"t2\" style=\"color: #000080; font-size: 10pt;\">x</div></div>"));
}

TEST_F(ChatFixture, EmptyOrUnknownChatStyleShowsThePlainLayout)
{
    // An empty slot is what a failed settings page leaves: messages must still show.
    struct Case {
        const char *flag;
        bool bubble;
    };
    // Only the exact text "1" selects bubbles; "2", "0", empty and " 1" with a leading space all
    // fall back to plain.
    const Case cases[] = {{"", false}, {"2", false}, {" 1", false}, {"0", false}, {"1", true}};
    chat.setClock([] { return QStringLiteral("12:00:00"); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        host.settings[kSettingChatStyle] = QString::fromLatin1(c.flag);
        // Whatever the flag, each message must add exactly one snippet, and styleFlag() must
        // report the layout used.
        const int before = doc.count();
        chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("x")));
        ASSERT_EQ(doc.count(), before + 1);
        if (c.bubble)
            EXPECT_TRUE(doc.last().startsWith(QStringLiteral("<div class=\"Q1\">")));
        else
            EXPECT_EQ(doc.last(), expectedPlain(QStringLiteral("Sara"), QStringLiteral("x")));
        EXPECT_EQ(chat.styleFlag(), c.bubble ? kBubbleStyle : kPlainStyle);
    }
}

TEST_F(ChatFixture, HiddenRoomWindowDropsSnippets)
{
    host.visible = false;
    // While hidden, both MsgAll and addWeb drop their snippets; becoming visible does not bring
    // the dropped ones back.
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("x")));
    chat.addWeb(QStringLiteral("<div>notice</div>"), doc);
    EXPECT_EQ(doc.count(), 0);
    host.visible = true;
    chat.addWeb(QStringLiteral("<div>notice</div>"), doc);
    EXPECT_EQ(doc.count(), 1);
}

TEST_F(ChatFixture, IgnoredSenderIsDropped)
{
    host.ignored << QStringLiteral("Troll");
    chat.MsgAll(msgAll(QStringLiteral("Troll"), QStringLiteral("x")));
    // The ignore match is case-sensitive, so "troll" still shows.
    chat.MsgAll(msgAll(QStringLiteral("troll"), QStringLiteral("y"))); // exact comparison
    ASSERT_EQ(doc.count(), 1);
    EXPECT_TRUE(doc.last().contains(QStringLiteral("<p>y</p>")));
}

TEST_F(ChatFixture, EmoticonGroupsFromRoomSettings)
{
    // With the second emoticon group off, ":40." stays text while ":20." becomes 20.gif. Setting
    // kSettingEmoticonsOff to "1" then leaves ":20." as text too.
    host.settings[kSettingEmoticonGroup1 + 1] = QStringLiteral("0");
    chat.MsgAll(msgAll(QStringLiteral("S"), QStringLiteral(":40. :20.")));
    EXPECT_TRUE(doc.last().contains(QStringLiteral("<p>:40. <img border=\"0\" align=\"middle\" "
                                                   "src=\"file:///opt/tarnelo/Smily/20.gif\"></p>")));
    host.settings[kSettingEmoticonsOff] = QStringLiteral("1");
    chat.MsgAll(msgAll(QStringLiteral("S"), QStringLiteral(":20.")));
    EXPECT_TRUE(doc.last().contains(QStringLiteral("<p>:20.</p>")));
}

TEST_F(ChatFixture, HostileMessageTextIsSanitised)
{
    // The colour, avatar and rank are malformed here. The test expects the default colour #000000,
    // avatar 0.png and class e0 in their place, with the script and handler text removed.
    chat.MsgAll(msgAll(QStringLiteral("x"), QStringLiteral("<img src=x onerror=alert(1)><script>y()</script>"),
                       QStringLiteral("red\" onmouseover=\"z()"), QStringLiteral("1\"/><script>"),
                       QStringLiteral("0 x")));
    const QString s = doc.last();
    EXPECT_FALSE(s.contains(QStringLiteral("<script")));
    EXPECT_FALSE(s.contains(QStringLiteral("<img src=x")));
    EXPECT_FALSE(s.contains(QStringLiteral("onmouseover")));
    EXPECT_TRUE(s.startsWith(QStringLiteral("<div class=\"e0\" style=\"color: #000000;")));
    EXPECT_TRUE(s.contains(QStringLiteral("src=\"file:///opt/tarnelo/ua/0.png\"")));
}

TEST_F(ChatFixture, PauseBuffersAndResumeKeepsOrder)
{
    std::vector<int> counts;
    std::vector<bool> paused;
    // Records each signal emission in order, so the test can check the last paused count and
    // exactly two pause toggles.
    QObject::connect(&chat, &ChatController::pausedCountChanged, [&](int n) { counts.push_back(n); });
    QObject::connect(&chat, &ChatController::pauseChanged, [&](bool p) { paused.push_back(p); });
    chat.MsgAll(msgAll(QStringLiteral("A"), QStringLiteral("before")));
    chat.togglePause();
    EXPECT_TRUE(chat.isPaused());
    chat.addWeb(QStringLiteral("<div>notice while paused</div>"), doc);
    // A snippet added while paused is still appended, but the scroll count stays at 1.
    EXPECT_EQ(doc.scrollRequests(), 1); // appended, but no scroll while paused
    // C is ignored only after the pause began, so the buffer still counts 3. At resume C is
    // dropped and the document grows from 2 to 4, not 5, keeping B before D.
    host.ignored << QStringLiteral("C");
    chat.MsgAll(msgAll(QStringLiteral("B"), QStringLiteral("one")));
    chat.MsgAll(msgAll(QStringLiteral("C"), QStringLiteral("two")));
    chat.MsgAll(msgAll(QStringLiteral("D"), QStringLiteral("three")));
    EXPECT_EQ(chat.pausedCount(), 3);
    EXPECT_EQ(counts.back(), 3);
    EXPECT_EQ(doc.count(), 2);
    chat.togglePause();
    EXPECT_FALSE(chat.isPaused());
    EXPECT_EQ(chat.pausedCount(), 0);
    ASSERT_EQ(doc.count(), 4);
    EXPECT_TRUE(doc.snippets()[2].contains(QStringLiteral("<p>one</p>")));
    EXPECT_TRUE(doc.snippets()[3].contains(QStringLiteral("<p>three</p>")));
    ASSERT_EQ(paused.size(), 2);
    EXPECT_TRUE(paused[0]);
    EXPECT_FALSE(paused[1]);
}

TEST_F(ChatFixture, IgnoreListAppliesAtResumeTime)
{
    chat.pause();
    chat.MsgAll(msgAll(QStringLiteral("B"), QStringLiteral("one")));
    // Because ignoring is checked at resume, B never shows.
    host.ignored << QStringLiteral("B"); // ignored while paused
    chat.resume();
    EXPECT_EQ(doc.count(), 0);
}

TEST_F(ChatFixture, MentionAlertOnlyWhileInactive)
{
    // The toast joins the room-name setting, the sender and a fixed text with carriage returns.
    const QString toast = QStringLiteral("غرفة الأصدقاء\rSara\rذكر اسمك بالمحادثة العامة");
    // The room is active, so a mention raises no alert.
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("Ali, hello")));
    EXPECT_TRUE(host.mentions.isEmpty());
    host.active = false;
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("Ali, hello")));
    ASSERT_EQ(host.mentions.size(), 1);
    EXPECT_EQ(host.mentions.last(), toast);
    // After the sender's style tags, and after an italic tag.
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("<B>Ali, hi</B>")));
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("<B><U><I>Ali, hi</B></U></I>")));
    EXPECT_EQ(host.mentions.size(), 3);
    // Not a mention: no comma, another name, the name elsewhere, or a near miss.
    for (const char *text : {"Ali hello", "Alia, hi", "hi Ali, there", "xxAli, hi", "ali, hi"})
        chat.MsgAll(msgAll(QStringLiteral("Sara"), QString::fromLatin1(text)));
    // None of the five lines counts: the name must open the text after any style tags, match case
    // exactly and be followed by a comma.
    EXPECT_EQ(host.mentions.size(), 3);
}

TEST_F(ChatFixture, MentionEvenFromIgnoredSenderAndWhilePaused)
{
    host.active = false;
    host.ignored << QStringLiteral("Troll");
    // Mentions are alerted before the ignore and pause checks: both count while the document stays
    // empty.
    chat.MsgAll(msgAll(QStringLiteral("Troll"), QStringLiteral("Ali, x")));
    chat.pause();
    chat.MsgAll(msgAll(QStringLiteral("Sara"), QStringLiteral("Ali, y")));
    EXPECT_EQ(host.mentions.size(), 2);
    EXPECT_EQ(doc.count(), 0);
}

TEST_F(ChatFixture, ClearOwnViewReloadsAndAddsTheNotice)
{
    chat.MsgAll(msgAll(QStringLiteral("A"), QStringLiteral("x")));
    // Clearing reloads the document and appends the notice in the host language, here the plain
    // English wording for "2".
    chat.clearOwnView();
    EXPECT_EQ(doc.reloadCount(), 1);
    ASSERT_EQ(doc.count(), 1);
    EXPECT_EQ(doc.last(), QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th> Text chat cleared "
                                         "</th></tr></tbody></table>"));
    host.settings[kSettingChatStyle] = QStringLiteral("1");
    host.lang = QStringLiteral("1");
    // In bubble style with language "1", the notice becomes an AA2 bubble with alert.png.
    chat.clearOwnView();
    EXPECT_EQ(doc.last(),
              QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/alert.png\"/>"
                             "<div class=\"t3\"> تم مسح النص </div></div>"));
}

TEST_F(ChatFixture, ClearingAConversationUsesThePlainNotice)
{
    host.settings[kSettingChatStyle] = QStringLiteral("1");
    host.lang = QStringLiteral("3");
    // Must come before newDocument, so the new conversation document starts left-to-right.
    chat.setRightToLeft(false);
    auto conversation = chat.newDocument();
    EXPECT_FALSE(conversation->isRightToLeft());
    chat.addWeb(QStringLiteral("<div>x</div>"), *conversation);
    // A conversation always gets the plain table notice, even in bubble style; language "3" picks
    // yet another wording, and the public document is not reloaded.
    chat.clearConversation(*conversation);
    EXPECT_EQ(conversation->reloadCount(), 1);
    ASSERT_EQ(conversation->count(), 1);
    EXPECT_EQ(conversation->last(), QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th> chat "
                                                   "texte effacé </th></tr></tbody></table>"));
    EXPECT_EQ(doc.reloadCount(), 0);
}

TEST_F(ChatFixture, ScrollColoursFromRoomSettings)
{
    host.settings[kSettingTitleColour] = QStringLiteral("clRed");
    // Colour names such as clRed map to hex, and a $00 value is read with its bytes reversed:
    // $00F1D28B gives #8BD2F1.
    host.settings[kSettingFrameColour] = QStringLiteral("$00F1D28B");
    host.settings[kSettingBorderColour] = QStringLiteral("clNavy");
    chat.addWeb(QStringLiteral("<div>x</div>"), doc);
    EXPECT_EQ(doc.scrollColours().arrow, QStringLiteral("#FF0000"));
    EXPECT_EQ(doc.scrollColours().face, QStringLiteral("#8BD2F1"));
    EXPECT_EQ(doc.scrollColours().light3d, QStringLiteral("#000080"));
}

TEST_F(ChatFixture, DocumentsKeepTheNewestEntries)
{
    // With limit 3 and five messages, m1 and m2 are dropped (droppedCount 2). New documents
    // inherit the limit, and the pause buffer keeps only p3 to p5.
    chat.setHistoryLimit(3);
    for (int i = 1; i <= 5; ++i)
        chat.MsgAll(msgAll(QStringLiteral("A"), QStringLiteral("m%1").arg(i)));
    ASSERT_EQ(doc.count(), 3);
    EXPECT_EQ(doc.droppedCount(), 2);
    EXPECT_TRUE(doc.snippets().front().contains(QStringLiteral("<p>m3</p>")));
    EXPECT_TRUE(doc.last().contains(QStringLiteral("<p>m5</p>")));
    auto priv = chat.newDocument();
    EXPECT_EQ(priv->historyLimit(), 3);
    // The pause buffer is bounded the same way.
    chat.pause();
    for (int i = 1; i <= 5; ++i)
        chat.MsgAll(msgAll(QStringLiteral("A"), QStringLiteral("p%1").arg(i)));
    EXPECT_EQ(chat.pausedCount(), 3);
    EXPECT_EQ(chat.pauseBuffer().front().text, QStringLiteral("p3"));
}

TEST(ChatDocument, DefaultLimitAndConfiguredLimit)
{
    // The default is 5000. historyLimitFrom keeps it while sourcePath is unset and reads [chat]
    // history_limit once it points at the file.
    EXPECT_EQ(ChatDocument().historyLimit(), 5000);
    test::IsolatedHome home;
    const QString path = home.path() + QStringLiteral("/tarnelo.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[deployment]\nchat_host=127.0.0.1\n[chat]\nhistory_limit=250\n");
    file.close();
    Deployment d;
    EXPECT_EQ(historyLimitFrom(d), 5000);
    d.sourcePath = path;
    EXPECT_EQ(historyLimitFrom(d), 250);
}

TEST(ChatMenu, ItemsByTabAndPrivilege)
{
    struct Case {
        bool publicTab;
        int tabs;
        bool privilege;
        ChatMenuItems expected;
    };
    // Each case gives public tab, tab count and privilege, and compares all four ChatMenuItems
    // flags.
    const Case cases[] = {
        {true, 1, false, {true, false, false, false}},
        {true, 2, true, {true, true, false, true}},
        {false, 2, true, {false, false, true, false}},
        {false, 3, false, {false, false, true, true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chatMenuItems(c.publicTab, c.tabs, c.privilege), c.expected) << c.publicTab << c.tabs;
}

} // namespace
