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

// A file that cannot be opened reads as an empty QString, so the checks below treat a missing file
// and an empty file alike.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeText(const QString &path, const QByteArray &text)
{
    // Parent folders are made first, so an entry or mimeapps.list can be written into a fresh
    // home; a failed ASSERT in this void helper returns only from the helper, and the calling test
    // goes on.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// xdg-mime as a desktop-less session runs it, inside the isolated home.
QProcessEnvironment plainSession()
{
    // Starts from this process's environment, which carries the isolated home, and drops the
    // variables a desktop session is recognised by, so xdg-mime finds no desktop to hand the query
    // to.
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
    // The path is streamed into the failure message so the failing case can be told apart.
    for (const auto &[path, expected] : cases)
        EXPECT_EQ(execArgument(path), expected) << path.toStdString();
}

TEST(SchemeEntry, DefaultHandlerIsSetAndOtherEntriesKept)
{
    // The scheme already has a handler (old.desktop), and an unrelated section follows it, so the
    // rewrite must edit one line and leave the rest.
    const QString before = QStringLiteral("[Default Applications]\n"
                                          "text/html=firefox.desktop\n"
                                          "x-scheme-handler/tarnelo=old.desktop\n"
                                          "\n"
                                          "[Removed Associations]\n"
                                          "image/png=gimp.desktop\n");
    const QString after =
        withDefaultHandler(before, QStringLiteral("x-scheme-handler/tarnelo"), QStringLiteral("tarnelo.desktop"));
    // The old value is replaced in place with a ';'-terminated list, every other line keeps its
    // order, and an [Added Associations] section naming the same entry is appended after a blank
    // line.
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
    // Empty input builds both sections from nothing, in the same order and form as the edit above.
    EXPECT_EQ(withDefaultHandler(QString(), QStringLiteral("x-scheme-handler/tarnelo"), QStringLiteral("t.desktop")),
              QStringLiteral("[Default Applications]\nx-scheme-handler/tarnelo=t.desktop;\n\n"
                             "[Added Associations]\nx-scheme-handler/tarnelo=t.desktop;\n"));
}

TEST(SchemeRegistrationTest, WritesTheEntryBesideTheProgramsAndFollowsThemWhenMoved)
{
    test::IsolatedHome home;
    // An unrelated default is written first to check that registering keeps it.
    writeText(home.configDir() + QStringLiteral("/mimeapps.list"), "[Default Applications]\ntext/plain=vim.desktop\n");
    // The two folders stand for where the programs live before and after a move; registerUrlScheme
    // takes the folder, and the handler is that folder plus "/tarnelo".
    QTemporaryDir first, second;

    SchemeRegistration result = registerUrlScheme(first.path());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // The entry always goes to the user's data folder under applications/, with the fixed name
    // tarnelo.desktop.
    EXPECT_EQ(result.entryPath, home.dataDir() + QStringLiteral("/applications/tarnelo.desktop"));
    EXPECT_EQ(result.handlerPath, first.path() + QStringLiteral("/tarnelo"));
    const QString entry = readText(result.entryPath);
    EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // Exec names the program by absolute path, followed by %u, the field code for one URL.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=") + first.path() + QStringLiteral("/tarnelo %u\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=x-scheme-handler/tarnelo;\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nType=Application\n")));
    const QString mimeapps = readText(home.configDir() + QStringLiteral("/mimeapps.list"));
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("text/plain=vim.desktop\n")));
    // The vim default from before survives beside the new scheme line.
    EXPECT_TRUE(mimeapps.contains(QStringLiteral("x-scheme-handler/tarnelo=tarnelo.desktop;\n")));

    // desktop-file-validate is optional: without it the check is skipped without a failure; with
    // it, a nonzero exit fails and its output is shown.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {result.entryPath});
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }

    // The programs moved: the next start points the scheme at the new folder.
    result = registerUrlScheme(second.path());
    // A second registration from another folder rewrites the same entry rather than adding one.
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(readText(result.entryPath)
                    .contains(QStringLiteral("\nExec=") + second.path() + QStringLiteral("/tarnelo %u\n")));
    EXPECT_FALSE(readText(result.entryPath).contains(first.path()));
    // Two lines, one under [Default Applications] and one under [Added Associations], show that
    // registering again replaced the lines instead of adding copies.
    EXPECT_EQ(readText(home.configDir() + QStringLiteral("/mimeapps.list"))
                  .count(QStringLiteral("x-scheme-handler/tarnelo=")),
              2);

    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // GTEST_SKIP here marks the test skipped, but every file check above has already run.
    if (xdgMime.isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    QProcess query;
    query.setProcessEnvironment(plainSession());
    query.start(xdgMime,
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/tarnelo")});
    // xdg-mime is given up to 20 seconds; trimmed() strips the trailing newline of its answer.
    ASSERT_TRUE(query.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(query.readAllStandardOutput()).trimmed(), QStringLiteral("tarnelo.desktop"));
}

TEST(SchemeRegistrationTest, AFolderWithSpacesIsQuoted)
{
    test::IsolatedHome home;
    QTemporaryDir base;
    // A folder with a space, made under a temporary base so it is removed with it.
    const QString folder = base.path() + QStringLiteral("/my rooms");
    QDir().mkpath(folder);
    const SchemeRegistration result = registerUrlScheme(folder);
    ASSERT_TRUE(result.ok);
    // The quotes close around the program path only; %u stays outside them.
    EXPECT_TRUE(
        readText(result.entryPath).contains(QStringLiteral("\nExec=\"") + folder + QStringLiteral("/tarnelo\" %u\n")));
}

TEST(SchemeEntry, TheProgramOfAnEntryIsReadBackAsWritten)
{
    // Every folder our own entries can name comes back from their Exec line.
    for (const QString &path :
         {QStringLiteral("/opt/tarnelo/tarnelo"), QStringLiteral("/opt/my rooms/tarnelo"),
          QStringLiteral("/opt/a$b/tarnelo"), QStringLiteral("/opt/a\"b/tarnelo"), QStringLiteral("/opt/a\\b/tarnelo"),
          QStringLiteral("/opt/100%/tarnelo"), QStringLiteral("/opt/é ü/tarnelo")})
        EXPECT_EQ(entryProgram(desktopEntryText(path)), path) << path.toStdString();

    QTemporaryDir bin;
    QFile program(bin.filePath(QStringLiteral("tarnelo")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // An empty file made executable for its owner is enough for a PATH lookup to find it.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    program.close();
    const QByteArray oldPath = qgetenv("PATH");
    // The temporary bin goes first on PATH so a bare "tarnelo" resolves to it; the old value is
    // put back at the end.
    qputenv("PATH", bin.path().toUtf8() + ":" + oldPath);
    // Only a bare name is looked up on PATH; a name not found, a relative path with a slash, an
    // unclosed quote or a missing Exec all give an empty string, and only the [Desktop Entry]
    // group is read, even when another group comes first.
    const std::pair<const char *, QString> cases[] = {
        {"[Desktop Entry]\nExec=tarnelo %u\n", program.fileName()}, // a bare name, from PATH
        {"[Desktop Entry]\nExec=no-such-program-here %u\n", QString()},
        {"[Desktop Entry]\nExec=bin/tarnelo %u\n", QString()}, // relative: not a program the desktop runs
        {"[Desktop Entry]\nExec=\"/opt/unclosed %u\n", QString()},
        {"[Desktop Entry]\nName=Tarnelo\n", QString()},
        {"[Other Group]\nExec=/opt/x/tarnelo\n[Desktop Entry]\nExec=/opt/y/tarnelo\n",
         QStringLiteral("/opt/y/tarnelo")},
    };
    for (const auto &[entry, expected] : cases)
        EXPECT_EQ(entryProgram(QString::fromUtf8(entry)), expected) << entry;
    qputenv("PATH", oldPath);
}

// The system's applications and configuration folders of one test, and a client that
// can be found on PATH: what an installed package gives a user.
class InstalledSystem {
public:
    // The old values are read in the initializer list, before the constructor body overwrites
    // them, and the destructor writes them back.
    InstalledSystem()
        : m_oldDataDirs(qgetenv("XDG_DATA_DIRS")), m_oldConfigDirs(qgetenv("XDG_CONFIG_DIRS")),
          m_oldPath(qgetenv("PATH"))
    {
        // applications() lies under usr/share, which becomes the only XDG data folder below, so it
        // plays the system's applications folder.
        QDir().mkpath(applications());
        QDir().mkpath(bin());
        // etc/xdg becomes the only system configuration folder; the test at 266 writes the system
        // mimeapps.list there.
        QDir().mkpath(m_dir.filePath(QStringLiteral("etc/xdg")));
        // The data and config lists are replaced, not extended, so the real system's entries and
        // defaults cannot take part; PATH is only prefixed.
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("usr/share")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("etc/xdg")).toUtf8());
        qputenv("PATH", bin().toUtf8() + ":" + m_oldPath);
        QFile client(clientPath());
        // The client is an empty, owner-executable file: enough to be found on PATH, never run.
        if (client.open(QIODevice::WriteOnly))
            client.setPermissions(client.permissions() | QFileDevice::ExeOwner);
    }
    ~InstalledSystem()
    {
        qputenv("XDG_DATA_DIRS", m_oldDataDirs);
        qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
        qputenv("PATH", m_oldPath);
    }
    QString applications() const { return m_dir.filePath(QStringLiteral("usr/share/applications")); }
    QString bin() const { return m_dir.filePath(QStringLiteral("usr/bin")); }
    QString clientPath() const { return bin() + QStringLiteral("/tarnelo"); }

private:
    // Declared first, so it is built before the saved values and destroyed after the destructor
    // body has restored the environment.
    QTemporaryDir m_dir;
    QByteArray m_oldDataDirs, m_oldConfigDirs, m_oldPath;
};

TEST(SchemeRegistrationTest, AnInstalledHandlerOfThisClientIsLeftAlone)
{
    test::IsolatedHome home;
    InstalledSystem system;
    // The installed entry names its program bare, so it resolves through PATH to clientPath().
    const QString installed = system.applications() + QStringLiteral("/org.tarnelo.Tarnelo.desktop");
    writeText(installed, "[Desktop Entry]\nType=Application\nName=Tarnelo\nExec=tarnelo %u\nNoDisplay=true\n"
                         "MimeType=x-scheme-handler/tarnelo;\n");
    // An entry for another MIME type, which the lookup must pass over.
    writeText(system.applications() + QStringLiteral("/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=image/png;\n");
    EXPECT_EQ(currentHandlerEntry(QStringLiteral("x-scheme-handler/tarnelo")), installed);

    // The installed directory beside the installed client: nothing of the user's is touched.
    SchemeRegistration result = registerUrlScheme(system.bin());
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.kept);
    EXPECT_EQ(result.entryPath, installed);
    EXPECT_FALSE(QFile::exists(home.dataDir() + QStringLiteral("/applications/tarnelo.desktop")));
    // Nothing is written to the user's home, not even mimeapps.list.
    EXPECT_FALSE(QFile::exists(home.configDir() + QStringLiteral("/mimeapps.list")));

    // A directory started from a build folder points the scheme at its own client...
    QTemporaryDir buildBin;
    // Any file named tarnelo in the build folder serves as its client here.
    writeText(buildBin.filePath(QStringLiteral("tarnelo")), "#!/bin/sh\n");
    result = registerUrlScheme(buildBin.path());
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.kept);
    // Now the scheme resolves to the user's own entry, not the installed one.
    EXPECT_EQ(currentHandlerEntry(QStringLiteral("x-scheme-handler/tarnelo")),
              home.dataDir() + QStringLiteral("/applications/tarnelo.desktop"));
    // ...and keeps it there at its next start.
    result = registerUrlScheme(buildBin.path());
    // A repeated registration from the same folder finds its own entry already current and keeps
    // it.
    EXPECT_TRUE(result.kept);

    // The installed directory again: the user's default names another client, so the
    // scheme comes back to the installed one.
    result = registerUrlScheme(system.bin());
    ASSERT_TRUE(result.ok);
    EXPECT_FALSE(result.kept);
    EXPECT_EQ(entryProgram(readText(currentHandlerEntry(QStringLiteral("x-scheme-handler/tarnelo")))),
              system.clientPath());
    EXPECT_TRUE(registerUrlScheme(system.bin()).kept);
}

