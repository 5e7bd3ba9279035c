// Moderation between real clients in one room of a real tarnelo-service: a moderator's
// menu, dialogs and ban list against a visitor's client, and what the service does
// with each order.

#include "admin/admintexts.h"
#include "admin/banlistpage.h"
#include "admin/banuserdialog.h"
#include "admin/profileviewer.h"
#include "app/adminparts.h"
#include "app/moderationwiring.h"
#include "room/alertwindows.h"
#include "room/chatcontroller.h"
#include "room/chatmenu.h"
#include "room/chatsidepanel.h"
#include "room/chatwebview.h"
#include "room/reconnectpanel.h"
#include "room/usermenu.h"
#include "room/privatetabs.h"
#include "session/wire.h"
#include "session/connectionform.h"
#include "room/usersidepanel.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;
using room::MenuItem;
using room::UserColumn;

namespace {

struct Client : RoomClient {
    Client(const ServiceFixture &service, const QString &disk)
        // reconnecting is what a kicked client must not do; a short timer would show it
        : RoomClient(service, disk, QStringLiteral("2"), 300)
    {
        QObject::connect(session(), &ClientSession::lineHandled, [this](const QString &line) { received << line; });
        startup->alerts()->setEndAction([this] { ++alertEnds; });
        QObject::connect(startup->alerts(), &AlertWindows::alertShown, [this](TfrmAlert *alert) {
            const auto &r = startup->alerts()->alertTemplate().request();
            alerts << r.title + QStringLiteral("|") + r.message;
            shown << alert;
            if (r.modal) // the End button, a moment after it shows
                QTimer::singleShot(50, alert, [alert] { alert->btnEnd->click(); });
        });
    }
    ~Client() override
    {
        // An alert left open would outlive the windows it takes its colours from.
        for (const QPointer<TfrmAlert> &alert : shown)
            delete alert.data();
    }
    ModerationWiring &moderation() const { return *startup->moderation(); }
    QString publicHtml() const { return room()->chat().publicDocument().html(); }
    // Selects a user's row as a click would and runs an entry of the menu on it.
    void act(const QString &name, MenuItem item)
    {
        ASSERT_TRUE(room()->lv1()->selectUser(name));
        moderation().menuOpening();
        moderation().choose(item);
    }
    bool offers(const QString &name, MenuItem item)
    {
        room()->lv1()->selectUser(name);
        moderation().menuOpening();
        QAction *a = moderation().menu()->action(item);
        const bool inAdminMenu = moderation().menu()->adminMenu()->actions().contains(a);
        return a->isVisible() && a->isEnabled() &&
               (!inAdminMenu || moderation().menu()->action(MenuItem::AdminMenu)->isVisible());
    }
    // Tries to log in; true when the room was entered, false when the login was refused.
    bool tryEnter(const QString &name)
    {
        const int before = entries;
        login()->lblError2->clear();
        login()->edtName->setText(name);
        login()->selectRank(login::Rank::Guest);
        login()->btnLogin->click();
        waitUntil([&] { return entries > before || !login()->lblError2->text().isEmpty(); }, 20000);
        return entries > before;
    }

    QStringList received, alerts;
    QList<QPointer<TfrmAlert>> shown;
    int alertEnds = 0;
};

struct ModerationEndToEnd : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        ASSERT_TRUE(
            service
                .admin({"account", "add", service.roomText(), "Mod", "modpw", "3", "--privileges", "111111111111111"})
                .ok());
        mod = std::make_unique<Client>(service, QStringLiteral("DISK-MOD"));
        ASSERT_TRUE(mod->enter(QStringLiteral("Mod"), login::Rank::Member, QStringLiteral("modpw")));
        sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
        ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
        ASSERT_TRUE(waitUntil([&] { return mod->lists(QStringLiteral("Sara")); }));
        ASSERT_TRUE(waitUntil([&] { return sara->lists(QStringLiteral("Mod")); }));
    }
    void TearDown() override
    {
        sara.reset();
        mod.reset();
    }
    bool saraGone()
    {
        return waitUntil([&] { return !mod->lists(QStringLiteral("Sara")) && !sara->soc()->isConnected(); });
    }

    ServiceFixture service;
    std::unique_ptr<Client> mod, sara;
};

