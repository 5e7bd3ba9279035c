// Two real clients, wired as the program wires them, chatting in one room of a real
// tarnelo-service: public and private messages, refusals, typing, clearing, partner
// marks on private tabs, picture sharing and a composer that keeps its text offline.

#include "admin/moderationlines.h"
#include "dispatch/chathandlers.h"
#include "dispatch/clientsession.h"
#include "dispatch/roomentrywindow.h"
#include "room/alertwindows.h"
#include "room/chatcontroller.h"
#include "room/chatwebview.h"
#include "room/composer.h"
#include "room/composerbar.h"
#include "room/privatechats.h"
#include "room/privatetabs.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/keystore.h"
#include "session/machineid.h"
#include "session/usersettings.h"
#include "app/clientapp.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;
using room::UserColumn;

namespace {

struct Client : RoomClient {
    // Each handled line and each sound the private tabs play is recorded, so a test can wait on
    // what reached this client.
    Client(const ServiceFixture &service, const QString &disk)
        // a test that drops the connection decides itself when to come back
        : RoomClient(service, disk, QStringLiteral("2"), 60000)
    {
        QObject::connect(session(), &ClientSession::lineHandled, [this](const QString &line) { received << line; });
        QObject::connect(&tabs(), &PrivateTabs::soundPlayed, [this](const QString &file) { sounds << file; });
    }
    // The private conversations behind the tabs, reached through the startup objects.
    chat::PrivateChats &chats() const { return tabs().chats(); }
    PrivateTabs &tabs() const { return *startup->privateTabs(); }
    ComposerBar &composer() const { return *startup->composer(); }
    chat::ChatDocument &publicDoc() const { return room()->chat().publicDocument(); }

    // Goes through the same path as the user: the text goes into the composer and the send button
    // is clicked.
    void say(const QString &text)
    {
        room()->chatSide->txtMessage->setText(text);
        room()->chatSide->btnSend->click();
    }
    // Sends one 'a' key press per key through the event system, so the composer's own key
    // handling, its typing count and length limit included, runs on each.
    void type(int keys)
    {
        for (int i = 0; i < keys; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QApplication::sendEvent(room()->chatSide->txtMessage, &press);
        }
    }
    // Keeps the received lines whose token is the given one, in the order they came.
    QStringList receivedWith(const QString &token) const
    {
        QStringList out;
        for (const QString &line : received)
            if (wire::messageToken(line) == token)
                out << line;
        return out;
    }

    QStringList received;
};

struct ChatEndToEnd : ::testing::Test {
    // A failed ASSERT here stops the test before its body. The last wait ensures each test starts
    // with Ali already seeing Sara in his list.
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        ali = std::make_unique<Client>(service, QStringLiteral("DISK-ALI"));
        ASSERT_TRUE(ali->enter(QStringLiteral("Ali"))) << service.output().toStdString();
        sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
        ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
        ASSERT_TRUE(waitUntil([&] { return ali->users().findRow(QStringLiteral("Sara")) >= 0; }));
    }
    // Sara goes first; a test that already reset her leaves a null pointer, which reset() takes
    // without effect.
    void TearDown() override
    {
        sara.reset();
        ali.reset();
    }
    // The room number as text, as it ends every line the clients send.
    QString room() const { return service.roomText(); }

    ServiceFixture service;
    std::unique_ptr<Client> ali, sara;
};

