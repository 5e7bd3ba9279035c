// The real client start-up, login window, connection and dispatcher against a real
// tarnelo-service on 127.0.0.1. The room window is a recording stand-in whose room
// entry takes the user list page.

#include "dispatch/clientsession.h"
#include "room/alertwindows.h"
#include "session/machineid.h"
#include "app/clientapp.h"

#include "fakes.h"
#include "roomclient.h"
#include "servicefixture.h"
#include "testenv.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// One client program, as runClient builds it, without its event loop.
struct Client {
    Client(const ServiceFixture &service, const QString &lang, int reconnectMs = 200, int keepAliveMs = 300,
           const QString &webBase = {}, int pageTimeoutMs = 20000)
    {
        Deployment d;
        d.chatHost = service.host();
        d.webBase = webBase.isEmpty() ? service.webBase() : webBase;
        d.site = QStringLiteral("http://127.0.0.1:%1").arg(service.webPort());
        d.keepAliveMs = keepAliveMs;
        d.reconnectMs = reconnectMs;
        d.connectTimeoutMs = 3000;
        d.pageTimeoutMs = pageTimeoutMs;
        startup = std::make_unique<ClientApp>(d, home.path());
        const bool started =
            startup->start({QStringLiteral("tarnelo"), service.roomAddress()}, testMachine(QStringLiteral("E2E-DISK")));
        EXPECT_TRUE(started);
        login()->setSoundPlayer([](const QString &) {});
        login()->setEndAction([this] { ++ends; });
        startup->alerts()->setEndAction([this] {
            ++ends;
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        startup->session()->setProcessEnd([this] { ++ends; });
        startup->session()->attachRoom(&room);
        startup->session()->setRoomEntry([this](const QString &text) {
            usersPages << text;
            room.enter();
            login()->hide();
            soc()->tmr1.start();
        });
        startup->applyLanguage(lang);
    }
    ~Client()
    {
        if (soc())
            soc()->ClCon(false);
        login()->hide();
    }
    TfrmLogin *login() const { return startup->login(); }
    TfrmSoc *soc() const { return startup->soc(); }

    void logIn(const QString &name, TfrmLogin::Rank rank = TfrmLogin::Rank::Guest, const QString &roomPassword = {},
               const QString &namePassword = {})
    {
        login()->edtName->setText(name);
        login()->selectRank(rank);
        login()->edtPass->setText(roomPassword);
        login()->edtPass2->setText(namePassword);
        login()->btnLogin->click();
    }
    bool answered(int timeoutMs = 10000)
    {
        return waitUntil([&] { return login()->PnlError->isVisible() || !usersPages.isEmpty(); }, timeoutMs);
    }

    IsolatedHome home;
    FakeRoom room;
    std::unique_ptr<ClientApp> startup;
    QStringList usersPages;
    int ends = 0;
};

// Another user in the room, logged in over a bare socket.
struct OtherUser {
    OtherUser(const ServiceFixture &service, const QString &name, const QString &disk)
    {
        MachineIdentity id;
        id.HinfD = disk;
        id.MD5HACH = identifierDigest(disk);
        id.UUID = QStringLiteral("U-") + disk;
        socket.connectToHost(service.host(), service.controlPort());
        socket.waitForConnected(5000);
        const LoginFields fields{name, {}, {}, service.roomText(), 3};
        socket.write(wire::encodeLine(TfrmSoc::loginLine(fields, id, TfrmSoc::versionHash())));
        accepted = waitUntil([&] {
            received += socket.readAll();
            return received.contains("*MrROpE3*");
        });
    }
    QTcpSocket socket;
    QByteArray received;
    bool accepted = false;
};

struct Texts {
    const char *arTitle, *arDetail, *enTitle, *enDetail;
};

struct LoginCase {
    const char *what;
    std::function<void(ServiceFixture &)> prepare; // admin commands before the client starts
    std::function<void(ServiceFixture &, Client &)> act;
    Texts texts;
    bool endOnly; // only the end button remains
};

TEST(LoginEndToEnd, RefusalsReachThePanelWithTheirTexts)
{
    auto admin = [](ServiceFixture &s, QStringList args) {
        const auto r = s.admin(args);
        ASSERT_TRUE(r.ok()) << r.output.toStdString();
    };
    const std::vector<LoginCase> cases = {
        {"wrong room in the line",
         nullptr,
         [](ServiceFixture &s, Client &c) {
             c.login()->EDRoom->setText(QString::number(s.room() + 1));
             c.logIn(QStringLiteral("Ali"));
         },
         {"لا يمكنك الدخول", "هناك خطأ في الاسم او انك  تحاول الدخول الى الغرفة من اكثر من صفحة", "You can not login",
          "There is an error in the name or you are trying to enter the room of more than one page"},
         false},
        {"banned from the program",
         [&](ServiceFixture &s) {
             admin(s, {"ban", "add", "0", "name", "Ali"});
         },
         [](ServiceFixture &, Client &c) { c.logIn(QStringLiteral("Ali")); },
         {"محظور", "أنت محظور من استخدام هذا البرنامج", "Blocked", "You are prohibited from using this program"},
         true},
        {"banned in this room",
         [&](ServiceFixture &s) {
             admin(s, {"ban", "add", s.roomText(), "name", "Ali"});
         },
         [](ServiceFixture &, Client &c) { c.logIn(QStringLiteral("Ali")); },
         {"اتصال خاطئ", "انت محظور في هذه الغرفة", "Error connection..", "You are Blocked in this room"},
         true},
        {"registered name without its password",
         [&](ServiceFixture &s) {
             admin(s, {"name", "add", "Ali", "secret"});
         },
         [](ServiceFixture &, Client &c) { c.logIn(QStringLiteral("Ali")); },
         {"اتصال خاطئ", "هذا الاسم محمي ومسجل في السيرفر", "Error connection..",
          "This name is protected and registered in the server"},
         false},
        {"registered name with a wrong password",
         [&](ServiceFixture &s) {
             admin(s, {"name", "add", "Ali", "secret"});
         },
         [](ServiceFixture &, Client &c) {
             c.logIn(QStringLiteral("Ali"), TfrmLogin::Rank::Registered, {}, QStringLiteral("wrong"));
         },
         {"كلمة مرور خطأ", "يرجى ادخال كلمة مرور صحيحة", "Password the error", "Please enter a password correctly"},
         true},
        {"locked room",
         [&](ServiceFixture &s) {
             admin(s, {"room", "set", s.roomText(), "42", "1"});
             admin(s, {"room", "set", s.roomText(), "43", "مغلقة للصيانة"});
         },
         [](ServiceFixture &, Client &c) { c.logIn(QStringLiteral("Ali")); },
         {"الغرفة مقفلة", "مغلقة للصيانة", "Room locked", "مغلقة للصيانة"},
         true},
        {"full room",
         [&](ServiceFixture &s) {
             admin(s, {"room", "set", s.roomText(), "4", "1"});
         },
         [](ServiceFixture &s, Client &c) {
             auto other = std::make_shared<OtherUser>(s, QStringLiteral("Sara"), QStringLiteral("OTHER-DISK"));
             ASSERT_TRUE(other->accepted);
             c.logIn(QStringLiteral("Ali"));
             c.answered(); // keep the other user in until the answer is in
         },
         {"الغرفة ممتلئة", "", "Room is full", ""},
         true},
        {"name used from another machine",
         nullptr,
         [](ServiceFixture &s, Client &c) {
             auto other = std::make_shared<OtherUser>(s, QStringLiteral("Ali"), QStringLiteral("OTHER-DISK"));
             ASSERT_TRUE(other->accepted);
             c.logIn(QStringLiteral("Ali"));
             c.answered();
         },
         {"اتصال خاطئ", "هذا الاسم موجود في الغرفة", "Error connection..", "This name is in the room"},
         false},
        {"already in from this machine",
         nullptr,
         [](ServiceFixture &s, Client &c) {
             auto other = std::make_shared<OtherUser>(s, QStringLiteral("Ali"), c.soc()->identity.HinfD);
             ASSERT_TRUE(other->accepted);
             c.logIn(QStringLiteral("Ali"));
             c.answered();
         },
         {"اتصال خاطئ", "أنت موجود في هذه الغرفة", "Error connection..", "You are in this room"},
         true},
        {"old version",
         nullptr,
         [](ServiceFixture &, Client &c) {
             c.soc()->Virsun = QStringLiteral("00000000000000000000000000000000");
             c.logIn(QStringLiteral("Ali"));
         },
         {"اصدار جديد", "يتوفر اصدار جديد ,, هل ترغب بتحديث الاصدار الحالي؟", "New version",
          "New version is available ,, Do you want to update the current version?"},
         false},
    };

    for (const LoginCase &c : cases) {
        ServiceFixture service;
        ASSERT_TRUE(service.start()) << service.output().toStdString();
        if (c.prepare)
            c.prepare(service);
        for (const char *lang : {"1", "2"}) {
            SCOPED_TRACE(std::string(c.what) + " / language " + lang);
            Client client(service, QString::fromUtf8(lang));
            c.act(service, client);
            ASSERT_TRUE(client.answered()) << service.output().toStdString();
            EXPECT_TRUE(client.usersPages.isEmpty());
            const bool arabic = *lang == '1';
            EXPECT_EQ(client.login()->lblError->text(), QString::fromUtf8(arabic ? c.texts.arTitle : c.texts.enTitle));
            EXPECT_EQ(client.login()->lblError2->text(),
                      QString::fromUtf8(arabic ? c.texts.arDetail : c.texts.enDetail));
            EXPECT_EQ(client.login()->btnEnd->isVisibleTo(client.login()->PnlError), c.endOnly);
            EXPECT_TRUE(client.login()->isVisible());
            EXPECT_EQ(client.ends, 0);
        }
    }
}

TEST(LoginEndToEnd, BadNameComesBackCorrected)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Client client(service, QStringLiteral("2"));
    // The whitelist keeps these characters; the service still refuses a name that
    // holds a field marker and offers one without it.
    client.logIn(QStringLiteral("Ali*Sfile*0"));
    ASSERT_TRUE(client.answered());
    EXPECT_EQ(client.login()->lblError->text(), QStringLiteral("Error connection.."));
    EXPECT_EQ(client.login()->lblError2->text(),
              QStringLiteral("Server can not allow you to enter because the Error name"));
    EXPECT_NE(client.login()->edtName->text(), QStringLiteral("Ali*Sfile*0"));
    EXPECT_FALSE(client.login()->edtName->text().isEmpty());
}

TEST(LoginEndToEnd, AcceptedLoginFetchesBothPages)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    ASSERT_TRUE(service.admin({"room", "set", service.roomText(), "0", "غرفة الاختبار"}).ok());
    ASSERT_TRUE(service.admin({"room", "set", service.roomText(), "1", "Test room"}).ok());
    ASSERT_TRUE(service.admin({"room", "password", service.roomText(), "1", "members"}).ok());

