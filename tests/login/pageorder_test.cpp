// A login fetches the settings page and the user list page at once. The room must be
// entered with the room's settings whichever page the network delivers first, and
// still be entered when the settings page fails (a room entered again keeps its
// settings; at login the session ends the attempt on the failure signal instead).

#include "session/loginpages.h"
#include "session/settingsstore.h"

#include "testenv.h"

#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// An HTTP server on 127.0.0.1 that keeps every request waiting until the test
// answers it, so that the test decides the order in which pages arrive.
class HeldPages {
public:
    HeldPages()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray target = buffer->left(buffer->indexOf("\r\n")).split(' ').value(1);
                    m_waiting.insert(QString::fromLatin1(target.left(target.indexOf('?'))), socket);
                });
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    bool waiting(const QString &path) const { return m_waiting.value(path) != nullptr; }

    // Answers the request for `path` with a page, or with a server error.
    void answer(const QString &path, const QByteArray &body, int status = 200)
    {
        QPointer<QTcpSocket> socket = m_waiting.take(path);
        ASSERT_TRUE(socket) << path.toStdString();
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " X\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    QHash<QString, QPointer<QTcpSocket>> m_waiting;
};

const QString kSettingsPath = QStringLiteral("/getsetting.php");
const QString kUsersPath = QStringLiteral("/getusers.php");

QByteArray settingsPage()
{
    QStringList lines;
    for (int i = 0; i < 45; ++i)
        lines << QString();
    lines[0] = QStringLiteral("غرفة");
    lines[1] = QStringLiteral("Lounge");
    lines[20] = QStringLiteral("1");
    lines[22] = QStringLiteral("Hello\u2195\u2195\u2195World");
    return (QStringLiteral("<html><body><pre>GET1GET") + lines.join(QLatin1Char('\n')) +
            QStringLiteral("GET2GET</pre></body></html>"))
        .toUtf8();
}

TEST(LoginPages, TheRoomIsEnteredWithItsSettingsWhicheverPageComesFirst)
{
    struct Case {
        const char *name;
        bool usersFirst;
        bool settingsFail;
    };
    const Case cases[] = {
        {"settings first", false, false},
        {"users first", true, false},
        {"users first, settings fail", true, true},
        {"settings fail first", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldPages server;
        SettingsStore store;
        LoginPages pages(&store);
        struct Entered {
            QString users, chatStyle, welcome, englishName;
        };
        QList<Entered> entered;
        pages.setUsersHook([&](const QString &text) {
            entered.append({text, store.slot(20), store.slot(22), store.slot(1)});
        });
        QList<std::pair<login::LoginPage, PageFailure>> failures;
        QObject::connect(&pages, &LoginPages::pageFailed, [&](login::LoginPage page, const PageFailure &f) {
            failures.append({page, f});
        });

        pages.requestSettings(server.base(), QStringLiteral("7"), QStringLiteral("Ali"));
        pages.requestUsers(server.base(), QStringLiteral("7"));
        ASSERT_TRUE(waitUntil([&] { return server.waiting(kSettingsPath) && server.waiting(kUsersPath); }));

        auto answerSettings = [&] {
            if (c.settingsFail)
                server.answer(kSettingsPath, "gone", 500);
            else
                server.answer(kSettingsPath, settingsPage());
        };
        if (c.usersFirst) {
            server.answer(kUsersPath, "Sf(00)leAliSf(01)le");
            ASSERT_TRUE(waitUntil([&] { return !pages.lastUsersText().isEmpty(); }));
            EXPECT_TRUE(entered.isEmpty()); // the settings page is still on its way
            answerSettings();
        } else {
            answerSettings();
            ASSERT_TRUE(waitUntil([&] { return !pages.wb1().isLoading(); }));
            EXPECT_TRUE(entered.isEmpty());
            server.answer(kUsersPath, "Sf(00)leAliSf(01)le");
        }
        ASSERT_TRUE(waitUntil([&] { return !entered.isEmpty(); }));
        waitUntil([] { return false; }, 50); // nothing more follows
        ASSERT_EQ(entered.size(), 1);
        EXPECT_EQ(entered[0].users, QStringLiteral("Sf(00)leAliSf(01)le"));
        if (c.settingsFail) {
            // Said once, naming the page and the server's answer.
            ASSERT_EQ(failures.size(), 1);
            EXPECT_EQ(failures[0].first, login::LoginPage::Settings);
            EXPECT_EQ(failures[0].second.kind, PageFailure::Kind::HttpError);
            EXPECT_EQ(failures[0].second.status, 500);
            EXPECT_TRUE(failures[0].second.url.path().endsWith(kSettingsPath));
            EXPECT_TRUE(entered[0].chatStyle.isEmpty());
            EXPECT_TRUE(entered[0].welcome.isEmpty());
        } else {
            EXPECT_EQ(entered[0].chatStyle, QStringLiteral("1"));
            EXPECT_EQ(entered[0].welcome, QStringLiteral("Hello\u2195\u2195\u2195World"));
            EXPECT_EQ(entered[0].englishName, QStringLiteral("Lounge"));
            EXPECT_TRUE(failures.isEmpty());
        }
    }
}

TEST(LoginPages, AUsersPageOfAnEarlierLoginIsNotEnteredLater)
{
    // A reconnect asks for both pages again: a user list that was waiting for the old
    // settings page is replaced by the new one.
    HeldPages server;
    SettingsStore store;
    LoginPages pages(&store);
    QStringList entered;
    pages.setUsersHook([&](const QString &text) { entered << text; });
    pages.requestSettings(server.base(), QStringLiteral("7"), QStringLiteral("Ali"));
    pages.requestUsers(server.base(), QStringLiteral("7"));
    ASSERT_TRUE(waitUntil([&] { return server.waiting(kSettingsPath) && server.waiting(kUsersPath); }));
    server.answer(kUsersPath, "old");
    ASSERT_TRUE(waitUntil([&] { return pages.lastUsersText() == QLatin1String("old"); }));

    pages.requestUsers(server.base(), QStringLiteral("7"));
    ASSERT_TRUE(waitUntil([&] { return server.waiting(kUsersPath); }));
    server.answer(kSettingsPath, settingsPage());
    ASSERT_TRUE(waitUntil([&] { return !pages.wb1().isLoading(); }));
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(entered.isEmpty());
    server.answer(kUsersPath, "new");
    ASSERT_TRUE(waitUntil([&] { return !entered.isEmpty(); }));
    EXPECT_EQ(entered, QStringList{QStringLiteral("new")});
}

} // namespace
