#include "filemodes.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnelo::service {

namespace {

QString why(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

QString octal(unsigned mode)
{
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

// Takes the rights of others from an existing file or folder; says so when it did.
bool dropOthers(const QString &path, const char *what, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return errno == ENOENT;
    const unsigned mode = st.st_mode & 07777;
    if (!(mode & 0007))
        return true;
    const unsigned tight = mode & ~0007u;
    if (::chmod(native.constData(), tight) != 0) {
        if (error)
            *error = why(QStringLiteral("cannot take the rights of others from"), path);
        return false;
    }
    qWarning().noquote() << QStringLiteral("%1 %2 was open to every local user (mode %3); it is now %4")
                                .arg(QString::fromLatin1(what), path, octal(mode), octal(tight));
    return true;
}

} // namespace

bool makePrivateFolder(const QString &path, bool tighten, QString *error)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return !tighten || dropOthers(clean, "the folder", error);
    // Missing parents first; each folder made here gets the private mode whatever the
    // umask (mkdir's mode is filtered by it, chmod's is not).
    const QString parent = QFileInfo(clean).path();
    if (parent != clean && !QFileInfo(parent).isDir() && !makePrivateFolder(parent, false, error))
        return false;
    const QByteArray native = QFile::encodeName(clean);
    if (::mkdir(native.constData(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        if (error)
            *error = why(QStringLiteral("cannot create the folder"), clean);
        return false;
    }
    if (::chmod(native.constData(), kPrivateFolderMode) != 0) {
        if (error)
            *error = why(QStringLiteral("cannot set the mode of"), clean);
        return false;
    }
    return true;
}

bool createPrivateFile(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        if (error)
            *error = why(QStringLiteral("cannot create"), path);
        return false;
    }
    const bool ok = ::fchmod(fd, kPrivateFileMode) == 0;
    if (!ok && error)
        *error = why(QStringLiteral("cannot set the mode of"), path);
    ::close(fd);
    if (!ok)
        ::unlink(native.constData());
    return ok;
}

bool prepareDatabaseFile(const QString &path, QString *error)
{
    // A lost race with another process creating it is fine: it is then checked below.
    if (!QFileInfo::exists(path) && !createPrivateFile(path, error) && !QFileInfo::exists(path))
        return false;
    // The journal files hold the latest writes until they reach the database.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (!dropOthers(path + suffix, "the database file", error))
            return false;
    return true;
}

bool writePrivateFile(const QString &path, const QByteArray &data)
{
    if (!createPrivateFile(path))
        return false;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush())
        return true;
    file.close();
    QFile::remove(path);
    return false;
}

} // namespace tarnelo::service
