/*
 * Keeps remembered logins as an in-memory list of rows. It moves them to and from a JSON file that
 * holds a format tag, a version and one five-string array per account. loadAccounts rejects the
 * whole file for any malformed row. saveAccounts writes through QSaveFile, so the old file stays
 * until commit.
 */
#include "accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace tarnelo {

namespace {
const QString kFormat = QStringLiteral("tarnelo-accounts");
constexpr int kVersion = 1;
} // namespace

std::optional<qsizetype> AccountList::find(const QString &name) const
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
            return i;
    return std::nullopt;
}

AccountList::SaveResult AccountList::save(const RememberedAccount &account)
{
    if (account.name.isEmpty())
        return SaveResult::Ignored;
    if (const auto row = find(account.name)) {
        // Only the first row with the name is overwritten; later duplicates stay.
        rows[*row] = account;
        return SaveResult::Changed;
    }
    rows.append(account);
    return SaveResult::Added;
}

int AccountList::remove(const QString &name)
{
    int removed = 0;
    // Runs backwards so that removeAt does not shift rows still to be checked: removing "a" from
    // [a, b, a] drops index 2, then index 0, and returns 2.
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (rows[i].name == name) {
            rows.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

QString accountsFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("nicks.dat"));
}

std::optional<AccountList> loadAccounts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    // The version is written but not read back; only the format tag is checked.
    if (root.value(QStringLiteral("format")).toString() != kFormat)
        return std::nullopt;
    AccountList list;
    // A file without an "accounts" key loads as an empty list.
    for (const QJsonValue &value : root.value(QStringLiteral("accounts")).toArray()) {
        const QJsonArray row = value.toArray();
        // One bad row rejects the file, so the caller never gets part of a list.
        if (row.size() != 5)
            return std::nullopt;
        for (const QJsonValue &cell : row)
            if (!cell.isString())
                return std::nullopt;
        list.rows.append(
            {row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString(), row[4].toString()});
    }
    return list;
}

bool saveAccounts(const AccountList &list, const QString &path)
{
    QJsonArray accounts;
    for (const RememberedAccount &a : list.rows)
        accounts.append(QJsonArray{a.name, a.password, a.nickPassword, a.type, a.icon});
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("version"), kVersion},
                           {QStringLiteral("accounts"), accounts}};

    // Creates the data folder on the first save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Owner only, before any password reaches the disk.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit replaces the old file only if every write succeeded; otherwise the old file is kept.
    return file.commit();
}

} // namespace tarnelo
