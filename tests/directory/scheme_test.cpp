// The tarnelo: scheme as the directory registers it, in an isolated home folder.
#include "directory/favourites.h"
#include "directory/schemeregistration.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::directory;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// xdg-mime as a desktop-less session runs it, inside the isolated home.
QProcessEnvironment plainSession()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "MATE_DESKTOP_SESSION_ID", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    return env;
}

TEST(SchemeEntry, ExecArgumentsAreQuotedOnlyWhenNeeded)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("/opt/tarnelo/tarnelo"), QStringLiteral("/opt/tarnelo/tarnelo")},
        {QStringLiteral("/opt/my rooms/tarnelo"), QStringLiteral("\"/opt/my rooms/tarnelo\"")},
        {QStringLiteral("/opt/a$b/tarnelo"), QStringLiteral("\"/opt/a\\\\$b/tarnelo\"")},
        {QStringLiteral("/opt/a\"b/tarnelo"), QStringLiteral("\"/opt/a\\\\\"b/tarnelo\"")},
        {QStringLiteral("/opt/a\\b/tarnelo"), QStringLiteral("\"/opt/a\\\\\\\\b/tarnelo\"")},
        {QStringLiteral("/opt/100%/tarnelo"), QStringLiteral("/opt/100%%/tarnelo")},
        {QStringLiteral("/opt/new\nline/tarnelo"), QString()},
    };
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(execArgument(path), expected) << path.toStdString();
}

TEST(SchemeEntry, DefaultHandlerIsSetAndOtherEntriesKept)
{
    const QString before = QStringLiteral("[Default Applications]\n"
                                          "text/html=firefox.desktop\n"
                                          "x-scheme-handler/tarnelo=old.desktop\n"
                                          "\n"
                                          "[Removed Associations]\n"
                                          "image/png=gimp.desktop\n");
    const QString after =
        withDefaultHandler(before, QStringLiteral("x-scheme-handler/tarnelo"), QStringLiteral("tarnelo.desktop"));
    EXPECT_EQ(after, QStringLiteral("[Default Applications]\n"
                                    "text/html=firefox.desktop\n"
                                    "x-scheme-handler/tarnelo=tarnelo.desktop;\n"
                                    "\n"
                                    "[Removed Associations]\n"
                                    "image/png=gimp.desktop\n"
                                    "\n"
                                    "[Added Associations]\n"
                                    "x-scheme-handler/tarnelo=tarnelo.desktop;\n"));
    // Once written, writing again changes nothing.
    EXPECT_EQ(withDefaultHandler(after, QStringLiteral("x-scheme-handler/tarnelo"), QStringLiteral("tarnelo.desktop")),
              after);
    EXPECT_EQ(withDefaultHandler(QString(), QStringLiteral("x-scheme-handler/tarnelo"), QStringLiteral("t.desktop")),
              QStringLiteral("[Default Applications]\nx-scheme-handler/tarnelo=t.desktop;\n\n"
                             "[Added Associations]\nx-scheme-handler/tarnelo=t.desktop;\n"));
}

TEST(SchemeRegistrationTest, WritesTheEntryBesideTheProgramsAndFollowsThemWhenMoved)
{
    test::IsolatedHome home;
    writeText(home.configDir() + QStringLiteral("/mimeapps.list"), "[Default Applications]\ntext/plain=vim.desktop\n");
    QTemporaryDir first, second;

    SchemeRegistration result = registerUrlScheme(first.path());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.entryPath, home.dataDir() + QStringLiteral("/applications/tarnelo.desktop"));
    EXPECT_EQ(result.handlerPath, first.path() + QStringLiteral("/tarnelo"));
    const QString entry = readText(result.entryPath);
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + first.path() + QStringLiteral("/tarnelo %u\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=x-scheme-handler/tarnelo;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    const QString mimeapps = readText(home.configDir() + QStringLiteral("/mimeapps.list"));
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("text/plain=vim.desktop\n")));
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("x-scheme-handler/tarnelo=tarnelo.desktop;\n")));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {result.entryPath});
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }

    // The programs moved: the next start points the scheme at the new folder.
    result = registerUrlScheme(second.path());
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(readText(result.entryPath)
                    .contains(QStringLiteral("\nExec=") + second.path() + QStringLiteral("/tarnelo %u\n")));
    EXPECT_FALSE(readText(result.entryPath).contains(first.path()));
    EXPECT_EQ(readText(home.configDir() + QStringLiteral("/mimeapps.list"))
                  .count(QStringLiteral("x-scheme-handler/tarnelo=")),
              2);

    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    QProcess query;
    query.setProcessEnvironment(plainSession());
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/tarnelo")});
    ASSERT_TRUE(query.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), QStringLiteral("tarnelo.desktop"));
}

TEST(SchemeRegistrationTest, AFolderWithSpacesIsQuoted)
{
    test::IsolatedHome home;
    QTemporaryDir base;
    const QString folder = base.path() + QStringLiteral("/my rooms");
    QDir().mkpath(folder);
    const SchemeRegistration result = registerUrlScheme(folder);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(
        readText(result.entryPath).contains(QStringLiteral("\nExec=\"") + folder + QStringLiteral("/tarnelo\" %u\n")));
}

TEST(FavouritesFile, MissingFileIsEmptyAndSavingReplacesTheWholeFile)
{
    test::IsolatedHome home;
    const QString path = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    Favourites favourites(path);
    favourites.load();
    EXPECT_TRUE(favourites.numbers().isEmpty());

    favourites.append(QStringLiteral("7"));
    favourites.append(QStringLiteral("7"));
    favourites.append(QStringLiteral("12"));
    ASSERT_TRUE(favourites.save());
    EXPECT_EQ(readText(path), QStringLiteral("7\n7\n12\n"));
    favourites.removeAll(QStringLiteral("7"));
    ASSERT_TRUE(favourites.save());
    EXPECT_EQ(readText(path), QStringLiteral("12\n"));
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"fav.dat"}); // no leftovers

    // A folder where the file should be: nothing read, and saving fails without harm.
    Favourites blocked(home.dataDir());
    blocked.load();
    EXPECT_TRUE(blocked.numbers().isEmpty());
    blocked.append(QStringLiteral("1"));
    EXPECT_FALSE(blocked.save());
}

} // namespace
