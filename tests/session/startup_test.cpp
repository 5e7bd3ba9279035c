/*
 * Drives `ClientApp::start` with an argument list and made-up hardware details, with no server
 * behind it. A bad room address makes `start` open a modal error box in the stored language and
 * return false. A zero-delay timer queued before `start` reads the box and dismisses it from
 * inside the box's own event loop. A good address fills the login window and leaves the connection
 * state idle. Closing the login window stores the nickname, which a second `ClientApp` on the same
 * home then reads back. The language buttons write their choice to the settings store immediately.
 */
#include "session/keystore.h"
#include "session/roomaddress.h"
#include "app/clientapp.h"

#include "testenv.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// The room address is the second argument; the third is extra and must not change the result.
QStringList args(const QString &address) { return {QStringLiteral("tarnelo"), address, QStringLiteral("ignored")}; }

HardwareInfo someMachine()
{
    HardwareInfo hw;
    hw.diskSerial = QStringLiteral("ABC");
    // The placeholder BIOS text counts as no serial, so `UUID` is expected to equal `Securty`
    // later.
    hw.biosSerial = QStringLiteral("To Be Filled By O.E.M.");
    hw.computerName = QStringLiteral("desk");
    return hw;
}

TEST(Startup, BadAddressShowsTheErrorBoxAndStops)
{
    const QString example = QStringLiteral("tarnelo:Room_11Room_215001Room_3");
    struct Case {
        const char *name;
        QString storedLang; // empty: no earlier run
        bool arabic;
    };
    const Case cases[] = {
        {"first run", QString(), false},
        {"English", QStringLiteral("2"), false},
        {"Arabic", QStringLiteral("1"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::IsolatedHome home;
        // Simulates an earlier run by storing `LANG` before `start`; `sync` is needed so that the
        // `KeyStore` opened by `ClientApp` sees the value.
        if (!c.storedLang.isEmpty()) {
            KeyStore store(settingsKeyPath());
            store.setValue(QStringLiteral("LANG"), c.storedLang);
            ASSERT_TRUE(store.sync());
        }
        // An empty argument and an address missing `Room_3` must both be refused.
        for (const QString &bad : {QString(), QStringLiteral("tarnelo:Room_1117Room_215003")}) {
            QString shown;
            Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
            QString okText;
            // Queued before `start`, this fires only once the box's nested event loop runs; it
            // records the text, direction and OK label, then accepts the box so that `start` can
            // return instead of waiting for a click.
            QTimer::singleShot(0, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    shown = box->text();
                    direction = box->layoutDirection();
                    okText = box->button(QMessageBox::Ok)->text();
                    box->accept();
                }
            });
            ClientApp startup(Deployment{}, home.path());
            EXPECT_FALSE(startup.start(args(bad), someMachine()));
            // With no stored language the box must use the English text, code "2".
            EXPECT_EQ(shown, badAddressText(c.arabic ? QStringLiteral("1") : QStringLiteral("2")));
            // The error as it always read, then where rooms come from: the directory
            // by its name and program, and an address to copy.
            EXPECT_TRUE(shown.contains(QStringLiteral("Tarnelo_RoomList")));
            EXPECT_TRUE(shown.endsWith(example));
            if (c.arabic) {
                // Arabic lines are separated by single CRs, and the box must be laid out right to
                // left.
                EXPECT_TRUE(shown.startsWith(QStringLiteral("خطأ\rيرجى استخدام رابط غرفة صالح\r\r")));
                EXPECT_TRUE(shown.contains(QStringLiteral("«غرف Tarnelo»")));
                EXPECT_FALSE(shown.contains(QStringLiteral("Please")));
                EXPECT_EQ(direction, Qt::RightToLeft);
                EXPECT_EQ(okText, QStringLiteral("موافق"));
            } else {
                EXPECT_TRUE(shown.startsWith(kBadAddressText + QStringLiteral("\r\r")));
                EXPECT_TRUE(shown.startsWith(QStringLiteral("Error\rPlease use valid room URL")));
                EXPECT_TRUE(shown.contains(QStringLiteral("\"Tarnelo Rooms\"")));
                EXPECT_EQ(direction, Qt::LeftToRight);
                // The `&` mnemonic marker is stripped before comparing the English OK label.
                EXPECT_EQ(okText.remove(QLatin1Char('&')), QStringLiteral("OK"));
            }
        }
    }
}

