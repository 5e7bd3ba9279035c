// Two real clients, wired as the program wires them (login window, connection form,
// dispatcher, room window, room entry), in one room of a real tarnelo-service.

#include "dispatch/clientsession.h"
#include "dispatch/dispatcher.h"
#include "dispatch/roomentrywindow.h"
#include "room/alertwindows.h"
#include "room/chatcontroller.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/machineid.h"
#include "app/clientapp.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;
using room::UserColumn;

namespace {

// Adds one helper to RoomClient, reading the room's public chat document as HTML, so checks can
// look at join and leave notices as the room window holds them.
struct Client : RoomClient {
    using RoomClient::RoomClient;
    // Returns the whole public document each time, so a contains() check matches any notice
    // written since the room opened, not only the newest line.
    QString publicHtml() const { return room()->chat().publicDocument().html(); }
};

// One service and one room: Ali enters alone, Sara joins, changes status and avatar, and leaves,
// then a third client joins under a name holding markup. Each later step waits on what Ali's
// client shows, because the lines reach Ali only through the service.
TEST(PresenceEndToEnd, TwoClientsSeeEachOtherComeChangeAndGo)
{
    ServiceFixture service;
    // Without a running service nothing below can connect, so the test stops here and prints the
    // service's output to show why.
    ASSERT_TRUE(service.start()) << service.output().toStdString();

    Client ali(service, QStringLiteral("DISK-ALI"));
    // enter() must succeed before any window state is read; on failure the service output is
    // printed.
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali"))) << service.output().toStdString();
    EXPECT_FALSE(ali.login()->isVisible());
    EXPECT_TRUE(ali.lists(QStringLiteral("Ali")));
    // Alone in the room, the count is 1 and the status bar texts are in English.
    EXPECT_EQ(ali.room()->statusBar->btnCount->text(), QStringLiteral("Room Count : 1"));
    EXPECT_EQ(ali.room()->statusBar->btnUserName->text(), QStringLiteral("Username : Ali"));
    EXPECT_EQ(ali.room()->statusBar->btnTalking->text(), QStringLiteral("Mic free."));
    // A plain entry leaves RTBA at "0". With that, the password-change menu stays disabled, as
    // VisitorsCannotChangeAPassword also checks against RoomEntry.
    EXPECT_EQ(ali.room()->RTBA, QStringLiteral("0"));
    EXPECT_FALSE(ali.room()->menus->mnuChangePW->isEnabled());
    EXPECT_TRUE(ali.soc()->tmr1.isActive());
    EXPECT_FALSE(ali.room()->reconnectPanel->isVisible());

    Client sara(service, QStringLiteral("DISK-SARA"));
    // Sara enters second, so her page already lists Ali and her count starts at 2 without waiting.
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    EXPECT_TRUE(sara.lists(QStringLiteral("Ali")));
    EXPECT_TRUE(sara.lists(QStringLiteral("Sara")));
    EXPECT_EQ(sara.room()->statusBar->btnCount->text(), QStringLiteral("Room Count : 2"));

    // Ali sees Sara arrive.
    ASSERT_TRUE(waitUntil([&] { return ali.lists(QStringLiteral("Sara")); }));
    // The count on Ali's side moves only when the join line arrives, which is why this check
    // follows the wait above.
    EXPECT_EQ(ali.room()->statusBar->btnCount->text(), QStringLiteral("Room Count : 2"));
    EXPECT_TRUE(ali.publicHtml().contains(QStringLiteral("<B>Sara</B> has joined the room.</div>")));
    // The join sound is recorded because the sound-alerts option is still on at this point.
    EXPECT_TRUE(ali.sounds.contains(QStringLiteral("add.wav")));
    // The address is shown masked only.
    EXPECT_FALSE(ali.column(QStringLiteral("Sara"), UserColumn::IpAddress).contains(QLatin1Char('.')));
    // The column is not empty, so the mask replaced the address instead of dropping it.
    EXPECT_FALSE(ali.column(QStringLiteral("Sara"), UserColumn::IpAddress).isEmpty());

    // Sara goes busy: both lists show it, and only Sara's own status follows.
    sara.room()->sendStatus(2);
    // Sara's status change reaches Ali as a line from the service, so the test polls Ali's view of
    // Sara's IcState column instead of reading it once.
    ASSERT_TRUE(
        waitUntil([&] { return ali.column(QStringLiteral("Sara"), UserColumn::IcState) == QLatin1String("2"); }));
    // The sender's own status also follows the echoed change, on her entry window.
    ASSERT_TRUE(waitUntil([&] { return sara.entry()->ownStatus() == 2; }));
    EXPECT_EQ(sara.column(QStringLiteral("Sara"), UserColumn::IcState), QStringLiteral("2"));
    // Ali's own status stays 0 because the change names Sara. The unit test StatusAndAvatarChanges
    // checks the same rule.
    EXPECT_EQ(ali.entry()->ownStatus(), 0);

    // Sara takes another avatar.
    sara.soc()->SendString(wire::LineBuilder(QStringLiteral("**Change(Icons)**"), wire::sfile)
                               .add(QStringLiteral("Sara"))
                               .add(service.roomText())
                               .add(QStringLiteral("7"))
                               .build());
    // The avatar change goes out as a raw **Change(Icons)** line carrying name, room and icon
    // number. Ali's Icon column and Sara's own login icon both follow it.
    ASSERT_TRUE(waitUntil([&] { return ali.column(QStringLiteral("Sara"), UserColumn::Icon) == QLatin1String("7"); }));
    ASSERT_TRUE(waitUntil([&] { return sara.login()->icon() == 7; }));

    // Ali switches sound alerts off; Sara leaves.
    ali.room()->menus->mnuNoSoundAlerts->setChecked(true);
    // Sounds are cleared after the option is switched on, so the emptiness check below covers only
    // Sara's leave.
    ali.sounds.clear();
    // Closing Sara's connection is the only signal sent. The leave that follows comes from the
    // service, not from a message Sara sends.
    sara.soc()->ClCon(false);
    // The longer 20-second wait gives the leave time to reach Ali after Sara's connection closes.
    ASSERT_TRUE(waitUntil([&] { return !ali.lists(QStringLiteral("Sara")); }, 20000));
    EXPECT_EQ(ali.room()->statusBar->btnCount->text(), QStringLiteral("Room Count : 1"));
    // The expected text is the client's English leave notice exactly as it renders it, trailing
    // space included.
    EXPECT_TRUE(ali.publicHtml().contains(QStringLiteral("<B>Sara</B> has lift the room. </div>")));
    // With sound alerts off, the leave still writes its notice but plays nothing.
    EXPECT_TRUE(ali.sounds.isEmpty());

    // Sara comes back under a name that needs escaping in the notice.
    Client third(service, QStringLiteral("DISK-3"));
    // Enters under the raw name "<b>x" to drive the escaping of join notices end to end.
    ASSERT_TRUE(third.enter(QStringLiteral("<b>x")));
    ASSERT_TRUE(waitUntil([&] { return ali.lists(QStringLiteral("<b>x")); }));
    // The raw tag must not appear anywhere in the public HTML. If it did, the room view would read
    // it as markup.
    EXPECT_FALSE(ali.publicHtml().contains(QStringLiteral("<b>x")));
    EXPECT_TRUE(ali.publicHtml().contains(QStringLiteral("&lt;b&gt;x</B> has joined the room.")));
    // No line named Ali's own name as leaving, so Ali's client never ended.
    EXPECT_EQ(ali.ends, 0);
}

// The service is killed and restarted under Ali's running client. Ali must show the reconnect
// panel, log in again by itself, and end up back in the room with a fresh list.
TEST(PresenceEndToEnd, ReconnectEntersTheRoomAgain)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    // The third argument "1" selects the Arabic texts, as in JoinAndLeaveInEveryLanguage, where
    // code "1" gives the same Arabic count label.
    Client ali(service, QStringLiteral("DISK-ALI"), QStringLiteral("1"));
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali")));
    EXPECT_EQ(ali.room()->statusBar->btnCount->text(), QStringLiteral("عدد الزوار : 1"));
    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    ASSERT_TRUE(waitUntil([&] { return ali.lists(QStringLiteral("Sara")); }));

