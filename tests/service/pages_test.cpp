// The two pages of a room, byte for byte, over real HTTP.
#include "servicetest.h"

#include <QDate>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace tarnelo::test {
namespace {

QString document(const QString &title, const QString &pre)
{
    // Wraps a page body in the fixed HTML shell that every served page must match byte for byte.
    // The title and the pre text go in unescaped, so callers pass text that is already in its
    // expected, escaped form.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><pre>" + pre +
           "</pre></body></html>\n";
}

// Uses the shared service fixture, which provides the running service, the admin tool, entering
// clients and page fetches.
class PagesTest : public ServiceTest {};

TEST_F(PagesTest, SettingsPageCarriesTheBlockOneSettingALine)
{
    const QString r = service.roomText();
    // Settings 0, 1, 14 and 22 are set through the admin tool. Between them they cover Arabic
    // text, the three HTML special characters, a colour, and markup containing a double space and
    // a line break.
    admin({"room", "set", r, "0", QStringLiteral("غرفة الأصدقاء")});
    admin({"room", "set", r, "1", "Friends <&> room"});
    admin({"room", "set", r, "14", "#C0DCC0"});
    admin({"room", "set", r, "22", "Hello  <b>%NAME%</b>\nsecond line"});
    // The client appends "/getsetting.php" to a base ending in "/".
    const WebPage page = fetchPage(service.webBase() + "/getsetting.php?room=" + r + "&time=121226Sat&name=Sami");
    // If the status is not 200 the test stops here, so the body comparison below never runs
    // against an error page.
    ASSERT_EQ(page.status, 200);

    // The page has 53 lines. Any line not filled in below stays empty, so the join puts 52
    // newlines between the two markers.
    QStringList lines;
    for (int i = 0; i < 53; ++i)
        lines << QString();
    const QDate today = QDate::currentDate();
    lines[0] = QStringLiteral("غرفة الأصدقاء");
    lines[1] = "Friends &lt;&amp;&gt; room"; // HTML of the text: the body text gives the text back
    lines[2] = "Tarnelo";
    lines[4] = "100";
    lines[5] = r;
    lines[6] = today.toString("dd/MM/yyyy");
    lines[7] = today.addYears(1).toString("dd/MM/yyyy");
    lines[8] = "100";
    lines[9] = "20";
    lines[10] = "10";
    lines[11] = "5";
    lines[14] = "$00C0DCC0";
    lines[15] = "$00FF870F";
    lines[16] = "$00FFB871";
    lines[17] = "$00643200";
    lines[18] = "$00A00000";
    lines[19] = "9";
    lines[20] = "0";
    // Each "<" becomes "&amp;lt;" because the text is escaped twice: "<" turns into "&lt;", and
    // that "&" then turns into "&amp;". The line break becomes "↕↕↕", the two spaces come back as
    // one, and %NAME% is left as it is even though the request names Sami.
    lines[22] = QStringLiteral("Hello &amp;lt;b&amp;gt;%NAME%&amp;lt;/b&amp;gt;↕↕↕second line");
    lines[23] = "0";
    lines[24] = "60";
    lines[25] = "120";
    lines[26] = "180";
    lines[27] = "240";
    lines[28] = "300";
    lines[29] = "0";
    lines[30] = "1";
    for (int i = 31; i <= 35; ++i)
        lines[i] = "1";
    lines[36] = "0";
    lines[37] = "0";
    lines[38] = "1";
    lines[39] = "1";
    lines[42] = "0";
    lines[44] = "0";
    // The 53 lines sit between the GET1GET and GET2GET markers inside the pre element of the
    // "settings" page.
    const QString expected = document("settings", "GET1GET" + lines.join('\n') + "GET2GET");
    // Both sides are compared as std::string so that a mismatch prints both full texts.
    EXPECT_EQ(QString::fromUtf8(page.body).toStdString(), expected.toStdString());
}

TEST_F(PagesTest, UsersPageHasOneRecordPerUserWithItsCurrentState)
{
    const QString r = service.roomText();
    // With a 45-second talk time, the turn's seconds left can only read 40 to 45 during the test,
    // which is the range the pattern below allows.
    admin({"room", "set", r, "25", "45"}); // members talk 45 s
    // Huda's account has rank 1 and badge 3; both values appear in her record.
    admin({"account", "add", r, "Huda", "hudapw", "1", "--badge", "3"});
    auto sami = enter("Sami");
    LoginFields hf = as("Huda");
    hf.roomPassword = "hudapw";
    hf.icon = "12";
    auto huda = enter(hf);
    // Huda raises her hand first and then sets her state to 2. Her record must then show status 2,
    // mic 1 and a running turn.
    huda->send(wire::LineBuilder("**Ma(1)**", wire::sfile).add("Huda").add(r).build());
    huda->send(wire::LineBuilder("**Change(State)**", wire::sfile).add("Huda").add(r).add("2").build());
    // The page is fetched only after Sami has received the state change, so the service has
    // handled both of Huda's lines by then.
    ASSERT_TRUE(sami->waitFor("**Change(State)**").has_value());

    const WebPage page = fetchPage(service.webBase() + "/getusers.php?room=" + r + "&time=121226Sat");
    ASSERT_EQ(page.status, 200);
    const QString body = QString::fromUtf8(page.body);
    // In the record the date appears URL-encoded, with each "/" written as %2F.
    const QString date = QDate::currentDate().toString("dd/MM/yyyy").replace("/", "%2F");
    // Builds one record of 26 fields. Each field is preceded by its own separator sf(i), and a
    // closing sf(26) ends the record.
    auto record = [&](const QString &name, const QString &icon, const QString &status, const QString &badge,
                      const QString &rank, const QString &privs, const QString &mic, const QString &turn) {
        // ADDRESS, MACHINE, BIOS and SECS are placeholders. They survive the escaping and are
        // swapped for regex parts afterwards.
        QStringList f{name,
                      "ADDRESS",
                      "MACHINE",
                      "BIOS",
                      date,
                      "SECS",
                      icon,
                      "",
                      "",
                      status,
                      badge,
                      rank,
                      privs,
                      mic,
                      "0",
                      "0",
                      "0",
                      "0",
                      "0",
                      "0",
                      "0",
                      "236",
                      QStringLiteral("غير%20معروف"),
                      "Unknown",
                      turn,
                      "PC"};
        QString out;
        for (int i = 0; i < f.size(); ++i)
            out += wire::sf(i) + f[i];
        return out + wire::sf(int(f.size()));
    };
    // Records come in the order the users entered. Sami, a guest, has fifteen "0" privileges,
    // while Huda's are fifteen spaces.
    const QString expected = document("users", record("Sami", "3", "0", "0", "0", "000000000000000", "0", "0") + "\n" +
                                                   record("Huda", "12", "2", "3", "1", "               ", "1", "TURN"));
    // The connected seconds and the turn's seconds left move with the clock.
    QString pattern = QRegularExpression::escape(expected);
    // SECS allows 0 to 10 seconds since login, and TURN allows the countdown from 45 to have gone
    // down by at most 5.
    pattern.replace("SECS", "([0-9]|10)").replace("TURN", "(4[0-5])");
    // Address, machine and BIOS serial are opaque values of their own form.
    pattern.replace("ADDRESS", "a[0-9A-F]{20}").replace("MACHINE", "m[0-9A-F]{20}").replace("BIOS", "b[0-9A-F]{20}");
    // The pattern is anchored at both ends, so the whole body must match. On failure both texts
    // are printed.
    EXPECT_TRUE(QRegularExpression("^" + pattern + "$").match(body).hasMatch()) << body.toStdString() << "\n---\n"
                                                                                << expected.toStdString();
}

TEST_F(PagesTest, UnknownPagesAndRoomsAreNotFound)
{
    // A session from this address is in place, so the 404s below come from the room or the page
    // and not from a missing session.
    auto sami = enter("Sami");
    // webBase() already ends in "/", so these URLs have a single slash, unlike the settings
    // fetches that add their own.
    EXPECT_EQ(fetchPage(service.webBase() + "getusers.php?room=1").status, 404);
    EXPECT_EQ(fetchPage(service.webBase() + "nothing.php?room=" + service.roomText()).status, 404);
    // The same address and page with the real room succeed, which rules out any other cause for
    // the two 404s above.
    EXPECT_EQ(fetchPage(service.webBase() + "getusers.php?room=" + service.roomText()).status, 200);
}

TEST_F(PagesTest, UsersPageOnlyForAnAddressWithASessionInTheRoom)
{
    const QString url = service.webBase() + "getusers.php?room=" + service.roomText();
    // Before anyone has entered, even the valid room gives 404.
    EXPECT_EQ(fetchPage(url).status, 404);
    EXPECT_EQ(fetchPage(service.webBase() + "getusers.php").status, 404);
    auto sami = enter("Sami");
    EXPECT_EQ(fetchPage(url).status, 200);
    // abort() drops the TCP connection without a goodbye, and reset() then destroys the client.
    sami->socket().abort();
    sami.reset();
    // Gone again once the service has seen the session end.
    EXPECT_TRUE(waitUntil([&] { return fetchPage(url).status == 404; }, 5000));
}

} // namespace
} // namespace tarnelo::test

