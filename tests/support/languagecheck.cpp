/*
 * Checks a window's shown texts against the program's language tables. shownTexts gathers titles,
 * captions, tips, hints, combo entries and column headers from the window and all its descendants.
 * languageProblems flags texts from the other language's table, letters of the other script, and
 * mnemonics in Arabic captions. With checkFit it also compares each measurable text's needed width
 * with its widget and reports text widgets that overlap. expectOneLanguage shows the window when
 * needed, lets layouts settle, reports problems as gtest failures, runs the accessibility name
 * check and saves a screenshot.
 */
#include "languagecheck.h"

#include "accessibilitycheck.h"

#include "room/roomlanguagerows.h"
#include "session/languagetables.h"
#include "session/windowrows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QTextDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace tarnelo::test {

namespace {

QList<lang::WindowRows> allRows()
{
    // The tables that texts are matched against come only from these rows.
    return {lang::loginWindowRows(),        lang::accountEditorRows(),     lang::broadcastDialogRows(),
            lang::passwordDialogRows(),     lang::roomWindowRows(),        lang::profileWindowRows(),
            lang::adminPanelRows(),         lang::muteDialogRows(),        lang::banDialogRows(),
            lang::receivedVoteDialogRows(), lang::voteRequestDialogRows(), lang::ownWebcamWindowRows(),
            lang::aboutWindowRows(),        lang::emoticonPickerRows()};
}

QStringList collect(bool arabic)
{
    QStringList texts;
    for (const lang::WindowRows &rows : allRows())
        for (const lang::Row &row : arabic ? rows.arabic : rows.english) {
            // An Items row holds list entries joined by newlines, and each line becomes its own
            // text, untrimmed. Any other row counts once, trimmed, and only if it is not blank.
            if (row.property == lang::Property::Items)
                texts += row.text.split(QLatin1Char('\n'));
            else if (!row.text.trimmed().isEmpty())
                texts.append(row.text.trimmed());
        }
    // A text that appears in several windows counts once.
    texts.removeDuplicates();
    return texts;
}

// widget is set only for the window title and for label, button and group-box texts, the ones
// whose width can be measured; where reads objectName.what.
struct Shown {
    const QWidget *widget; // the widget that shows it (null for a menu entry)
    QString where;
    QString text;    // as the user reads it
    QString caption; // a caption of a button, entry, menu, tab or group as set, marks and all
};

QString withoutMnemonics(QString text)
{
    // "&&" stands for a literal ampersand, so it is parked as \x01 while single marks are removed:
    // "Save && &Exit" becomes "Save & Exit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

bool skipped(const QObject *object, const LanguageOptions &options)
{
    // Climbs object parents, so one skip name covers its whole subtree.
    for (const QObject *o = object; o; o = o->parent())
        if (options.skip.contains(o->objectName()))
            return true;
    return false;
}

// A tooltip as the user reads it: the program escapes network text inside <qt>…</qt>
// so that it is never drawn as markup (session/plaintooltip.h).
QString tipText(const QString &tip)
{
    // Only a tip wrapped whole in <qt>…</qt> is parsed; any other tip is taken as written.
    if (!tip.startsWith(QLatin1String("<qt>")) || !tip.endsWith(QLatin1String("</qt>")))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

QList<Shown> shownTexts(QWidget *window, const LanguageOptions &options)
{
    QList<Shown> texts;
    const auto add = [&texts](const QWidget *widget, const QObject *object, const QString &what, const QString &text,
                              bool caption = false) {
        // Blank texts are dropped. A caption also keeps its raw form with & marks, for the
        // mnemonic check.
        if (!text.trimmed().isEmpty())
            texts.append({widget, object->objectName() + QLatin1Char('.') + what, withoutMnemonics(text),
                          caption ? text : QString()});
    };
    add(window, window, QStringLiteral("title"), window->windowTitle());
    add(nullptr, window, QStringLiteral("tip"), tipText(window->toolTip()));
    // findChildren is recursive, so nested widgets and actions are all reached.
    for (QObject *object : window->findChildren<QObject *>()) {
        if (skipped(object, options))
            continue;
        if (auto *action = qobject_cast<QAction *>(object)) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            add(nullptr, action, QStringLiteral("text"), action->text(), true);
            // QAction's default tooltip is its text without mnemonics, so the tip is counted only
            // when it was set to something else.
            if (action->toolTip() != withoutMnemonics(action->text()))
                add(nullptr, action, QStringLiteral("tip"), tipText(action->toolTip()));
            add(nullptr, action, QStringLiteral("status"), action->statusTip());
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(object);
        if (!widget)
            continue;
        // Menus are windows of their own, shown on demand: their texts count whether
        // they are open or not. Other widgets count when the window would show them.
        if (!qobject_cast<QMenu *>(widget) && !widget->isVisibleTo(window))
            continue;
        add(nullptr, widget, QStringLiteral("tip"), tipText(widget->toolTip()));
        add(nullptr, widget, QStringLiteral("status"), widget->statusTip());
        // The chain is exclusive: each widget adds only the texts of the first kind it matches.
        if (auto *label = qobject_cast<QLabel *>(widget))
            add(label, label, QStringLiteral("text"), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            add(button, button, QStringLiteral("text"), button->text(), true);
        else if (auto *menu = qobject_cast<QMenu *>(widget))
            add(nullptr, menu, QStringLiteral("title"), menu->title(), true);
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            add(group, group, QStringLiteral("title"), group->title(), true);
        else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                add(nullptr, tabs, QStringLiteral("tab%1").arg(i), tabs->tabText(i), true);
                add(nullptr, tabs, QStringLiteral("tab%1tip").arg(i), tabs->tabToolTip(i));
            }
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            add(nullptr, edit, QStringLiteral("hint"), edit->placeholderText());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget))
            add(nullptr, plain, QStringLiteral("hint"), plain->placeholderText());
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            add(nullptr, rich, QStringLiteral("hint"), rich->placeholderText());
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            for (int i = 0; i < combo->count(); ++i)
                add(nullptr, combo, QStringLiteral("item%1").arg(i), combo->itemText(i));
        else if (auto *header = qobject_cast<QHeaderView *>(widget); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i))
                    add(nullptr, header->parentWidget() ? header->parentWidget() : header,
                        QStringLiteral("column%1").arg(i),
                        header->model()->headerData(i, header->orientation()).toString());
    }
    return texts;
}

