/*
 * Finds read-only assets beside the program or in an installed share folder.
 */
#include "assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarnelo {

QString assetRoot()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString shared = QDir(programDir).absoluteFilePath(QStringLiteral("../share/tarnelo"));
    // A "ua" folder beside the program wins; the shared folder is used only when that is missing
    // and the shared folder exists.
    if (!QFileInfo::exists(QDir(programDir).filePath(QStringLiteral("ua"))) && QFileInfo::exists(shared))
        return QDir::cleanPath(shared);
    return programDir;
}

QString assetPath(const QString &relative) { return QDir(assetRoot()).filePath(relative); }

}  // namespace tarnelo
