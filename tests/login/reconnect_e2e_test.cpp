// Losing the service while in the room and getting back, with the real client windows
// against a real tarnelo-service; timers come from the client config's [timing] section.

#include "admin/changepassword.h"
#include "app/adminparts.h"
#include "room/alertwindows.h"
#include "room/roommenus.h"
#include "roomclient.h"
#include "session/deployment.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

using room::UserColumn;

// Keep-alive far off, so that only the closed connection itself can show the loss;
// quick reconnect ticks.
std::optional<Deployment> quickReconnect(const ServiceFixture &service, const QTemporaryDir &dir)
{
    const DeploymentResult read = readDeploymentFile(service.writeClientConfig(
        dir.path(), {QStringLiteral("keepalive_ms=3600000"), QStringLiteral("reconnect_ms=500"),
                     QStringLiteral("connect_timeout_ms=3000")}));
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    return read.deployment;
}

bool panelShown(const RoomClient &client)
{
    return client.room()->isReconnectPanelVisible();
}

// A running service with Ali in its room, on a client that reconnects quickly.
class ReconnectEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        deployment = quickReconnect(service, dir);
        ASSERT_TRUE(deployment);
        ali = std::make_unique<RoomClient>(*deployment, service, QStringLiteral("ALI-DISK"));
        ASSERT_TRUE(ali->enter(QStringLiteral("Ali")));
    }

    ServiceFixture service;
    QTemporaryDir dir;
    std::optional<Deployment> deployment;
    std::unique_ptr<RoomClient> ali;
};

TEST_F(ReconnectEndToEnd, AServiceThatGoesAwayShowsTheReconnectPanelAtOnce)
{
    RoomClient &ali = *this->ali;
    EXPECT_FALSE(panelShown(ali));

    service.kill();
    ASSERT_TRUE(waitUntil([&] { return panelShown(ali); }, 10000));
    EXPECT_FALSE(ali.room()->pnlMain->isEnabled());
    EXPECT_EQ(ali.users().count(), 0);

    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return ali.entries == 2; }, 20000)) << service.output().toStdString();
    EXPECT_FALSE(panelShown(ali));
    EXPECT_TRUE(ali.room()->pnlMain->isEnabled());
    EXPECT_TRUE(ali.lists(QStringLiteral("Ali")));
    EXPECT_EQ(ali.ends, 0);
}

TEST_F(ReconnectEndToEnd, MutedSpeakersAndTheOwnStatusSurviveAReconnect)
{
    RoomClient &ali = *this->ali;
    ali.room()->userSide->btnMute->click();
    ASSERT_TRUE(ali.room()->isSpeakerMuted());
    ali.room()->sendStatus(2); // Busy
    ASSERT_TRUE(
        waitUntil([&] { return ali.column(QStringLiteral("Ali"), UserColumn::IcState) == QStringLiteral("2"); }));

    service.kill();
    ASSERT_TRUE(waitUntil([&] { return panelShown(ali); }, 10000));
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return ali.entries == 2; }, 20000)) << service.output().toStdString();

    EXPECT_TRUE(ali.room()->userSide->btnMute->isChecked());
    ASSERT_TRUE(
        waitUntil([&] { return ali.column(QStringLiteral("Ali"), UserColumn::IcState) == QStringLiteral("2"); }));
    // The service knows both again: a newcomer's user list says so.
    RoomClient sara(*deployment, service, QStringLiteral("SARA-DISK"));
    ASSERT_TRUE(sara.enter(QStringLiteral("Sara")));
    EXPECT_EQ(sara.column(QStringLiteral("Ali"), UserColumn::IcState), QStringLiteral("2"));
    EXPECT_EQ(sara.column(QStringLiteral("Ali"), UserColumn::Mute), QStringLiteral("1"));
}

TEST_F(ReconnectEndToEnd, AKickedUserEndsBeforeTheClosedConnectionCouldReconnect)
{
    // The service sends the kick and the own leave, then closes: the leave ends the
    // program, so the close must not have started reconnecting before it.
    RoomClient &ali = *this->ali;
    ASSERT_TRUE(service
                    .admin({QStringLiteral("account"), QStringLiteral("add"), service.roomText(), QStringLiteral("Mod"),
                            QStringLiteral("modpw"), QStringLiteral("2")})
                    .ok());
    int losses = 0, lossesAtEnd = -1;
    QObject::connect(ali.soc(), &TfrmSoc::connectionLostRan, [&] { ++losses; });
    ali.session()->setProcessEnd([&] {
        ++ali.ends;
        lossesAtEnd = losses;
    });
    // The kick's alert is modal and its End button ends the program; the user presses it.
    ali.startup->alerts()->setEndAction([&] {
        ++ali.ends;
        lossesAtEnd = losses;
    });
    QObject::connect(ali.startup->alerts(), &AlertWindows::alertShown,
                     [](TfrmAlert *alert) { QTimer::singleShot(50, alert, [alert] { alert->btnEnd->click(); }); });
    RoomClient mod(*deployment, service, QStringLiteral("MOD-DISK"));
    ASSERT_TRUE(mod.enter(QStringLiteral("Mod"), login::Rank::Member, QStringLiteral("modpw")));

    mod.soc()->SendString(wire::LineBuilder(QStringLiteral("**kickout(00)**"), wire::sfile2)
                              .add(QStringLiteral("Ali"))
                              .add(ali.soc()->identity.HinfD)
                              .add(QStringLiteral("cpu"))
                              .add(service.roomText())
                              .add(QStringLiteral("Mod"))
                              .add(mod.soc()->identity.HinfD)
                              .build());
    ASSERT_TRUE(waitUntil([&] { return ali.ends > 0; }, 10000));
    EXPECT_EQ(lossesAtEnd, 0);
}

// The own password changed in the room is the one the next reconnect logs in with, and
// the language chosen in the room is kept in the per-user settings at once.
TEST_F(ReconnectEndToEnd, AReconnectAfterAPasswordChangeUsesTheNewPasswordAndKeepsTheLanguage)
{
    ASSERT_TRUE(service.admin({"account", "add", service.roomText(), "Nour", "nourpw1", "2"}).ok());
    RoomClient nour(*deployment, service, QStringLiteral("NOUR-DISK"));
    ASSERT_TRUE(nour.enter(QStringLiteral("Nour"), login::Rank::Member, QStringLiteral("nourpw1")));
    nour.room()->menus->LG1->trigger();
    const QSettings stored(nour.home.configDir() + QStringLiteral("/tarnelo/Software_tarnelo.ini"),
                           QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("LANG")).toString(), QStringLiteral("1"));

    admin::TfrmChangePW *dialog = nour.startup->admin()->changePassword();
    nour.room()->menus->mnuChangePW->trigger();
    dialog->txtcPass->setText(QStringLiteral("nourpw1"));
    dialog->txtnPass->setText(QStringLiteral("nourpw2"));
    dialog->txtnPass2->setText(QStringLiteral("nourpw2"));
    dialog->btnOK->click();
    ASSERT_TRUE(waitUntil([&] { return nour.login()->edtPass->text() == QStringLiteral("nourpw2"); }));

    service.kill();
    ASSERT_TRUE(waitUntil([&] { return panelShown(nour); }, 10000));
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return nour.entries == 2; }, 20000)) << nour.login()->lblError2->text().toStdString();
    EXPECT_EQ(nour.ends, 0);
    EXPECT_EQ(nour.room()->menuLanguage(), QStringLiteral("1"));
}

} // namespace
