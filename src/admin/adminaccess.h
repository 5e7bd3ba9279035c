#pragma once
// Who may open the administration panel and which of its page buttons and row
// actions they get: the own rank first, then the own privilege string, then the
// room's masters' options, each later rule overriding the earlier ones.

#include <QDate>
#include <QString>
#include <optional>

namespace tarnelo::admin {

// Rank codes "2" to "9" open the panel; visitors and members get nothing.
bool mayOpenPanel(const QString &rank);

struct PanelAccess {
    bool backup = false;
    bool accounts = false;
    bool settings = false;
    bool banned = false;
    bool log = false;
    bool adminReport = false;
    bool clearLog = false;      // the two "Clear Log" entries: enabled and shown
    bool masterOptions = false; // "Allow adding masters", "Allow changing room settings"
    bool operator==(const PanelAccess &) const = default;
};

// `allowAddMasters` / `allowChangeSettings`: the room's settings 38 and 39 are "1".
PanelAccess panelAccess(const QString &rank, const QString &privileges, bool allowAddMasters, bool allowChangeSettings);

// Edit and Delete for a selected row of the account list.
struct RowSelection {
    bool any = false;      // a row is selected
    bool ownerRow = false; // the first row, captioned "Master"
    QString name;          // the row's account name
    QString type;          // the row's rank code
};
struct RowButtons {
    bool edit = false;
    bool remove = false;
    bool operator==(const RowButtons &) const = default;
};
// `previous`: the state before the selection; rows of types the privileges do not
// speak of leave it as it was.
RowButtons rowButtons(const RowSelection &row, const QString &ownPrivileges, const QString &ownName,
                      RowButtons previous);

} // namespace tarnelo::admin

namespace tarnelo::admin {
// Days from `today` to the expiry date of the settings, read as "dd/MM/yyyy" whatever
// the machine's locale; none when the text is not such a date.
std::optional<int> daysUntil(const QString &expiry, const QDate &today);
} // namespace tarnelo::admin