// A styled public message must reach the other client byte for byte, and both clients must show it
// as the room window builds messages.
TEST_F(ChatEndToEnd, PublicMessageArrivesByteExactWithEmoticonsAndStyles)
{
    ali->composer().B1->click(); // bold
    ali->composer().B3->click(); // italic
    ali->composer().setColour(0x80, 0, 0);
    // The text holds a '<', two spaces in a row and Arabic letters.
    ali->say(QStringLiteral("Hello :) a<b  مرحبا"));
    // On the wire the two spaces become one, '<' is escaped, the tags close in the order B then I,
    // the colour follows the name and three zero flags come before the room.
    const QString expected =
        QStringLiteral("**Msg(All)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#800000fi(02)le<B><I>Hello "
                       ":) a&lt;b مرحبا</B></I>fi(03)le0fi(04)le0fi(05)le0fi(06)leSe(01)nD") +
        room() + QStringLiteral("Se(02)nD");
    ASSERT_TRUE(waitUntil([&] { return !sara->receivedWith(QStringLiteral("**Msg(All)**")).isEmpty(); }));
    // Exactly one public line reached Sara, and it is this one.
    EXPECT_EQ(sara->receivedWith(QStringLiteral("**Msg(All)**")), QStringList{expected});
    EXPECT_TRUE(ali->room()->chatSide->txtMessage->text().isEmpty());

    // Shown by both (the sender through the echo), as the room window builds a message.
    ASSERT_TRUE(waitUntil([&] { return ali->publicDoc().last().contains(QStringLiteral("Hello")); }));
    const QString shown = sara->publicDoc().last();
    // Sara's entry must be what ChatType makes from the sender, the colour and ChkSml of the text.
    EXPECT_EQ(shown, sara->room()->chat().ChatType(
                         chat::escapeNickname(QStringLiteral("Ali")), QStringLiteral("#800000"), QStringLiteral("Ali"),
                         sara->room()->chat().ChkSml(QStringLiteral("<B><I>Hello :) a&lt;b مرحبا</B></I>")),
                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")));
    // The ":)" was turned into a picture from the Smily folder.
    EXPECT_TRUE(shown.contains(QStringLiteral("/Smily/"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("a&lt;b")));
    EXPECT_FALSE(shown.contains(QStringLiteral("a<b")));
    EXPECT_EQ(ali->publicDoc().last(), shown);

    // The same text again is refused locally; nothing more goes out.
    ali->say(QStringLiteral("Hello :) a<b  مرحبا"));
    EXPECT_TRUE(ali->room()->isAntiFloodVisible());
    EXPECT_TRUE(ali->room()->chatSide->txtMessage->text().isEmpty());
    // Once Ali has two public lines (his first and Sara's marker), Sara still has only two as
    // well, so the repeated text never went out.
    sara->say(QStringLiteral("marker"));
    ASSERT_TRUE(waitUntil([&] { return ali->receivedWith(QStringLiteral("**Msg(All)**")).size() == 2; }));
    EXPECT_EQ(sara->receivedWith(QStringLiteral("**Msg(All)**")).size(), 2);
}

TEST_F(ChatEndToEnd, PrivateMessagesOpenTabsWithTheirOwnDocuments)
{
    // Opening a conversation adds tab 1 and selects it.
    ali->chats().PrOpen(QStringLiteral("Sara"));
    EXPECT_EQ(ali->room()->chatSide->PTab->count(), 2);
    EXPECT_EQ(ali->room()->chatSide->PTab->currentIndex(), 1);
    EXPECT_EQ(ali->room()->chatSide->PTab->tabText(1), QStringLiteral("Sara"));
    ali->composer().B2->click(); // underline
    ali->say(QStringLiteral("secret :D"));
    // A private line adds the recipient after the three flags, and the default colour is #000.
    const QString expected = QStringLiteral("**Msg(Pri)**<Mv(@)Mv>Se(00)nDfi(00)leAlifi(01)le#000fi(02)le<U>secret "
                                            ":D</U>fi(03)le0fi(04)le0fi(05)le0fi(06)leSarafi(07)leSe(01)nD") +
                             room() + QStringLiteral("Se(02)nD");
    ASSERT_TRUE(waitUntil([&] { return sara->chats().tabCount() == 2; }));
    EXPECT_EQ(sara->receivedWith(QStringLiteral("**Msg(Pri)**")), QStringList{expected});
    EXPECT_EQ(sara->room()->chatSide->PTab->tabText(1), QStringLiteral("Ali"));
    // Sara's window stays on the public tab; the new tab gets tag 1 and the IM sound plays.
    EXPECT_EQ(sara->room()->chatSide->PTab->currentIndex(), 0);
    EXPECT_EQ(sara->chats().conversation(1)->tag, 1); // blinks until chosen
    EXPECT_TRUE(sara->sounds.contains(chat::kImSound));
    ASSERT_EQ(sara->chats().document(1)->count(), 1);
    EXPECT_TRUE(sara->chats().document(1)->last().contains(QStringLiteral("<U>secret ")));
    // The private text is kept out of the public document.
    EXPECT_FALSE(sara->publicDoc().html().contains(QStringLiteral("secret")));
    ASSERT_TRUE(waitUntil([&] { return ali->chats().document(1)->count() == 1; }));
    // Ali's copy, from the echo, matches Sara's entry.
    EXPECT_EQ(ali->chats().document(1)->last(), sara->chats().document(1)->last());

    // Sara answers from the tab; her conversation panel is the one shown.
    sara->room()->chatSide->PTab->setCurrentIndex(1);
    // Choosing the tab clears its tag, and its panel becomes the one shown.
    EXPECT_EQ(sara->chats().conversation(1)->tag, 0);
    EXPECT_EQ(sara->room()->chatSide->UserTab->currentWidget(), sara->tabs().panel(1));
    sara->say(QStringLiteral("hi back"));
    ASSERT_TRUE(waitUntil([&] { return ali->chats().document(1)->count() == 2; }));
    // Ali's private tab is still current, so the answer shows on his panel 1.
    EXPECT_EQ(ali->room()->chatSide->UserTab->currentWidget(), ali->tabs().panel(1));

    // An unread conversation keeps blinking when a tab opens in front of it. The
    // room's own ticker is held meanwhile: each blink below is one tick of ours.
    room::UiTicker &ticker = ali->room()->ticker();
    // The ticker's state is kept so it can be started again only if it was running.
    const bool ticking = ticker.isRunning();
    ticker.stop();
    // Ali goes back to the public tab, so Sara's next line stays unread.
    ali->chats().selectTab(0);
    sara->say(QStringLiteral("unread"));
    ASSERT_TRUE(waitUntil([&] { return ali->chats().conversation(1)->tag == 1; }));
    // The tag is set but the tab does not light until a tick; each tick then switches the
    // highlight.
    EXPECT_FALSE(ali->room()->chatSide->isTabHighlighted(1));
    ticker.tickNow();
    EXPECT_TRUE(ali->room()->chatSide->isTabHighlighted(1));
    ticker.tickNow();
    EXPECT_FALSE(ali->room()->chatSide->isTabHighlighted(1));
    ticker.tickNow();
    EXPECT_TRUE(ali->room()->chatSide->isTabHighlighted(1));
    // Ali's own line to Omar opens a tab in front at index 1 and pushes Sara's conversation to
    // index 2.
    ali->chats().Prv1(chat::privateMessageLine({QStringLiteral("Ali"), QStringLiteral("#000"), QStringLiteral("0"),
                                                QStringLiteral("0"), QStringLiteral("0"), room()},
                                               QStringLiteral("echo"), QStringLiteral("Omar")));
    EXPECT_EQ(ali->room()->chatSide->PTab->tabText(1), QStringLiteral("Omar"));
    // The blink tag moves with Sara's tab to index 2, and the new tab starts with no tag.
    EXPECT_EQ(ali->room()->chatSide->PTab->tabData(2).toInt(), 1);
    EXPECT_EQ(ali->room()->chatSide->PTab->tabData(1).toInt(), 0);
    // The next tick lights index 2, where Sara's conversation now is, and not index 1.
    ticker.tickNow();
    EXPECT_TRUE(ali->room()->chatSide->isTabHighlighted(2));
    EXPECT_FALSE(ali->room()->chatSide->isTabHighlighted(1));
    // Omar's tab is closed and Sara's selected again; the ticker restarts only if it ran before.
    ali->chats().closeTab(1);
    ali->chats().selectTab(1);
    if (ticking)
        ticker.start();

    // Ali closes the conversation; Sara's next line opens it again.
    ali->chats().PrClose();
    EXPECT_EQ(ali->room()->chatSide->PTab->count(), 1);
    sara->say(QStringLiteral("still there?"));
    ASSERT_TRUE(waitUntil([&] { return ali->chats().tabCount() == 2; }));
    // The reopened tab starts a new document holding just the new line.
    EXPECT_EQ(ali->chats().document(1)->count(), 1);
}

// Refusing private messages and ignoring a user each turn a private message back with its own box
// on the sender's side.
TEST_F(ChatEndToEnd, RefusalsInBothModes)
{
    // Refuse mode: a stranger's message is answered and not shown.
    sara->room()->setRejectPrivateMessages(true);
    ali->chats().PrOpen(QStringLiteral("Sara"));
    ali->say(QStringLiteral("may I?"));
    ASSERT_TRUE(waitUntil([&] { return !ali->tabs().lastMessageBox().isEmpty(); }))
        << ali->received.join(QLatin1Char('\n')).toStdString() << "\n--\n"
        << sara->received.join(QLatin1Char('\n')).toStdString();
    // The sender gets the no-private-messages box and Sara opens no tab.
    EXPECT_EQ(ali->tabs().lastMessageBox(), chatbox::kNoPrivateMessages);
    EXPECT_EQ(sara->chats().tabCount(), 1);
    ASSERT_TRUE(
        waitUntil([&] { return sara->publicDoc().last().contains(QStringLiteral("حاول ارسال رسالة خاصة لك")); }));
    // Sara's public document gets a tx2 notice that starts with Ali's name in bold.
    EXPECT_TRUE(sara->publicDoc().last().startsWith(
        QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>Ali</strong>")));

    // Once Sara wrote to Ali, his answers come through.
    sara->chats().PrOpen(QStringLiteral("Ali"));
    sara->say(QStringLiteral("go ahead"));
    // After Sara wrote to Ali, he is in her ListNoPr, and his answer is let through even though
    // she still refuses.
    EXPECT_TRUE(sara->room()->ListNoPr.contains(QStringLiteral("Ali")));
    ali->say(QStringLiteral("thanks"));
    ASSERT_TRUE(waitUntil([&] { return sara->chats().document(1)->html().contains(QStringLiteral("thanks")); }));

    // Ignoring: the other refusal.
    sara->chats().PrClose();
    sara->room()->setRejectPrivateMessages(false);
    sara->users().toggleIgnore(sara->users().findRow(QStringLiteral("Ali")));
    ali->say(QStringLiteral("hello again"));
    // Ali gets the ignored box and Sara opens no tab.
    ASSERT_TRUE(waitUntil([&] { return ali->tabs().lastMessageBox() == chatbox::kIgnoredYou; }));
    EXPECT_EQ(sara->chats().tabCount(), 1);
    // Sara's public document still notes the attempt, with Ali's name in bold.
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().last().contains(QStringLiteral("<strong><B>Ali<B>")); }));
}

// Whatever the service passes on, a client acts only on what is meant for it: lines
// naming another room, private lines, typing and warnings for somebody else, a kick
// aimed at it from another room. Relaying plainly, they all reach the client.
TEST_F(ChatEndToEnd, LinesMeantForOthersChangeNothing)
{
    ali->say(QStringLiteral("before"));
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().last().contains(QStringLiteral("before")); }));
    // The number of entries Sara shows before the stray lines; only the marker may add to it.
    const qsizetype shown = sara->publicDoc().count();
    sara->room()->setRejectPrivateMessages(true); // a private line taken for Sara's would be answered
    int alerts = 0;
    // Counts every alert window Sara opens.
    QObject::connect(sara->startup->alerts(), &AlertWindows::alertShown, [&alerts] { ++alerts; });

    const QString here = room();
    // One more than this room's number is never this room.
    const QString other = QString::number(service.room() + 1);
    // Builds a chat line as a client does: name, colour, text and flags as fi fields, the
    // recipient if given, then the room after an se separator.
    auto chatLine = [](const QString &token, const QString &text, const QString &to, const QString &inRoom) {
        wire::LineBuilder body(QString(), wire::fi);
        body.add(QStringLiteral("Ali")).add(QStringLiteral("#000000")).add(text).add(QStringLiteral("1"));
        body.add(QStringLiteral("0")).add(QStringLiteral("0"));
        if (!to.isEmpty())
            body.add(to);
        return wire::LineBuilder(token, wire::se).add(body.fields()).add(inRoom).build();
    };
    // Builds a line whose fields are separated by sfile.
    auto generic = [](const QString &token, const QStringList &fields) {
        wire::LineBuilder b(token, wire::sfile);
        for (const QString &f : fields)
            b.add(f);
        return b.build();
    };
    // A kick aimed at Sara, identified by her Hdd column as Ali's list shows it, but sent from the
    // other room.
    admin::ModerationTarget target;
    target.name = QStringLiteral("Sara");
    target.hdd = ali->column(QStringLiteral("Sara"), UserColumn::Hdd);
    const admin::Sender elsewhere{QStringLiteral("Ali"), other, ali->column(QStringLiteral("Ali"), UserColumn::Hdd)};
    // Each line is either for another room or for somebody other than Sara.
    const QStringList lines{
        chatLine(QStringLiteral("**Msg(All)**"), QStringLiteral("from elsewhere"), {}, other),
        chatLine(QStringLiteral("**Msg(Pri)**"), QStringLiteral("for Huda"), QStringLiteral("Huda"), here),
        generic(QStringLiteral("**Writing(Pri)**"), {QStringLiteral("Ali"), QStringLiteral("Huda"), here}),
        generic(QStringLiteral("**Clear(Text)**"), {QStringLiteral("Ali"), other}),
        generic(QStringLiteral("**Pupmsg(Pho)**"),
                {QStringLiteral("Ali"), QStringLiteral("http://127.0.0.1:%1/p.png").arg(service.webPort()), other}),
        generic(QStringLiteral("**Pupmsg(pri)**"),
                {QStringLiteral("careful"), QStringLiteral("Huda"), QStringLiteral("1"), QStringLiteral("Ali"), here}),
        generic(QStringLiteral("**Pupmsg(Pub)**"),
                {QStringLiteral("news"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("Ali"), other}),
        admin::kickLine(target, elsewhere),
    };
    // The lines go out raw through Ali's connection, past the composer and its checks.
    for (const QString &line : lines)
        ali->room()->SendString(line);
    // The marker goes last on the same connection; the test takes its arrival as a sign the
    // earlier lines have been through.
    ali->room()->SendString(chatLine(QStringLiteral("**Msg(All)**"), QStringLiteral("marker"), {}, here));
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().last().contains(QStringLiteral("marker")); }))
        << sara->received.join(QLatin1Char('\n')).toStdString() << "\n--\n" << sara->publicDoc().last().toStdString();

    // Relaying plainly, the lines did arrive; filtering, the service kept them back.
    for (const QString &line : lines)
        EXPECT_EQ(sara->received.contains(line), ServiceFixture::plainRelay()) << line.toStdString();
    // Only the marker was added to the public document.
    EXPECT_EQ(sara->publicDoc().count(), shown + 1);
    EXPECT_TRUE(sara->publicDoc().html().contains(QStringLiteral("before")));
    EXPECT_EQ(sara->chats().tabCount(), 1);
    EXPECT_TRUE(sara->tabs().typingLabel()->text().isEmpty());
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(sara->ends, 0);
    EXPECT_TRUE(sara->soc()->isConnected());
    // Sara refuses private messages, so a private line taken as hers would have sent CancelPrv
    // back to Ali; none came.
    EXPECT_TRUE(ali->receivedWith(QStringLiteral("*CancelPrv(XX)*")).isEmpty());
}

