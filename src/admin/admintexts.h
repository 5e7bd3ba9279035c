#pragma once
// The administration windows' texts in Arabic and English: the rows of the language
// tables for the panel and the account editor, and the texts the windows build at
// run time.

#include <QString>

#include "session/languagetables.h"

namespace tarnelo::admin {

inline const QString kManageWindow = QStringLiteral("TfrmManage");
inline const QString kAddUserWindow = QStringLiteral("TfrmAddUser");

lang::WindowRows manageWindowRows();
lang::WindowRows addUserWindowRows();

// A row's text for a control of a window in a language ("1" Arabic, else English);
// empty when the tables have none.
QString controlText(const QString &window, const QString &control, const QString &language, int index = 0);

// Run-time texts.
enum class PanelText {
    Loading,      // a list page is on its way
    LoadFailed,   // it did not come; the list keeps what it showed
    NotAvailable, // the general page's values before the settings arrive
    Days,         // after the number of days left
    Unreadable,   // a password that does not decode
    SettingsSaved,
    Confirm,    // the delete question's title
    BackupNote, // why the backup controls do nothing yet
};
QString panelText(PanelText text, const QString &language);

} // namespace tarnelo::admin
