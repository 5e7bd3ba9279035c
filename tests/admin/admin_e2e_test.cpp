// Staff and users of a real tarnelo-service with real clients: the login history
// cleared with the right and the wrong room password, a vote answered by three
// clients (one of them twice), a profile edited with a picture and viewed by another
// user, and every password change reply in both languages.

#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/logpagewidget.h"
#include "admin/profile.h"
#include "admin/profilewindow.h"
#include "admin/profileviewer.h"
#include "admin/votewindows.h"
#include "admin/managewindow.h"
#include "adminparts.h"
#include "adminwiring.h"
#include "moderationwiring.h"
#include "dispatch/clientsession.h"
#include "room/alertwindows.h"
#include "room/roomwindow.h"
#include "room/usermenu.h"
#include "room/userrecord.h"
#include "session/loginwindow.h"

#include "lineclient.h"
#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// Wraps a RoomClient with two logs that only grow: every line its session handled, and the request
// behind every alert it showed. Because counts are cumulative, tests take a count before acting
// and wait for it to rise.
struct Client : RoomClient {
    Client(const ServiceFixture &service, const QString &disk) : RoomClient(service, disk)
    {
        // Lines are appended in the order the session handles them, so count() and contains() see
        // everything received since construction.
        QObject::connect(session(), &ClientSession::lineHandled, [this](const QString &line) { received << line; });
        // Reads the alert template's request at the moment the alert appears, so alerts.last()
        // describes the newest alert together with its title, message, caption, icon and
        // adminsOnly flag.
        QObject::connect(startup->alerts(), &AlertWindows::alertShown,
                         [this](TfrmAlert *) { alerts << startup->alerts()->alertTemplate().request(); });
    }
    AdminParts &admin() const { return *startup->admin(); }
    admin::TfrmManage &panel() const { return *startup->panel()->manage(); }
    // Counts received lines whose message token equals the given token; each match adds 1, because
    // the comparison gives a bool.
    int count(const QString &token) const
    {
        int n = 0;
        for (const QString &line : received)
            n += wire::messageToken(line) == token;
        return n;
    }
    // Every line this client wrote before has been handled by the service once the
    // echo of this one is back: the service handles a client's lines in order.
    bool sync()
    {
        // Taken before sending, so the rise that ends the wait can only come from the echo of this
        // line or a later one.
        const int before = count(QStringLiteral("**Writing(Pub)**"));
        // The marker line carries this client's own name and room as typed in its login window, so
        // it matches what the service echoes back.
        room()->SendString(wire::LineBuilder(QStringLiteral("**Writing(Pub)**"), wire::sfile)
                               .add(login()->edtName->text())
                               .add(login()->EDRoom->text())
                               .build());
        // Returns false if the echo never comes in time; the tests assert on it, so a lost line
        // fails the test instead of hanging it.
        return waitUntil([&] { return count(QStringLiteral("**Writing(Pub)**")) > before; });
    }
    QStringList received;
    QList<AlertRequest> alerts;
};

// Each test starts a fresh service, adds the Owner account through the service's admin command,
// and logs Owner in with its password.
struct AdminEndToEnd : ::testing::Test {
    void SetUp() override
    {
        // On failure, the service's output is printed to show why it did not start.
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        // The account must exist before the client logs in with a password, or the enter below
        // cannot succeed.
        ASSERT_TRUE(service
                        .admin({QStringLiteral("account"), QStringLiteral("add"), room(), QStringLiteral("Owner"),
                                QStringLiteral("ownerpw"), QStringLiteral("6")})
                        .ok());
        // Each client is built with its own disk string, so the clients in one test do not share a
        // machine identity.
        owner = std::make_unique<Client>(service, QStringLiteral("DISK-OWNER"));
        ASSERT_TRUE(owner->enter(QStringLiteral("Owner"), login::Rank::Member, QStringLiteral("ownerpw")));
    }
    QString room() const { return service.roomText(); }
    // Builds login fields for LineClient logins; the room password defaults to empty, which is how
    // the visitors Omar and Huda enter.
    test::LoginFields raw(const QString &name, const QString &password = {}) const
    {
        test::LoginFields f;
        f.name = name;
        f.room = room();
        f.roomPassword = password;
        return f;
    }

    ServiceFixture service;
    // Declared after service, so it is destroyed first and the owner disconnects while the service
    // still runs.
    std::unique_ptr<Client> owner;
};

} // namespace