namespace tarnelo::test {
namespace {

// Not a ServiceTest: it starts its own ServiceFixture with a certificate and key made for the
// test.
class HttpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary directory holds the key and certificate for the test's lifetime.
        ASSERT_TRUE(dir.isValid());
        const int rc =
            QProcess::execute("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                          "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                          dir.filePath("key.pem"), "-out", dir.filePath("cert.pem")});
        // QProcess::execute returns a nonzero value, or a negative one if openssl cannot be
        // started, so any failure to make the certificate stops the test here.
        ASSERT_EQ(rc, 0) << "openssl is needed to make a test certificate";
        ASSERT_TRUE(service.start({"--cert", dir.filePath("cert.pem"), "--key", dir.filePath("key.pem")}))
            << service.output().toStdString();
    }
    // Members are destroyed in reverse order, so the service fixture goes before the directory
    // holding its files.
    QTemporaryDir dir;
    ServiceFixture service;
};

TEST_F(HttpsTest, PagesAreServedOverTlsWithTheGivenCertificate)
{
    // With a certificate given, the service's web base switches to https on 127.0.0.1.
    ASSERT_TRUE(service.webBase().startsWith("https://127.0.0.1:")) << service.webBase().toStdString();
    QFile certFile(dir.filePath("cert.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replacing the CA list with just the test certificate makes the request trust this
    // certificate and no other.
    tls.setCaCertificates(QSslCertificate::fromData(certFile.readAll()));

    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(service.webBase() + "/getsetting.php?room=" + service.roomText() + "&time=1&name=x"));
    request.setSslConfiguration(tls);
    QNetworkReply *reply = nam.get(request);
    // Each reply gets up to 10000 ms to finish.
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    // GET1GET is the opening marker of the settings page.
    EXPECT_TRUE(reply->readAll().contains("GET1GET"));

    // Without trusting the certificate the page does not load.
    QNetworkAccessManager plain;
    // This manager keeps the default configuration, so the self-signed certificate is not trusted
    // and the request must fail.
    QNetworkReply *untrusted =
        plain.get(QNetworkRequest(QUrl(service.webBase() + "getusers.php?room=" + service.roomText())));
    ASSERT_TRUE(waitUntil([untrusted] { return untrusted->isFinished(); }, 10000));
    EXPECT_NE(untrusted->error(), QNetworkReply::NoError);
    reply->deleteLater();
    untrusted->deleteLater();
}

} // namespace
} // namespace tarnelo::test
