/*
 * Walks a widget's accessibility tree depth-first from its root interface and records a
 * NameProblem for each interactive object whose name is missing, has no word, or is in the wrong
 * language. It also records role and name problems of the window itself. nameProblems runs the
 * window checks and then walk. interactiveCount reuses walk only for its running count, and
 * expectNamed turns each problem into a gtest failure. objectPath and underForeign both climb
 * parent interfaces and stop at the first widget that is a window, so neither reaches past the
 * window under test.
 */
#include "accessibilitycheck.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

namespace tarnelo::test {

namespace {

// Hex digits of the role's number with no prefix, so role 43 gives "2b"; callers add the "0x".
QString roleName(QAccessible::Role role)
{
    return QString::number(static_cast<int>(role), 16);
}

// The name of the nearest object of the interface or above it, for messages.
__attribute__((no_sanitize("vptr"))) QString objectPath(QAccessibleInterface *iface)
{
    // Names are prepended while climbing, so the outermost comes first: a window "main" holding
    // "bar", an unnamed panel and "send" gives "main/bar/send". Unnamed objects add nothing.
    QStringList path;
    for (QAccessibleInterface *i = iface; i; i = i->parent()) {
        if (i->object() && !i->object()->objectName().isEmpty())
            path.prepend(i->object()->objectName());
        // The window's own name is added before the loop stops at it.
        if (i->object() && i->object()->isWidgetType() && static_cast<QWidget *>(i->object())->isWindow())
            break;
    }
    return path.join(QLatin1Char('/'));
}

__attribute__((no_sanitize("vptr"))) bool underForeign(QAccessibleInterface *iface, const NameOptions &options)
{
    // An object counts as foreign when it or any ancestor up to and including the window is listed
    // in options.foreign, so one entry covers a whole subtree.
    for (QAccessibleInterface *i = iface; i; i = i->parent()) {
        if (i->object() && options.foreign.contains(i->object()->objectName()))
            return true;
        if (i->object() && i->object()->isWidgetType() && static_cast<QWidget *>(i->object())->isWindow())
            break;
    }
    return false;
}

// A word of two letters or more: "✕", "☰", "B" or "A+" name nothing a listener knows.
bool hasLetters(const QString &text)
{
    // run counts consecutive letters and resets on anything else, so "A+" and "B2" never reach 2
    // while "OK" does.
    int run = 0;
    for (const QChar c : text) {
        run = c.isLetter() ? run + 1 : 0;
        if (run >= 2)
            return true;
    }
    return false;
}

bool wrongLanguage(QString text, bool arabic, const NameOptions &options)
{
    // Allowed names are cut out before the test: "Tarnelo Chat" checked as Arabic still leaves "
    // Chat" and is flagged, while "Tarnelo" alone leaves nothing. An empty text never matches, so
    // a missing description is no problem.
    static const QStringList always = {QStringLiteral("Tarnelo"), QStringLiteral("TARNELO")};
    for (const QString &word : options.names + always)
        text.remove(word);
    if (arabic) {
        // In Arabic any run of two Latin letters is foreign; a lone Latin letter passes.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
        return latin.match(text).hasMatch();
    }
    static const QRegularExpression arabicLetters(QStringLiteral("[\\x{0600}-\\x{06FF}\\x{FB50}-\\x{FEFF}]"));
    return arabicLetters.match(text).hasMatch();
}

// The walk meets the web engine's interfaces too; they are built without type
// information, which the undefined-behaviour checker's test of a call's object cannot
// verify.
__attribute__((no_sanitize("vptr"))) void walk(QAccessibleInterface *iface, bool arabic, const NameOptions &options,
                                               QList<NameProblem> &problems, int &interactive, int depth)
{
    // The depth cap bounds the recursion; a null child returned by child(i) ends that branch here.
    if (!iface || !iface->isValid() || depth > 40)
        return;
    const QAccessible::State state = iface->state();
    // An invisible object is skipped together with its whole subtree.
    if (state.invisible)
        return;
    const QAccessible::Role role = iface->role();
    if (isInteractiveRole(role)) {
        // Counted before any name check, so objects with problems still add to the count.
        ++interactive;
        const QString name = iface->text(QAccessible::Name).trimmed();
        const QString where = objectPath(iface) + QStringLiteral(" (role 0x") + roleName(role) + QLatin1Char(')');
        // The checks run in order: no name, foreign subtree, no word, then language. Only a name
        // that passes the first three has its name and description checked for language.
        if (name.isEmpty())
            problems.append({where, name, QStringLiteral("no name")});
        else if (underForeign(iface, options))
            ; // network text or a device's name: any name it has is its own
        else if (!hasLetters(name))
            problems.append({where, name, QStringLiteral("a name without a word")});
        else {
            if (wrongLanguage(name, arabic, options))
                problems.append({where, name, QStringLiteral("a name in the other language")});
            const QString description = iface->text(QAccessible::Description);
            if (wrongLanguage(description, arabic, options))
                problems.append({where, description, QStringLiteral("a description in the other language")});
        }
    }
    // A web page is the chat view's, with an interface of its own making.
    if (role == QAccessible::WebDocument)
        return;
    // Children are walked in index order, so problems come out in tree order.
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i)
        walk(iface->child(i), arabic, options, problems, interactive, depth + 1);
}

} // namespace

// Takes an int so callers need not include QAccessible; every role not listed, labels and static
// text among them, is not interactive.
bool isInteractiveRole(int role)
{
    switch (static_cast<QAccessible::Role>(role)) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::HotkeyField:
        return true;
    default:
        return false;
    }
}

QList<NameProblem> nameProblems(QWidget *window, bool arabic, const NameOptions &options)
{
    QList<NameProblem> problems;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    // Without a root interface the result is a single problem named after the window, and no walk
    // happens.
    if (!root)
        return {{window->objectName(), {}, QStringLiteral("no accessible interface")}};
    const QAccessible::Role role = root->role();
    // A panel checked on its own (a page of a window) is no window to readers.
    if (!window->isWindow()) {
        int interactive = 0;
        walk(root, arabic, options, problems, interactive, 0);
        return problems;
    }
    // Three roles are accepted for a top-level window; any other is reported with its number in
    // hex.
    if (role != QAccessible::Window && role != QAccessible::Dialog && role != QAccessible::AlertMessage)
        problems.append({window->objectName(), root->text(QAccessible::Name),
                         QStringLiteral("window role 0x%1, not frame, dialog or alert").arg(roleName(role))});
    if (root->text(QAccessible::Name).trimmed().isEmpty())
        problems.append({window->objectName(), {}, QStringLiteral("window without a name")});
    int interactive = 0;
    walk(root, arabic, options, problems, interactive, 0);
    return problems;
}

int interactiveCount(QWidget *window)
{
    QList<NameProblem> problems;
    int interactive = 0;
    // Runs walk with English and no options only for its counter; a widget without an interface
    // gives 0 because walk returns on null, and the problems gathered are dropped.
    walk(QAccessible::queryAccessibleInterface(window), false, {}, problems, interactive, 0);
    return interactive;
}

void expectNamed(QWidget *window, bool arabic, const NameOptions &options)
{
    // ASSERT_TRUE returns from this function on a null window, so nothing below dereferences it.
    ASSERT_TRUE(window);
    for (const NameProblem &p : nameProblems(window, arabic, options))
        ADD_FAILURE() << (arabic ? "[Arabic] " : "[English] ") << window->objectName().toStdString() << " "
                      << p.where.toStdString() << ": \"" << p.name.toStdString() << "\" " << p.problem.toStdString();
}

} // namespace tarnelo::test