    // The service goes away and comes back: Ali's client logs in again by itself and
    // rebuilds the list from the new page.
    const int entriesBefore = ali.entries;
    // Sara's own reconnect is switched off and its timer tmr7 stopped, so only Ali comes back
    // after the restart.
    sara.soc()->ReConnect = false;
    sara.soc()->tmr7.stop();
    service.kill();
    // The panel appears only once the client notices the lost service, hence the 20-second limit.
    ASSERT_TRUE(waitUntil([&] { return ali.room()->isReconnectPanelVisible(); }, 20000));
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    // Success is measured by ali.entries growing past the count taken before the kill. That shows
    // a whole new room entry ran, not just a reconnected socket. Login and page load get up to 60
    // seconds.
    ASSERT_TRUE(waitUntil([&] { return ali.entries > entriesBefore; }, 60000));
    EXPECT_FALSE(ali.room()->isReconnectPanelVisible());
    EXPECT_TRUE(ali.room()->isVisible());
    EXPECT_FALSE(ali.login()->isVisible());
    // The list is rebuilt from the new page and holds Ali again.
    EXPECT_TRUE(ali.lists(QStringLiteral("Ali")));
    EXPECT_TRUE(ali.soc()->tmr1.isActive());
    // A reconnect must never end the client.
    EXPECT_EQ(ali.ends, 0);
}

