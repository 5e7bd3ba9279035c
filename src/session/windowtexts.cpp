#include "windowtexts.h"

#include "loginwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace tarnelo {

WindowTexts::WindowTexts(TfrmLogin *login) : m_login(login)
{
    // The login window's rows head both tables, whether a login window is given or not.
    const lang::WindowRows rows = lang::loginWindowRows();
    m_arabic = rows.arabic;
    m_english = rows.english;
    if (login)
        m_windows.insert(login->objectName(), login);
}

void WindowTexts::addWindow(QWidget *window, const lang::WindowRows &rows)
{
    if (!window)
        return;
    m_windows.insert(window->objectName(), window);
    m_arabic += rows.arabic;
    m_english += rows.english;
}

void WindowTexts::applyRow(const lang::Row &row)
{
    QWidget *window = m_windows.value(row.window);
    if (!window)
        return;
    QObject *target = window;
    if (!row.control.isEmpty()) {
        target = window->findChild<QObject *>(row.control);
        if (!target)
            return;
    }
    ++m_applied;
    switch (row.property) {
    case lang::Property::Caption:
        if (target == window)
            window->setWindowTitle(row.text);
        else if (auto *label = qobject_cast<QLabel *>(target))
            label->setText(row.text);
        else if (auto *button = qobject_cast<QAbstractButton *>(target))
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
        if (auto *widget = qobject_cast<QWidget *>(target))
            widget->setToolTip(row.text);
        else if (auto *action = qobject_cast<QAction *>(target))
            action->setToolTip(row.text);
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
    if (m_login)
        m_login->setLanguageCode(code);
    if (m_menu)
        m_menu(code);
}

} // namespace tarnelo