TEST_F(AdminEndToEnd, LoginHistoryClearsOnlyWithTheRightRoomPassword)
{
    Client sara(service, QStringLiteral("DISK-SARA"));
    // Sara's entry adds the second row to the history: Owner's login and hers.
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    // The login history is a page of the administration panel, opened by its button.
    admin::TLogPage *page = owner->admin().logPage();
    admin::TfrmManage &panel = owner->panel();
    ASSERT_TRUE(owner->startup->panel()->openManage());
    QPushButton *btnlog = panel.findChild<QPushButton *>(QStringLiteral("btnlog"));
    ASSERT_NE(btnlog, nullptr);
    ASSERT_TRUE(btnlog->isEnabled());
    btnlog->click();
    EXPECT_EQ(panel.currentPage(), QStringLiteral("btnlog"));
    EXPECT_TRUE(page->isVisible());
    // Loading finishes asynchronously; the table is checked only once it is no longer loading and
    // holds both logins.
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->rowCount() == 2; }));
    EXPECT_EQ(page->lblCount->text(), QStringLiteral("2"));
    EXPECT_EQ(page->lvLogs->item(0, 1)->text(), QStringLiteral("Sara")); // newest first
    // Column 7 holds the length of the stay, which ends in the unit "Secs".
    EXPECT_TRUE(page->lvLogs->item(0, 7)->text().endsWith(QStringLiteral("Secs")));
    // Two rows fit on one page, so there is no next page to go to.
    EXPECT_FALSE(page->btnNext->isEnabled());

    // A wrong password clears nothing and tells nobody.
    owner->login()->edtPass->setText(QStringLiteral("wrong"));
    // clearLog takes the room password from the owner's login window, which is why the test sets
    // that field first.
    page->clearLog();
    // After the echo the service has handled the clear line, so a count of zero means nothing was
    // broadcast, not that it is still on its way.
    ASSERT_TRUE(owner->sync());
    EXPECT_EQ(owner->count(QStringLiteral("**Clear(Log)**")), 0);
    // Nor does a guest who knows the password.
    sara.room()->SendString(admin::clearLine(admin::LogKind::History, room(), QStringLiteral("Sara"),
                                             sara.session()->machineId(), QStringLiteral("ownerpw")));
    // Sara's line names her and her own machine id but carries the owner's password; the service
    // still refuses it.
    ASSERT_TRUE(sara.sync());
    EXPECT_EQ(sara.count(QStringLiteral("**Clear(Log)**")), 0);
    // Reopening reloads from the service and proves both rows survived the two refused attempts.
    page->open();
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->rowCount() == 2; }));

    // The right one: everybody hears of it, without the password, and the open page reloads empty.
    owner->login()->edtPass->setText(QStringLiteral("ownerpw"));
    // Same call with the correct password now in the login window.
    page->clearLog();
    // Waiting on Sara, a plain visitor, shows that the clear notice goes to everyone in the room,
    // not only to staff.
    ASSERT_TRUE(waitUntil([&] { return sara.count(QStringLiteral("**Clear(Log)**")) == 1; }));
    // Every line Sara ever received is scanned, so the password appears in none of them, not only
    // in the notice.
    for (const QString &line : sara.received)
        EXPECT_FALSE(line.contains(QStringLiteral("ownerpw")));
    // The owner's page is still open; the notice makes it reload, and lblCount reaching "0" marks
    // that reload.
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->lblCount->text() == QStringLiteral("0"); }));
    EXPECT_EQ(page->rowCount(), 0);
    ASSERT_NE(owner->startup->alerts()->notification(), nullptr);
    EXPECT_EQ(owner->startup->alerts()->notification()->lblN->text(), QStringLiteral("Room Log Cleared"));

    // The administration report was told of nothing yet; a kick is on it.
    owner->room()->SendString(wire::LineBuilder(QStringLiteral("**kickout(00)**"), wire::sfile2)
                                  .add(QStringLiteral("Sara"))
                                  .add(QString())
                                  .add(QString())
                                  .add(room())
                                  .add(QStringLiteral("Owner"))
                                  .build());
    // The kickout line sent above names Sara as the target and Owner as the actor; the sync makes
    // sure the service handled it before the report is read.
    ASSERT_TRUE(owner->sync());
    admin::TLogPage *report = owner->admin().reportPage();
    // openLog switches the panel to the report's page, btnALog, as well as loading it.
    owner->admin().openLog(admin::LogKind::Report);
    EXPECT_EQ(owner->panel().currentPage(), QStringLiteral("btnALog"));
    ASSERT_TRUE(waitUntil([&] { return !report->loading() && report->rowCount() == 1; }));
    // Report columns are actor, action and target: Owner, Kickout and Sara.
    EXPECT_EQ(report->lvLogs->item(0, 0)->text(), QStringLiteral("Owner"));
    EXPECT_EQ(report->lvLogs->item(0, 1)->text(), QStringLiteral("Kickout"));
    EXPECT_EQ(report->lvLogs->item(0, 2)->text(), QStringLiteral("Sara"));
}