TEST(PresenceEndToEnd, TheWelcomeShowsItsLinesAndTheRoomsStyle)
{
    // The service stores the welcome encoded ("↕↕↕" per line break); the room shows
    // it as lines, in the room's text style, whichever page of the login came first.
    ServiceFixture service;
    // Settings are written through the service's admin command, so the service must be running
    // first.
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    const QString room = service.roomText();
    // Slot 22 is the one the room entry reads the welcome from, as in
    // EncodedWelcomeBecomesLinesOfTheSnippet. The text holds a name placeholder, a line break and
    // angle brackets.
    ASSERT_TRUE(service
                    .admin({QStringLiteral("room"), QStringLiteral("set"), room, QStringLiteral("22"),
                            QStringLiteral("Hello %NAME%\nWelcome to <our> room")})
                    .ok());
    // Slot 20 set to "0" selects the plain style, whose welcome is built as a tb2 table.
    ASSERT_TRUE(
        service.admin({QStringLiteral("room"), QStringLiteral("set"), room, QStringLiteral("20"), QStringLiteral("0")})
            .ok());
    Client ali(service, QStringLiteral("DISK-ALI"));
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali"))) << service.output().toStdString();
    // "wl2" is a class only the style-0 welcome snippet writes, so its presence shows the welcome
    // has been added.
    ASSERT_TRUE(waitUntil([&] { return ali.publicHtml().contains(QStringLiteral("wl2")); }));
    const QString html = ali.publicHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("<table class=\"tb2\""))) << html.toStdString();
    // The expected text shows three things. The placeholder became the name padded with &nbsp;,
    // the line break became <Br /> plus a newline, and the brackets stayed text as entities.
    EXPECT_TRUE(html.contains(QStringLiteral("Hello &nbsp;Ali&nbsp;<Br />\nWelcome to &lt;our&gt; room")))
        << html.toStdString();
    // U+2195 is the arrow the service uses to encode line breaks, so none may survive into the
    // shown HTML.
    EXPECT_FALSE(html.contains(QChar(0x2195)));
}

// A page that fails to load must hand the user back to the login window with the error showing,
// and must not start the room.
TEST(RoomEntryWindow, AFailedLoadGivesTheLoginWindowBack)
{
    ServiceFixture service; // only for a room address; nothing connects
    Client ali(service, QStringLiteral("DISK-ALI"));
    ali.login()->edtName->setText(QStringLiteral("Ali"));
    ali.login()->hide();
    // A one-record page. Omar is flagged in field 13 and has the non-numeric "soon" in field 24,
    // the same failure that TurnTimeThatIsNotANumberStopsTheEntry drives through RoomEntry.
    const QString holder = wire::sf(0) + QStringLiteral("Omar") + wire::sf(1) + wire::sf(13) + QStringLiteral("1") +
                           wire::sf(14) + wire::sf(24) + QStringLiteral("soon") + wire::sf(25);
    // The page is handed to the entry window directly, with no network in between.
    ali.entry()->pageArrived(holder);
    ASSERT_EQ(ali.messages.size(), 1);
    // The only message is the conversion error, worded as the entry reports it.
    EXPECT_EQ(ali.messages[0], QStringLiteral("'soon' is not a valid integer value"));
    EXPECT_FALSE(ali.room()->isVisible());
    EXPECT_TRUE(ali.login()->isVisible());
    EXPECT_TRUE(ali.login()->PnlError->isVisible());
    // tmr1 is not started, because the entry stopped before the room was shown.
    EXPECT_FALSE(ali.soc()->tmr1.isActive());
    // No entry is counted for a failed load.
    EXPECT_EQ(ali.entries, 0);
}