TEST_F(ChatEndToEnd, TypingMarksOnEverySixthKey)
{
    // Five keys send nothing; the sixth sends the mark.
    ali->type(5);
    ali->type(1);
    ASSERT_TRUE(waitUntil(
        [&] { return sara->users().text(sara->users().findRow(QStringLiteral("Ali")), UserColumn::Typing) == "1"; }));
    // Exactly one public typing line went out, carrying the name and the room.
    EXPECT_EQ(sara->receivedWith(QStringLiteral("**Writing(Pub)**")),
              QStringList{QStringLiteral("**Writing(Pub)**<Mv(@)Mv>*Sfile*0Ali*Sfile*1") + room() +
                          QStringLiteral("*Sfile*2")});
    // The typing timer takes the mark away.
    ASSERT_TRUE(waitUntil(
        [&] { return sara->users().text(sara->users().findRow(QStringLiteral("Ali")), UserColumn::Typing) != "1"; },
        8000));

    // With the private tab open, six more keys show a private typing label on Sara's side.
    ali->chats().PrOpen(QStringLiteral("Sara"));
    ali->type(6);
    ASSERT_TRUE(waitUntil(
        [&] { return sara->tabs().typingLabel()->text() == QStringLiteral("Writes a private message ... Ali"); }));
    // The two rounds of six keys add up in the composer to twelve letters.
    EXPECT_EQ(ali->room()->chatSide->txtMessage->text(), QStringLiteral("aaaaaaaaaaaa"));
}