TEST_F(AdminEndToEnd, BanFromAHistoryRowOfSomebodyGone)
{
    {
        // Scoped so that Omar disconnects when the block ends.
        LineClient omar;
        ASSERT_TRUE(omar.connectTo(service.controlPort()));
        ASSERT_TRUE(omar.enter(raw(QStringLiteral("Omar"))));
    }
    // Gone: the leave reached the room, so the stay has its end.
    ASSERT_TRUE(waitUntil([&] { return owner->count(QStringLiteral("**MrM**()")) == 1; }));
    admin::TLogPage *page = owner->admin().logPage();
    owner->admin().openLog(admin::LogKind::History);
    ASSERT_TRUE(waitUntil([&] { return !page->loading() && page->rowCount() == 2; }));
    // Column 6 is the end of the stay, which is set only because Omar has left.
    EXPECT_FALSE(page->lvLogs->item(0, 6)->text().isEmpty());
    EXPECT_EQ(page->lvLogs->item(0, 1)->text(), QStringLiteral("Omar"));
    page->lvLogs->selectRow(0);
    // prepareMenu builds the menu from the selected row and the viewer's rank, so a row must be
    // selected first.
    page->prepareMenu();
    EXPECT_TRUE(page->mnuBanMachine->isVisible());
    EXPECT_TRUE(page->mnuBlockIP->isEnabled());
    EXPECT_FALSE(page->mnuBndServer->isVisible()); // an owner bans in the room only

    // What the menu offers it does, by rank alone: an owner whose string lacks the
    // machine-ban privilege still sends the order, for good, and the service judges it.
    owner->room()->SLAH = QStringLiteral("011111111111111");
    // Prepared again after SLAH changes, to show that the menu's state does not depend on the
    // privilege string.
    page->prepareMenu();
    EXPECT_TRUE(page->mnuBanMachine->isEnabled());
    page->mnuBanMachine->trigger();
    ASSERT_TRUE(owner->sync());
    // The service's ban list holds the real machine id, which machineFor gives, so the ban was
    // stored under Omar's machine.
    const QString bans = service.admin({QStringLiteral("ban"), QStringLiteral("list"), room()}).output;
    EXPECT_TRUE(bans.contains(machineFor(QStringLiteral("Omar")))) << bans.toStdString();
    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    // A fresh login under the banned machine gets the ban reply instead of entering.
    EXPECT_EQ(again.login(raw(QStringLiteral("Omar"))), QStringLiteral("*Mr2*")); // banned here

    // With a ban dialog connected, the row goes there instead.
    QList<admin::BanTarget> asked;
    // Once a handler is set, the menu's ban actions hand the row to it instead of sending an
    // order.
    owner->admin().setBanHandler([&](admin::BanAction, const admin::BanTarget &t) { asked << t; });
    page->mnuBlockIP->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().name, QStringLiteral("Omar"));
    // The page shows the machine as the user list would: opaque, never the real one.
    EXPECT_FALSE(asked.front().hdd.isEmpty());
    // The target carries a machine value that is neither empty nor equal to the real one.
    EXPECT_NE(asked.front().hdd, machineFor(QStringLiteral("Omar")));
}

