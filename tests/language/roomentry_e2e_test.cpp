// The room window speaks the language in force from the moment the room is entered, for
// a new user and for one with a stored language, and keeps it through a language switch
// and a reconnect; against a real tarnelo-service.

#include "room/chatsidepanel.h"
#include "room/roommenus.h"
#include "room/roomstatusbar.h"
#include "room/usersidepanel.h"
#include "languagecheck.h"
#include "roomclient.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

class RoomEntryLanguage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service.start()) << service.output().toStdString(); }

    QString arabicName() const { return QStringLiteral("غرفة ") + service.roomText(); }
    QString englishName() const { return QStringLiteral("Room ") + service.roomText(); }

    // The whole window in one language. Both titles carry the room's first name (its
    // own name, like a user's, whatever the interface); the status bar names the room
    // in the interface's language.
    void expectRoomIn(RoomClient &client, bool arabic)
    {
        TfrmMain *room = client.room();
        const QString name = arabicName();
        EXPECT_TRUE(waitUntil([&] { return room->windowTitle() == name; }))
            << room->windowTitle().toStdString();
        EXPECT_EQ(room->lblTitle->text(), name);
        // The frame's title ends with the program's title, which names the room as well.
        EXPECT_TRUE(waitUntil([&] { return QGuiApplication::applicationDisplayName() == name; }))
            << QGuiApplication::applicationDisplayName().toStdString();
        EXPECT_TRUE(room->statusBar->btnRoomName->text().endsWith(arabic ? arabicName() : englishName()))
            << room->statusBar->btnRoomName->text().toStdString();
        EXPECT_EQ(room->userSide->btnTalk->text(), arabic ? QStringLiteral("تحدث") : QStringLiteral("Talk"));
        EXPECT_EQ(room->chatSide->PTab->tabText(0), arabic ? QStringLiteral("الجميع") : QStringLiteral("All"));
        EXPECT_EQ(room->menuLanguage(), arabic ? QStringLiteral("1") : QStringLiteral("2"));
        EXPECT_EQ(room->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        LanguageOptions options;
        // The language entries name their language in it; the device lists hold the
        // system's names.
        options.skip = {QStringLiteral("LG1"), QStringLiteral("LG2"), QStringLiteral("cbb1"), QStringLiteral("cbb2")};
        options.names = {QStringLiteral("Ali"), arabicName()};
        options.checkFit = false;
        expectOneLanguage(room, arabic, options);
    }

    ServiceFixture service;
};

TEST_F(RoomEntryLanguage, ANewUserEntersInEnglishAndKeepsEachLanguageThroughAReconnect)
{
    RoomClient ali(service, QStringLiteral("ALI-DISK"), QString()); // nothing stored, no button pressed
    ASSERT_FALSE(ali.login()->PLNG->isHidden());
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali")));
    {
        SCOPED_TRACE("English on entry");
        expectRoomIn(ali, false);
    }
    ali.room()->menus->LG1->trigger();
    {
        SCOPED_TRACE("Arabic from the menu");
        expectRoomIn(ali, true);
    }

    service.kill();
    ASSERT_TRUE(waitUntil([&] { return ali.room()->isReconnectPanelVisible(); }, 10000));
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return ali.entries == 2; }, 20000)) << service.output().toStdString();
    {
        SCOPED_TRACE("Arabic after the reconnect");
        expectRoomIn(ali, true);
    }
    ali.room()->menus->LG2->trigger();
    {
        SCOPED_TRACE("English from the menu");
        expectRoomIn(ali, false);
    }
}

TEST_F(RoomEntryLanguage, ANewUserWhoChoosesArabicEntersInArabic)
{
    RoomClient ali(service, QStringLiteral("ALI-DISK"), QString());
    auto *arabic = ali.login()->findChild<QPushButton *>(QStringLiteral("btnLang1"));
    ASSERT_TRUE(arabic);
    arabic->click();
    ASSERT_TRUE(ali.enter(QStringLiteral("Ali")));
    expectRoomIn(ali, true);
}

TEST_F(RoomEntryLanguage, AStoredLanguageHoldsFromTheEntry)
{
    for (const char *code : {"1", "2"}) {
        SCOPED_TRACE(code);
        RoomClient ali(testDeployment(service), service, QStringLiteral("ALI-DISK-") + QLatin1String(code),
                       QString::fromLatin1(code), LanguageFrom::Stored);
        ASSERT_TRUE(ali.enter(QStringLiteral("Ali") + QLatin1String(code)));
        expectRoomIn(ali, QLatin1String(code) == QLatin1String("1"));
    }
}

} // namespace
