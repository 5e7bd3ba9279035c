/*
 * Tests the chat handlers that plugChatHandlers registers on a Dispatcher. Each test feeds raw
 * wire lines through dispatcher.handle and checks what arrives at FakeChat, which records every
 * surface call, and at the RecordingContext, which holds the login and room window state and the
 * alert windows shown. SetUp fixes who "we" are (Ali in room 100, menu 2, rank 0). Tests change
 * the menu, rank, style or pause state before sending a line, to pick which branch a handler
 * takes. Sanitising goes through the real chat functions, so the markup tests check real output
 * rather than a fake.
 */
#include "dispatch/chathandlers.h"

#include "../login/fakes.h"
#include "room/chatformat.h"
#include "room/chatsafety.h"
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

const chat::ChatPaths kPaths{QStringLiteral("file:///opt/tarnelo")};
// The only host whose pictures are accepted. The picture test shows that scheme, host and port
// must all match it, and the path is free.
const QStringList kHosts{QStringLiteral("http://127.0.0.1:8380")};

// Records each surface call in a list or counter so tests can compare exact output. Its sanitise,
// sanitiseSupport and safePicture pass through to the real chat functions with kPaths and kHosts.
struct FakeChat : ChatSurface {
    QStringList publicHtml, msgAll, prv1;
    // rewebs counts ReWebPublic calls, and flashes counts flash calls. The clear-text and refusal
    // tests compare these counts before and after a line.
    int rewebs = 0, flashes = 0;
    bool paused = false, noImages = false;
    QString style = QStringLiteral("0");
    // Only Sara is a typing row, so markTyping refuses any other writer. The typing test relies on
    // this to drop "Nobody".
    QStringList typingRows{QStringLiteral("Sara")};
    QStringList marked;
    // A sentinel value, so a test can tell that setTypingLabel was never called for a line.
    QString typingLabel = QStringLiteral("(none)");
    QStringList boxes;

    void MsgAll(const QString &line) override { msgAll << line; }
    void addPublic(const QString &html) override { publicHtml << html; }
    // Clearing publicHtml here means that after a clear-text line, the list holds only what was
    // added after the reweb. That is how the clear test tells the old text from the notice.
    void ReWebPublic() override
    {
        ++rewebs;
        publicHtml.clear();
    }
    bool isPublicPaused() const override { return paused; }
    QString chatStyle() const override { return style; }
    QString alertPicture() const override { return kPaths.alertIcon(); }
    QString sanitise(const QString &html) const override { return chat::sanitiseMessageHtml(html, kPaths, kHosts); }
    QString sanitiseSupport(const QString &html) const override
    {
        return chat::sanitiseSupportHtml(html, kPaths, kHosts);
    }
    QString safePicture(const QString &url) const override
    {
        // A refused URL becomes an empty string through value_or.
        return chat::safePictureUrl(url, kHosts).value_or(QString());
    }
    void Prv1(const QString &line) override { prv1 << line; }
    bool markTyping(const QString &writer) override
    {
        if (!typingRows.contains(writer))
            return false;
        marked << writer;
        return true;
    }
    void setTypingLabel(const QString &text) override { typingLabel = text; }
    bool imagesDisabled() const override { return noImages; }
    void flash() override { ++flashes; }
    void messageBox(const QString &text) override { boxes << text; }
};

// ctx is declared before dispatcher because dispatcher is built from ctx. Members are initialised
// in declaration order, so swapping them would hand the dispatcher an unbuilt context.
struct ChatHandlers : ::testing::Test {
    RecordingContext ctx;
    FakeChat chat;
    Dispatcher dispatcher{ctx};