// The width a text-bearing widget needs to show its text whole; 0 when it does not
// say (wrapped labels, pictures, rich text).
int neededWidth(const QWidget *widget, const QString &text)
{
    // Measured in the widget's own font.
    const QFontMetrics metrics = widget->fontMetrics();
    const int advance = metrics.horizontalAdvance(text);
    if (auto *label = qobject_cast<const QLabel *>(widget)) {
        // Wrapped or rich text has no single-line width to compare, so it gets 0.
        if (label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return 0;
        // indent is negative unless set, and multiplying by the comparison drops it: indent 4 adds
        // 8 px, -1 adds nothing.
        return advance + 2 * label->margin() + 2 * label->indent() * (label->indent() > 0);
    }
    if (auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // An icon adds its width plus 4 px; a checkbox or radio button adds the style's indicator
        // width and label spacing.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        int indicator = 0;
        if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
            indicator = button->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                        button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        return advance + icon + indicator;
    }
    if (qobject_cast<const QGroupBox *>(widget))
        return advance;
    return 0;
}

bool onlyNamesAndNumbers(QString text, bool arabic, const LanguageOptions &options)
{
    static const QStringList always = {QStringLiteral("Tarnelo"), QStringLiteral("TARNELO")};
    // The same test as the accessibility check, inverted: true when, once allowed names are
    // removed, no letters of the other script remain.
    for (const QString &word : options.names + always)
        text.remove(word);
    if (arabic) {
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        return !latin.match(text).hasMatch();
    }
    static const QRegularExpression arabicLetters(QStringLiteral("[\\x{0600}-\\x{06FF}\\x{FB50}-\\x{FEFF}]"));
    return !arabicLetters.match(text).hasMatch();
}

QRect onWindow(const QWidget *widget, const QWidget *window)
{
    // mapTo needs window to be an ancestor of widget; the rectangle is in window coordinates.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

bool isAncestor(const QWidget *a, const QWidget *b)
{
    // True when a is b itself or one of b's parent widgets.
    for (const QWidget *w = b; w; w = w->parentWidget())
        if (w == a)
            return true;
    return false;
}

} // namespace

const QStringList &tableTexts(bool arabic)
{
    // Both lists are built once per process on the first call, then reused.
    static const QStringList arabicTexts = collect(true);
    static const QStringList englishTexts = collect(false);
    return arabic ? arabicTexts : englishTexts;
}

QList<TextProblem> languageProblems(QWidget *window, bool arabic, const LanguageOptions &options)
{
    QList<TextProblem> problems;
    const QSet<QString> own(tableTexts(arabic).cbegin(), tableTexts(arabic).cend());
    const QSet<QString> other(tableTexts(!arabic).cbegin(), tableTexts(!arabic).cend());
    const QList<Shown> texts = shownTexts(window, options);
    for (const Shown &shown : texts) {
        const QString trimmed = shown.text.trimmed();
        // A text found in both tables is not flagged as the other's; it still goes through the
        // script check.
        if (other.contains(trimmed) && !own.contains(trimmed))
            problems.append({shown.where, shown.text, QStringLiteral("a text of the other language's table")});
        else if (!onlyNamesAndNumbers(shown.text, arabic, options))
            problems.append(
                {shown.where, shown.text,
                 arabic ? QStringLiteral("Latin text in Arabic") : QStringLiteral("Arabic text in English")});
        // Qt underlines a mnemonic letter apart from the rest, which breaks the joined
        // Arabic letters of the word (and the lam-alef of "لا").
        if (arabic && !QKeySequence::mnemonic(shown.caption).isEmpty())
            problems.append({shown.where, shown.caption, QStringLiteral("a mnemonic in an Arabic caption")});
    }
    // A hidden window has no real geometry, so the fit and overlap checks need it shown.
    if (!options.checkFit || !window->isVisible())
        return problems;
    QList<const Shown *> placed;
    for (const Shown &shown : texts) {
        // The window title and texts without a widget, such as tips and menu entries, have no
        // width to check.
        if (!shown.widget || shown.widget == window || !shown.widget->isVisible())
            continue;
        const int needed = neededWidth(shown.widget, shown.text);
        // A label whose text needs 120 px in a 100 px contents rectangle is reported as "needs 120
        // px, has 100".
        if (needed > 0 && needed > shown.widget->contentsRect().width())
            problems.append(
                {shown.where, shown.text,
                 QStringLiteral("needs %1 px, has %2").arg(needed).arg(shown.widget->contentsRect().width())});
        placed.append(&shown);
    }
    // Two texts on top of each other (neither inside the other, both on screen).
    for (qsizetype i = 0; i < placed.size(); ++i)
        for (qsizetype j = i + 1; j < placed.size(); ++j) {
            const QWidget *a = placed[i]->widget, *b = placed[j]->widget;
            if (a == b || isAncestor(a, b) || isAncestor(b, a))
                continue;
            const QRect overlap = onWindow(a, window).intersected(onWindow(b, window));
            // Overlaps of 2 px or less in either direction are tolerated.
            if (overlap.width() > 2 && overlap.height() > 2)
                problems.append({placed[i]->where + QStringLiteral(" / ") + placed[j]->where, placed[i]->text,
                                 QStringLiteral("overlaps another text")});
        }
    return problems;
}

void expectOneLanguage(QWidget *window, bool arabic, const LanguageOptions &options)
{
    // ASSERT_TRUE returns from this function on a null window.
    ASSERT_TRUE(window);
    const bool wasShown = window->isVisible();
    // Fit checks need real geometry, so a hidden window is shown for them and hidden again at the
    // end.
    if (options.checkFit && !wasShown)
        window->show();
    // Layouts settle over a few rounds of posted events (a scroll area learns its
    // widget's size after the first).
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    for (const TextProblem &p : languageProblems(window, arabic, options))
        ADD_FAILURE() << (arabic ? "[Arabic] " : "[English] ") << window->objectName().toStdString() << " "
                      << p.where.toStdString() << ": \"" << p.text.toStdString() << "\" " << p.problem.toStdString();
    // What a screen reader is told of the window speaks the same language, and names
    // every control.
    if (options.checkNames)
        expectNamed(window, arabic, {options.skip, options.names});
    if (options.checkFit) {
        // The folder is fixed at build time, beside the binary directory named by TARNELO_BIN_DIR.
        const QString dir = QStringLiteral(TARNELO_BIN_DIR "/../screenshots");
        QDir().mkpath(dir);
        const QString name = options.shotName.isEmpty() ? window->objectName() : options.shotName;
        // Runs with a larger desktop font keep their pictures beside the others.
        const QString variant = qEnvironmentVariable("TARNELO_TEST_SHOT_VARIANT");
        // One picture per window and language: with no shotName, objectName "about" and the
        // variant unset, an English run saves about-en.png.
        window->grab().save(dir + QLatin1Char('/') + name + variant +
                            (arabic ? QStringLiteral("-ar.png") : QStringLiteral("-en.png")));
    }
    if (options.checkFit && !wasShown)
        window->hide();
}

} // namespace tarnelo::test