TEST(SchemeRegistrationTest, TheHandlerIsFoundAsTheDesktopFindsIt)
{
    test::IsolatedHome home;
    InstalledSystem system;
    const QString scheme = QStringLiteral("x-scheme-handler/tarnelo");
    // Builds a minimal entry for the scheme with the given Exec value.
    auto entry = [](const char *exec) {
        return QByteArray("[Desktop Entry]\nType=Application\nName=X\nExec=") + exec +
               "\nMimeType=x-scheme-handler/tarnelo;\n";
    };
    writeText(system.applications() + QStringLiteral("/a-other.desktop"), entry("/opt/other/tarnelo %u"));
    writeText(system.applications() + QStringLiteral("/b-tarnelo.desktop"), entry("tarnelo %u"));
    // With no default anywhere, a-other.desktop comes before b-tarnelo.desktop and is returned, as
    // a full path.
    EXPECT_EQ(currentHandlerEntry(scheme), system.applications() + QStringLiteral("/a-other.desktop"));
    // A scheme with no handler at all gives an empty string.
    EXPECT_EQ(currentHandlerEntry(QStringLiteral("x-scheme-handler/none")), QString());

    // A default of the system's configuration wins over the order of the folder, and a
    // default that is not installed gives way to the next one of its list...
    writeText(system.applications() + QStringLiteral("/../../../etc/xdg/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/tarnelo=missing.desktop;b-tarnelo.desktop;\n");
    EXPECT_EQ(currentHandlerEntry(scheme), system.applications() + QStringLiteral("/b-tarnelo.desktop"));
    // ...the user's default over the system's, and an entry the user hid counts as gone.
    writeText(home.configDir() + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/tarnelo=a-other.desktop;\n");
    EXPECT_EQ(currentHandlerEntry(scheme), system.applications() + QStringLiteral("/a-other.desktop"));
    // A user-level entry with the same file name and Hidden=true masks the system's
    // a-other.desktop, so the user's default names nothing left and the system's default list
    // decides.
    writeText(home.dataDir() + QStringLiteral("/applications/a-other.desktop"), "[Desktop Entry]\nHidden=true\n");
    EXPECT_EQ(currentHandlerEntry(scheme), system.applications() + QStringLiteral("/b-tarnelo.desktop"));
}

TEST(FavouritesFile, MissingFileIsEmptyAndSavingReplacesTheWholeFile)
{
    test::IsolatedHome home;
    // The Tarnelo folder does not exist yet; loading must cope with that, and saving must create
    // it.
    const QString path = home.dataDir() + QStringLiteral("/Tarnelo/fav.dat");
    Favourites favourites(path);
    favourites.load();
    EXPECT_TRUE(favourites.numbers().isEmpty());

    // Duplicates are kept in order: 7, 7, 12 is written as three lines.
    favourites.append(QStringLiteral("7"));
    favourites.append(QStringLiteral("7"));
    favourites.append(QStringLiteral("12"));
    ASSERT_TRUE(favourites.save());
    EXPECT_EQ(readText(path), QStringLiteral("7\n7\n12\n"));
    // removeAll drops every copy of 7, and saving rewrites the file instead of appending.
    favourites.removeAll(QStringLiteral("7"));
    ASSERT_TRUE(favourites.save());
    EXPECT_EQ(readText(path), QStringLiteral("12\n"));
    // Exactly one file in the folder shows that any file used while saving does not remain.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"fav.dat"}); // no leftovers

    // A folder where the file should be: nothing read, and saving fails without harm.
    Favourites blocked(home.dataDir());
    blocked.load();
    EXPECT_TRUE(blocked.numbers().isEmpty());
    blocked.append(QStringLiteral("1"));
    EXPECT_FALSE(blocked.save());
}

} // namespace