TEST_F(AdminEndToEnd, VoteCountsEachAnswerOnceAndResultsStayApart)
{
    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    LineClient omar, huda;
    ASSERT_TRUE(omar.connectTo(service.controlPort()));
    ASSERT_TRUE(huda.connectTo(service.controlPort()));
    ASSERT_TRUE(omar.enter(raw(QStringLiteral("Omar"))));
    ASSERT_TRUE(huda.enter(raw(QStringLiteral("Huda"))));

    // The asker's window both composes the vote and shows the live counts while it runs.
    admin::TfrmSendVote *vote = owner->admin().votes()->own();
    owner->admin().votes()->openCompose();
    // The double space is collapsed on sending; the check after the click shows the normalised
    // question.
    vote->txtMessage->setText(QStringLiteral("Tea  or coffee?"));
    vote->edtO[0]->setText(QStringLiteral("Tea"));
    vote->edtO[1]->setText(QStringLiteral("Coffee"));
    ASSERT_TRUE(vote->btnOK->isEnabled());
    vote->btnOK->click();
    // After sending, the question is locked and the window turns into the running tally.
    EXPECT_EQ(vote->txtMessage->text(), QStringLiteral("Tea or coffee?"));
    EXPECT_FALSE(vote->txtMessage->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return sara.admin().votes()->answerWindows().size() == 1; }));
    admin::TfrmGotVote *answer = sara.admin().votes()->answerWindows().front();
    EXPECT_EQ(answer->lblQ->text(), QStringLiteral("Tea or coffee?"));
    EXPECT_EQ(answer->lblBy->text(), QStringLiteral(" Question by : Owner"));
    // OK stays disabled until an option is picked.
    EXPECT_FALSE(answer->btnOK->isEnabled());
    answer->opt[1]->click();
    answer->btnOK->click();

    ASSERT_TRUE(omar.waitFor(QStringLiteral("**vote(SEND)**")));
    ASSERT_TRUE(huda.waitFor(QStringLiteral("**vote(SEND)**")));
    // Answer numbers start at 1 while opt[] and P[] start at 0: Sara's opt[1] and Huda's 2 both
    // count in P[1], giving "2"; Omar's 1 gives P[0] = "1"; nobody chose 3, so P[2] is "0".
    omar.send(admin::voteAnswerLine(1, QStringLiteral("Owner"), room()));
    huda.send(admin::voteAnswerLine(2, QStringLiteral("Owner"), room()));
    // The service counts each user's answer once; relaying plainly it passes every
    // line on, and the asker's client counts what arrives.
    const bool plain = ServiceFixture::plainRelay();
    // The repeat is sent only when the service filters answers; a plain relay would pass it on and
    // the asker's client would count it.
    if (!plain)
        huda.send(admin::voteAnswerLine(2, QStringLiteral("Owner"), room())); // again: not counted
    // Huda's own marker line: the service handles her lines in order, so once the owner has it,
    // her answers were handled before it.
    const QString hudaDone = wire::LineBuilder(QStringLiteral("**Writing(Pub)**"), wire::sfile)
                                 .add(QStringLiteral("Huda"))
                                 .add(room())
                                 .build();
    huda.send(hudaDone);
    ASSERT_TRUE(waitUntil([&] { return owner->received.contains(hudaDone); }));
    // The count is still awaited, because the asker's client may update the tally after the marker
    // line has arrived.
    ASSERT_TRUE(waitUntil([&] { return vote->P[1]->text() == QStringLiteral("2"); }));
    EXPECT_EQ(vote->P[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(vote->P[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(vote->bar[1]->value(), 2);
    // Answers go to the asker only; relayed to everybody, they move no count but the asker's.
    EXPECT_EQ(sara.count(QStringLiteral("**vote(USR)**")), plain ? 3 : 1); // with its own copy
    // Answers alone never open a result window; only a finished vote does.
    EXPECT_TRUE(sara.admin().votes()->resultWindows().empty());

    // Another staff member's vote ends while ours runs: its result opens on its own.
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), room(), QStringLiteral("Boss"),
                            QStringLiteral("bosspw"), QStringLiteral("6")})
                    .ok());
    LineClient boss;
    ASSERT_TRUE(boss.connectTo(service.controlPort()));
    // Boss logs in with the password of the account just added.
    ASSERT_TRUE(boss.enter(raw(QStringLiteral("Boss"), QStringLiteral("bosspw"))));
    admin::VoteQuestion other;
    other.question = QStringLiteral("Music?");
    other.options[0] = QStringLiteral("Yes");
    other.options[1] = QStringLiteral("No");
    other.asker = QStringLiteral("Boss");
    other.room = room();
    boss.send(admin::voteSendLine(other));
    // The end line carries counts {3, 0, 5} for options 1 to 3, which become P[2] = "5" and bar[0]
    // = 3 in the owner's result window.
    boss.send(admin::voteEndLine(other, {3, 0, 5}));
    ASSERT_TRUE(waitUntil([&] { return owner->admin().votes()->resultWindows().size() == 1; }));
    admin::TfrmSendVote *foreign = owner->admin().votes()->resultWindows().front();
    EXPECT_EQ(foreign->txtMessage->text(), QStringLiteral("Music?"));
    EXPECT_EQ(foreign->P[2]->text(), QStringLiteral("5"));
    EXPECT_EQ(foreign->bar[0]->value(), 3);
    EXPECT_EQ(foreign->lblBy->text(), QStringLiteral(" requested by : Boss"));
    // The foreign result opens in a separate window and leaves our running vote and its counts
    // untouched.
    EXPECT_TRUE(vote->isRunning());
    EXPECT_EQ(vote->txtMessage->text(), QStringLiteral("Tea or coffee?"));
    EXPECT_EQ(vote->P[1]->text(), QStringLiteral("2"));

    // Closing our vote sends the counts; everybody gets the result.
    vote->close();
    // Sara now holds Boss's result and ours; ours arrived last, so it is at the back.
    ASSERT_TRUE(waitUntil([&] { return sara.admin().votes()->resultWindows().size() == 2; }));
    admin::TfrmSendVote *result = sara.admin().votes()->resultWindows().back();
    EXPECT_EQ(result->txtMessage->text(), QStringLiteral("Tea or coffee?"));
    EXPECT_EQ(result->P[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(result->P[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(result->P[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(result->bar[1]->value(), 2);
    // A result window has no answer button.
    EXPECT_FALSE(result->btnOK->isVisible());
    // A late answer after the end counts nowhere.
    omar.send(admin::voteAnswerLine(3, QStringLiteral("Owner"), room()));
    // Once the sync echo is back the late answer has been handled, and P[2] stays "0".
    ASSERT_TRUE(owner->sync());
    EXPECT_EQ(vote->P[2]->text(), QStringLiteral("0"));
}

TEST_F(AdminEndToEnd, ProfileEditedWithPictureAndViewedByAnother)
{
    // The picture file lives in a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("me.png"));
    QImage red(320, 160, QImage::Format_RGB32);
    red.fill(QColor(200, 0, 0));
    ASSERT_TRUE(red.save(picture));

    admin::TfrmProfile *profile = owner->admin().profile();
    bool applied = false;
    // pageApplied marks that the profile data has loaded into the window; the wait below depends
    // on it.
    QObject::connect(profile, &admin::TfrmProfile::pageApplied, [&] { applied = true; });
    owner->room()->statusBar->btnStatus->click();
    ASSERT_TRUE(waitUntil([&] { return applied; }));
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(profile->lblname->text(), QStringLiteral("Owner"));
    // c[14] stands for the fifteenth character of the privilege string.
    EXPECT_TRUE(profile->c[14]->isChecked()); // an owner has every privilege
    profile->tabs->setCurrentIndex(1);
    profile->edtP[0]->setText(QStringLiteral("Ali Hasan"));
    profile->edtP[6]->setText(QStringLiteral("Teacher"));
    // A newline and an angle bracket are included so the round trip shows both come back
    // unchanged.
    profile->mmoABT->setPlainText(QStringLiteral("first line\nI <3 tea"));

    bool uploaded = false;
    QObject::connect(profile, &admin::TfrmProfile::uploadFinished, [&] { uploaded = true; });
    // The upload runs asynchronously; uploadFinished ends the wait and ImgTMP then holds the
    // address the service returned.
    profile->uploadPicture(picture);
    EXPECT_TRUE(profile->uploading()); // the window goes on while the picture travels
    EXPECT_FALSE(profile->btnUpload->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return uploaded; }));
    EXPECT_TRUE(profile->ImgTMP.startsWith(QStringLiteral("http://127.0.0.1:"))) << profile->ImgTMP.toStdString();
    EXPECT_TRUE(owner->admin().notices.contains(QStringLiteral("The picture has been uploaded")))
        << owner->admin().notices.join('|').toStdString();
    // OK saves the profile and closes the window; the sync makes sure the save was handled before
    // Sara asks for the profile.
    profile->btnOK->click();
    EXPECT_FALSE(profile->isVisible());
    ASSERT_TRUE(owner->sync());

    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    sara.admin().viewProfile(QStringLiteral("Owner"));
    admin::TfrmUserProfile *viewer = sara.admin().viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Url.contains(QStringLiteral("get-setting-color.php?name=Owner")));
    // The viewer is still loading right after it opens; pictureShown later marks both the data and
    // the picture as in.
    EXPECT_TRUE(viewer->isLoading());
    bool shown = false;
    QObject::connect(viewer, &admin::TfrmUserProfile::pictureShown, [&] { shown = true; });
    // A longer timeout, because the picture is fetched after the page data arrives.
    ASSERT_TRUE(waitUntil([&] { return shown; }, 10000));
    EXPECT_FALSE(viewer->isLoading());
    EXPECT_EQ(viewer->lblUN->text(), QStringLiteral("Owner"));
    EXPECT_EQ(viewer->rows[0]->text(), QStringLiteral("Ali Hasan"));
    EXPECT_EQ(viewer->rows[6]->text(), QStringLiteral("Teacher"));
    EXPECT_EQ(viewer->mmoAbout->toPlainText(), QStringLiteral("first line\nI <3 tea"));
    // Sara is the first viewer, so the view count is 1.
    EXPECT_EQ(viewer->lblViews->text(), QStringLiteral("1"));
    EXPECT_TRUE(viewer->lblDuration->text().endsWith(QStringLiteral("Secs")))
        << viewer->lblDuration->text().toStdString();
    // Viewing a profile sends its owner a notice.
    ASSERT_TRUE(waitUntil([&] { return owner->count(QStringLiteral("**ViewdProfile**")) == 1; }));
    // 320 × 160 fills the box's width and half its height, centred, on black.
    EXPECT_EQ(viewer->boxPicture().pixelColor(80, 80), QColor(200, 0, 0));
    EXPECT_EQ(viewer->boxPicture().pixelColor(80, 10), QColor(Qt::black));

    // The own window reads back what was saved, angle brackets as typed.
    applied = false;
    profile->open();
    ASSERT_TRUE(waitUntil([&] { return applied; }));
    EXPECT_EQ(profile->edtP[0]->text(), QStringLiteral("Ali Hasan"));
    EXPECT_EQ(profile->mmoABT->toPlainText(), QStringLiteral("first line\nI <3 tea"));
    // The saved picture address is read back with the rest of the page.
    EXPECT_FALSE(profile->ImgTMP.isEmpty());
}

TEST_F(AdminEndToEnd, GeneralTabSendsIconAndStatusAndTheEchoesComeBack)
{
    admin::TfrmProfile *profile = owner->admin().profile();
    profile->open();
    // Index 0 is the first status item, which the window selects when it opens.
    EXPECT_EQ(profile->selectedItem(), 0); // available
    // The expected icon is computed with the same nextIcon helper, so the check holds wherever the
    // sequence wraps.
    const int icon = profile->icon();
    profile->btnNextIcon->click();
    profile->Op[3]->click(); // Busy
    EXPECT_EQ(profile->selectedItem(), 3);
    // Enables rejecting private messages; the room reflects it as soon as OK is pressed.
    profile->chknpvt->setChecked(true);
    profile->btnOK->click();
    EXPECT_FALSE(profile->isVisible());
    EXPECT_TRUE(owner->room()->rejectsPrivateMessages());
    // Waits for the echoes to set StateInd before checking the icon the login window now shows.
    ASSERT_TRUE(waitUntil([&] { return profile->StateInd == 2; }));
    EXPECT_EQ(owner->login()->icon(), admin::nextIcon(icon));
    profile->open();
    // Reopening reads the saved status and icon back instead of resetting them.
    EXPECT_EQ(profile->selectedItem(), 3);
    EXPECT_EQ(profile->icon(), admin::nextIcon(icon));
}

TEST_F(AdminEndToEnd, ViewerFetchesPicturesOnlyFromTheInstallation)
{
    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    // The name has no profile, so the page the viewer got is replaced by one written by the test.
    sara.admin().viewProfile(QStringLiteral("Nobody"));
    admin::TfrmUserProfile *viewer = sara.admin().viewer();
    // Stopped so the test's page is applied before any fetch starts.
    viewer->tmrPicture.stop();
    // The picture address points to a host other than the local service, so the viewer refuses to
    // fetch it.
    viewer->applyPage(QStringLiteral("*En(01)*http://picture.example/p.png*En(02)*"));
    viewer->tmrPicture.setInterval(0);
    // A zero interval fires the picture step at the next pass of the event loop.
    viewer->tmrPicture.start();
    ASSERT_TRUE(waitUntil([&] { return !viewer->isLoading(); }));
    // Loading ends with no picture in the box.
    EXPECT_TRUE(viewer->boxPicture().isNull());
}

TEST_F(AdminEndToEnd, BroadcastsReachTheirRanksAndWarningsTheirUser)
{
    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), room(), QStringLiteral("Boss"),
                            QStringLiteral("bosspw"), QStringLiteral("3")})
                    .ok());
    LineClient boss;
    ASSERT_TRUE(boss.connectTo(service.controlPort()));
    ASSERT_TRUE(boss.enter(raw(QStringLiteral("Boss"), QStringLiteral("bosspw"))));

    // For administrators only: staff get it, a guest never sees the line.
    admin::TfrmBroadCast *dialog = owner->admin().broadcast();
    // The broadcast dialog opens from the user menu's broadcast action.
    owner->startup->moderation()->menu()->action(room::MenuItem::Broadcast)->trigger();
    EXPECT_TRUE(dialog->CheckBox2->isVisible());
    // OK stays disabled while the message is empty.
    EXPECT_FALSE(dialog->btnOK->isEnabled());
    // Double spaces and angle brackets show what the dialog does to the text before sending.
    dialog->mmoMsg->setPlainText(QStringLiteral("Meeting  at <5>"));
    dialog->CheckBox2->setChecked(true);
    dialog->CheckBox1->setChecked(true);
    dialog->btnOK->click();
    EXPECT_FALSE(dialog->isVisible());
    const auto at = boss.waitFor(QStringLiteral("**Pupmsg(Pub)**"));
    ASSERT_TRUE(at);
    // The line that arrives has the double space collapsed and the brackets escaped as HTML
    // entities.
    EXPECT_TRUE(boss.lines().at(*at).contains(QStringLiteral("*Sfile*0Meeting at &lt;5&gt;*Sfile*11*Sfile*21")));
    const int before = sara.count(QStringLiteral("**Writing(Pub)**"));
    // Sara sees the owner's echo only after the service handled the owner's earlier lines, so any
    // broadcast to her came before it.
    ASSERT_TRUE(owner->sync());
    ASSERT_TRUE(waitUntil([&] { return sara.count(QStringLiteral("**Writing(Pub)**")) > before; }));
    // Staff-only broadcasts reach staff only; relayed to everybody, a visitor's client
    // shows nothing of them.
    const bool plain = ServiceFixture::plainRelay();
    EXPECT_EQ(sara.count(QStringLiteral("**Pupmsg(Pub)**")), plain ? 1 : 0);
    // Even when a plain relay delivers the line, Sara's client raises no alert for it.
    EXPECT_TRUE(sara.alerts.isEmpty());
    ASSERT_FALSE(owner->alerts.isEmpty());
    EXPECT_EQ(owner->alerts.last().title, QStringLiteral("Public Message From Owner"));
    // The sender's own alert is flagged as staff-only.
    EXPECT_TRUE(owner->alerts.last().adminsOnly);

    // A warning goes to its user alone and opens a window there.
    owner->admin().warn(QStringLiteral("Sara"));
    // A warning switches the dialog to the private kind and hides the staff-only checkbox.
    EXPECT_EQ(dialog->kind(), QStringLiteral("PRI"));
    EXPECT_FALSE(dialog->CheckBox2->isVisible());
    dialog->mmoMsg->setPlainText(QStringLiteral("Please stop"));
    dialog->btnOK->click();
    // The private line reaches Sara and opens a warning window there with the message and its
    // caption.
    ASSERT_TRUE(waitUntil([&] { return sara.count(QStringLiteral("**Pupmsg(pri)**")) == 1; }));
    ASSERT_FALSE(sara.alerts.isEmpty());
    EXPECT_EQ(sara.alerts.last().title, QStringLiteral("Warning Message From Owner"));
    EXPECT_EQ(sara.alerts.last().message, QStringLiteral("Please stop"));
    EXPECT_EQ(sara.alerts.last().caption, QStringLiteral("Warning Message"));
    ASSERT_TRUE(owner->sync());
    // Boss receives the private line only under a plain relay.
    EXPECT_EQ(boss.linesWithToken(QStringLiteral("**Pupmsg(pri)**")).isEmpty(), !plain);
}