// A single own record with rank, privileges, microphone bans and the microphone held by Ali. It
// checks how each of these reaches the room window's fields and widgets.
TEST(RoomEntryWindow, OwnRecordDrivesMarksAndMicrophone)
{
    ServiceFixture service;
    Client ali(service, QStringLiteral("DISK-ALI"));
    ali.login()->edtName->setText(QStringLiteral("Ali"));
    QStringList own = {QStringLiteral("Ali"),
                       QStringLiteral("1.2.3.4"),
                       {},
                       {},
                       {},
                       {},
                       QStringLiteral("2"),
                       {},
                       {},
                       QStringLiteral("0"),
                       QStringLiteral("1"),
                       QStringLiteral("2"),
                       QStringLiteral("110000000000000"),
                       QStringLiteral("1"),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("0"),
                       QStringLiteral("1"),
                       QStringLiteral("0"),
                       QStringLiteral("120"),
                       QStringLiteral("236"),
                       QStringLiteral("x"),
                       QStringLiteral("y"),
                       QStringLiteral("30"),
                       QStringLiteral("PC")};
    // Each value is preceded by its marker sf(i), and the last one is closed by sf(26). That puts
    // value i between sf(i) and sf(i+1), which is where the field reader looks for it.
    QString line;
    for (int i = 0; i < own.size(); ++i)
        line += wire::sf(i) + own[i];
    line += wire::sf(int(own.size()));
    ali.entry()->pageArrived(line);
    // If the entry fails, the collected messages are printed, joined by '|'.
    ASSERT_EQ(ali.entries, 1) << ali.messages.join(QLatin1Char('|')).toStdString();
    TfrmMain &room = *ali.room();
    EXPECT_TRUE(room.isVisible());
    EXPECT_EQ(room.RTBA, QStringLiteral("2"));
    EXPECT_EQ(room.CLRA, QStringLiteral("1"));
    EXPECT_EQ(room.SLAH, QStringLiteral("110000000000000"));
    EXPECT_EQ(room.MU3, QStringLiteral("1"));
    // The microphone mark shows and the text mark does not, since the record bans only the
    // microphone.
    EXPECT_TRUE(room.userSide->imgxMic->isVisible());
    EXPECT_FALSE(room.userSide->ImgxTxt->isVisible());
    EXPECT_TRUE(room.userSide->pnlMute->isVisible());
    EXPECT_EQ(room.userSide->lblMuteSecs->text(), QStringLiteral("120"));
    // Talk stays disabled while the ban panel is shown.
    EXPECT_FALSE(room.userSide->btnTalk->isEnabled());
    EXPECT_TRUE(room.menus->mnuChangePW->isEnabled());
    EXPECT_EQ(room.userSide->se6->value(), 30);
    // Ali holds the microphone, so the status bar names Ali and the own turn widgets show.
    EXPECT_EQ(room.statusBar->btnTalking->text(), QStringLiteral("Talking User : Ali"));
    EXPECT_TRUE(room.userSide->lblTTime->isVisible());
    EXPECT_TRUE(room.userSide->vstprbrVoice->isVisible());
    EXPECT_TRUE(room.isVoiceOn());
    // tmrMic is running, because the holder is the own user.
    EXPECT_TRUE(room.tmrMic.isActive());
}