TEST_F(ModerationEndToEnd, AModeratorsQuickButtonsAreReadyAtEntryAndFollowTheSelection)
{
    // Nothing was clicked: the entry ran the rules for the rank and privileges given.
    room::QuickBar *bar = mod->moderation().quickBar();
    const auto enabled = [&](room::QuickButton b) { return bar->button(b)->isEnabled(); };
    EXPECT_TRUE(enabled(room::QuickButton::Q4));       // clear for all: privilege 5
    EXPECT_TRUE(enabled(room::QuickButton::Q5));       // broadcast: privilege 6
    EXPECT_TRUE(enabled(room::QuickButton::Settings)); // rank 3
    EXPECT_FALSE(enabled(room::QuickButton::Q1));      // nobody selected to kick
    EXPECT_FALSE(enabled(room::QuickButton::Q6));
    // A visitor's bar stays grey.
    EXPECT_FALSE(sara->moderation().quickBar()->button(room::QuickButton::Settings)->isEnabled());

    // Selecting a user of a lower rank, by any means, offers kick, ban and info at once.
    ASSERT_TRUE(mod->room()->lv1()->selectUser(QStringLiteral("Sara")));
    EXPECT_TRUE(enabled(room::QuickButton::Q1));
    EXPECT_TRUE(enabled(room::QuickButton::Q2));
    EXPECT_TRUE(enabled(room::QuickButton::Q3));
    mod->room()->lv1()->selectRow(-1);
    EXPECT_FALSE(enabled(room::QuickButton::Q1));

    // After a reconnection the entry runs them again.
    const int before = mod->entries;
    service.kill();
    ASSERT_TRUE(waitUntil([&] { return !mod->room()->reconnectPanel->isHidden(); }, 10000));
    for (const auto b : {room::QuickButton::Q4, room::QuickButton::Q5, room::QuickButton::Settings})
        bar->button(b)->setEnabled(false);
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return mod->entries > before; }, 20000)) << service.output().toStdString();
    EXPECT_TRUE(enabled(room::QuickButton::Q4));
    EXPECT_TRUE(enabled(room::QuickButton::Q5));
    EXPECT_TRUE(enabled(room::QuickButton::Settings));
}

TEST_F(ModerationEndToEnd, MicrophoneOrdersMoveTheQueueOnEveryClient)
{
    // Sara holds the microphone, Omar waits in the queue; the moderator's orders from
    // the user menu reach every client, whether the service carries them out and relays
    // them or only relays them: the clients act on the lines as they arrive.
    Client omar(service, QStringLiteral("DISK-OMAR"));
    ASSERT_TRUE(omar.enter(QStringLiteral("Omar")));
    const QList<Client *> everybody{mod.get(), sara.get(), &omar};
    for (Client *c : everybody)
        ASSERT_TRUE(waitUntil([&] { return c->lists(QStringLiteral("Omar")) && c->lists(QStringLiteral("Sara")); }));
    const auto micOf = [](Client *c, const char *name) {
        return c->column(QString::fromLatin1(name), UserColumn::Mic);
    };
    const auto everywhere = [&](const std::function<bool(Client *)> &holds) {
        for (Client *c : everybody)
            if (!waitUntil([&] { return holds(c); }))
                return false;
        return true;
    };
    sara->room()->userSide->btnTalk->click();
    ASSERT_TRUE(everywhere([&](Client *c) { return micOf(c, "Sara") == QLatin1String("1"); }));
    omar.room()->userSide->btnTalk->click();
    ASSERT_TRUE(everywhere([&](Client *c) { return micOf(c, "Omar") == QLatin1String("2"); }));

    // Unlimited Mic Time, then Update Mic Time: the turn runs open, then again for
    // the holder's rank (a guest: the room's guest time).
    const int guestSeconds = mod->session()->settings().slot(24).toInt();
    ASSERT_GT(guestSeconds, 0);
    ASSERT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::UnlimitedMicTime));
    mod->act(QStringLiteral("Sara"), MenuItem::UnlimitedMicTime);
    EXPECT_TRUE(everywhere([](Client *c) { return c->room()->userSide->se6->value() == 0; }));
    EXPECT_EQ(omar.room()->userSide->lblTTime->text(), QStringLiteral("وقت مفتوح"));
    mod->act(QStringLiteral("Sara"), MenuItem::UpdateMicTime);
    EXPECT_TRUE(everywhere([&](Client *c) {
        const int left = c->room()->userSide->se6->value();
        return left > 0 && left <= guestSeconds;
    }));

    // Give Mic: Omar holds it, Sara's turn is over on every client.
    ASSERT_TRUE(mod->offers(QStringLiteral("Omar"), MenuItem::GiveMic));
    mod->act(QStringLiteral("Omar"), MenuItem::GiveMic);
    ASSERT_TRUE(everywhere(
        [&](Client *c) { return micOf(c, "Omar") == QLatin1String("1") && micOf(c, "Sara") == QLatin1String("0"); }));
    EXPECT_EQ(omar.room()->userSide->btnTalk->text(), QStringLiteral("Stop"));
    EXPECT_EQ(sara->room()->userSide->btnTalk->text(), QStringLiteral("Talk"));
    EXPECT_TRUE(sara->publicHtml().contains(QStringLiteral("Gave the mic to <strong>Omar")));

    // Duplex Talk for Sara, queued again: the service puts her beside the holder ("-1")
    // and says so; the order itself, relayed, changes nothing on the clients.
    ASSERT_TRUE(waitUntil([&] { return sara->room()->userSide->btnTalk->isEnabled(); }));
    sara->room()->userSide->btnTalk->click();
    ASSERT_TRUE(everywhere([&](Client *c) { return micOf(c, "Sara") == QLatin1String("2"); }));
    const int duplexBefore = sara->received.filter(QStringLiteral("**DuplexTalk**")).size();
    ASSERT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::DuplexTalk));
    mod->act(QStringLiteral("Sara"), MenuItem::DuplexTalk);
    ASSERT_TRUE(
        waitUntil([&] { return sara->received.filter(QStringLiteral("**DuplexTalk**")).size() > duplexBefore; }));
    EXPECT_TRUE(everywhere([&](Client *c) { return micOf(c, "Sara") == QLatin1String("-1"); }));

    // Lower Hand: Sara's own client gives her place up; every list shows it.
    mod->act(QStringLiteral("Sara"), MenuItem::LowerHand);
    EXPECT_TRUE(everywhere([&](Client *c) { return micOf(c, "Sara") == QLatin1String("0"); }));
    EXPECT_TRUE(waitUntil([&] { return sara->publicHtml().contains(QStringLiteral("lowered hand <strong>Sara")); }));

    // Sara queues once more, for what follows.
    ASSERT_TRUE(waitUntil([&] { return sara->room()->userSide->btnTalk->isEnabled(); }));
    sara->room()->userSide->btnTalk->click();
    ASSERT_TRUE(everywhere([&](Client *c) { return micOf(c, "Sara") != QLatin1String("0"); }));

    // The moderator loses the microphone privilege while the menu still offers the
    // orders: a click sends nothing.
    ASSERT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::LowerHand));
    QStringList written;
    QObject::connect(mod->soc(), &TfrmSoc::lineWritten, [&](const QString &line) { written << line; });
    mod->session()->dispatcher().handle(wire::LineBuilder(QStringLiteral("**Adm(edt)**"), wire::sfile)
                                            .add(QStringLiteral("Mod"))
                                            .add(QStringLiteral("3"))
                                            .add(QStringLiteral("111011111111111"))
                                            .add(service.roomText())
                                            .add(QStringLiteral("Owner"))
                                            .build());
    ASSERT_EQ(mod->room()->SLAH, QStringLiteral("111011111111111"));
    for (const MenuItem item : {MenuItem::LowerHand, MenuItem::LowerAllButSelected, MenuItem::UpdateMicTime,
                                MenuItem::UnlimitedMicTime, MenuItem::GiveMic, MenuItem::DuplexTalk})
        mod->moderation().choose(item);
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char('\n')).toStdString();
    mod->moderation().menuOpening();
    EXPECT_FALSE(mod->moderation().menu()->action(MenuItem::LowerHand)->isVisible());
}

