// The service's files hold passwords and what users shared with their room: under the
// usual umask 022 they still come out for the service's own user and group only, and a
// database left readable by everybody is tightened when the service starts.
#include "servicetest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>

#include <sys/stat.h>

namespace tarnelo::test {
namespace {

// -1 when the file is missing.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QByteArray seedPicture()
{
    QFile file(QStringLiteral(TARNELO_PICTURE_SEEDS "/small.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileModesTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // What a shell or a unit without UMask= gives.
        m_umask = ::umask(022);
        ServiceTest::SetUp();
    }
    void TearDown() override { ::umask(m_umask); }
    QString dataFile(const QString &name) const { return QFileInfo(service.dbPath()).absoluteDir().filePath(name); }

    mode_t m_umask = 022;
};

TEST_F(FileModesTest, DatabaseJournalBackupsAndPictureFoldersAreForTheServiceAlone)
{
    auto sami = enter("Sami"); // a write: the journal files exist
    const QByteArray reply =
        uploadPicture(service.webPort(), QStringLiteral("127.0.0.1"), seedPicture(), "/PCUPC/up.php");
    ASSERT_TRUE(reply.startsWith("SFILE00")) << reply.toStdString();
    const QString stored = dataFile("profiles/" + QString::fromUtf8(reply).section('/', -1).section("SFILE01", 0, 0));
    const QString backup = dataFile("copy.db");
    admin({"backup", backup});

    struct Case {
        QString path;
        int mode;
    };
    const Case cases[] = {
        {service.dbPath(), 0640}, {service.dbPath() + "-wal", 0640}, {service.dbPath() + "-shm", 0640},
        {backup, 0640},           {dataFile("pictures"), 0750},      {dataFile("profiles"), 0750},
        {stored, 0640},
    };
    for (const Case &c : cases)
        EXPECT_EQ(modeOf(c.path), c.mode) << c.path.toStdString();

    // The backup is the whole database: the room is in it.
    const auto listed = service.admin({"--db", backup, "room", "list"});
    EXPECT_TRUE(listed.ok() && listed.output.contains("room " + service.roomText())) << listed.output.toStdString();
    // A backup never replaces a file that is there.
    EXPECT_FALSE(service.admin({"backup", backup}).ok());
}

TEST_F(FileModesTest, AWorldReadableDatabaseIsTightenedAtStartAndSaysSo)
{
    service.stop();
    for (const auto &[path, mode] : {std::pair{service.dbPath(), 0644}, {dataFile("pictures"), 0755}})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    EXPECT_EQ(modeOf(service.dbPath()), 0640);
    EXPECT_EQ(modeOf(dataFile("pictures")), 0750);
    EXPECT_TRUE(service.output().contains(
        QStringLiteral("the database file %1 was open to every local user (mode 0644); it is now 0640")
            .arg(service.dbPath())))
        << service.output().toStdString();
}

TEST_F(FileModesTest, ANewDatabaseFromTheCommandLineIsPrivateToo)
{
    const QString fresh = dataFile("fresh/tarnelo-service.db");
    ASSERT_TRUE(QDir().mkpath(dataFile("fresh")));
    const auto r = service.admin({"--db", fresh, "room", "add", "7"});
    ASSERT_TRUE(r.ok()) << r.output.toStdString();
    EXPECT_EQ(modeOf(fresh), 0640);
}

} // namespace
} // namespace tarnelo::test