TEST_F(ChatEndToEnd, AReadOnlyComposerTellsNobodyItIsWriting)
{
    // The partner has gone: the private composer is read-only, keys send nothing.
    ali->chats().PrOpen(QStringLiteral("Sara"));
    // Sara leaves; her tab's name gets a trailing space and the composer turns read-only.
    sara.reset();
    ASSERT_TRUE(waitUntil([&] { return ali->room()->chatSide->PTab->tabText(1) == QStringLiteral("Sara "); }));
    ASSERT_TRUE(ali->room()->chatSide->txtMessage->isReadOnly());
    // TextLen counts typed keys; with the composer read-only it must not move.
    const int before = ali->composer().state().TextLen;
    ali->type(5); // not a whole round of six, so a counted key shows
    EXPECT_EQ(ali->composer().state().TextLen, before);

    // Banned from public text (read-only on the public tab): a listener hears nothing
    // until the composer takes text again.
    sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
    // Back on the public tab, read-only: 18 keys, three whole rounds of six, must send nothing.
    ali->room()->chatSide->PTab->setCurrentIndex(0);
    ali->room()->chatSide->txtMessage->setReadOnly(true);
    ali->type(18);
    ali->room()->chatSide->txtMessage->setReadOnly(false);
    // Writable again, the count is topped up to six so exactly one typing mark goes out.
    ali->type(6 - ali->composer().state().TextLen);
    ASSERT_TRUE(waitUntil([&] { return !sara->receivedWith(QStringLiteral("**Writing(Pub)**")).isEmpty(); }));
    // The message comes after the mark, so by the time it arrives any typing line sent before is
    // there too.
    ali->say(QStringLiteral("done"));
    ASSERT_TRUE(waitUntil([&] { return !sara->receivedWith(QStringLiteral("**Msg(All)**")).isEmpty(); }));
    // Only one typing line arrived: the read-only keys sent none.
    EXPECT_EQ(sara->receivedWith(QStringLiteral("**Writing(Pub)**")).size(), 1);
}

