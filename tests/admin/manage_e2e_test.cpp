// The room's owner and a member against a real tarnelo-service: the owner adds a member
// account with privileges, the member logs in with exactly those rights, the owner
// edits (the member's rank changes at once) and deletes it; room settings changed by
// the owner reach the other client at once and after a new login; a member's forged
// settings line changes nothing.

#include "admin/accounteditor.h"
#include "admin/adduserwindow.h"
#include "admin/managewindow.h"
#include "admin/settingseditor.h"
#include "app/adminwiring.h"
#include "app/moderationwiring.h"
#include "dispatch/clientsession.h"
#include "room/chatcontroller.h"
#include "room/roomwindow.h"
#include "room/usermenu.h"
#include "room/usersidepanel.h"
#include "session/settingsstore.h"
#include "session/wire.h"

#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

struct Client : RoomClient {
    Client(const ServiceFixture &service, const QString &disk) : RoomClient(service, disk, QStringLiteral("2"), 60000)
    {
        QObject::connect(session(), &ClientSession::lineHandled, [this](const QString &line) { received << line; });
    }
    admin::TfrmManage &manage() const { return *startup->panel()->manage(); }
    admin::TfrmAddUser &editor() const { return *startup->panel()->editor(); }
    QString slot(int i) const { return session()->settings().slot(i); }
    // The quick bar's settings button as the list's rules leave it after a click on
    // the list (nothing selected): true when it was enabled and the panel opened.
    bool clickSettings()
    {
        startup->moderation()->listClicked();
        QToolButton *button = startup->moderation()->quickBar()->button(room::QuickButton::Settings);
        if (!button->isEnabled())
            return false;
        button->click();
        return manage().isVisible();
    }
    bool got(const QString &token, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < received.size(); ++i)
            if (wire::messageToken(received[i]) == token)
                return true;
        return false;
    }
    ~Client() override
    {
        editor().close();
        manage().close();
    }
    QStringList received;
};

class PanelEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        ASSERT_TRUE(service.admin({"account", "add", service.roomText(), "Boss", "bosspw", "6"}).ok());
        owner = std::make_unique<Client>(service, QStringLiteral("DISK-OWNER"));
        ASSERT_TRUE(owner->enter(QStringLiteral("Boss"), login::Rank::Member, QStringLiteral("bosspw")));
        ASSERT_EQ(owner->room()->RTBA, QStringLiteral("6"));
    }
    bool openAccounts()
    {
        if (!owner->clickSettings())
            return false;
        if (!owner->manage().isVisible())
            return false;
        int shown = -1;
        auto c = QObject::connect(&owner->manage(), &admin::TfrmManage::accountsShown, [&](int rows) { shown = rows; });
        owner->manage().btnAccounts->click();
        const bool ok =
            waitUntil([&] { return shown >= 0 || !owner->manage().pages().isLoading(); }, 10000) && shown >= 0;
        QObject::disconnect(c);
        if (!ok)
            ADD_FAILURE() << owner->manage().listState().toStdString();
        return ok;
    }
    int accountRow(const QString &name) const
    {
        admin::AccountListModel &m = owner->manage().fullModel();
        for (int i = 0; i < m.count(); ++i)
            if (m.row(i)->name == name)
                return i;
        return -1;
    }

    ServiceFixture service;
    std::unique_ptr<Client> owner;
};