TEST_F(ModerationEndToEnd, TheChatMenusClearTextForAllClearsEveryChat)
{
    chat::ChatMenuItems items = chat::chatMenuItems(true, 1, true);
    EXPECT_TRUE(items.clearForAll); // privilege 5 on the public tab
    mod->room()->chatSide->chatMenu->prepare(items);
    mod->room()->chatSide->chatMenu->clearForAll->trigger();
    ASSERT_TRUE(waitUntil([&] { return sara->publicHtml().contains(QStringLiteral("has cleared the text chat")); }));
    EXPECT_EQ(sara->received.filter(QStringLiteral("**Clear(Text)**")).size(), 1);
}

TEST_F(ModerationEndToEnd, AKickEndsTheTargetWhoDoesNotComeBack)
{
    ASSERT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::Kickout));
    mod->act(QStringLiteral("Sara"), MenuItem::Kickout);
    ASSERT_TRUE(waitUntil([&] { return !sara->alerts.isEmpty(); }));
    EXPECT_EQ(sara->alerts.first(), QStringLiteral("Kicked out| You have been Kicked out by Mod"));
    EXPECT_EQ(sara->soc()->removed(), RemovedBy::Kick);
    ASSERT_TRUE(saraGone());
    EXPECT_TRUE(mod->publicHtml().contains(QStringLiteral("Sara</strong> has been kicked out by <strong>Mod")));
    EXPECT_FALSE(sara->publicHtml().contains(QStringLiteral("has been kicked out")));
    // The close that follows the kick is no lost connection: no reconnect, no panel.
    waitUntil([] { return false; }, 800);
    EXPECT_FALSE(sara->soc()->ReConnect);
    EXPECT_TRUE(sara->room()->reconnectPanel->isHidden());
    EXPECT_FALSE(sara->soc()->isConnected());
    EXPECT_EQ(sara->alertEnds, 1);
}

TEST_F(ModerationEndToEnd, BansByMachineAddressAndNameRefuseTheNextLogin)
{
    // By machine, from the dialog: the same machine cannot come back under another name.
    mod->act(QStringLiteral("Sara"), MenuItem::BanUser);
    admin::TfrmBanUser *dialog = mod->moderation().banDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->machineChosen());
    EXPECT_EQ(dialog->lblUN->text(), QStringLiteral("Sara"));
    EXPECT_FALSE(dialog->chkSvrBan->isVisibleTo(dialog)); // rank 3 bans in its room only
    dialog->cmbTime->setCurrentIndex(1); // 1 hour
    dialog->btnBan->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !sara->alerts.isEmpty(); }));
    EXPECT_EQ(sara->alerts.first(), QStringLiteral("Kicked & Banned| You have been Kicked & Ban out by Mod"));
    ASSERT_TRUE(saraGone());
    EXPECT_TRUE(mod->publicHtml().contains(QStringLiteral("Sara</strong> has been Ban by <strong>Mod")));
    Client again(service, QStringLiteral("DISK-SARA"));
    EXPECT_FALSE(again.tryEnter(QStringLiteral("Sara2")));
    EXPECT_EQ(again.login()->lblError2->text(), QStringLiteral("You are Blocked in this room"));

    // By address: every client of the address is refused, whatever its machine.
    Client huda(service, QStringLiteral("DISK-HUDA"));
    ASSERT_TRUE(huda.tryEnter(QStringLiteral("Huda")));
    ASSERT_TRUE(waitUntil([&] { return mod->lists(QStringLiteral("Huda")); }));
    mod->act(QStringLiteral("Huda"), MenuItem::BanUser);
    dialog->btnAddress->click();
    EXPECT_FALSE(dialog->machineChosen());
    dialog->btnBan->click();
    ASSERT_TRUE(waitUntil([&] { return !mod->lists(QStringLiteral("Huda")); }));
    Client other(service, QStringLiteral("DISK-OTHER"));
    EXPECT_FALSE(other.tryEnter(QStringLiteral("Nobody")));
}

