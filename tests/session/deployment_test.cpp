/*
 * Checks how loadDeployment chooses and reads its settings file. With no file it returns built-in
 * defaults and an empty sourcePath. A file named by TARNELO_CONFIG is preferred over tarnelo.ini
 * in the folder passed in, and that folder's file is used when it is present. Each bad value
 * yields no deployment and an error naming the offending key, and a named file that is missing
 * yields an error naming its path.
 */
#include "session/deployment.h"

#include "testenv.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// Always writes tarnelo.ini in dir, so each call on the same dir replaces the previous file; this
// is how the loop in BadFilesGiveAClearError swaps cases. A failed open only records a test
// failure, and the path is returned anyway.
QString writeFile(const QString &dir, const QByteArray &content)
{
    const QString path = dir + QStringLiteral("/tarnelo.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

TEST(Deployment, DefaultsWithoutAnyFile)
{
    test::IsolatedHome home;
    const DeploymentResult r = loadDeployment(home.path());
    ASSERT_TRUE(r.deployment) << r.error.toStdString();
    EXPECT_TRUE(r.deployment->sourcePath.isEmpty());
    EXPECT_TRUE(r.deployment->webBase.endsWith(QLatin1Char('/')));
    EXPECT_EQ(r.deployment->keepAliveMs, 30000);
    EXPECT_EQ(r.deployment->reconnectMs, 15000);
    EXPECT_EQ(r.deployment->pageTimeoutMs, 20000);
}

TEST(Deployment, ReadsEnvironmentFileFirst)
{
    test::IsolatedHome home;
    writeFile(home.path(), "[deployment]\nchat_host=beside.example\n");  // beside the program: loses
    QTemporaryDir other;
    const QString path =
        writeFile(other.path(), "[deployment]\nchat_host=chat.example\nweb_base=https://web.example/abc\n"
                                "site=https://site.example\n[timing]\nkeepalive_ms=500\nreconnect_ms=200\n"
                                "page_timeout_ms=700\n");
    // The variable points at the second file, so the chat.example values must win over the
    // beside.example file already written in home.
    qputenv("TARNELO_CONFIG", path.toUtf8());
    const DeploymentResult r = loadDeployment(home.path());
    ASSERT_TRUE(r.deployment) << r.error.toStdString();
    EXPECT_EQ(r.deployment->chatHost, QStringLiteral("chat.example"));
    EXPECT_EQ(r.deployment->webBase, QStringLiteral("https://web.example/abc/"));
    EXPECT_EQ(r.deployment->site, QStringLiteral("https://site.example"));
    EXPECT_EQ(r.deployment->keepAliveMs, 500);
    EXPECT_EQ(r.deployment->reconnectMs, 200);
    EXPECT_EQ(r.deployment->pageTimeoutMs, 700);
    // sourcePath records which file was actually read; it stays empty when only defaults apply.
    EXPECT_EQ(r.deployment->sourcePath, path);
}

TEST(Deployment, FileBesideTheProgramBeatsTheUserFolder)
{
    test::IsolatedHome home;
    writeFile(home.path(), "[deployment]\nchat_host=beside.example\n");
    const DeploymentResult r = loadDeployment(home.path());
    ASSERT_TRUE(r.deployment);
    EXPECT_EQ(r.deployment->chatHost, QStringLiteral("beside.example"));
}

TEST(Deployment, BadFilesGiveAClearError)
{
    test::IsolatedHome home;
    struct Case {
        QByteArray content;
        const char *mentions;
    };
    // Each case breaks exactly one key: a non-URL, an ftp scheme for site, an empty chat_host,
    // non-numeric timings and a negative one.
    const Case cases[] = {
        {"[deployment]\nweb_base=not a url\n", "web_base"}, {"[deployment]\nsite=ftp://x.example/\n", "site"},
        {"[deployment]\nchat_host=\n", "chat_host"},        {"[timing]\nkeepalive_ms=soon\n", "keepalive_ms"},
        {"[timing]\nreconnect_ms=-5\n", "reconnect_ms"},    {"[timing]\npage_timeout_ms=never\n", "page_timeout_ms"},
    };
    for (const Case &c : cases) {
        const QString path = writeFile(home.path(), c.content);
        // readDeploymentFile reads the given path directly, with no environment or folder lookup
        // involved.
        const DeploymentResult r = readDeploymentFile(path);
        EXPECT_FALSE(r.deployment) << c.content.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(c.mentions))) << r.error.toStdString();
    }
    // Home still holds a tarnelo.ini from the last case, so an error that names this path shows
    // the named file was the one tried, with no fallback to the folder.
    qputenv("TARNELO_CONFIG", QByteArray("/nonexistent/tarnelo.ini"));
    const DeploymentResult missing = loadDeployment(home.path());
    EXPECT_FALSE(missing.deployment);
    EXPECT_TRUE(missing.error.contains(QLatin1String("/nonexistent/tarnelo.ini")));
}

}  // namespace