    Client client(service, QStringLiteral("1"));
    client.logIn(QStringLiteral("علي"), TfrmLogin::Rank::Member, QStringLiteral("members"));
    ASSERT_TRUE(client.answered()) << service.output().toStdString();
    ASSERT_EQ(client.usersPages.size(), 1) << client.login()->lblError2->text().toStdString();
    EXPECT_EQ(client.soc()->TpS1, QStringLiteral("1"));
    EXPECT_EQ(client.soc()->TpS2.size(), 15);
    const QString page = client.usersPages.first();
    EXPECT_TRUE(page.contains(QStringLiteral("Sf(00)leعليSf(01)le"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QLatin1Char('<') + QStringLiteral("pre")));
    SettingsStore &settings = client.startup->session()->settings();
    ASSERT_TRUE(waitUntil([&] { return !settings.slot(0).isEmpty(); }));
    EXPECT_EQ(settings.slot(0), QStringLiteral("غرفة الاختبار"));
    EXPECT_EQ(settings.slot(1), QStringLiteral("Test room"));
    EXPECT_FALSE(client.login()->isVisible());

    // Keep-alives go out and are answered without changing anything.
    QStringList written;
    QObject::connect(client.soc(), &TfrmSoc::lineWritten, [&](const QString &l) { written << l; });
    ASSERT_TRUE(waitUntil([&] { return written.contains(QStringLiteral("**ChAck**<Mv(@)Mv>")); }));
    waitUntil([] { return false; }, 400);
    EXPECT_FALSE(client.room.panel);
}

TEST(LoginEndToEnd, APageThatCannotBeLoadedGivesTheWindowBackWithTheAddress)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    // A web server that takes every request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection())
            held << socket;
    });
    quint16 closed = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed = probe.serverPort();
    }
    struct Case {
        const char *name;
        QString lang;
        QString webBase;
        QStringList reasons; // either page may fail first: the reason of either
    };
    const Case cases[] = {
        {"pages missing",
         QStringLiteral("2"),
         service.webBase() + QStringLiteral("nowhere/"),
         {QStringLiteral("The server answered with error 404.")}},
        {"nothing listens",
         QStringLiteral("2"),
         QStringLiteral("http://127.0.0.1:%1/root/").arg(closed),
         {QStringLiteral("The connection was refused.")}},
        {"no answer",
         QStringLiteral("2"),
         QStringLiteral("http://127.0.0.1:%1/root/").arg(silent.serverPort()),
         {QStringLiteral("No answer came within 1 s.")}},
        {"nothing listens, Arabic",
         QStringLiteral("1"),
         QStringLiteral("http://127.0.0.1:%1/root/").arg(closed),
         {QStringLiteral("رُفض الاتصال.")}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A name of its own each round: the probe below holds the last one for a moment.
        const QString name = QStringLiteral("Ali") + QString::number(++round);
        const bool arabic = c.lang == QLatin1String("1");
        Client client(service, c.lang, 200, 300, c.webBase, 800);
        client.logIn(name);
        ASSERT_TRUE(client.answered());
        EXPECT_TRUE(client.usersPages.isEmpty());
        EXPECT_EQ(client.login()->lblError->text(),
                  arabic ? QStringLiteral("تعذر الدخول") : QStringLiteral("Could not enter the room"));
        const QString detail = client.login()->lblError2->text();
        const QStringList lines = detail.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << detail.toStdString();
        // Which page, at which address (without its query), and why.
        EXPECT_TRUE(lines[0].contains(c.webBase + QStringLiteral("/getusers.php")) ||
                    lines[0].contains(c.webBase + QStringLiteral("/getsetting.php")))
            << detail.toStdString();
        EXPECT_FALSE(lines[0].contains(QLatin1Char('?')));
        EXPECT_TRUE(c.reasons.contains(lines[1])) << detail.toStdString();
        EXPECT_TRUE(lines[2].contains(QStringLiteral("tarnelo.ini")));
        // The panel is tall enough for all of it.
        QLabel *label = client.login()->lblError2;
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        EXPECT_FALSE(client.soc()->ActCon); // the half-made session is closed
        ASSERT_TRUE(waitUntil([&] { return !client.login()->isWaiting(); }));
        // The user can try again at once: the service has let the name go.
        ASSERT_TRUE(waitUntil(
            [&] {
                OtherUser probe(service, name, QStringLiteral("OTHER-DISK"));
                return probe.accepted;
            },
            10000));
    }
    qDeleteAll(held);
}