TEST_F(ModerationEndToEnd, TheBanDialogsServerBanIsForTheHighestRanks)
{
    // The account becomes rank 8 while in the room: the dialog offers the whole server.
    const auto account = [&](const char *privileges) {
        mod->session()->dispatcher().handle(wire::LineBuilder(QStringLiteral("**Adm(edt)**"), wire::sfile)
                                                .add(QStringLiteral("Mod"))
                                                .add(QStringLiteral("8"))
                                                .add(QString::fromLatin1(privileges))
                                                .add(service.roomText())
                                                .add(QStringLiteral("Owner"))
                                                .build());
    };
    QStringList written;
    QObject::connect(mod->soc(), &TfrmSoc::lineWritten, [&](const QString &line) { written << line; });
    const auto tokens = [&] {
        QStringList t;
        for (const QString &line : written)
            t << wire::messageToken(line);
        return t;
    };

    account("111111111111111");
    mod->act(QStringLiteral("Sara"), MenuItem::BanUser);
    admin::TfrmBanUser *dialog = mod->moderation().banDialog();
    ASSERT_TRUE(dialog->isVisible());
    ASSERT_TRUE(dialog->chkSvrBan->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->chkSvrBan->isChecked());
    dialog->chkSvrBan->setChecked(true);
    dialog->btnBan->click();
    ASSERT_EQ(tokens(), (QStringList{"**Block(ID)**", "**BL(Srv22)**"}));
    EXPECT_EQ(wire::field(written[1], wire::sfile, 1), QStringLiteral("Sara"));
    EXPECT_EQ(wire::field(written[1], wire::sfile, 0), mod->column(QStringLiteral("Sara"), UserColumn::Hdd));

    // Without the kick privilege (3) the room ban goes, the server ban does not; each
    // opening starts unticked.
    Client omar(service, QStringLiteral("DISK-OMAR"));
    ASSERT_TRUE(omar.enter(QStringLiteral("Omar")));
    ASSERT_TRUE(waitUntil([&] { return mod->lists(QStringLiteral("Omar")); }));
    written.clear();
    account("110111111111111");
    mod->act(QStringLiteral("Omar"), MenuItem::BanUser);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->chkSvrBan->isChecked());
    dialog->chkSvrBan->setChecked(true);
    dialog->btnBan->click();
    EXPECT_EQ(tokens(), (QStringList{"**Block(ID)**"}));
    EXPECT_EQ(mod->startup->privateTabs()->lastMessageBox(),
              QStringLiteral("You do not have enough permissions to do this"));
}

TEST_F(ModerationEndToEnd, ANameBanRefusesThatName)
{
    ASSERT_TRUE(service.admin({"ban", "add", service.roomText(), "name", "Omar"}).ok());
    Client omar(service, QStringLiteral("DISK-OMAR"));
    EXPECT_FALSE(omar.tryEnter(QStringLiteral("omar")));
    Client omari(service, QStringLiteral("DISK-OMAR"));
    EXPECT_TRUE(omari.tryEnter(QStringLiteral("Omari")));
}

TEST_F(ModerationEndToEnd, UnbanFromTheListLetsTheUserBackIn)
{
    mod->act(QStringLiteral("Sara"), MenuItem::BanUser);
    mod->moderation().banDialog()->cmbTime->setCurrentIndex(7); // for ever
    mod->moderation().banDialog()->btnBan->click();
    ASSERT_TRUE(saraGone());

    admin::BanListPage *page = mod->moderation().banList();
    EXPECT_EQ(page->window()->objectName(), admin::kManageWindow); // a page of the administration panel
    int loaded = -1;
    QObject::connect(page, &admin::BanListPage::loaded, [&](int rows) { loaded = rows; });
    QString asked;
    page->hooks().confirm = [&](const QString &question) {
        asked = question;
        return true;
    };
    page->open();
    ASSERT_TRUE(waitUntil([&] { return loaded >= 0; }));
    ASSERT_EQ(loaded, 1);
    QTreeWidgetItem *row = page->lstBans->topLevelItem(0);
    EXPECT_EQ(row->text(int(admin::BanListColumn::Username)), QStringLiteral("Sara"));
    EXPECT_EQ(row->text(int(admin::BanListColumn::BannedBy)), QStringLiteral("Mod"));
    EXPECT_EQ(row->text(int(admin::BanListColumn::Remain)), QStringLiteral("Forever"));
    EXPECT_FALSE(page->btnDelete->isEnabled());
    page->lstBans->setCurrentItem(row);
    EXPECT_TRUE(page->btnDelete->isEnabled());
    page->btnDelete->click();
    EXPECT_EQ(asked, QStringLiteral("Unban Sara\rAre you sure?")); // the English interface
    EXPECT_EQ(page->lstBans->topLevelItemCount(), 0);
    EXPECT_FALSE(page->btnDelete->isEnabled());

    // The address list is empty; the machine list, asked again, too.
    loaded = -1;
    page->showTab(1);
    ASSERT_TRUE(waitUntil([&] { return loaded >= 0; }));
    EXPECT_EQ(loaded, 0);
    Client back(service, QStringLiteral("DISK-SARA"));
    EXPECT_TRUE(back.tryEnter(QStringLiteral("Sara")));
}

