#pragma once
// Remembered login accounts ("nicks.dat" in the user's data folder). The passwords
// are kept as typed, so the file is readable by its owner only and is replaced
// atomically: a crash while saving leaves the previous list.

#include <QList>
#include <QString>
#include <optional>

namespace tarnelo {

struct RememberedAccount {
    QString name;         // "UserName"
    QString password;     // "Password": the room password
    QString nickPassword; // "Nickpass": the name password
    QString type;         // "1" guest, "2" member, "3" registered
    QString icon;         // "ico": icon index, decimal

    bool operator==(const RememberedAccount &) const = default;
};

class AccountList {
public:
    QList<RememberedAccount> rows;

    // The row with exactly this name, first from the top.
    std::optional<qsizetype> find(const QString &name) const;

    enum class SaveResult { Ignored, Changed, Added };
    // Empty name: nothing. Known name: overwrite its values. Otherwise: add a row.
    SaveResult save(const RememberedAccount &account);
    // Removes every row of that name, from the last to the first; the count removed.
    int remove(const QString &name);
};

QString accountsFilePath(); // "nicks.dat" in the user's data folder

// A file that is missing or unreadable or holds something else gives nullopt, and
// the caller keeps the list it had.
std::optional<AccountList> loadAccounts(const QString &path);
bool saveAccounts(const AccountList &list, const QString &path);

} // namespace tarnelo