TEST_F(ChatEndToEnd, TypedMarkersReachTheOthersAsTyped)
{
    // The text contains the wire's own separators, typed as plain text.
    ali->say(QStringLiteral("see fi(03)le and Se(01)nD and *Sfile*1 here"));
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().html().contains(QStringLiteral(" here")); }));
    const QString last = sara->publicDoc().last();
    // With the break marks the display adds taken out, the text shows as typed; the separators did
    // not split the line.
    EXPECT_TRUE(QString(last)
                    .remove(wire::kMarkerBreak)
                    .contains(QStringLiteral("see fi(03)le and Se(01)nD and *Sfile*1 here")))
        << last.toStdString();
    // The sender's fields came through whole: name, avatar and rank.
    EXPECT_TRUE(last.contains(QStringLiteral("document.title=('Ali')"))) << last.toStdString();
}

TEST_F(ChatEndToEnd, ModeratorClearsTheTextForEveryone)
{
    // The service adds a Mod account for this room at rank 3 with all privileges.
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), room(), QStringLiteral("Mod"),
                            QStringLiteral("pw"), QStringLiteral("3"), QStringLiteral("--privileges"),
                            QStringLiteral("111111111111111"), QStringLiteral("--badge"), QStringLiteral("2")})
                    .ok());
    Client mod(service, QStringLiteral("DISK-MOD"));
    ASSERT_TRUE(mod.enter(QStringLiteral("Mod"), login::Rank::Member, QStringLiteral("pw")));
    sara->say(QStringLiteral("something to clear"));
    ASSERT_TRUE(waitUntil([&] { return ali->publicDoc().html().contains(QStringLiteral("something to clear")); }));
    // Ali's chat is paused before the clear arrives.
    ali->room()->chat().pause();
    // A Clear(Text) line is made from a typing line by swapping the token and the name x for Mod.
    mod.soc()->SendString(chat::publicTypingLine(QStringLiteral("x"), room())
                              .replace(QStringLiteral("**Writing(Pub)**"), QStringLiteral("**Clear(Text)**"))
                              .replace(QStringLiteral("*Sfile*0x"), QStringLiteral("*Sfile*0Mod")));
    // Sara's document is emptied and holds only the clear notice.
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().count() == 1; }));
    EXPECT_EQ(
        sara->publicDoc().last(),
        QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th><table><tr><td><b><b>Mod</b></td><td>"
                       " has cleared the text chat </td></tr></table></th></tr></tbody></table>"));
    // Paused, Ali keeps his chat.
    ASSERT_TRUE(waitUntil([&] { return !ali->receivedWith(QStringLiteral("**Clear(Text)**")).isEmpty(); }));
    EXPECT_TRUE(ali->publicDoc().html().contains(QStringLiteral("something to clear")));
}