    // Room "100" matches the room field in the test lines, and "Ali" is the local user the
    // refusal, warning and profile tests address. Menu "2" selects the English texts, and rank "0"
    // is the lowest rank, which the broadcast test uses to hide admin-only messages.
    void SetUp() override
    {
        ctx.loginWindow.room = QStringLiteral("100");
        ctx.loginWindow.name = QStringLiteral("Ali");
        ctx.roomWindow.menu = QStringLiteral("2");
        ctx.roomWindow.rank = QStringLiteral("0");
        // Handlers are plugged after the context is filled, once per test, because gtest builds a
        // new fixture for each test.
        plugChatHandlers(dispatcher, chat);
    }
    // Builds a line from a token and its values in order, using the sfile separator. The Writing,
    // Clear and Pupmsg tests use it so the fields stay in the order the handlers read them.
    static QString sfileLine(const QString &token, const QStringList &values)
    {
        tarnelo::wire::LineBuilder b(token, tarnelo::wire::sfile);
        for (const QString &v : values)
            b.add(v);
        return b.build();
    }
    // The same as sfileLine, but with the sfile2 separator, which the ViewdProfile lines use.
    static QString sfile2Line(const QString &token, const QStringList &values)
    {
        tarnelo::wire::LineBuilder b(token, tarnelo::wire::sfile2);
        for (const QString &v : values)
            b.add(v);
        return b.build();
    }
};

// Walks the whole message catalogue and requires a handler for every Chat-family token. The token
// is printed on failure, so a missing registration names itself.
TEST_F(ChatHandlers, EveryChatTokenHasItsHandler)
{
    for (const CatalogueEntry &e : messageCatalogue()) {
        if (e.family == MessageFamily::Chat) {
            EXPECT_TRUE(dispatcher.hasHandler(e.token)) << e.token.toStdString();
        }
    }
}

// The public line carries its room in the segment after Se(01), here "100". The copy changes only
// that field to "101", so only the first line may reach MsgAll. The private line names room 999
// and still reaches Prv1, which shows no room test applies to Msg(Pri).
TEST_F(ChatHandlers, PublicLinesOfAnotherRoomAreIgnoredPrivateLinesAreNot)
{
    const QString here = QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)leSarafi(01)le#000fi(02)lehifi(03)le1"
                                        "fi(04)le0fi(05)le0fi(06)leSe(01)nD100Se(02)nD");
    QString other = here;
    other.replace(QStringLiteral("nD100Se"), QStringLiteral("nD101Se"));
    dispatcher.handle(here);
    dispatcher.handle(other);
    EXPECT_EQ(chat.msgAll, QStringList{here});
    QString pri = QStringLiteral("**Msg(Pri)**<Mv(@)Mv>Se(00)nDfi(00)leSarafi(06)leAlifi(07)leSe(01)nD999Se(02)nD");
    dispatcher.handle(pri);
    EXPECT_EQ(chat.prv1, QStringList{pri});
}

// The second name field decides the branch. When it is Ali, a notice naming the sender is added
// and the window flashes. When the first field is Ali, a message box is shown instead. The refusal
// handlers apply no room test, as room 555 shows.
TEST_F(ChatHandlers, RefusalsShowTheNoticeToTheRefuserAndTheBoxToTheSender)
{
    // Refused by us: the notice, with the stranger's name made harmless.
    dispatcher.handle(QStringLiteral("*CancelPrv(XX)*<Mv(@)Mv>Se(00)nD<i>Sara</i>Se(01)nDAliSe(02)nD1Se(03)nD"));
    // The first name arrives as "<i>Sara</i>". The expected notice holds it HTML-escaped, so the
    // tags show as text.
    ASSERT_EQ(chat.publicHtml.size(), 1);
    EXPECT_EQ(chat.publicHtml[0], QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>"
                                                 "&lt;i&gt;Sara&lt;/i&gt;</strong> ... حاول ارسال رسالة خاصة لك "
                                                 "</th></tr></tbody></table>"));
    // A refusal aimed at us adds a notice but opens no message box.
    EXPECT_EQ(chat.flashes, 1);
    EXPECT_TRUE(chat.boxes.isEmpty());
    // Our own line refused (no room test on refusals).
    dispatcher.handle(QStringLiteral("*CancelPrv(XX)*<Mv(@)Mv>Se(00)nDAliSe(01)nDSaraSe(02)nD555Se(03)nD"));
    EXPECT_EQ(chat.boxes, QStringList{chatbox::kNoPrivateMessages});
    EXPECT_EQ(chat.flashes, 2);

    // IgorPrv has the same field layout as CancelPrv. Its notice wraps the name in <B> tags
    // instead of escaping it.
    dispatcher.handle(QStringLiteral("*IgorPrv(XX)*<Mv(@)Mv>Se(00)nDSaraSe(01)nDAliSe(02)nD1Se(03)nD"));
    EXPECT_EQ(chat.publicHtml.last(), QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong><B>"
                                                     "Sara<B></strong> ... حاول ارسال رسالة خاصة لك "
                                                     "</th></tr></tbody></table>"));
    // Being ignored opens the kIgnoredYou box, and the flash count stays at 2.
    dispatcher.handle(QStringLiteral("*IgorPrv(XX)*<Mv(@)Mv>Se(00)nDAliSe(01)nDSaraSe(02)nD1Se(03)nD"));
    EXPECT_EQ(chat.boxes.last(), chatbox::kIgnoredYou);
    EXPECT_EQ(chat.flashes, 2); // no flash for being ignored
}

