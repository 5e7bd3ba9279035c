/*
 * Keeps the favourite room numbers in memory and mirrors them to a text file: load replaces the
 * list from the file, while append and removeAll change only memory until save writes it back.
 */
#include "favourites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarnelo::directory {

Favourites::Favourites(QString path) : m_path(std::move(path)) {}

QString Favourites::defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("fav.dat"));
}

void Favourites::load()
{
    m_numbers.clear();
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Accepts CRLF, CR and LF endings alike; whitespace-only lines are skipped and the rest are
    // stored trimmed.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(lineEnd);
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            m_numbers.append(line.trimmed());
}

bool Favourites::save() const
{
    if (m_path.isEmpty())
        return false;
    // Creates the folder first, since it may not exist yet and the open would then fail.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    for (const QString &number : m_numbers)
        text += number.toUtf8() + '\n';
    file.write(text);
    return file.commit();
}

void Favourites::append(const QString &number)
{
    m_numbers.append(number);
}

void Favourites::removeAll(const QString &number)
{
    m_numbers.removeAll(number);
}

} // namespace tarnelo::directory