// A partner who leaves marks the private tab and makes it read-only; on coming back, the tab and
// composer come alive again.
TEST_F(ChatEndToEnd, PartnerLeavesAndComesBackOnThePrivateTab)
{
    ali->chats().PrOpen(QStringLiteral("Sara"));
    sara.reset();
    ASSERT_TRUE(waitUntil([&] { return ali->room()->chatSide->PTab->tabText(1) == QStringLiteral("Sara "); }));
    EXPECT_TRUE(ali->room()->chatSide->txtMessage->isReadOnly());
    // Her leaving adds at least one entry to the conversation.
    EXPECT_TRUE(ali->chats().document(1)->count() >= 1);
    const auto leftCount = ali->chats().document(1)->count();

    sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
    // The trailing space goes when Sara is back, and her return adds entries.
    ASSERT_TRUE(waitUntil([&] { return ali->room()->chatSide->PTab->tabText(1) == QStringLiteral("Sara"); }));
    EXPECT_FALSE(ali->room()->chatSide->txtMessage->isReadOnly());
    EXPECT_GT(ali->chats().document(1)->count(), leftCount);
    ali->say(QStringLiteral("welcome back"));
    // Ali's message reaches her and opens a tab for him.
    ASSERT_TRUE(waitUntil([&] { return sara->chats().tabCount() == 2; }));
}

TEST_F(ChatEndToEnd, ComposerKeepsTheTextWhileOffline)
{
    // Closes Ali's connection.
    ali->soc()->ClCon(false);
    ali->say(QStringLiteral("typed while offline"));
    EXPECT_EQ(ali->room()->chatSide->txtMessage->text(), QStringLiteral("typed while offline"));
    // The message stays in the composer and no public line reached Sara.
    EXPECT_TRUE(sara->receivedWith(QStringLiteral("**Msg(All)**")).isEmpty());
}

