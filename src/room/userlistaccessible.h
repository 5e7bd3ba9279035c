#pragma once
// The user list as assistive technology sees it: one list item per user the list
// shows by name, named with the user and their state (userspeech.h), the rank as
// description. Qt's own item-view interface would give a cell per model column
// (masked addresses, machine ids) and read hidden staff by their nickname.

#include <QAccessibleWidget>
#include <QHash>

namespace tarnelo::room {

class UserListView;

class UserListAccessible : public QAccessibleWidget {
public:
    explicit UserListAccessible(UserListView *view);
    ~UserListAccessible() override;

    // Installed once per program, before the first list is asked for.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessible::State state() const override;

    // The row's item (created on demand, kept until the rows move); null for a row
    // readers do not see.
    QAccessibleInterface *itemForRow(int row) const;
    // Rows came, went or moved: the items made so far name other users now.
    void dropItems();

private:
    UserListView *view() const;
    mutable QHash<int, QAccessible::Id> m_items; // by model row
};

} // namespace tarnelo::room