// A Writing(Pub) line marks a writer only if the room field is 100 and the writer has a typing
// row. Of the three lines, only Sara in room 100 passes: room 7 fails the room test and Nobody has
// no row.
TEST_F(ChatHandlers, TypingMarksAndThePrivateTypingLabel)
{
    dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pub)**"), {QStringLiteral("Sara"), QStringLiteral("100")}));
    dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pub)**"), {QStringLiteral("Sara"), QStringLiteral("7")}));
    dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pub)**"), {QStringLiteral("Nobody"), QStringLiteral("100")}));
    EXPECT_EQ(chat.marked, QStringList{QStringLiteral("Sara")});

    // The label prefixes by menu value: 1 is Arabic, 2 English, 3 French and 4 Turkish, each
    // followed by the writer's name.
    const QStringList prefixes{QStringLiteral("يكتب رسالة خاصة ... "), QStringLiteral("Writes a private message ... "),
                               QStringLiteral("Écrit un message privé ... "), QStringLiteral("Özel Mesaj yazar ... ")};
    // Menu value lang picks prefixes[lang - 1]. For example, menu "3" expects the French prefix
    // followed by "Sara".
    for (int lang = 1; lang <= 4; ++lang) {
        ctx.roomWindow.menu = QString::number(lang);
        dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pri)**"),
                                    {QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("100")}));
        EXPECT_EQ(chat.typingLabel, prefixes[lang - 1] + QStringLiteral("Sara"));
    }
    // Resets the sentinel. A recipient other than Ali (Omar) and a room other than 100 (9) must
    // both leave the label untouched.
    chat.typingLabel = QStringLiteral("(none)");
    dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pri)**"),
                                {QStringLiteral("Sara"), QStringLiteral("Omar"), QStringLiteral("100")}));
    dispatcher.handle(sfileLine(QStringLiteral("**Writing(Pri)**"),
                                {QStringLiteral("Sara"), QStringLiteral("Ali"), QStringLiteral("9")}));
    EXPECT_EQ(chat.typingLabel, QStringLiteral("(none)"));
}

// Each case preloads "old" and expects one extra reweb, after which publicHtml holds only the
// notice. Style "0" gives a tx1 table, style "1" gives an AA2 div with the alert picture, and the
// menu picks the notice text.
TEST_F(ChatHandlers, ClearTextByStyleAndLanguageAndNotWhilePaused)
{
    struct Case {
        const char *style, *lang, *notice;
    };
    const Case cases[] = {
        {"0", "2",
         "<table class=\"tx1\" align=\"center\"><tbody><tr><th><table><tr><td><b><b>Mod</b></td><td> has cleared the "
         "text chat </td></tr></table></th></tr></tbody></table>"},
        {"0", "1",
         "<table class=\"tx1\" align=\"center\"><tbody><tr><th><table><tr><td><b><b>Mod</b></td><td> مسح النص للجميع "
         "</td></tr></table></th></tr></tbody></table>"},
        {"1", "1",
         "<div class=\"AA2\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/alert.png\"/><div class=\"t3\"><table><tr>"
         "<td><b>Mod</b></td><td> مسح النص للجميع </td></tr></table></div></div>"},
        {"1", "3",
         "<div class=\"AA2\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/alert.png\"/><div class=\"t3\"><table><tr>"
         "<td><b><b>Mod</b></td><td> a autorisé le chat texte </td></tr></table></div></div>"},
        {"1", "4",
         "<div class=\"AA2\"><img class=\"p\" src=\"file:///opt/tarnelo/ua/alert.png\"/><div class=\"t3\"><table><tr>"
         "<td><b><b>Mod</b></td><td> metin sohbet temizledi </td></tr></table></div></div>"},
        // A style the client does not know reads as the plain one rather than no notice.
        {"2", "2",
         "<table class=\"tx1\" align=\"center\"><tbody><tr><th><table><tr><td><b><b>Mod</b></td><td> has cleared the "
         "text chat </td></tr></table></th></tr></tbody></table>"},
    };
    for (const Case &c : cases) {
        chat.style = QString::fromLatin1(c.style);
        ctx.roomWindow.menu = QString::fromLatin1(c.lang);
        // Preloading shows that the reweb wiped the earlier text before the notice was added.
        chat.publicHtml = {QStringLiteral("old")};
        const int before = chat.rewebs;
        dispatcher.handle(sfileLine(QStringLiteral("**Clear(Text)**"), {QStringLiteral("Mod"), QStringLiteral("100")}));
        EXPECT_EQ(chat.rewebs, before + 1);
        EXPECT_EQ(chat.publicHtml, c.notice ? QStringList{QString::fromUtf8(c.notice)} : QStringList{});
    }
    // While the public view is paused, "old" must survive unchanged. So no reweb (which would
    // clear it) and no notice may happen.
    chat.paused = true;
    chat.publicHtml = {QStringLiteral("old")};
    dispatcher.handle(sfileLine(QStringLiteral("**Clear(Text)**"), {QStringLiteral("Mod"), QStringLiteral("100")}));
    EXPECT_EQ(chat.publicHtml, QStringList{QStringLiteral("old")});
}

