#pragma once
// The account editor's rules: what it checks before sending, the add and edit lines,
// and its messages in each language.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "privileges.h"

namespace tarnelo::admin {

enum class EditorMode { Add, Edit };

struct EditorInput {
    EditorMode mode = EditorMode::Add;
    QString name;
    QString password;
    int rankPosition = 0; // 0 … 4 for ranks "1" … "5"
    bool machineLock = false;
    std::array<bool, kPrivilegeCount> ticked{};
    QString accountId; // edit mode
};

enum class EditorError {
    None,
    ShortName,     // under 2 characters
    ShortPassword, // under 4 characters
    StaffName,     // a present user of rank 7, 8 or 9 has this name
    BadSpaces,     // add: spaces at either end or doubled (both fields are emptied)
    Duplicate,     // add: an account of this name exists, ignoring case
};

// The name as the service keeps it: trimmed, doubled spaces folded (three passes).
QString cleanName(const QString &name);

// `presentRank`: the rank code of the last present user with exactly this name, if
// any. `accountNames`: the names of the account list, owner row included.
EditorError checkAccount(const EditorInput &input,
                         const std::function<std::optional<QString>(const QString &)> &presentRank,
                         const QStringList &accountNames);

QString rankCode(int rankPosition);  // "1" … "5"
QString lockField(bool machineLock); // "add hdd" or a single space
QString addLine(const EditorInput &input, const QString &room, const QString &own);
QString editLine(const EditorInput &input, const QString &room, const QString &own);

struct EditorMessage {
    QString title;
    QString text;
    bool plainBox = false; // a plain message box instead of the alert window
};
EditorMessage errorMessage(EditorError error, const QString &language);
QString successNotice(EditorMode mode, const QString &language);
// The editor's title: what it is about to do.
QString editorTitle(EditorMode mode, const QString &language);
QString deletedNotice(const QString &language);
QString deleteQuestion(const QString &name, const QString &language);

} // namespace tarnelo::admin

namespace tarnelo::admin {
// "**Adm(Del)**" for an account of the list.
QString deleteLine(const QString &name, const QString &type, const QString &room, const QString &own);
} // namespace tarnelo::admin
