// The turn clock on the room window through a real tarnelo-service: a new turn shows
// its own time the moment it starts, not what was left of the turn before it.

#include "room/usersidepanel.h"
#include "roomclient.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

TEST(TurnClock, ANewTurnStartsFromItsOwnTime)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    service.admin({"room", "set", service.roomText(), "24", "40"}); // guests talk for 40 seconds
    RoomClient sami(service, "DISK-TC1");
    RoomClient huda(service, "DISK-TC2");
    ASSERT_TRUE(sami.enter("Sami"));
    ASSERT_TRUE(huda.enter("Huda"));
    QLabel *clock = huda.room()->userSide->lblTTime;

    // Sami's turn runs a few seconds on Huda's window, then he gives the microphone back.
    sami.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return huda.column("Sami", room::UserColumn::Mic) == "1"; }));
    ASSERT_TRUE(waitUntil([&] { return clock->text() == QLatin1String("00:38"); }, 5000)) << clock->text().toStdString();
    ASSERT_TRUE(waitUntil([&] { return sami.room()->userSide->btnTalk->isEnabled(); }));
    sami.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return huda.column("Sami", room::UserColumn::Mic) == "0"; }));

    // Huda's own turn: her clock reads 00:40 as soon as the service gives it to her.
    huda.room()->userSide->btnTalk->click();
    ASSERT_TRUE(waitUntil([&] { return huda.column("Huda", room::UserColumn::Mic) == "1"; }));
    EXPECT_EQ(clock->text(), QStringLiteral("00:40"));
    // And Sami's window, where the turn is somebody else's, too.
    ASSERT_TRUE(waitUntil([&] { return sami.column("Huda", room::UserColumn::Mic) == "1"; }));
    EXPECT_EQ(sami.room()->userSide->lblTTime->text(), QStringLiteral("00:40"));
}

} // namespace
