#pragma once
// Interface language tables: rows that set the texts of named controls of named
// windows, one table for Arabic and one for English, applied in table order.

#include <QList>
#include <QString>

namespace tarnelo::lang {

enum class Property {
    Caption,    // the control's text (or the window's title when no control is named)
    Hint,       // an input's placeholder hint
    TabCaption, // the text of tab `index`
    Items,      // the items of a list (joined with "\n"); the first is selected after
    ToolHint,   // the tool tip
    Dynamic,    // the computed rows of the room window's status bar
    // The name screen readers say for a control that shows no words of its own (a
    // picture, a symbol, an input box); this client's own rows.
    AccessibleName,
};

struct Row {
    QString window;  // objectName of the window
    QString control; // objectName of the control; empty: the window itself
    Property property = Property::Caption;
    QString text;
    int index = 0; // tab index for TabCaption
};

// One window's rows in both tables (the same controls in the same order).
struct WindowRows {
    QList<Row> arabic;
    QList<Row> english;
};
WindowRows loginWindowRows();

// Where the rows land: the windows implement it (found by objectName).
class LanguageTarget {
public:
    virtual ~LanguageTarget() = default;
    // The whole table of a language, the windows' rows in table order.
    virtual QList<Row> table(bool arabic) const = 0;
    virtual void applyRow(const Row &row) = 0;
    virtual void applyDynamicRows(const QString &code) = 0;
    // `Lang` of the login window and the checked entry `LG1` … `LG4`.
    virtual void setLanguageCode(const QString &code) = 0;
};

// `Lang(code)`: "1" applies Arabic; "2", "3", "4" apply English (the code becomes
// "2"); anything else does nothing. Lang3 and Lang4 only switch the code, for the
// French and Turkish messages built at run time.
void Lang(LanguageTarget &target, const QString &code);
void Lang1(LanguageTarget &target);
void Lang2(LanguageTarget &target);
void Lang3(LanguageTarget &target);
void Lang4(LanguageTarget &target);

// Computed texts of the dynamic rows (code "1" … "4"; Arabic for "1", English otherwise
// where a table applies).
inline const QString kMicFreeTexts[] = {QStringLiteral("متاح"), QStringLiteral("Mic free."),
                                        QStringLiteral("Micr libre."), QStringLiteral("Mik ücretsiz.")};
QString talkingLineFor(const QString &current, const QString &code);
QString talkButtonFor(const QString &hint, const QString &code, const QString &current);
QString versionTextFor(const QString &current, const QString &code);

} // namespace tarnelo::lang
