/*
 * Presents the user list to assistive technology as a list whose children are only the rows the
 * view reports in readerRows(), not the model's cells. The factory, installed once, answers for
 * UserListView with a UserListAccessible. That list creates a UserItemAccessible per model row on
 * first request, registers it with QAccessible and caches its id in m_items by model row.
 * dropItems() unregisters them all when rows shift. Child indexes are positions among the reader
 * rows, and each item maps back to its model row.
 */
#include "userlistaccessible.h"

#include "userlistview.h"
#include "userspeech.h"

#include <QAccessibleActionInterface>
#include <QMenu>
#include <QWindow>

namespace tarnelo::room {

namespace {

// One user of the list. It holds the list and a model row; the list drops its items
// whenever rows are added, removed or reordered, so the row always means the same user.
class UserItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    UserItemAccessible(UserListView *view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override
    {
        // An item counts as valid only while the view lives, its row is in range and the row has a
        // spoken name. For a row hidden from readers, text() and doAction() therefore do nothing.
        return m_view && m_row >= 0 && m_row < m_view->users()->count() && !m_view->readerName(m_row).isEmpty();
    }
    // The item has no QObject of its own. It is reached through the id it was registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return m_view->readerName(m_row);
        if (t == QAccessible::Description)
            return m_view->readerDescription(m_row);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRect r = m_view->visualRect(m_view->users()->index(m_row, 0));
        // visualRect() is in viewport coordinates. Only the top-left corner is mapped to the
        // screen, and the size is kept.
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_view)
            return s;
        s.selectable = true;
        s.focusable = true;
        const QModelIndex idx = m_view->users()->index(m_row, 0);
        s.selected = m_view->selectionModel()->isRowSelected(m_row, {});
        s.focused = m_view->hasFocus() && m_view->currentIndex() == idx;
        const QRect r = m_view->visualRect(idx);
        // A row scrolled out of the viewport, above or below, is reported offscreen.
        if (!r.intersects(m_view->viewport()->rect()))
            s.offscreen = true;
        if (!m_view->isVisible())
            s.invisible = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is the only extra interface the item offers.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Select (what a click does) and open the user menu (the right button, Shift+F10).
    QStringList actionNames() const override { return {pressAction(), showMenuAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Every action selects the row first. The press action then emits lv1Click() on the
        // selected user, as a mouse release does, and the menu opens at the row's centre.
        m_view->selectRow(m_row);
        if (name == setFocusAction())
            m_view->setFocus(Qt::OtherFocusReason);
        if (name == pressAction())
            emit m_view->lv1Click();
        if (name == showMenuAction()) {
            const QRect r = m_view->visualRect(m_view->users()->index(m_row, 0));
            m_view->popupMenu(m_view->viewport()->mapToGlobal(r.center()));
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == showMenuAction())
            return {QStringLiteral("Shift+F10")};
        return {};
    }

private:
    QPointer<UserListView> m_view;
    int m_row;
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("tarnelo::room::UserListView"))
        if (auto *view = qobject_cast<UserListView *>(object))
            return new UserListAccessible(view);
    return nullptr;
}

} // namespace

void UserListAccessible::installFactory()
{
    // A function-local static runs its initialiser once, so each later view construction skips the
    // installation.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

UserListAccessible::UserListAccessible(UserListView *view) : QAccessibleWidget(view, QAccessible::List) {}

UserListAccessible::~UserListAccessible()
{
    dropItems();
}

UserListView *UserListAccessible::view() const
{
    return static_cast<UserListView *>(widget());
}

void UserListAccessible::dropItems()
{
    // The hash is emptied before any interface is deleted, and the loop walks the copy.
    const auto ids = m_items;
    m_items.clear();
    for (QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *UserListAccessible::itemForRow(int row) const
{
    // Rows without a spoken name get no item, in line with isValid().
    if (view()->readerName(row).isEmpty())
        return nullptr;
    // A cached id whose interface is gone yields null here. A fresh item is then made and its id
    // replaces the old one.
    if (const auto it = m_items.constFind(row); it != m_items.cend())
        if (QAccessibleInterface *item = QAccessible::accessibleInterface(*it))
            return item;
    auto *item = new UserItemAccessible(view(), row);
    m_items.insert(row, QAccessible::registerAccessibleInterface(item));
    return item;
}

int UserListAccessible::childCount() const
{
    // Children are the reader rows only. If rows 0, 2 and 3 are visible, the count is 3 and
    // child(1) is model row 2.
    return static_cast<int>(view()->readerRows().size());
}

QAccessibleInterface *UserListAccessible::child(int index) const
{
    const QList<int> &rows = view()->readerRows();
    if (index < 0 || index >= rows.size())
        return nullptr;
    return itemForRow(rows.at(index));
}

int UserListAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // The id is looked up by walking m_items. The model row found is turned back into a reader
    // index, which is -1 for an unknown or hidden row.
    const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value() == id)
            return view()->readerIndex(it.key());
    return -1;
}

QAccessibleInterface *UserListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The view's current row decides focus. A current row hidden from readers gives no focus
    // child.
    return current.isValid() ? itemForRow(current.row()) : nullptr;
}

QAccessibleInterface *UserListAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates, while indexAt() expects viewport coordinates.
    const QPoint local = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex idx = view()->indexAt(local);
    return idx.isValid() ? itemForRow(idx.row()) : nullptr;
}

QAccessible::State UserListAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    // The list adds the selectable flag to the widget's own state.
    s.selectable = true;
    return s;
}

} // namespace tarnelo::room