TEST_F(ModerationEndToEnd, EachMuteKindLocksItsPartUntilLifted)
{
    admin::TfrmMuteUser *dialog = mod->moderation().muteDialog();
    struct Kind {
        const char *what;
        QCheckBox *admin::TfrmMuteUser::*box;
        int flag; // 0 text, 1 private, 2 voice, 3 webcam
    } kinds[] = {{"text", &admin::TfrmMuteUser::chkText, 0},
                 {"private", &admin::TfrmMuteUser::chkPrivate, 1},
                 {"voice", &admin::TfrmMuteUser::chkVoice, 2},
                 {"webcam", &admin::TfrmMuteUser::chkWebcam, 3}};
    const UserColumn columns[] = {UserColumn::MuteTx, UserColumn::MutePr, UserColumn::MuteAu, UserColumn::MuteCa};
    QLabel *marks[] = {sara->room()->userSide->ImgxTxt, sara->room()->userSide->ImgxPVT,
                       sara->room()->userSide->imgxMic, sara->room()->userSide->imgxCam};
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        mod->act(QStringLiteral("Sara"), MenuItem::MuteUser);
        ASSERT_TRUE(dialog->isVisible());
        for (QCheckBox *box : {dialog->chkText, dialog->chkPrivate, dialog->chkVoice, dialog->chkWebcam})
            box->setChecked(box == dialog->*k.box);
        dialog->btnBan->click();
        ASSERT_TRUE(waitUntil([&] { return sara->room()->userSide->pnlMute->isVisible(); }));
        EXPECT_EQ(sara->room()->userSide->lblMuteSecs->text(), QStringLiteral("900"));
        const QString flags[] = {sara->room()->MU1, sara->room()->MU2, sara->room()->MU3, sara->room()->MU4};
        for (int f = 0; f < 4; ++f) {
            EXPECT_EQ(flags[f], f == k.flag ? QStringLiteral("1") : QStringLiteral("0")) << f;
            EXPECT_EQ(marks[f]->isVisible(), f == k.flag) << f;
        }
        EXPECT_EQ(sara->room()->chatSide->txtMessage->isReadOnly(), k.flag == 0);
        EXPECT_EQ(sara->room()->userSide->btnTalk->isEnabled(), k.flag != 2);
        EXPECT_EQ(sara->room()->chatSide->btnCam->isEnabled(), k.flag != 3);
        ASSERT_TRUE(waitUntil([&] { return mod->column(QStringLiteral("Sara"), columns[k.flag]) == "1"; }));
        // The menu now offers to lift it.
        EXPECT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::UnMuteUser));
        EXPECT_FALSE(mod->offers(QStringLiteral("Sara"), MenuItem::MuteUser));
        if (k.flag == 0 && !ServiceFixture::plainRelay()) {
            // The service holds the text back whatever the client does (a plain relay
            // passes it on: the muted client's own composer is what stops it there).
            const qsizetype before = mod->received.size();
            sara->room()->chatSide->txtMessage->setReadOnly(false);
            sara->room()->chatSide->txtMessage->setText(QStringLiteral("muted words"));
            sara->room()->chatSide->btnSend->click();
            mod->room()->chatSide->txtMessage->setText(QStringLiteral("marker"));
            mod->room()->chatSide->btnSend->click();
            ASSERT_TRUE(waitUntil([&] { return mod->publicHtml().contains(QStringLiteral("marker")); }));
            EXPECT_FALSE(mod->publicHtml().contains(QStringLiteral("muted words")));
            EXPECT_GT(mod->received.size(), before);
        }

        mod->act(QStringLiteral("Sara"), MenuItem::UnMuteUser);
        ASSERT_TRUE(waitUntil([&] { return sara->room()->userSide->pnlMute->isHidden(); }));
        EXPECT_EQ(sara->room()->MU1 + sara->room()->MU2 + sara->room()->MU3 + sara->room()->MU4, "0000");
        EXPECT_EQ(sara->room()->userSide->lblMuteSecs->text(), QStringLiteral("0"));
        EXPECT_FALSE(sara->room()->chatSide->txtMessage->isReadOnly());
        EXPECT_TRUE(sara->room()->chatSide->btnCam->isEnabled());
        ASSERT_TRUE(waitUntil([&] { return mod->column(QStringLiteral("Sara"), columns[k.flag]) == "0"; }));
        EXPECT_TRUE(mod->publicHtml().contains(QStringLiteral("Sara</strong> has been UnMute by <strong>Mod")));
    }
    EXPECT_TRUE(mod->publicHtml().contains(QStringLiteral("Sara</strong> has been Mute by <strong>Mod")));
}