// Pupmsg(Pub) fields in order are text, popup flag, admins-only flag, sender and room. The three
// sends cover admins-only at rank 0, popup plus admins-only at rank 2, and a plain box at rank 1
// with style 1.
TEST_F(ChatHandlers, PublicBroadcastForAdminsOnlyPopupAndBreaks)
{
    const QString text = QStringLiteral("line one<br>line two");
    auto broadcast = [&](const char *popup, const char *admins) {
        dispatcher.handle(
            sfileLine(QStringLiteral("**Pupmsg(Pub)**"), {text, QString::fromLatin1(popup), QString::fromLatin1(admins),
                                                          QStringLiteral("<Boss>"), QStringLiteral("100")}));
    };
    // The expected box escapes the sender to &lt;Boss&gt; but keeps the <br> in the body. The
    // alert title below keeps the raw <Boss>.
    const QString box = chatbox::boxed(QStringLiteral("ltr"), QStringLiteral("Public Message From"),
                                       QStringLiteral("&lt;Boss&gt;"), text);
    // Rank 0 is below the admins-only threshold, so neither the chat nor an alert window receives
    // the message.
    broadcast("1", "1"); // rank 0 sees nothing
    EXPECT_TRUE(chat.publicHtml.isEmpty());
    EXPECT_TRUE(ctx.alertWindows.shown.isEmpty());

    ctx.roomWindow.rank = QStringLiteral("2");
    broadcast("1", "1");
    ASSERT_EQ(chat.publicHtml, QStringList{box});
    EXPECT_TRUE(box.contains(QStringLiteral("line one<br>line two")));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    const ShownAlert &a = ctx.alertWindows.shown[0];
    EXPECT_EQ(a.title, QStringLiteral("Public Message From <Boss>"));
    // In the alert text, each <br> becomes \r\n, giving "line one\r\nline two".
    EXPECT_EQ(a.message, QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(a.caption, QStringLiteral("Public Message"));
    EXPECT_TRUE(a.adminsOnly);

    ctx.roomWindow.rank = QStringLiteral("1");
    chat.style = QStringLiteral("1");
    // With popup off, no second alert appears. Style "1" wraps the same box in an AA2 div.
    broadcast("0", "0");
    EXPECT_EQ(chat.publicHtml.last(), QStringLiteral("<div class=\"AA2\">") + box + QStringLiteral("</div>"));
    EXPECT_EQ(ctx.alertWindows.shown.size(), 1);
}

// Rank 3 keeps rank out of the way, and both flags are 0. Each hostile body is sent once as a
// public broadcast and once as a Sr1 support message, so both sanitisers are checked.
TEST_F(ChatHandlers, HostileBroadcastBodiesNeverCarryScript)
{
    ctx.roomWindow.rank = QStringLiteral("3");
    const QStringList bodies{
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("<img src=x onerror=alert(1)>"),
        QStringLiteral("<a href=\"javascript:alert(1)\">x</a>"),
        QStringLiteral("</div></th></tr></tbody></table><script>1</script>"),
        QStringLiteral("<B onmouseover=\"alert(1)\">hi</B>"),
    };
    for (const QString &body : bodies) {
        chat.publicHtml.clear();
        dispatcher.handle(
            sfileLine(QStringLiteral("**Pupmsg(Pub)**"),
                      {body, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Boss"), QStringLiteral("100")}));
        dispatcher.handle(QStringLiteral("**Pupmsg(Sr1)**<Mv(@)Mv>") + body);
        // Each send must still add exactly one entry. A body that made a handler drop the line or
        // add two would fail here before the content checks run.
        ASSERT_EQ(chat.publicHtml.size(), 2) << body.toStdString();
        for (const QString &html : chat.publicHtml) {
            EXPECT_FALSE(html.contains(QStringLiteral("<script"), Qt::CaseInsensitive)) << html.toStdString();
            // This fails only when the onerror text and the raw img with src="x" appear together.
            EXPECT_FALSE(html.contains(QStringLiteral("onerror"), Qt::CaseInsensitive) &&
                         html.contains(QStringLiteral("<img src=\"x\""), Qt::CaseInsensitive));
            EXPECT_FALSE(html.contains(QStringLiteral("onmouseover=")));
            // A javascript: link must lose its anchor tag and keep only its text.
            EXPECT_FALSE(html.contains(QStringLiteral("<a "), Qt::CaseInsensitive)); // links stay text
            // The box itself stays whole: its closing tags come last.
            EXPECT_TRUE(html.endsWith(QStringLiteral("</div></div></div></th></tr></tbody></table>")));
        }
    }
}

// The Sr1 prefix is stripped wherever it appears, whatever its case. So "Hello
// **pupmsg(sr1)**<Mv(@)Mv>world" shows as "Hello world". Sr1 opens no alert window.
TEST_F(ChatHandlers, SupportMessagesLoseEveryPrefixAndLabelsFollowTheLanguage)
{
    dispatcher.handle(QStringLiteral("**Pupmsg(Sr1)**<Mv(@)Mv>Hello **pupmsg(sr1)**<Mv(@)Mv>world"));
    ASSERT_EQ(chat.publicHtml.size(), 1);
    EXPECT_EQ(chat.publicHtml[0],
              chatbox::supportBox(QStringLiteral("ltr"), QStringLiteral("Technical support Message From"),
                                  QStringLiteral("Hello world")));
    EXPECT_TRUE(ctx.alertWindows.shown.isEmpty());

    // Menu "3" has no support labels. The box gets empty direction and label, and the Sr0 alert
    // gets the title " ".
    ctx.roomWindow.menu = QStringLiteral("3");
    dispatcher.handle(QStringLiteral("**Pupmsg(Sr0)**<Mv(@)Mv>Maintenance"));
    EXPECT_EQ(chat.publicHtml.last(), chatbox::supportBox({}, {}, QStringLiteral("Maintenance")));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_EQ(ctx.alertWindows.shown[0].title, QStringLiteral(" "));
    EXPECT_EQ(ctx.alertWindows.shown[0].message, QStringLiteral("Maintenance"));

    // For menus 3 and 4, the Support, Picture and Warning labels are all empty, while
    // PublicBroadcast still has a "from" label.
    for (const char *lang : {"3", "4"}) {
        for (auto kind : {chatbox::Kind::Support, chatbox::Kind::Picture, chatbox::Kind::Warning}) {
            const auto l = chatbox::labels(kind, QString::fromLatin1(lang));
            EXPECT_TRUE(l.from.isEmpty() && l.direction.isEmpty() && l.caption.isEmpty());
        }
        EXPECT_FALSE(chatbox::labels(chatbox::Kind::PublicBroadcast, QString::fromLatin1(lang)).from.isEmpty());
    }
}

// Support messages may be written in HTML: their layout and harmless styles reach
// the chat; scripts, handlers and loads from elsewhere do not.
TEST_F(ChatHandlers, SupportMessagesKeepSafeMarkupAndLoseScripts)
{
    // Each body is sent as Sr1, and the shown text must equal the body part of the support box.
    // Unclosed li and div tags are closed, and a url() style is removed while color stays. Images
    // from other hosts are dropped, and an allowed image loses only onerror. Stray closing tags
    // are dropped, and a lone "<" is escaped while "&" is kept.
    struct Case {
        const char *body;
        const char *shown;
    } const cases[] = {
        {"<p align=\"center\" style=\"color: #C00000; font-weight: bold\">Maintenance</p>",
         "<p align=\"center\" style=\"color: #C00000; font-weight: bold\">Maintenance</p>"},
        {"<table border=\"1\"><tr><td bgcolor=\"#FFFF00\">Tonight</td><td>22:00</td></tr></table>",
         "<table border=\"1\"><tr><td bgcolor=\"#FFFF00\">Tonight</td><td>22:00</td></tr></table>"},
        {"<h2>News</h2><ul><li>one<li>two</ul>", "<h2>News</h2><ul><li>one</li><li>two</li></ul>"},
        {"<span style=\"background-image: url(http://evil.example/t.png); color: red\">x</span>",
         "<span style=\"color: red\">x</span>"},
        {"Hi<script>alert(1)</script> all", "Hi all"},
        {"<img src=x onerror=alert(1)>left", "left"},
        {"<img src=\"http://evil.example/track.png\">", ""},
        {"<img src=\"http://127.0.0.1:8380/news/banner.png\" onerror=\"alert(1)\">",
         "<img src=\"http://127.0.0.1:8380/news/banner.png\">"},
        {"<div onclick=\"alert(1)\">a</div>", "<div>a</div>"},
        {"<a href=\"javascript:alert(1)\">link</a>", "link"},
        {"<iframe src=\"http://evil.example/\">inside</iframe>after", "after"},
        {"</div></th></tr></tbody></table><b>out</b>", "<b>out</b>"},
        {"<div>never closed", "<div>never closed</div>"},
        {"a < b & c", "a &lt; b & c"},
    };
    for (const Case &c : cases) {
        chat.publicHtml.clear();
        dispatcher.handle(QStringLiteral("**Pupmsg(Sr1)**<Mv(@)Mv>") + QString::fromUtf8(c.body));
        ASSERT_EQ(chat.publicHtml.size(), 1) << c.body;
        EXPECT_EQ(chat.publicHtml[0], chatbox::supportBox(QStringLiteral("ltr"),
                                                          QStringLiteral("Technical support Message From"),
                                                          QString::fromUtf8(c.shown)))
            << c.body;
    }
}

// Pupmsg(Pho) fields are sender, URL and room. Menu "1" gives the rtl Arabic label. In the
// expected HTML the img src is followed by style= with no space between them.
TEST_F(ChatHandlers, PictureMessagesFromTheInstallationsHostOnlyAndNotWhenDisabled)
{
    ctx.roomWindow.menu = QStringLiteral("1");
    dispatcher.handle(sfileLine(
        QStringLiteral("**Pupmsg(Pho)**"),
        {QStringLiteral("Sara"), QStringLiteral("http://127.0.0.1:8380/mndkasda/pics/a.png"), QStringLiteral("100")}));
    ASSERT_EQ(chat.publicHtml.size(), 1);
    EXPECT_EQ(chat.publicHtml[0],
              QStringLiteral("<table class=\"tb3\" align=\"center\"><tbody><tr><th><div align=\"center\"><div "
                             "class=\"al1\"><table dir=\"rtl\"><Tr><Td> رسالة مصورة من </Td><Td> Sara </Td></Tr>"
                             "</table></div><div class=\"al3\"><img src=\"http://127.0.0.1:8380/mndkasda/pics/a.png\""
                             "style=\"max-height: 100%; width: auto;\"/></div></div></div></th></tr></tbody></table>"));
    // The installation's host (scheme, host and port) decides; where it keeps its
    // pictures is its own business.
    struct Case {
        const char *url;
        bool shown;
    } const cases[] = {
        {"http://127.0.0.1:8380/photos/2026/a.jpg", true},
        {"http://127.0.0.1:8380/img.php?id=7", true},
        {"http://127.0.0.1:8380/", true},
        {"http://evil.example/mndkasda/pics/a.png", false},
        {"http://evil.example/photos/2026/a.jpg", false},
        {"http://127.0.0.1/photos/a.jpg", false},         // another port
        {"https://127.0.0.1:8380/photos/a.jpg", false},   // another scheme
        {"http://u:p@127.0.0.1:8380/photos/a.jpg", false}, // credentials
        {"javascript:alert(1)", false},
        {"http://127.0.0.1:8380/a.png\" onload=\"x", false},
    };
    for (const Case &c : cases) {
        const qsizetype before = chat.publicHtml.size();
        dispatcher.handle(sfileLine(QStringLiteral("**Pupmsg(Pho)**"),
                                    {QStringLiteral("Sara"), QString::fromLatin1(c.url), QStringLiteral("100")}));
        EXPECT_EQ(chat.publicHtml.size() - before, c.shown ? 1 : 0) << c.url;
        // The guard keeps last() from reading an older entry when a picture that should show was
        // dropped. That failure is already reported by the size check above.
        if (c.shown && chat.publicHtml.size() > before) {
            // This match copies the expected markup, including the missing space before style=, so
            // it proves the URL was placed unchanged.
            EXPECT_TRUE(chat.publicHtml.last().contains(QStringLiteral("<img src=\"") + QString::fromLatin1(c.url) +
                                                        QStringLiteral("\"style=")))
                << c.url;
        }
    }
    const qsizetype shown = chat.publicHtml.size();
    // With images disabled, even an allowed URL adds nothing.
    chat.noImages = true;
    dispatcher.handle(sfileLine(
        QStringLiteral("**Pupmsg(Pho)**"),
        {QStringLiteral("Sara"), QStringLiteral("http://127.0.0.1:8380/mndkasda/pics/b.png"), QStringLiteral("100")}));
    EXPECT_EQ(chat.publicHtml.size(), shown);
}

// Pupmsg(pri) fields are text, recipient, a flag, sender and room. A warning for Omar shows
// nothing. A warning for Ali opens a non-modal alert titled with the sender, flashes once and adds
// nothing to the public chat.
TEST_F(ChatHandlers, WarningGoesToItsRecipientOnlyAndProfileViewsToTheViewed)
{
    dispatcher.handle(sfileLine(QStringLiteral("**Pupmsg(pri)**"),
                                {QStringLiteral("Stop it"), QStringLiteral("Omar"), QStringLiteral("1"),
                                 QStringLiteral("Mod"), QStringLiteral("100")}));
    EXPECT_TRUE(ctx.alertWindows.shown.isEmpty());
    dispatcher.handle(sfileLine(QStringLiteral("**Pupmsg(pri)**"),
                                {QStringLiteral("Stop it"), QStringLiteral("Ali"), QStringLiteral("1"),
                                 QStringLiteral("Mod"), QStringLiteral("100")}));
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_EQ(ctx.alertWindows.shown[0].title, QStringLiteral("Warning Message From Mod"));
    EXPECT_EQ(ctx.alertWindows.shown[0].caption, QStringLiteral("Warning Message"));
    EXPECT_FALSE(ctx.alertWindows.shown[0].modal);
    EXPECT_EQ(chat.flashes, 1);
    EXPECT_TRUE(chat.publicHtml.isEmpty());

    // ViewdProfile fields are the person viewed, the room and the viewer. When Omar is viewed,
    // Ali's chat receives nothing.
    dispatcher.handle(sfile2Line(QStringLiteral("**ViewdProfile**"),
                                 {QStringLiteral("Omar"), QStringLiteral("100"), QStringLiteral("Sara")}));
    EXPECT_TRUE(chat.publicHtml.isEmpty());
    // The notice in the interface's language.
    for (const char *lang : {"1", "2"}) {
        ctx.roomWindow.menu = QString::fromLatin1(lang);
        chat.publicHtml.clear();
        dispatcher.handle(sfile2Line(QStringLiteral("**ViewdProfile**"),
                                     {QStringLiteral("Ali"), QStringLiteral("100"), QStringLiteral("Sara")}));
        EXPECT_EQ(chat.publicHtml,
                  QStringList{QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>"
                                             "Sara</strong> .. %1 </th></tr></tbody></table>")
                                  .arg(lang[0] == '1' ? QStringLiteral("شاهد ملفك الشخصي")
                                                      : QStringLiteral("viewed your profile"))});
    }
}

} // namespace
