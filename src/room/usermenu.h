#pragma once
// The user menu `ULMenu` and the quick buttons above the user list (`QuickBar`): the
// entries and buttons themselves, shown, hidden and enabled from a MenuState. What an
// entry does is decided by whoever listens to `chosen`.

#include <QFrame>
#include <QHash>
#include <QObject>
#include <array>

#include "usermenurules.h"

class QAction;
class QMenu;
class QToolButton;

namespace tarnelo::room {

class QuickBar : public QFrame {
    Q_OBJECT
public:
    explicit QuickBar(QWidget *parent = nullptr);

    // Enabled state and picture of each button.
    void apply(const MenuState &state);
    QToolButton *button(QuickButton b) const { return m_buttons[size_t(b)]; }

signals:
    void chosen(room::QuickButton button);

private:
    std::array<QToolButton *, kQuickButtonCount> m_buttons{};
};

class UserMenu : public QObject {
    Q_OBJECT
public:
    // Fills `menu` (the list's `ULMenu`) with the user entries.
    explicit UserMenu(QMenu *menu, QObject *parent = nullptr);

    // Shows, hides and enables the entries; the mention and ignore captions follow the
    // state, the ignore caption in the given language.
    void apply(const MenuState &state, const QString &language);
    QAction *action(MenuItem item) const { return m_actions[size_t(item)]; }
    QMenu *menu() const { return m_menu; }
    QMenu *adminMenu() const { return m_admin; }
    QMenu *statusMenu() const { return m_status; }
    // Checks the status entry of a status code (0 … 5) and no other.
    void markStatus(int state);
    QAction *statusItem(int state) const { return m_statusItems[size_t(state)]; }
    // The state the entries were last given.
    const MenuState &state() const { return m_state; }

signals:
    void chosen(room::MenuItem item);
    void statusChosen(int state);

private:
    QMenu *m_menu;
    QMenu *m_status = nullptr;
    QMenu *m_admin = nullptr;
    std::array<QAction *, kMenuItemCount> m_actions{};
    std::array<QAction *, 6> m_statusItems{};
    MenuState m_state;
};

// "تجاهل" / "الغاء تجاهل" and their English forms.
QString ignoreCaption(bool unignore, const QString &language);

} // namespace tarnelo::room