// Two people at one computer: the moderator's list still follows the mute of the
// other, the menu offers to lift it, and the muted client shows why it cannot write.
TEST_F(ModerationEndToEnd, AMuteOfAUserOnTheModeratorsMachineShowsAndIsLiftedEarly)
{
    Client twin(service, QStringLiteral("DISK-MOD"));
    ASSERT_TRUE(twin.enter(QStringLiteral("Twin")));
    ASSERT_TRUE(waitUntil([&] { return mod->lists(QStringLiteral("Twin")); }));
    admin::TfrmMuteUser *dialog = mod->moderation().muteDialog();
    mod->act(QStringLiteral("Twin"), MenuItem::MuteUser);
    ASSERT_TRUE(dialog->isVisible());
    for (QCheckBox *box : {dialog->chkText, dialog->chkPrivate, dialog->chkVoice, dialog->chkWebcam})
        box->setChecked(box == dialog->chkText);
    dialog->btnBan->click();
    room::UserSidePanel &side = *twin.room()->userSide;
    ASSERT_TRUE(waitUntil([&] { return side.pnlMute->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return mod->column(QStringLiteral("Twin"), UserColumn::MuteTx) == "1"; }));
    EXPECT_TRUE(mod->offers(QStringLiteral("Twin"), MenuItem::UnMuteUser));
    EXPECT_FALSE(mod->offers(QStringLiteral("Twin"), MenuItem::MuteUser));

    // The composer is locked and says why, for how long, in the interface's language;
    // so does the strip, wide enough for its words.
    QLineEdit *composer = twin.room()->chatSide->txtMessage;
    EXPECT_TRUE(composer->isReadOnly());
    ASSERT_TRUE(waitUntil([&] { return side.lblMuteTF->text().startsWith(QStringLiteral("14:")); }));
    EXPECT_TRUE(composer->placeholderText().startsWith(QStringLiteral("You are muted: 14:")))
        << composer->placeholderText().toStdString();
    EXPECT_TRUE(composer->toolTip().startsWith(QStringLiteral("You are muted in the public chat: 14:")));
    EXPECT_TRUE(composer->toolTip().endsWith(QStringLiteral(" left")));
    EXPECT_EQ(side.ImgxTxt->text(), QStringLiteral("Public chat"));
    twin.room()->menus->LG1->trigger();
    EXPECT_TRUE(composer->placeholderText().startsWith(QStringLiteral("تم ايقافك: متبقي 14:")))
        << composer->placeholderText().toStdString();
    EXPECT_TRUE(composer->toolTip().startsWith(QStringLiteral("تم ايقافك عن الكتابة العامة: متبقي 14:")));
    EXPECT_EQ(side.ImgxTxt->text(), QStringLiteral("كتابة عامة"));
    twin.room()->resize(900, 600);
    twin.room()->show();
    ASSERT_TRUE(waitUntil([&] { return side.ImgxTxt->isVisible(); }));
    for (QLabel *label : {side.ImgxTxt, side.lblMuteTF})
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();

    // Lifted before its time: the client follows at once.
    mod->act(QStringLiteral("Twin"), MenuItem::UnMuteUser);
    ASSERT_TRUE(waitUntil([&] { return side.pnlMute->isHidden(); }));
    EXPECT_FALSE(composer->isReadOnly());
    EXPECT_TRUE(composer->placeholderText().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return mod->column(QStringLiteral("Twin"), UserColumn::MuteTx) == "0"; }));
    EXPECT_TRUE(mod->offers(QStringLiteral("Twin"), MenuItem::MuteUser));
}

// Bans made with `tarnelo-service ban` show their value in its own column and are
// lifted from the list; an unban the service does not carry out is reported as such.
TEST_F(ModerationEndToEnd, TheBanListLiftsCommandLineBansAndSaysWhenAnUnbanFailed)
{
    ASSERT_TRUE(service.admin({"ban", "add", service.roomText(), "address", "10.1.2.3"}).ok());
    admin::BanListPage *page = mod->moderation().banList();
    int loaded = -1;
    QObject::connect(page, &admin::BanListPage::loaded, [&](int rows) { loaded = rows; });
    QStringList notices;
    page->hooks().confirm = [](const QString &) { return true; };
    page->hooks().notify = [&](const QString &text) { notices << text; };
    page->open();
    ASSERT_TRUE(waitUntil([&] { return loaded >= 0; }));
    loaded = -1;
    page->showTab(1);
    ASSERT_TRUE(waitUntil([&] { return loaded >= 0; }));
    ASSERT_EQ(loaded, 1);
    QTreeWidgetItem *row = page->lstBans->topLevelItem(0);
    EXPECT_EQ(row->text(int(admin::BanListColumn::Username)), QString());
    EXPECT_FALSE(row->text(int(admin::BanListColumn::Ip)).isEmpty());
    EXPECT_NE(row->text(int(admin::BanListColumn::Ip)), QStringLiteral("10.1.2.3"));

    // A line the server never carries out: the row comes back and the unban failed.
    const admin::LineSender send = page->hooks().send;
    page->hooks().send = [](const QString &) { return true; };
    loaded = -1;
    page->lstBans->setCurrentItem(row);
    page->btnDelete->click();
    EXPECT_EQ(page->lstBans->topLevelItemCount(), 0);
    EXPECT_TRUE(notices.isEmpty()); // nothing is said before the list shows it
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{QStringLiteral("The ban could not be canceled")});
    EXPECT_EQ(page->lstBans->topLevelItemCount(), 1);

    // For real, in Arabic.
    page->hooks().send = send;
    mod->room()->menus->LG1->trigger();
    notices.clear();
    page->lstBans->setCurrentItem(page->lstBans->topLevelItem(0));
    page->btnDelete->click();
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(notices, QStringList{QStringLiteral("تم الغاء الحظر")});
    EXPECT_EQ(page->lstBans->topLevelItemCount(), 0);
    EXPECT_EQ(service.admin({"ban", "list", service.roomText()}).out.trimmed(), QString());
}

