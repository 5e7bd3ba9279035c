/*
 * Implements KeyStore on a QSettings that is created on first use: the HKEY_CURRENT_USER registry
 * key on Windows, a per-key INI file elsewhere. Every accessor goes through settings(), so the
 * first call of any of them creates the object and, outside Windows, its folder.
 */
#include "keystore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarnelo {

namespace {
#ifndef Q_OS_WIN
QString fileFor(const QString &keyPath)
{
    QString name = keyPath;
    // Backslashes become underscores: "Software\\tarnelo" maps to "tarnelo/Software_tarnelo.ini".
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(dir).filePath(QStringLiteral("tarnelo/") + name + QStringLiteral(".ini"));
}
#endif
}  // namespace

KeyStore::KeyStore(QString keyPath) : m_keyPath(std::move(keyPath)) {}

QSettings &KeyStore::settings() const
{
    if (!m_settings) {
#ifdef Q_OS_WIN
        m_settings = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\") + m_keyPath,
                                                 QSettings::NativeFormat);
#else
        const QString path = fileFor(m_keyPath);
        // Creates the folder in advance so that the file can be written on sync.
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
#endif
    }
    return *m_settings;
}

bool KeyStore::exists() const
{
#ifdef Q_OS_WIN
    // Opens the parent key and looks for the last path segment among its child groups,
    // case-insensitively. For "Software\\tarnelo" it opens "HKEY_CURRENT_USER\\Software" and looks
    // for "tarnelo".
    QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\") + m_keyPath.section(QLatin1Char('\\'), 0, -2),
                     QSettings::NativeFormat);
    return parent.childGroups().contains(m_keyPath.section(QLatin1Char('\\'), -1), Qt::CaseInsensitive);
#else
    // Outside Windows, a key exists only once it holds at least one value; an empty or missing
    // file counts as absent.
    return !settings().allKeys().isEmpty();
#endif
}

QString KeyStore::value(const QString &name) const { return settings().value(name).toString(); }

bool KeyStore::contains(const QString &name) const { return settings().contains(name); }

void KeyStore::setValue(const QString &name, const QString &value) { settings().setValue(name, value); }

bool KeyStore::sync()
{
    settings().sync();
    // The status after sync reports whether writing failed.
    return settings().status() == QSettings::NoError;
}

}  // namespace tarnelo