TEST_F(PanelEndToEnd, AnAccountIsAddedUsedEditedLiveAndDeleted)
{
    ASSERT_TRUE(openAccounts());
    EXPECT_EQ(owner->manage().fullModel().count(), 1); // the owner row only

    // Add Lina as an administrator who may ban, mute and broadcast, but not kick.
    int shown = 0;
    QObject::connect(&owner->manage(), &admin::TfrmManage::accountsShown, [&](int rows) { shown = rows; });
    owner->manage().btnAdd->click();
    admin::TfrmAddUser &editor = owner->editor();
    ASSERT_TRUE(editor.isVisible());
    editor.edtName->setText(QStringLiteral("Lina"));
    editor.edtPass->setText(QStringLiteral("lina-pw"));
    editor.chooseRank(1);
    editor.boxes[2]->setChecked(false);
    editor.btnOK->click();
    // The service's answer makes the owner's panel read the list again.
    ASSERT_TRUE(waitUntil([&] { return shown == 2; }, 10000));
    // The room reads who acted on whom: the owner added Lina.
    EXPECT_TRUE(owner->room()->chat().publicDocument().html().contains(
        QStringLiteral("Boss</strong> has add member <strong>Lina")));
    const int row = accountRow(QStringLiteral("Lina"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(owner->manage().fullModel().row(row)->privileges, QStringLiteral("110111         "));
    EXPECT_EQ(admin::decodeTransportPassword(owner->manage().fullModel().row(row)->password),
              QStringLiteral("lina-pw"));

    Client member(service, QStringLiteral("DISK-LINA"));
    ASSERT_TRUE(member.enter(QStringLiteral("Lina"), login::Rank::Member, QStringLiteral("lina-pw")));
    EXPECT_EQ(member.room()->RTBA, QStringLiteral("2"));
    EXPECT_EQ(member.room()->SLAH, QStringLiteral("110111         "));
    // An administrator has no panel page to open but the general one; the button works.
    EXPECT_TRUE(member.startup->panel()->openManage());
    member.manage().hide();
    // The settings button follows the user menu's rules: off for an administrator.
    EXPECT_FALSE(member.clickSettings());

    // Edit: Lina becomes a super admin; her own rank changes at once.
    owner->manage().selectRow(accountRow(QStringLiteral("Lina")));
    ASSERT_TRUE(owner->manage().btnEdit->isEnabled());
    owner->manage().btnEdit->click();
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.edtPass->text(), QStringLiteral("lina-pw"));
    editor.chooseRank(2);
    editor.boxes[7]->setChecked(true); // log
    const qsizetype before = member.received.size();
    const qsizetype ownerBefore = owner->received.size();
    editor.btnOK->click();
    ASSERT_TRUE(waitUntil([&] { return member.got(QStringLiteral("**Adm(edt)**"), before); }, 10000));
    EXPECT_EQ(member.room()->RTBA, QStringLiteral("3"));
    EXPECT_EQ(member.room()->SLAH, QStringLiteral("11011101       "));
    EXPECT_TRUE(member.clickSettings());
    EXPECT_TRUE(member.manage().isVisible());
    EXPECT_EQ(owner->column(QStringLiteral("Lina"), room::UserColumn::Type), QStringLiteral("3"));
    EXPECT_TRUE(member.room()->chat().publicDocument().html().contains(
        QStringLiteral("Boss</strong> has edit member <strong>Lina")));

    // Delete: she is a visitor from now on.
    // The owner's panel reads the list again on the same answer; the row is chosen after that.
    ASSERT_TRUE(waitUntil([&] {
        return owner->got(QStringLiteral("**Adm(edt)**"), ownerBefore) && !owner->manage().pages().isLoading();
    }));
    ASSERT_GE(accountRow(QStringLiteral("Lina")), 0);
    owner->manage().setConfirm([](const QString &) { return true; });
    owner->manage().selectRow(accountRow(QStringLiteral("Lina")));
    const qsizetype beforeDelete = member.received.size();
    owner->manage().btnDelete->click();
    ASSERT_TRUE(waitUntil([&] { return member.got(QStringLiteral("**Adm(Del)**"), beforeDelete); }, 10000));
    EXPECT_TRUE(member.room()->chat().publicDocument().html().contains(
        QStringLiteral("Boss</strong> has deleted member <strong>Lina")));
    EXPECT_EQ(member.room()->RTBA, QStringLiteral("0"));
    EXPECT_EQ(member.room()->SLAH, QStringLiteral("000000000000000"));
    EXPECT_FALSE(member.manage().isVisible()); // a visitor's panel closes
    EXPECT_FALSE(member.startup->panel()->openManage());
    EXPECT_FALSE(service.admin({"account", "list", service.roomText()}).output.contains(QStringLiteral("Lina")));
}

TEST_F(PanelEndToEnd, SettingsReachTheRoomAtOnceAndAfterANewLoginButNotFromAMember)
{
    ASSERT_TRUE(service.admin({"account", "add", service.roomText(), "Sami", "sami-pw", "3"}).ok());
    auto other = std::make_unique<Client>(service, QStringLiteral("DISK-SAMI"));
    ASSERT_TRUE(other->enter(QStringLiteral("Sami"), login::Rank::Member, QStringLiteral("sami-pw")));
    ASSERT_EQ(other->room()->RTBA, QStringLiteral("3"));

    ASSERT_TRUE(owner->clickSettings());
    ASSERT_TRUE(owner->manage().isVisible());
    owner->manage().btnSettings->click();
    admin::SettingsEditor *s = owner->manage().settingsEditor();
    s->PTab->setCurrentIndex(admin::SettingsEditor::Design);
    s->edtTitle->setText(QStringLiteral("Evening talk"));
    s->setSwatch(1, room::colourFromRgb(0x10, 0x20, 0x30));
    s->txtWelcome->setPlainText(QStringLiteral("Hello <friends>\nwelcome"));
    qsizetype from = other->received.size();
    s->btnApplyS->click();
    ASSERT_TRUE(waitUntil([&] { return other->got(QStringLiteral("**Design(Setting)**"), from); }, 10000));
    EXPECT_EQ(other->room()->lblTitle->text(), QStringLiteral("Evening talk"));
    EXPECT_EQ(room::htmlColour(*other->room()->look().backColour()), QStringLiteral("#102030"));
    EXPECT_EQ(other->room()->look().welcomeText(), QStringLiteral("Hello <friends>\r\nwelcome"));

    s->PTab->setCurrentIndex(admin::SettingsEditor::Voice);
    s->durations[3]->setText(QStringLiteral("77")); // super admins
    from = other->received.size();
    s->btnApplyS->click();
    ASSERT_TRUE(waitUntil([&] { return other->got(QStringLiteral("**Voice(Setting)**"), from); }, 10000));
    EXPECT_EQ(other->slot(27), QStringLiteral("77"));
    EXPECT_EQ(other->room()->userSide->se6->value(), 77); // Sami's own turn time

    // A super admin without the settings right forges the owner's line: the service
    // neither relays nor stores it (a plain relay passes it on, but stores nothing).
    const QString forged = admin::privateLine(3, service.roomText(), QStringLiteral("Sami"));
    const bool plain = ServiceFixture::plainRelay();
    if (!plain)
        other->room()->SendString(forged);
    const QString probe = admin::privateLine(1, service.roomText(), QStringLiteral("Boss"));
    from = owner->received.size();
    owner->room()->SendString(probe);
    ASSERT_TRUE(waitUntil([&] { return owner->got(QStringLiteral("**Private(Setting)**"), from); }, 10000));
    for (qsizetype i = from; i < owner->received.size(); ++i)
        EXPECT_FALSE(owner->received[i].contains(QStringLiteral("Sami"))) << owner->received[i].toStdString();
    EXPECT_EQ(owner->slot(37), QStringLiteral("1"));

    // A client that logs in afterwards reads the new values from the settings page.
    other.reset();
    Client later(service, QStringLiteral("DISK-LATER"));
    ASSERT_TRUE(later.enter(QStringLiteral("Visitor")));
    EXPECT_EQ(later.slot(21), QStringLiteral("Evening talk"));
    EXPECT_EQ(later.slot(27), QStringLiteral("77"));
    EXPECT_EQ(later.slot(37), QStringLiteral("1"));
    EXPECT_EQ(later.room()->lblTitle->text(), QStringLiteral("Evening talk"));
    EXPECT_EQ(room::htmlColour(*later.room()->look().backColour()), QStringLiteral("#102030"));
}

TEST_F(PanelEndToEnd, TheAccountPageIsNotForEveryone)
{
    ASSERT_TRUE(service.admin({"account", "add", service.roomText(), "Omar", "omar-pw", "1"}).ok());
    // The owner reads it (with the encoded password); a stranger's address is refused.
    ASSERT_TRUE(openAccounts());
    const int row = accountRow(QStringLiteral("Omar"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(owner->manage().fullModel().row(row)->type, QStringLiteral("1"));
    owner.reset(); // nobody with the right is in the room now
    Client visitor(service, QStringLiteral("DISK-V"));
    ASSERT_TRUE(visitor.enter(QStringLiteral("Guest1")));
    visitor.manage().pages().request(admin::kAccountsMarker, admin::kAccountsPath);
    ASSERT_TRUE(waitUntil([&] { return !visitor.manage().pages().isLoading(); }, 10000));
    EXPECT_EQ(visitor.manage().fullModel().count(), 0);
    EXPECT_FALSE(visitor.manage().listState().isEmpty());
}

} // namespace