TEST_F(ModerationEndToEnd, ATimedMuteSurvivesAReconnectAndEndsWhenItsTimeIsOver)
{
    // A two-second mute of public text, written as the dialog writes it.
    admin::ModerationTarget t;
    t.name = QStringLiteral("Sara");
    t.hdd = sara->column(QStringLiteral("Sara"), UserColumn::Hdd);
    admin::MuteParts textOnly;
    textOnly.priv = textOnly.voice = textOnly.webcam = false;
    mod->room()->SendString(admin::muteLine(t, mod->moderation().sender(), QStringLiteral("3"), textOnly));
    ASSERT_TRUE(waitUntil([&] { return sara->room()->MU1 == QLatin1String("1"); }));

    // Coming back does not lift it: the room entry shows it again.
    sara.reset();
    ASSERT_TRUE(waitUntil([&] { return !mod->lists(QStringLiteral("Sara")); }));
    sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
    EXPECT_EQ(sara->room()->MU1, QStringLiteral("1"));
    EXPECT_TRUE(sara->room()->userSide->pnlMute->isVisible());

    // When the time is over the muted client's own end of the mute lifts it everywhere.
    waitUntil([] { return false; }, 3200);
    const QString over = wire::LineBuilder(QStringLiteral("**Mute(Auto)**"), wire::sfile2)
                             .add(QStringLiteral("Sara"))
                             .add(sara->session()->machineId())
                             .add(service.roomText())
                             .build();
    sara->room()->SendString(over);
    ASSERT_TRUE(waitUntil([&] { return sara->room()->MU1 == QLatin1String("0"); }));
    EXPECT_TRUE(sara->alerts.contains(QStringLiteral("You have been UnMuted|UnMuted has been .. You can continue")));
    EXPECT_TRUE(sara->room()->userSide->pnlMute->isHidden());
    ASSERT_TRUE(waitUntil([&] { return mod->column(QStringLiteral("Sara"), UserColumn::MuteTx) == "0"; }));
    sara->room()->chatSide->txtMessage->setText(QStringLiteral("free again"));
    sara->room()->chatSide->btnSend->click();
    EXPECT_TRUE(waitUntil([&] { return mod->publicHtml().contains(QStringLiteral("free again")); }));
}

TEST_F(ModerationEndToEnd, AVisitorsForgedOrdersChangeNothing)
{
    if (test::ServiceFixture::plainRelay())
        GTEST_SKIP() << "the service's own checks of who may give an order; a plain relay has none";
    // The visitor's menu has no such entries and its checks refuse them ...
    EXPECT_FALSE(sara->offers(QStringLiteral("Mod"), MenuItem::Kickout));
    EXPECT_FALSE(sara->offers(QStringLiteral("Mod"), MenuItem::BanUser));
    // ... so it writes the orders itself, in its own name and in the moderator's.
    admin::ModerationTarget target;
    target.name = QStringLiteral("Mod");
    target.hdd = sara->column(QStringLiteral("Mod"), UserColumn::Hdd);
    const admin::Sender own = sara->moderation().sender();
    admin::Sender posing = own;
    posing.own = QStringLiteral("Mod");
    for (const admin::Sender &s : {own, posing}) {
        sara->room()->SendString(admin::kickLine(target, s));
        sara->room()->SendString(admin::banLine(admin::BanKind::Machine, true, target, s, QStringLiteral("-1")));
        sara->room()->SendString(admin::banLine(admin::BanKind::Address, false, target, s, QStringLiteral("-1")));
        sara->room()->SendString(admin::muteLine(target, s, QStringLiteral("-1"), admin::MuteParts()));
    }
    sara->room()->chatSide->txtMessage->setText(QStringLiteral("marker"));
    sara->room()->chatSide->btnSend->click();
    ASSERT_TRUE(waitUntil([&] { return mod->publicHtml().contains(QStringLiteral("marker")); }));
    for (const Client *c : {mod.get(), sara.get()})
        for (const QString &line : c->received)
            EXPECT_FALSE(line.contains(QStringLiteral("kickout")) || line.contains(QStringLiteral("Block(")) ||
                         line.contains(QStringLiteral("Mute(01)")))
                << line.toStdString();
    EXPECT_TRUE(mod->alerts.isEmpty());
    EXPECT_EQ(mod->room()->MU1, QStringLiteral("0"));
    EXPECT_TRUE(mod->soc()->isConnected());
    // Nothing was stored: the moderator comes back in after leaving.
    mod.reset();
    mod = std::make_unique<Client>(service, QStringLiteral("DISK-MOD"));
    EXPECT_TRUE(mod->enter(QStringLiteral("Mod"), login::Rank::Member, QStringLiteral("modpw")));
    EXPECT_EQ(mod->room()->MU1, QStringLiteral("0"));
}

} // namespace