TEST(LoginEndToEnd, ServiceRestartIsRidden)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Client client(service, QStringLiteral("2"));
    client.logIn(QStringLiteral("Ali"));
    ASSERT_TRUE(client.answered());
    ASSERT_EQ(client.usersPages.size(), 1);

    service.kill();
    ASSERT_TRUE(waitUntil([&] { return client.room.panel; }, 10000));
    EXPECT_FALSE(client.room.areaEnabled);
    ASSERT_TRUE(waitUntil([&] { return client.room.attempts.toInt() >= 2; }, 10000));
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return client.usersPages.size() == 2; }, 15000)) << service.output().toStdString();
    EXPECT_FALSE(client.room.panel);
    EXPECT_TRUE(client.room.areaEnabled);
    const int attempts = client.room.attempts.toInt();
    EXPECT_GE(attempts, 2);
    EXPECT_LT(attempts, 50);
    EXPECT_TRUE(client.usersPages.last().contains(QStringLiteral("Sf(00)leAliSf(01)le")));
    EXPECT_EQ(client.ends, 0);
}

TEST(LoginEndToEnd, FiftyFailedAttemptsEndWithTheFinalAlert)
{
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Client client(service, QStringLiteral("1"), /*reconnectMs=*/40, /*keepAliveMs=*/200);
    QObject::connect(client.startup->alerts(), &AlertWindows::alertShown,
                     [](TfrmAlert *alert) { QTimer::singleShot(50, alert, [alert] { alert->btnEnd->click(); }); });
    client.logIn(QStringLiteral("Ali"));
    ASSERT_TRUE(client.answered());
    ASSERT_EQ(client.usersPages.size(), 1);

    service.stop();
    ASSERT_TRUE(waitUntil([&] { return client.ends > 0; }, 30000)) << client.room.attempts.toStdString();
    EXPECT_EQ(client.room.attempts, QStringLiteral("50"));
    EXPECT_EQ(client.startup->alerts()->alertTitle(), QStringLiteral("تعذر الاتصال .."));
    EXPECT_EQ(client.startup->alerts()->alertTemplate().request().message,
              QStringLiteral("انتهت محاولات اعادة الاتصال سيتم اغلاق البرنامج"));
    EXPECT_EQ(client.startup->alerts()->alertTemplate().visibleIcon(), 5);
    EXPECT_EQ(client.usersPages.size(), 1);
}

TEST(LoginEndToEnd, CloseOrderEndsTheProcess)
{
    // The close order ends the program at once, whatever state the session is in.
    ServiceFixture service;
    ASSERT_TRUE(service.start()) << service.output().toStdString();
    Client client(service, QStringLiteral("2"));
    client.logIn(QStringLiteral("Ali"));
    ASSERT_TRUE(client.answered());
    client.startup->session()->dispatcher().handle(QStringLiteral("*SocClose*<Mv(@)Mv>"));
    EXPECT_EQ(client.ends, 1);
}

} // namespace