TEST_F(ChatEndToEnd, PicturesAreSharedByRegisteredNamesOnly)
{
    // An 8 by 8 PNG in a temporary folder is the picture to share.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "PNG"));

    // A visitor gets the message, in the interface's language, and nothing is sent.
    ali->composer().sharePictureFile(path);
    // Ali is a visitor: he gets the message box and nothing is sent.
    EXPECT_EQ(ali->tabs().lastMessageBox(), QStringLiteral("Sharing pictures is only for registered names"));

    // The service adds Nour as a rank-1 account.
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), room(), QStringLiteral("Nour"),
                            QStringLiteral("pw"), QStringLiteral("1"), QStringLiteral("--badge"), QStringLiteral("1")})
                    .ok());
    Client nour(service, QStringLiteral("DISK-NOUR"));
    ASSERT_TRUE(nour.enter(QStringLiteral("Nour"), login::Rank::Member, QStringLiteral("pw")));
    // CLRA after login must allow sharing; if not, the failure prints it.
    ASSERT_TRUE(chat::maySharePictures(nour.room()->CLRA)) << nour.room()->CLRA.toStdString();
    QString reference;
    // The reference arrives through pictureShared once the upload is done.
    QObject::connect(&nour.composer(), &ComposerBar::pictureShared, [&](const QString &r) { reference = r; });
    nour.composer().sharePictureFile(path);
    ASSERT_TRUE(waitUntil([&] { return !reference.isEmpty(); })) << service.output().toStdString();
    // The reference is a link on the service's web port.
    EXPECT_TRUE(reference.startsWith(QStringLiteral("http://127.0.0.1:%1/").arg(service.webPort())));
    ASSERT_TRUE(waitUntil([&] { return sara->publicDoc().last().contains(reference); }));
    // Sara shows it as a picture message.
    EXPECT_TRUE(sara->publicDoc().last().contains(QStringLiteral("Picture Message From")));

    // The stored picture is there to be shown.
    QNetworkAccessManager net;
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(reference)));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    QFile sent(path);
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(reply->readAll(), sent.readAll());
    reply->deleteLater();
}

// Many senders: every conversation keeps its document, but only the tabs shown
// last keep a web view; a tab shown again gets its view back with the whole
// conversation drawn.
TEST_F(ChatEndToEnd, OnlyTheRecentlyShownConversationsKeepAWebView)
{
    // Four more senders than the number of live views, so views must be given up as tabs are
    // shown.
    const int senders = PrivateTabs::kLiveViews + 4;
    for (int i = 0; i < senders; ++i) {
        const chat::SenderFields from{QStringLiteral("S%1").arg(i), QStringLiteral("#000000"), QStringLiteral("1"),
                                      QStringLiteral("0"),          QStringLiteral("0"),       room()};
        // Two lines per sender, so each conversation holds two entries.
        ali->chats().Prv1(chat::privateMessageLine(from, QStringLiteral("hello %1").arg(i), QStringLiteral("Ali")));
        ali->chats().Prv1(chat::privateMessageLine(from, QStringLiteral("again %1").arg(i), QStringLiteral("Ali")));
    }
    // One tab per sender plus the public tab.
    ASSERT_EQ(ali->chats().tabCount(), senders + 1);
    EXPECT_EQ(ali->tabs().liveViews(), 0); // nothing shown yet, nothing drawn
    // Each tab shown gets a view, and the live views never pass the limit.
    for (int tab = 1; tab <= senders; ++tab) {
        ali->room()->chatSide->PTab->setCurrentIndex(tab);
        ASSERT_NE(ali->tabs().view(tab), nullptr);
        EXPECT_LE(ali->tabs().liveViews(), PrivateTabs::kLiveViews);
    }
    // Tab 1, shown first, has lost its view, but its document kept both entries.
    EXPECT_EQ(ali->tabs().view(1), nullptr);
    EXPECT_EQ(ali->chats().document(1)->count(), 2);

    // Shown again, tab 1 gets a view back while the count stays at the limit, so another view was
    // given up.
    ali->room()->chatSide->PTab->setCurrentIndex(1);
    chat::ChatWebView *view = ali->tabs().view(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(ali->tabs().liveViews(), PrivateTabs::kLiveViews);
    EXPECT_EQ(view->parentWidget(), ali->tabs().panel(1));
    // The page may take a while to load; the wait allows 30 seconds.
    ASSERT_TRUE(waitUntil([&] { return view->isShellReady(); }, 30000));
    // Answers may come after the wait is over: they go to a shared string.
    auto text = std::make_shared<QString>();
    // Asks the page for its text again and again; each inner 50 ms wait runs the event loop so the
    // answer can arrive, until both of the sender's lines are drawn.
    ASSERT_TRUE(waitUntil(
        [&] {
            view->page()->runJavaScript(QStringLiteral("document.body.innerText"),
                                        [text](const QVariant &v) { *text = v.toString(); });
            waitUntil([] { return false; }, 50);
            return text->contains(QStringLiteral("hello 0")) && text->contains(QStringLiteral("again 0"));
        },
        20000))
        << text->toStdString();
}

} // namespace