TEST_F(AdminEndToEnd, TheOptionsMenuHoldsOnlyItsOwnEntries)
{
    // Whatever the rank: the private-message switch, the status items, the four local
    // options and the password change. Profiles, warnings, broadcasts and votes start
    // from the user menu, where its rules decide who may use them on whom.
    Client sara(service, QStringLiteral("DISK-SARA"));
    // Sara's guest menu is compared against the owner's, so the entries prove to be the same for
    // both ranks.
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    for (Client *c : {owner.get(), &sara}) {
        QMenu *options = c->room()->menus->OptionsMenu;
        // aboutToShow makes the menu build its entries; submenus are listed by their own
        // objectName, separators skipped.
        emit options->aboutToShow();
        QStringList entries;
        for (QAction *a : options->actions())
            if (!a->isSeparator())
                entries << (a->menu() ? a->menu()->objectName() : a->objectName());
        EXPECT_EQ(entries, (QStringList{"MenuItem17", "Status1", "mnuNoSoundAlerts", "MnuNoSoundWTalk",
                                        "ShowRoomNotices1", "DisableImg", "mnuChangePW"}));
        // Emitted to pair with aboutToShow and close the menu's show cycle.
        emit options->aboutToHide();
    }
    EXPECT_TRUE(owner->room()->menus->mnuChangePW->isEnabled());
    EXPECT_FALSE(sara.room()->menus->mnuChangePW->isEnabled()); // a guest has no password
}