// For each of the four language codes, one join and one leave of Omar are fed straight to the
// dispatcher. The test checks the count label and the notice text in that language, then the sound
// option, then the own-name leave.
TEST(RoomEntryWindow, JoinAndLeaveInEveryLanguage)
{
    ServiceFixture service; // only for a room address; nothing connects
    Client ali(service, QStringLiteral("DISK-ALI"));
    ali.login()->edtName->setText(QStringLiteral("Ali"));
    // "7" is the room every join record below carries, so the dispatcher takes them as this room's
    // joins.
    ali.login()->EDRoom->setText(QStringLiteral("7"));
    ali.session()->settings().store(20, QStringLiteral("0")); // the plain chat style
    // A minimal page listing only Ali gets the room opened so the dispatcher has a window to
    // update.
    ali.entry()->pageArrived(wire::sf(0) + QStringLiteral("Ali") + wire::sf(1));
    ASSERT_EQ(ali.entries, 1);
    struct Case {
        const char *code, *count, *joined, *left;
    };
    // The code "2" row matches the English texts the first test sees over the network.
    const Case cases[] = {
        {"1", "عدد الزوار : 2", "<B>Omar</B> انضم للغرفة</div>", "<B>Omar</B> غادر الغرفة </div>"},
        {"2", "Room Count : 2", "<B>Omar</B> has joined the room.</div>", "<B>Omar</B> has lift the room. </div>"},
        {"3", "Nombre de salles : 2", "<B>Omar</B> a rejoint la salle.</div>", "<B>Omar</B> a quitté la salle. </div>"},
        {"4", "Oda Sayısı : 2", "<B>Omar</B> odaya katıldı.</div>", "<B>Omar</B> odadan ayrıldı. </div>"},
    };
    Dispatcher &dispatcher = ali.session()->dispatcher();
    // Each join and leave below comes a sound's gap after the one before, so that every
    // one of them may sound.
    qint64 now = 0;
    // A controlled clock lets the test move time by exactly one gap, instead of waiting in real
    // time.
    ali.session()->soundGate().setClock([&] { return now; });
    // Builds a **MeMo()** join line: Omar, an address, zeros up to 21 values, then country, two
    // empty values, device "PC" and room "7". It uses the same marker layout as the page record
    // above.
    const auto record = [&](const QString &country) {
        QStringList v = {QStringLiteral("Omar"), QStringLiteral("1.2.3.4")};
        while (v.size() < 21)
            v << QStringLiteral("0");
        v << country << QString() << QString() << QStringLiteral("PC") << QStringLiteral("7");
        QString line = QStringLiteral("**MeMo()**") + wire::kSeparator;
        for (int i = 0; i < v.size(); ++i)
            line += wire::sf(i) + v[i];
        return line + wire::sf(int(v.size()));
    };
    // A leave line names only the user.
    const QString leave =
        wire::LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(QStringLiteral("Omar")).build();
    for (const Case &c : cases) {
        // The language is switched before each join, so both notices and the count come out in
        // that case's language.
        ali.room()->setLanguageCode(QString::fromLatin1(c.code));
        // Moving the clock one full gap lets each file start again, which is what makes the counts
        // of four below reachable.
        now += SoundGate::kDefaultGapMs;
        // Country 237 is the hidden one, so the address column must show all zeros.
        dispatcher.handle(record(QStringLiteral("237")));
        EXPECT_EQ(ali.room()->statusBar->btnCount->text(), QString::fromUtf8(c.count)) << c.code;
        // Only the end of the last document line is compared, because the notice's opening div
        // depends on the style.
        EXPECT_TRUE(ali.room()->chat().publicDocument().last().endsWith(QString::fromUtf8(c.joined))) << c.code;
        EXPECT_EQ(ali.column(QStringLiteral("Omar"), UserColumn::IpAddress), QStringLiteral("000.000.000.000"));
        // Each leave clears Omar again, so the next case starts from an empty row.
        dispatcher.handle(leave);
        EXPECT_FALSE(ali.lists(QStringLiteral("Omar")));
        EXPECT_TRUE(ali.room()->chat().publicDocument().last().endsWith(QString::fromUtf8(c.left))) << c.code;
    }
    // Sounds follow the option.
    EXPECT_EQ(ali.sounds.count(QStringLiteral("add.wav")), 4);
    // Four joins and four leaves each produced one sound.
    EXPECT_EQ(ali.sounds.count(QStringLiteral("leave.wav")), 4);
    // The option is switched on while the clock still advances below, so any silence comes from
    // the option and not from the sound gate.
    ali.room()->menus->mnuNoSoundAlerts->setChecked(true);
    now += SoundGate::kDefaultGapMs;
    dispatcher.handle(record(QStringLiteral("5")));
    dispatcher.handle(leave);
    // Eight is the total from before, so this join and leave added nothing.
    EXPECT_EQ(ali.sounds.size(), 8);
    // A leave naming the own name ends the client.
    dispatcher.handle(wire::LineBuilder(QStringLiteral("**MrM**()"), wire::sfile).add(QStringLiteral("Ali")).build());
    // The own-name leave ends the client exactly once.
    EXPECT_EQ(ali.ends, 1);
}

} // namespace