TEST(Startup, FirstRunThenSecondRun)
{
    test::IsolatedHome home;
    {
        ClientApp startup(Deployment{}, home.path());
        // A trailing slash after `Room_3` is accepted.
        ASSERT_TRUE(startup.start(args(QStringLiteral("tarnelo:Room_1117Room_215003Room_3/")), someMachine()));
        TfrmLogin *login = startup.login();
        EXPECT_EQ(login->EDRoom->text(), QStringLiteral("117"));
        EXPECT_EQ(login->EDPort->text(), QStringLiteral("15003"));
        // On a first run the language is "2", and the language panel `PLNG` is shown at y 90 for
        // the user to choose.
        EXPECT_EQ(login->Lang, QStringLiteral("2"));
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(login->PLNG->isVisible());
        EXPECT_EQ(login->PLNG->y(), 90);
        EXPECT_EQ(login->rank(), TfrmLogin::Rank::Guest);
        EXPECT_EQ(login->nameReg, QStringLiteral("tarnelo"));

        TfrmSoc *soc = startup.soc();
        EXPECT_FALSE(soc->ActCon);
        EXPECT_FALSE(soc->ReConnect);
        EXPECT_FALSE(soc->WavIn);
        EXPECT_FALSE(soc->WavOt);
        EXPECT_EQ(soc->Virsun, QStringLiteral("7f3e9a1c5b2d8e40f6a2c71d9e3b5a84"));
        EXPECT_EQ(TfrmSoc::clientTag(), QStringLiteral("TARNELO"));
        // `tmr7` is already running at 15 s, while `tmr1` is set to 30 s but not started.
        EXPECT_TRUE(soc->tmr7.isActive());
        EXPECT_EQ(soc->tmr7.interval(), 15000);
        EXPECT_FALSE(soc->tmr1.isActive());
        EXPECT_EQ(soc->tmr1.interval(), 30000);
        EXPECT_TRUE(soc->alert.endsWith(QStringLiteral("ua/alert.png")));
        EXPECT_EQ(soc->identity.HinfD, QStringLiteral("ABC"));
        EXPECT_EQ(soc->identity.MD5HACH, QStringLiteral("e41086730cd262ee772fe8aa74b87fc9"));
        // Follows from the placeholder BIOS serial in `someMachine`.
        EXPECT_EQ(soc->identity.UUID, soc->identity.Securty);
        EXPECT_EQ(soc->cbb1, login->IpAddr);

        login->edtName->setText(QStringLiteral("Ali"));
        // Closing the login window triggers the settings write that the second block relies on.
        login->close();  // program end writes the settings
    }
    {
        ClientApp startup(Deployment{}, home.path());
        ASSERT_TRUE(startup.start(args(QStringLiteral("Room_11Room_22Room_3")), someMachine()));
        // Now that a language is stored, the panel stays hidden and the nickname typed in the
        // first run is restored.
        EXPECT_FALSE(startup.login()->PLNG->isVisible());
        EXPECT_EQ(startup.login()->Lang, QStringLiteral("2"));
        EXPECT_EQ(startup.login()->edtName->text(), QStringLiteral("Ali"));
        startup.login()->hide();
    }
}

TEST(Startup, LanguageButtonStoresTheChoiceAtOnce)
{
    test::IsolatedHome home;
    ClientApp startup(Deployment{}, home.path());
    ASSERT_TRUE(startup.start(args(QStringLiteral("Room_11Room_22Room_3")), someMachine()));
    auto *arabic = startup.login()->PLNG->findChild<QPushButton *>(QStringLiteral("btnLang1"));
    ASSERT_NE(arabic, nullptr);
    // `btnLang1` selects code "1"; the check that follows uses a fresh `KeyStore`, to prove the
    // choice reached storage without the window being closed.
    arabic->click();
    EXPECT_EQ(startup.login()->Lang, QStringLiteral("1"));
    EXPECT_FALSE(startup.login()->PLNG->isVisible());
    EXPECT_EQ(KeyStore(settingsKeyPath()).value(QStringLiteral("LANG")), QStringLiteral("1"));
    // `btnLang3` is disabled.
    EXPECT_FALSE(startup.login()->PLNG->findChild<QPushButton *>(QStringLiteral("btnLang3"))->isEnabled());
    startup.login()->hide();
}

}  // namespace