namespace {

TEST_F(ModerationEndToEnd, InformationClearingForAllAndProfiles)
{
    // Get User's Info: the row's values, and the time since Sara came in as it is when
    // the window opens (her row's seconds were counted when it came, two seconds ago).
    QElapsedTimer waited;
    waited.start();
    waitUntil([&] { return waited.elapsed() >= 2200; }, 5000);
    mod->act(QStringLiteral("Sara"), MenuItem::UserInfo);
    ASSERT_FALSE(mod->alerts.isEmpty());
    const auto col = [&](UserColumn c) { return mod->column(QStringLiteral("Sara"), c); };
    const QString info = mod->alerts.last();
    const QString before = QStringLiteral("Sara|Username : Sara\r\nCountry : ") + col(UserColumn::EnContry) +
                           QStringLiteral("\r\nIP Address : ") + col(UserColumn::IpAddress) +
                           QStringLiteral("\r\nDuration : ");
    const QString after = QStringLiteral("\r\nDevice type : ") + col(UserColumn::DeviceType);
    ASSERT_TRUE(info.startsWith(before) && info.endsWith(after)) << info.toStdString();
    const QString duration = info.mid(before.size(), info.size() - before.size() - after.size());
    const QStringList parts = duration.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 2) << duration.toStdString();
    const int since = parts[0].toInt() * (parts[1] == QLatin1String("Mins") ? 60 : 1);
    EXPECT_GE(since, col(UserColumn::LoginTime).toInt() + 2) << duration.toStdString();
    EXPECT_TRUE(parts[1] == QLatin1String("Secs") || parts[1] == QLatin1String("Mins")) << duration.toStdString();

    // Clear The Text Chat for all: one line, and every client clears.
    mod->act(QStringLiteral("Sara"), MenuItem::ClearText);
    ASSERT_TRUE(waitUntil([&] { return sara->publicHtml().contains(QStringLiteral("has cleared the text chat")); }));
    EXPECT_EQ(sara->received.filter(QStringLiteral("**Clear(Text)**")).size(), 1);

    // View Profile: the viewer loads the first opening of a user and the later ones from
    // two pages, the name in its address form; the viewed user hears of it each time.
    mod->act(QStringLiteral("Sara"), MenuItem::ViewProfile);
    admin::TfrmUserProfile *viewer = mod->startup->admin()->viewer();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->Url.startsWith(service.webBase() + QStringLiteral("get-setting-color.php?name=Sara&time=")))
        << viewer->Url.toStdString();
    mod->act(QStringLiteral("Sara"), MenuItem::ViewProfile);
    EXPECT_TRUE(mod->startup->admin()->viewer()->Url.startsWith(
        service.webBase() + QStringLiteral("get-setting-colorNo.php?name=Sara&time=")));
    EXPECT_TRUE(waitUntil([&] { return sara->received.filter(QStringLiteral("**ViewdProfile**")).size() == 2; }));
}

} // namespace

namespace {

TEST_F(ModerationEndToEnd, ANameInTheChatOpensTheMenuAndIgnoringSurvivesALeaveAndReturn)
{
    // A click on a name in the chat selects that user and prepares the menu for them.
    emit mod->room()->wb1()->nameClicked(QStringLiteral("Sara"));
    EXPECT_EQ(mod->room()->lv1()->selectedNickname(), QStringLiteral("Sara"));
    QAction *mention = mod->moderation().menu()->action(MenuItem::Mention);
    EXPECT_TRUE(mention->isVisible());
    EXPECT_EQ(mention->text(), QStringLiteral("Sara, "));
    mod->room()->lv1()->ULMenu()->close();
    mod->moderation().choose(MenuItem::Mention);
    EXPECT_EQ(mod->room()->chatSide->txtMessage->text(), QStringLiteral("Sara, "));

    // Ignore, leave, return: the returning row shows the ignore, and lifting it lasts.
    QAction *ignore = mod->moderation().menu()->action(MenuItem::Ignore);
    mod->act(QStringLiteral("Sara"), MenuItem::Ignore);
    EXPECT_TRUE(mod->room()->isIgnored(QStringLiteral("Sara")));
    sara.reset();
    ASSERT_TRUE(waitUntil([&] { return !mod->lists(QStringLiteral("Sara")); }));
    sara = std::make_unique<Client>(service, QStringLiteral("DISK-SARA"));
    ASSERT_TRUE(sara->enter(QStringLiteral("Sara")));
    ASSERT_TRUE(waitUntil([&] { return mod->lists(QStringLiteral("Sara")); }));
    EXPECT_EQ(mod->column(QStringLiteral("Sara"), UserColumn::IdUser), QStringLiteral("1"));
    EXPECT_TRUE(mod->offers(QStringLiteral("Sara"), MenuItem::Ignore));
    EXPECT_EQ(ignore->text(), QStringLiteral("UnIgnore"));
    mod->moderation().choose(MenuItem::Ignore);
    EXPECT_FALSE(mod->room()->isIgnored(QStringLiteral("Sara")));
    EXPECT_TRUE(mod->room()->lv1()->users()->ignoreList().isEmpty());
    sara->room()->chatSide->txtMessage->setText(QStringLiteral("heard again"));
    sara->room()->chatSide->btnSend->click();
    EXPECT_TRUE(waitUntil([&] { return mod->publicHtml().contains(QStringLiteral("heard again")); }));
}

} // namespace