TEST_F(AdminEndToEnd, OwnAccountChangeTakesEffectAtOnce)
{
    Client sara(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    // A visitor cannot open the panel and cannot change a password.
    EXPECT_FALSE(sara.startup->panel()->openManage()); // a visitor has no panel
    EXPECT_FALSE(sara.room()->menus->mnuChangePW->isEnabled());
    // As the account editor's change reaches the room.
    sara.session()->dispatcher().handle(wire::LineBuilder(QStringLiteral("**Adm(edt)**"), wire::sfile)
                                            .add(QStringLiteral("Sara"))
                                            .add(QStringLiteral("4"))
                                            .add(QStringLiteral("111111110000001"))
                                            .add(room())
                                            .add(QStringLiteral("Owner"))
                                            .build());
    // The edit is handed straight to the dispatcher as if it had arrived; RTBA takes the rank
    // field and SLAH the privilege string.
    EXPECT_EQ(sara.room()->RTBA, QStringLiteral("4"));
    EXPECT_EQ(sara.room()->SLAH, QStringLiteral("111111110000001"));
    EXPECT_EQ(sara.session()->ownRank(), QStringLiteral("4"));
    // The panel opens for the new rank with both log pages (privileges 8 and 15).
    ASSERT_TRUE(sara.startup->panel()->openManage());
    for (const char *button : {"btnlog", "btnALog"}) {
        const auto *b = sara.panel().findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        // Each log button needs its own privilege; the new string grants both.
        EXPECT_TRUE(b->isEnabled()) << button;
    }
    // Broadcasts (privilege 6) now open from the user menu.
    sara.startup->moderation()->menu()->action(room::MenuItem::Broadcast)->trigger();
    // The broadcast dialog opens from the user menu, now that the new privileges allow it; it is
    // hidden again before the next checks.
    EXPECT_TRUE(sara.admin().broadcast()->isVisible());
    sara.admin().broadcast()->hide();
    EXPECT_TRUE(sara.room()->menus->mnuChangePW->isEnabled());
    // The user list's Type column shows the new rank.
    EXPECT_EQ(sara.column(QStringLiteral("Sara"), room::UserColumn::Type), QStringLiteral("4"));
    ASSERT_NE(sara.startup->alerts()->notification(), nullptr);
    EXPECT_EQ(sara.startup->alerts()->notification()->lblN->text(), QStringLiteral("Has edit member"));
    // The profile window shows the new privileges on its next opening.
    sara.admin().profile()->open();
    // c[i] follows character i of the string "111111110000001": index 7 is '1' and index 8 is '0'.
    EXPECT_TRUE(sara.admin().profile()->c[7]->isChecked());
    EXPECT_FALSE(sara.admin().profile()->c[8]->isChecked());
}

TEST_F(AdminEndToEnd, PasswordChangesAnsweredInBothLanguages)
{
    const QString code = room();
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), code, QStringLiteral("Ali"),
                            QStringLiteral("alipw1"), QStringLiteral("2")})
                    .ok());
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), code, QStringLiteral("Master"),
                            QStringLiteral("master1"), QStringLiteral("4")})
                    .ok());
    // Ali and Master are added with ranks "2" and "4" before they log in with their passwords.
    Client ali(service, QStringLiteral("DISK-ALI"));
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali"), login::Rank::Member, QStringLiteral("alipw1")));
    Client master(service, QStringLiteral("DISK-MASTER"));
    ASSERT_TRUE(master.enter(QStringLiteral("Master"), login::Rank::Member, QStringLiteral("master1")));

    // The reply may be handled while the line is being sent: count before acting.
    auto answered = [](Client &c, const QString &token, const std::function<void()> &act) {
        // Counted before acting, because the reply may already be handled while the line is still
        // being sent.
        const int before = c.count(token);
        act();
        EXPECT_TRUE(waitUntil([&] { return c.count(token) > before; })) << token.toStdString();
        // Returns a default request when no alert was shown, so the fields compared afterwards are
        // empty.
        return c.alerts.isEmpty() ? AlertRequest{} : c.alerts.last();
    };
    // Opens the dialog through the options menu and fills every field, both new-password fields
    // included.
    auto dialog = [](Client &c, const QString &current, const QString &next, const QString &roomCode = {}) {
        admin::TfrmChangePW *d = c.admin().changePassword();
        c.room()->menus->mnuChangePW->trigger();
        d->txtcPass->setText(current);
        d->txtnPass->setText(next);
        d->txtnPass2->setText(next);
        d->txtRcode->setText(roomCode);
        d->btnOK->click();
    };

    struct Texts {
        QString lang, title, rankOk, rankFailed, nameFailed, masterOk, masterFailed, incomplete, mismatch;
    };
    // Language code "2" holds the English texts; "1" holds the second set, which uses different
    // wording for rank and name failures.
    const Texts languages[] = {
        {QStringLiteral("2"), QStringLiteral("Request password modification"),
         QStringLiteral("Rank password successfully changed"), QStringLiteral("Failed to change the rank column"),
         QStringLiteral("Failed to change the rank column"),
         QStringLiteral("Your master password has been successfully changed"),
         QStringLiteral("Failed to change master password"), QStringLiteral("Please complete the information"),
         QStringLiteral("The new password does not match")},
        {QStringLiteral("1"), QStringLiteral("طلب تعديل كلمة المرور"), QStringLiteral("تم تعديل باسورد الرتبة بنجاح"),
         QStringLiteral("فشل تعديل باسورد الرتبة"), QStringLiteral("فشل تعديل باسورد الاسم"),
         QStringLiteral("تم تعديل باسورد الماستر العام بنجاح"), QStringLiteral("فشل تعديل باسورد الماستر العام"),
         QStringLiteral("يرجى اكمال المعلومات"), QStringLiteral("الباسورد الجديد غير متطابق")},
    };
    QString aliPassword = QStringLiteral("alipw1");
    QString masterPassword = QStringLiteral("master1");
    // Round numbers make each round's new passwords differ from the last ones set.
    int round = 0;
    for (const Texts &t : languages) {
        ++round;
        ali.room()->setLanguageCode(t.lang);
        master.room()->setLanguageCode(t.lang);

        // The dialog's own checks: nothing goes out.
        dialog(ali, QStringLiteral("abc"), QStringLiteral("defg"));
        // These inputs stop at the dialog's own check, which shows the notice and leaves the
        // dialog open.
        EXPECT_EQ(ali.admin().notices.last(), t.incomplete);
        EXPECT_TRUE(ali.admin().changePassword()->isVisible());
        ali.admin().changePassword()->txtnPass2->setText(QStringLiteral("other"));
        ali.admin().changePassword()->txtcPass->setText(aliPassword);
        ali.admin().changePassword()->btnOK->click();
        // The current password is correct but the confirmation differs, so the dialog reports the
        // mismatch and sends nothing.
        EXPECT_EQ(ali.admin().notices.last(), t.mismatch);

        // Rank password: wrong, then right.
        AlertRequest a = answered(ali, QStringLiteral("*NOT_CHANGE_ADMIN*"), [&] {
            // A wrong current password: the service refuses, and the alert uses icon 3, flagged
            // staff-only.
            dialog(ali, QStringLiteral("wrong-one"), QStringLiteral("newpw%1").arg(round));
        });
        EXPECT_EQ(a.title, t.title);
        EXPECT_EQ(a.message, t.rankFailed);
        EXPECT_EQ(a.icon, 3);
        EXPECT_TRUE(a.adminsOnly);
        a = answered(ali, QStringLiteral("*OK_CHANGE_ADMIN*"),
                     [&] { dialog(ali, aliPassword, QStringLiteral("newpw%1").arg(round)); });
        EXPECT_FALSE(ali.admin().changePassword()->isVisible());
        EXPECT_EQ(a.message, t.rankOk);
        EXPECT_EQ(a.icon, 5);
        // The service now holds the new rank password, so the next step must use it.
        aliPassword = QStringLiteral("newpw%1").arg(round);

        // The own account's password from the profile window: wrong, then right.
        admin::TfrmProfile *profile = ali.admin().profile();
        // Tab 2 of the profile changes the account's own password; each attempt reopens the window
        // because OK closes it.
        profile->open();
        profile->tabs->setCurrentIndex(2);
        profile->edtCPW->setText(QStringLiteral("not-it"));
        profile->edtNPW1->setText(QStringLiteral("acct%1").arg(round));
        profile->edtNPW2->setText(QStringLiteral("acct%1").arg(round));
        a = answered(ali, QStringLiteral("*NOT_CHANGE_NAME*"), [&] { profile->btnOK->click(); });
        EXPECT_EQ(a.message, t.nameFailed);
        profile->open();
        profile->tabs->setCurrentIndex(2);
        profile->edtCPW->setText(aliPassword);
        profile->edtNPW1->setText(QStringLiteral("acct%1").arg(round));
        profile->edtNPW2->setText(QStringLiteral("acct%1").arg(round));
        a = answered(ali, QStringLiteral("*OK_CHANGE_NAME*"), [&] { profile->btnOK->click(); });
        // In English the name-change success reuses the rank text; only the second language has
        // its own message.
        EXPECT_EQ(a.message, t.lang == QLatin1String("1") ? QStringLiteral("تم تعديل باسورد الاسم بنجاح")
                                                          : QStringLiteral("Rank password successfully changed"));
        aliPassword = QStringLiteral("acct%1").arg(round);

        // The master password needs the room code.
        a = answered(master, QStringLiteral("*NOT_CHANGE_MASTER*"), [&] {
            // The master password is correct, but room code "0000" is not this room's code, so the
            // change is refused.
            dialog(master, masterPassword, QStringLiteral("mnew%1").arg(round), QStringLiteral("0000"));
        });
        // The dialog shows the room code field for Master's account.
        EXPECT_TRUE(master.admin().changePassword()->roomCodeShown());
        EXPECT_EQ(a.message, t.masterFailed);
        a = answered(master, QStringLiteral("*OK_CHANGE_MASTER*"),
                     [&] { dialog(master, masterPassword, QStringLiteral("mnew%1").arg(round), code); });
        EXPECT_EQ(a.message, t.masterOk);
        masterPassword = QStringLiteral("mnew%1").arg(round);
    }
    // The last passwords are the ones the service keeps: with them a login gets past
    // the password check (and only then finds the name in the room).
    auto reply = [&](const QString &name, const QString &password) {
        // A fresh connection per try, so every login starts from the beginning.
        LineClient c;
        EXPECT_TRUE(c.connectTo(service.controlPort()));
        return c.login(raw(name, password));
    };
    // After two rounds Ali's password is "acct2" and Master's "mnew2"; the first ones now fail at
    // the password check.
    EXPECT_EQ(reply(QStringLiteral("Ali"), QStringLiteral("alipw1")), QStringLiteral("*Master-Error*"));
    // The newest password gets past the check; the reply then concerns the name already in the
    // room.
    EXPECT_EQ(reply(QStringLiteral("Ali"), aliPassword), QStringLiteral("*Mr0*"));
    EXPECT_EQ(reply(QStringLiteral("Master"), QStringLiteral("master1")), QStringLiteral("*Master-Error*"));
    EXPECT_EQ(reply(QStringLiteral("Master"), masterPassword), QStringLiteral("*Mr0*"));
}
