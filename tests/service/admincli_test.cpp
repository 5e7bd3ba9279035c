// The admin command line and the database it works on: it always says which one, the
// list commands never create one, and a caller who forgot --db on a machine with the
// packaged service is pointed at its database.
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarnelo::test {
namespace {

// exitCode stays -1 when the process timed out or did not exit normally, so such runs fail every
// exit-code check.
struct CliRun {
    int exitCode = -1;
    QString out, err;
};

// A caller with a home of its own and a packaged database that may or may not exist.
class AdminDatabaseTest : public ::testing::Test {
protected:
    // The home and var folders are made here, but not the data folder under home, so tests can see
    // whether the tool created it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("home"));
        QDir().mkpath(dir.filePath("var"));
    }
    QString home() const { return dir.filePath("home"); }
    QString dataHome() const { return dir.filePath("home/.local/share"); }
    // The database the tool is expected to use when no --db is given, under the XDG_DATA_HOME set
    // for each run.
    QString defaultDb() const { return dataHome() + "/tarnelo-service/tarnelo-service.db"; }
    QString packagedDb() const { return dir.filePath("var/tarnelo-service.db"); }

    // Each run starts a fresh process whose HOME, XDG_DATA_HOME and TARNELO_PACKAGED_DB all point
    // into the temporary folder, so every test decides whether a packaged database exists.
    CliRun run(const QStringList &args) const
    {
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home());
        env.insert("XDG_DATA_HOME", dataHome());
        env.insert("TARNELO_PACKAGED_DB", packagedDb());
        cli.setProcessEnvironment(env);
        cli.start(binaryPath("tarnelo-service"), args);
        CliRun r;
        // After 30 s the process is killed and reaped, and the default CliRun with exit code -1
        // and empty output is returned.
        if (!cli.waitForFinished(30000)) {
            cli.kill();
            cli.waitForFinished();
            return r;
        }
        r.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
        r.out = QString::fromUtf8(cli.readAllStandardOutput());
        r.err = QString::fromUtf8(cli.readAllStandardError());
        return r;
    }
    // Makes the packaged service's database with one room in it.
    void installPackagedDb() const
    {
        // The explicit --db makes this write create the packaged file; a failing ASSERT here
        // leaves only this helper, not the test.
        const CliRun made = run({"--db", packagedDb(), "room", "add", "41"});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }
    // Counts "tarnelo-service: database " lines: the tests expect one for each command that uses a
    // database and none for help.
    static int databaseLines(const QString &err) { return int(err.count("tarnelo-service: database ")); }

    QTemporaryDir dir;
};

// Read-only commands; "41" is the room that installPackagedDb creates.
const QList<QStringList> kReadOnly = {
    {"room", "list"}, {"account", "list", "41"}, {"ban", "list"}, {"ban", "list", "41"}, {"list"}, {"network", "list"},
};

TEST_F(AdminDatabaseTest, ListsWithoutADatabaseCreateNothingAndFail)
{
    // The first pass runs without a packaged database and the second after installing one, which
    // stays in place, so the two passes differ only in whether the advice should appear.
    for (const bool packaged : {false, true}) {
        if (packaged)
            installPackagedDb();
        for (const QStringList &args : kReadOnly) {
            SCOPED_TRACE((packaged ? "packaged database installed: " : "no packaged database: ") +
                         args.join(' ').toStdString());
            const CliRun r = run(args);
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
            EXPECT_EQ(databaseLines(r.err), 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("no database at " + defaultDb())) << r.err.toStdString();
            // The "use --db" advice must appear exactly when the packaged file exists.
            EXPECT_EQ(r.err.contains("use --db " + packagedDb()), packaged) << r.err.toStdString();
            // Not the file, and not even its folder.
            EXPECT_FALSE(QFileInfo::exists(defaultDb()));
            EXPECT_FALSE(QFileInfo::exists(dataHome() + "/tarnelo-service"));
        }
    }
}

