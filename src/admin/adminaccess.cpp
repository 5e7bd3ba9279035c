/*
 * Decides who opens the administration panel, which page buttons they get, and Edit/Delete for a
 * selected account row. A panel's rights start from the rank code, then the privilege string
 * overwrites five of them. Finally the room's two owner options withdraw accounts and settings
 * from every rank below "6". `daysUntil` turns a settings expiry text into a day count.
 */
#include "adminaccess.h"

#include "privileges.h"

namespace tarnelo::admin {

namespace {

bool rankIn(const QString &rank, const char *codes)
{
    // The rank must be exactly one listed character, so an empty rank or one like "10" never
    // matches.
    return rank.size() == 1 && QByteArray(codes).contains(char(rank.at(0).unicode()));
}

} // namespace

bool mayOpenPanel(const QString &rank)
{
    return rankIn(rank, "23456789");
}

PanelAccess panelAccess(const QString &rank, const QString &privileges, bool allowAddMasters, bool allowChangeSettings)
{
    PanelAccess a;
    // By rank.
    if (rankIn(rank, "3")) {
        a.banned = a.log = true;
    } else if (rankIn(rank, "457")) {
        a.accounts = a.settings = a.banned = a.log = a.adminReport = true;
    } else if (rankIn(rank, "689")) {
        a.backup = a.accounts = a.settings = a.banned = a.log = a.adminReport = true;
        a.clearLog = a.masterOptions = true;
    }
    // The privilege string decides five buttons outright.
    a.banned = isNotDenied(privileges, kUnban);
    a.log = isNotDenied(privileges, kLog);
    a.accounts = isNotDenied(privileges, kManageAccounts);
    a.settings = isNotDenied(privileges, kRoomSettings);
    a.adminReport = isNotDenied(privileges, kAdminReports);
    // The owner's options hold back everyone below the owner.
    const bool ownerOrStaff = rankIn(rank, "6789");
    // Ranks "6" to "9" keep the button; for example, rank "5" with `allowAddMasters` false loses
    // accounts.
    if (!allowAddMasters)
        a.accounts = a.accounts && ownerOrStaff;
    if (!allowChangeSettings)
        a.settings = a.settings && ownerOrStaff;
    return a;
}

RowButtons rowButtons(const RowSelection &row, const QString &ownPrivileges, const QString &ownName,
                      RowButtons previous)
{
    // With nothing selected, or the owner row selected, both buttons are off whatever `previous`
    // was.
    if (!row.any || row.ownerRow)
        return {};
    RowButtons b = previous;
    // Both buttons change only when the own privileges grant account management and the row's type
    // maps to a manage privilege; otherwise `previous` is kept.
    if (isGranted(ownPrivileges, kManageAccounts)) {
        if (const auto manage = managePrivilegeFor(row.type)) {
            const bool on = isNotDenied(ownPrivileges, *manage);
            b = {on, on};
        }
    }
    // Nobody edits or deletes his own account here.
    if (row.name == ownName)
        b = {};
    return b;
}

} // namespace tarnelo::admin

namespace tarnelo::admin {

std::optional<int> daysUntil(const QString &expiry, const QDate &today)
{
    const QDate date = QDate::fromString(expiry.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid() || !today.isValid())
        return std::nullopt;
    // A negative count means the expiry lies before `today`.
    return int(today.daysTo(date));
}

} // namespace tarnelo::admin
