#include "windowtexts.h"

#include "buttonstyle.h"
#include "mnemonics.h"

#include "loginwindow.h"
#include "windowrows.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>

namespace tarnelo {

namespace {

// A word of two letters or more: "B", "A+" or "✕" on a button is a picture in letters.
bool hasWords(const QString &text)
{
    int run = 0;
    for (const QChar c : text) {
        run = c.isLetter() ? run + 1 : 0;
        if (run >= 2)
            return true;
    }
    return false;
}

// Screen readers learn what a control without words of its own is from a name. The
// tables give it three ways: a row of its own (kept), the label tied to it, its hint
// or tool hint. The last two follow each language switch; a name of its own stays.
const char *const kDerivedName = "tarneloDerivedName";

// Each setting tells readers the name changed, even to the same words (the rows are
// applied again at every language switch and room entry).
void setNameOnce(QWidget *widget, const QString &name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

void deriveName(QWidget *widget, QString text)
{
    if (!widget->accessibleName().isEmpty() && !widget->property(kDerivedName).toBool())
        return;
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        return;
    setNameOnce(widget, text);
    widget->setProperty(kDerivedName, true);
}

// Input boxes show no words of their own once typed into.
bool isInput(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

// The input a form row puts beside its label: the field itself, or the first input of
// a row of several (a box and its button).
QWidget *fieldBeside(const QLabel *label)
{
    QWidget *parent = label->parentWidget();
    if (!parent)
        return nullptr;
    for (QFormLayout *form : parent->findChildren<QFormLayout *>()) {
        const int at = form->indexOf(label);
        if (at < 0)
            continue;
        int row = -1;
        QFormLayout::ItemRole role;
        form->getItemPosition(at, &row, &role);
        if (role != QFormLayout::LabelRole)
            return nullptr;
        QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole);
        if (!field)
            return nullptr;
        if (field->widget())
            return field->widget();
        if (QLayout *inner = field->layout())
            for (int i = 0; i < inner->count(); ++i)
                if (QWidget *w = inner->itemAt(i)->widget(); w && isInput(w))
                    return w;
        return nullptr;
    }
    return nullptr;
}

// A label names the box tied to it (setBuddy) or beside it in a form, for screen
// readers: Qt reads neither to them.
void nameByLabel(const QLabel *label)
{
    if (label->text().isEmpty() || Qt::mightBeRichText(label->text()))
        return;
    QWidget *box = label->buddy() ? label->buddy() : fieldBeside(label);
    if (auto *button = qobject_cast<QAbstractButton *>(box); button && hasWords(button->text()))
        return; // a button says what it does itself
    if (box)
        deriveName(box, label->text());
}

// The window's own control of that name: dialogs made as children of a window (the
// about window, the picker, the administration dialogs on the room window) may name
// their controls alike, and their rows are theirs.
QObject *controlOf(QWidget *window, const QString &name)
{
    // A menu is a window of its own but belongs to the window it drops from.
    const auto ownWindow = [](QObject *object) -> QWidget * {
        for (QObject *o = object; o; o = o->parent()) {
            auto *widget = qobject_cast<QWidget *>(o);
            if (widget && widget->isWindow() && !qobject_cast<QMenu *>(widget))
                return widget;
        }
        return nullptr;
    };
    for (QObject *object : window->findChildren<QObject *>(name))
        if (ownWindow(object) == window)
            return object;
    return nullptr;
}

} // namespace

WindowTexts::WindowTexts(TfrmLogin *login) : m_login(login)
{
    // The login window's rows head both tables, whether a login window is given or not.
    const QString name = QStringLiteral("TfrmLogin");
    m_order.append(name);
    m_rows.insert(name, lang::loginWindowRows());
    if (login)
        m_windows[login->objectName()].append(login);
}

void WindowTexts::addWindow(QWidget *window, const lang::WindowRows &rows)
{
    if (!window)
        return;
    const QString name = window->objectName();
    QList<QPointer<QWidget>> &windows = m_windows[name];
    windows.removeAll(nullptr);
    if (!windows.contains(window))
        windows.append(window);
    m_rows.insert(name, rows);
    if (!m_order.contains(name)) {
        // Its place in the tables' order: before the first registered window that comes
        // later in that order; windows outside the twelve keep their order of arrival.
        const QStringList &order = lang::tableWindowOrder();
        const qsizetype rank = order.indexOf(name);
        qsizetype at = m_order.size();
        if (rank >= 0) {
            for (qsizetype i = 0; i < m_order.size(); ++i) {
                const qsizetype other = order.indexOf(m_order[i]);
                if (other < 0 || other > rank) {
                    at = i;
                    break;
                }
            }
        }
        m_order.insert(at, name);
    }
    if (!m_code.isEmpty())
        applyWindow(window, name);
    if (m_added)
        m_added(window);
}

QList<QWidget *> WindowTexts::windows() const
{
    QList<QWidget *> live;
    for (const QString &name : m_order)
        live += windowsNamed(name);
    return live;
}

QList<lang::Row> WindowTexts::table(bool arabic) const
{
    QList<lang::Row> rows;
    for (const QString &name : m_order) {
        const lang::WindowRows &window = m_rows[name];
        rows += arabic ? window.arabic : window.english;
    }
    return rows;
}

QList<QWidget *> WindowTexts::windowsNamed(const QString &name) const
{
    QList<QWidget *> live;
    for (const QPointer<QWidget> &window : m_windows.value(name))
        if (window)
            live.append(window);
    return live;
}

void WindowTexts::applyWindow(QWidget *window, const QString &name)
{
    setDirection(window);
    // A window made while French or Turkish is in force (where the tables change no
    // text) shows its design texts, which are the English ones.
    const lang::WindowRows &rows = m_rows[name];
    for (const lang::Row &row : m_code == QLatin1String("1") ? rows.arabic : rows.english)
        if (row.property != lang::Property::Dynamic)
            applyRowTo(window, row);
    // Labels the tables leave as they are still name the boxes tied to them.
    for (const QLabel *label : window->findChildren<QLabel *>())
        nameByLabel(label);
    if (name == QLatin1String("TfrmMain"))
        applyDynamicRows(m_code);
}

void WindowTexts::setDirection(QWidget *window) const
{
    // The login and room windows lay themselves out for a direction.
    if (window == m_login || window->objectName() == QLatin1String("TfrmMain"))
        return;
    window->setLayoutDirection(m_code == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void WindowTexts::applyRow(const lang::Row &row)
{
    for (QWidget *window : windowsNamed(row.window))
        applyRowTo(window, row);
}

void WindowTexts::applyRowTo(QWidget *window, const lang::Row &row)
{
    QObject *target = window;
    if (!row.control.isEmpty()) {
        target = controlOf(window, row.control);
        if (!target)
            return;
    }
    ++m_applied;
    switch (row.property) {
    case lang::Property::Caption:
        if (target == window)
            window->setWindowTitle(row.text);
        else if (auto *label = qobject_cast<QLabel *>(target)) {
            label->setText(row.text);
            nameByLabel(label);
        } else if (auto *button = qobject_cast<QAbstractButton *>(target))
            button->setText(row.text);
        else if (auto *action = qobject_cast<QAction *>(target))
            action->setText(row.text);
        else if (auto *menu = qobject_cast<QMenu *>(target))
            menu->setTitle(row.text);
        else if (auto *group = qobject_cast<QGroupBox *>(target))
            group->setTitle(row.text);
        else if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->setText(row.text);
        else if (auto *widget = qobject_cast<QWidget *>(target))
            widget->setWindowTitle(row.text);
        break;
    case lang::Property::Hint:
        if (auto *widget = qobject_cast<QWidget *>(target))
            deriveName(widget, row.text);
        if (auto *edit = qobject_cast<QLineEdit *>(target))
            edit->setPlaceholderText(row.text);
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(target))
            plain->setPlaceholderText(row.text);
        else if (auto *rich = qobject_cast<QTextEdit *>(target))
            rich->setPlaceholderText(row.text);
        break;
    case lang::Property::TabCaption:
        if (auto *tabs = qobject_cast<QTabWidget *>(target)) {
            if (row.index < tabs->count())
                tabs->setTabText(row.index, row.text);
        } else if (auto *bar = qobject_cast<QTabBar *>(target)) {
            if (row.index < bar->count())
                bar->setTabText(row.index, row.text);
        }
        break;
    case lang::Property::Items:
        if (auto *combo = qobject_cast<QComboBox *>(target)) {
            combo->clear();
            combo->addItems(row.text.split(QLatin1Char('\n')));
            combo->setCurrentIndex(0);
        }
        break;
    case lang::Property::ToolHint:
        if (auto *widget = qobject_cast<QWidget *>(target)) {
            widget->setToolTip(row.text);
            // A button that shows a picture or a symbol is known to screen readers
            // by its hint: the symbol ("✕", "☰") says nothing read aloud.
            auto *button = qobject_cast<QAbstractButton *>(widget);
            if ((button && !hasWords(button->text())) || isInput(widget))
                deriveName(widget, row.text);
        } else if (auto *action = qobject_cast<QAction *>(target))
            action->setToolTip(row.text);
        break;
    case lang::Property::AccessibleName:
        if (auto *widget = qobject_cast<QWidget *>(target)) {
            setNameOnce(widget, row.text);
            widget->setProperty(kDerivedName, false);
        }
        break;
    case lang::Property::Dynamic:
        break;
    }
}

void WindowTexts::applyDynamicRows(const QString &code)
{
    if (m_dynamic)
        m_dynamic(code);
}

void WindowTexts::setLanguageCode(const QString &code)
{
    m_code = code;
    useQtCatalogue(code);
    for (const QList<QPointer<QWidget>> &windows : std::as_const(m_windows))
        for (const QPointer<QWidget> &window : windows)
            if (window)
                setDirection(window);
    if (m_login)
        m_login->setLanguageCode(code);
    if (m_menu)
        m_menu(code);
}

void WindowTexts::useQtCatalogue(const QString &code)
{
    const bool arabic = code == QLatin1String("1");
    if (arabic == bool(m_qtArabic))
        return;
    if (!arabic) {
        QCoreApplication::removeTranslator(m_qtArabic.get());
        m_qtArabic.reset();
        return;
    }
    // The catalogue turns the whole application right to left.
    useButtonLabelStyle();
    auto catalogue = std::make_unique<PlainCaptionCatalogue>();
    // Without the catalogue (Debian's qt6-translations-l10n) Qt's dialogs stay English.
    if (catalogue->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(catalogue.get()))
        m_qtArabic = std::move(catalogue);
}

} // namespace tarnelo