namespace {

TEST(ScriptedUsers, AnswerWhoeverWritesToThemPrivately)
{
    ServiceFixture service;
    // The service starts with two scripted users and rate 0.
    ASSERT_TRUE(
        service.start({QStringLiteral("--bots"), QStringLiteral("2"), QStringLiteral("--rate"), QStringLiteral("0")}))
        << service.output().toStdString();
    Client ali(service, QStringLiteral("DISK-ALI"));
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali")));
    // Bot-001 must be in Ali's list before he writes to it.
    ASSERT_TRUE(waitUntil([&] { return ali.users().findRow(QStringLiteral("Bot-001")) >= 0; }));
    // Nobody wrote to them: no private message comes unasked.
    EXPECT_EQ(ali.chats().tabCount(), 1);

    // Ali writes to Bot-001 alone.
    ali.chats().PrOpen(QStringLiteral("Bot-001"));
    ali.say(QStringLiteral("hello bot"));
    // Ali's echo and the bot's answer make two entries; the wait allows 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return ali.chats().document(1)->count() >= 2; }, 15000));
    const QStringList lines = ali.receivedWith(QStringLiteral("**Msg(Pri)**"));
    ASSERT_GE(lines.size(), 2);
    // The last private line is from Bot-001 (field 0) to Ali (field 6).
    EXPECT_EQ(wire::field(lines.last(), wire::fi, 0), QStringLiteral("Bot-001"));
    EXPECT_EQ(wire::field(lines.last(), wire::fi, 6), QStringLiteral("Ali"));
    // Only the bot that was written to answers.
    for (const QString &line : lines)
        EXPECT_NE(wire::field(line, wire::fi, 0), QStringLiteral("Bot-002"));
}

} // namespace

namespace {

// The composer's own windows and limits, with one client in a real service.
TEST(ComposerWindow, SavedTextsFontPanelAndTheTypedLimit)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Client ali(service, QStringLiteral("DISK-ALI"));
    ComposerBar &bar = ali.composer();
    QLineEdit *txt = ali.room()->chatSide->txtMessage;

    // Saved texts: edited in their window, kept as MSG1 … MSG12, appended by F1 … F12.
    TfrmSMessages *saved = bar.savedMessages();
    // Edits 0 and 11 are the first and twelfth saved texts.
    saved->edits[0]->setText(QStringLiteral("Hello all"));
    saved->edits[11]->setText(QStringLiteral(" :)"));
    saved->btnSave->click();
    {
        // A fresh KeyStore reads the settings file, so this checks what was written to it, not
        // what is in memory.
        KeyStore store(settingsKeyPath());
        EXPECT_EQ(store.value(QStringLiteral("MSG1")), QStringLiteral("Hello all"));
        EXPECT_EQ(store.value(QStringLiteral("MSG12")), QStringLiteral(" :)"));
    }
    // Lets events queued by saving run before the keys are sent.
    QApplication::processEvents();
    // F1 and then F12 append their saved texts to what the composer already holds.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F12}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(txt, &press);
    }
    EXPECT_EQ(txt->text(), QStringLiteral("Hello all :)"));
    // Cancel brings back what is stored.
    TfrmSMessages *again = bar.savedMessages();
    again->edits[0]->setText(QStringLiteral("changed"));
    again->btnCancel->click();
    EXPECT_EQ(again->edits[0]->text(), QStringLiteral("Hello all"));

    // Typing stops at 300 characters; a longer text set otherwise is refused at sending.
    txt->setText(QString(300, QLatin1Char('x')));
    // At 300 characters a typed key is not added.
    ali.type(1);
    EXPECT_EQ(txt->text().size(), 300);
    // 301 characters set directly are not cut: at sending the text is dropped and the anti-flood
    // notice shown.
    txt->setText(QString(301, QLatin1Char('x')));
    ali.room()->chatSide->btnSend->click();
    EXPECT_TRUE(txt->text().isEmpty());
    EXPECT_TRUE(ali.room()->isAntiFloodVisible());

    // Font panel: folded to its button, unfolded by it; sizes 9 … 20 land in the window.
    EXPECT_EQ(bar.pnlFont->width(), 37);
    bar.btn2->click();
    EXPECT_EQ(bar.pnlFont->width(), 248);
    EXPECT_TRUE(bar.btn2->isHidden());
    // Fifteen clicks of B5 stop at size 20.
    for (int i = 0; i < 15; ++i)
        bar.B5->click();
    EXPECT_EQ(ali.room()->FontSize, 20);
    EXPECT_EQ(txt->font().pointSize(), 20);
    // One click of B6 takes the size from 20 to 10.
    bar.B6->click();
    EXPECT_EQ(ali.room()->FontSize, 10);
    bar.B1->click();
    EXPECT_TRUE(txt->font().bold());
    // A click in the composer folds the panel back to 37.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(txt, &click);
    EXPECT_EQ(bar.pnlFont->width(), 37);
}

} // namespace