TEST_F(AdminDatabaseTest, ANamedMissingDatabaseIsAnErrorThatNamesIt)
{
    installPackagedDb();
    // The missing file sits in a folder that does not exist either, so creating either one is
    // detected.
    const QString missing = dir.filePath("elsewhere/missing.db");
    for (const QStringList &args : kReadOnly) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = run(QStringList{"--db", missing} + args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_EQ(databaseLines(r.err), 1) << r.err.toStdString();
        // The database line ends right after the path, with no "(no --db given)" note, since the
        // caller named the file.
        EXPECT_TRUE(r.err.contains("tarnelo-service: database " + missing + "\n")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("no database at " + missing)) << r.err.toStdString();
        // The caller chose the file: no advice about another one.
        EXPECT_FALSE(r.err.contains("use --db")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("elsewhere")));
    }
}

TEST_F(AdminDatabaseTest, ListsReadTheNamedDatabaseWithoutChangingIt)
{
    installPackagedDb();
    ASSERT_EQ(run({"--db", packagedDb(), "account", "add", "41", "Owner", "pw", "6"}).exitCode, 0);
    ASSERT_EQ(run({"--db", packagedDb(), "ban", "add", "41", "name", "Sami"}).exitCode, 0);
    ASSERT_EQ(run({"--db", packagedDb(), "network", "add", "9", "a", "Nine"}).exitCode, 0);
    // Hashes the whole file; an unreadable file gives an empty value, which the assertion below
    // rejects so the final comparison cannot pass by two failed reads.
    auto digest = [&] {
        QFile f(packagedDb());
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                           : QByteArray();
    };
    const QByteArray before = digest();
    ASSERT_FALSE(before.isEmpty());
    const struct {
        QStringList args;
        const char *shows;
    } cases[] = {
        {{"room", "list"}, "room 41 "},       {{"account", "list", "41"}, " Owner rank 6"},
        {{"ban", "list", "41"}, "name Sami"}, {{"list"}, "account Owner rank 6"},
        {{"network", "list"}, "network 9 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun r = run(QStringList{"--db", packagedDb()} + c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QString::fromLatin1(c.shows))) << r.out.toStdString();
        // Even with a packaged database installed, naming it with --db leaves exactly one line and
        // no advice.
        EXPECT_EQ(r.err, "tarnelo-service: database " + packagedDb() + "\n");
    }
    // Identical bytes show the list commands wrote nothing to the file they read.
    EXPECT_EQ(digest(), before);
    EXPECT_FALSE(QFileInfo::exists(defaultDb()));
}

TEST_F(AdminDatabaseTest, CommandsThatWriteSayWhichDatabaseTheyStartAndPointAtThePackagedOne)
{
    // No packaged service: a room added without --db goes into the caller's own new database.
    const CliRun added = run({"room", "add", "5"});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(databaseLines(added.err), 1) << added.err.toStdString();
    // The "(no --db given)" note marks that the path was chosen by default.
    EXPECT_TRUE(added.err.contains(defaultDb() + " (no --db given)")) << added.err.toStdString();
    EXPECT_TRUE(QFileInfo(defaultDb()).isFile());
    // Unlike the list commands in the tests above, this succeeds because the add just created the
    // default database.
    const CliRun listed = run({"room", "list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("room 5 ")) << listed.out.toStdString();

    // With the packaged service installed, the same commands name both files.
    installPackagedDb();
    // Both a read and a write without --db still use the caller's default database, while the
    // advice names the packaged one.
    for (const QStringList &args : {QStringList{"room", "list"}, QStringList{"room", "add", "6"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(databaseLines(r.err), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("database " + defaultDb())) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("use --db " + packagedDb())) << r.err.toStdString();
    }
    // Help uses no database and says nothing about one.
    const CliRun help = run({"help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help touches no database, so no database line is printed.
    EXPECT_EQ(databaseLines(help.err), 0);
}

} // namespace
} // namespace tarnelo::test
