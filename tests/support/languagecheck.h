#pragma once
// Checks that a window speaks one language: walks its widgets and reports every text
// (captions, labels, buttons, menus and their entries, tool and status hints, tab
// texts, group boxes, input hints, combo box items, column headers, the window title)
// that belongs to the other language, and every text that does not fit its widget or
// lies on another. One call per window:
//
//     test::expectOneLanguage(window, /*arabic=*/true);
//
// It shows the window at its size (if it is not shown yet), checks, and saves a
// screenshot to <build>/screenshots/<objectName>-<ar|en>.png for a look by eye. It also
// checks the accessible names of the window's controls (accessibilitycheck.h).

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace tarnelo::test {

struct LanguageOptions {
    // Texts that stay as they are in either language: names of people and rooms, room
    // facts, "IP". "Tarnelo", "TARNELO" and digits are always allowed.
    QStringList names;
    // Object names whose texts are not the window's own (network text, device names,
    // letter-form buttons, entries that name a language in that language).
    QStringList skip;
    // Leave the fit and overlap checks out (a window that is not laid out on screen).
    bool checkFit = true;
    // Also check what screen readers are told (accessibilitycheck.h): every control
    // named, in the window's language.
    bool checkNames = true;
    // Screenshot file name; empty: the window's objectName.
    QString shotName;
};

struct TextProblem {
    QString where; // objectName.what
    QString text;
    QString problem;
};

// Every problem found; empty when the window speaks `arabic` (or English) throughout.
QList<TextProblem> languageProblems(QWidget *window, bool arabic, const LanguageOptions &options = {});

// gtest expectations over languageProblems, plus the screenshot.
void expectOneLanguage(QWidget *window, bool arabic, const LanguageOptions &options = {});

// The texts of both tables of every window the client has rows for.
const QStringList &tableTexts(bool arabic);

} // namespace tarnelo::test
