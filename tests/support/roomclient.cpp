/*
 * Builds client programs for end-to-end tests: testMachine() fakes a machine, testDeployment()
 * points a client at a ServiceFixture with short timers, and RoomClient starts a ClientApp in an
 * isolated home. The client's sound player, process end, end action and message box are swapped
 * for lambdas that fill RoomClient's public fields, which tests then inspect. enter() drives the
 * login window and waits on the entries counter.
 */
#include "roomclient.h"

#include "session/keystore.h"
#include "session/usersettings.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tarnelo::test {

HardwareInfo testMachine(const QString &disk)
{
    HardwareInfo hw;
    hw.diskSerial = disk;
    // Derived from the disk, so clients with different disks differ in both serials: "D1" gives
    // "BIOS-D1".
    hw.biosSerial = QStringLiteral("BIOS-") + disk;
    hw.computerName = QStringLiteral("e2e");
    return hw;
}

Deployment testDeployment(const ServiceFixture &service, int reconnectMs)
{
    Deployment d;
    d.chatHost = service.host();
    d.webBase = service.webBase();
    // Uploads and the site both go to the service's web port on the loopback address.
    d.uploadBase = QStringLiteral("http://127.0.0.1:%1").arg(service.webPort());
    d.site = d.uploadBase;
    d.keepAliveMs = 500;
    d.reconnectMs = reconnectMs;
    d.connectTimeoutMs = 3000;
    return d;
}

RoomClient::RoomClient(const ServiceFixture &service, const QString &disk, const QString &lang, int reconnectMs)
    : RoomClient(testDeployment(service, reconnectMs), service, disk, lang)
{
}

RoomClient::RoomClient(const Deployment &deployment, const ServiceFixture &service, const QString &disk,
                       const QString &lang, LanguageFrom from)
{
    // Written and synced before ClientApp exists, so the start finds the language as a returning
    // user's.
    if (from == LanguageFrom::Stored) {
        KeyStore store(settingsKeyPath());
        store.setValue(QStringLiteral("LANG"), lang);
        store.sync();
    }
    startup = std::make_unique<ClientApp>(deployment, home.path());
    EXPECT_TRUE(startup->start({QStringLiteral("tarnelo"), service.roomAddress()}, testMachine(disk)));
    // Login window sounds are dropped; only the session's sounds are recorded in `sounds`.
    login()->setSoundPlayer([](const QString &) {});
    session()->setSoundPlayer([this](const QString &file) { sounds << file; });
    session()->setProcessEnd([this] { ++ends; });
    login()->setEndAction([this] { ++ends; });
    entry()->setMessageBox([this](const QString &text) { messages << text; });
    QObject::connect(entry(), &RoomEntryWindow::entered, [this] { ++entries; });
    // Applied only after start() has made the windows.
    if (from == LanguageFrom::Applied)
        startup->applyLanguage(lang);
}

RoomClient::~RoomClient()
{
    // Each window is checked for null before it is used.
    if (soc())
        soc()->ClCon(false);
    if (room())
        room()->hide();
    login()->hide();
}

bool RoomClient::enter(const QString &name, login::Rank rank, const QString &roomPassword)
{
    // A snapshot, so a second enter() on the same client waits for a new entry, not the earlier
    // one.
    const int before = entries;
    login()->edtName->setText(name);
    login()->selectRank(rank);
    login()->edtPass->setText(roomPassword); // an account of the room logs in with the room's password box
    login()->btnLogin->click();
    // Needs both the entered signal and a visible room window, within 20 s.
    return waitUntil([&] { return entries > before && room()->isVisible(); }, 20000);
}

QString RoomClient::column(const QString &name, room::UserColumn c) const
{
    const int row = users().findRow(name);
    // An empty string when the user is not listed.
    return row < 0 ? QString() : users().text(row, c);
}

} // namespace tarnelo::test
