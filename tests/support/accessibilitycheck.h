#pragma once
// Checks a window as a screen reader meets it, through Qt's accessibility interfaces
// (what the AT-SPI bridge hands to Orca): every interactive object it shows has a name,
// the name has letters (a symbol such as "✕" or "☰" is no name), the name and the
// description speak the interface's language, and the window has a window's role
// (frame, dialog or alert), not that of a bare client area.
//
//     test::expectNamed(window, /*arabic=*/true);

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class QAccessibleInterface;

namespace tarnelo::test {

struct NameOptions {
    // Object names whose names come from elsewhere (network text, device names,
    // entries that name a language in that language): their language is not checked,
    // only that they have one.
    QStringList foreign;
    // Texts allowed in either language (names of people and rooms).
    QStringList names;
};

struct NameProblem {
    QString where; // object name path and role
    QString name;
    QString problem;
};

// Every problem found in the window's accessibility tree (hidden objects skipped).
QList<NameProblem> nameProblems(QWidget *window, bool arabic, const NameOptions &options = {});
// The interactive objects the tree shows (for figures in reports and checks).
int interactiveCount(QWidget *window);

// gtest expectations over nameProblems.
void expectNamed(QWidget *window, bool arabic, const NameOptions &options = {});

// True for roles a user acts on (buttons, edits, lists and their items, tabs, …).
bool isInteractiveRole(int role);

} // namespace tarnelo::test
