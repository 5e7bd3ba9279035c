#include "roomkeys.h"

#include "audiodevicepanel.h"
#include "chatnotice.h"
#include "chatsidepanel.h"
#include "roomwidgets.h"
#include "roomwindow.h"
#include "talkstate.h"
#include "userlistmodel.h"
#include "userlistview.h"
#include "usersidepanel.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QWebEngineView>
#include <utility>

namespace tarnelo::room {

RoomKeys::RoomKeys(TfrmMain &room) : QObject(&room), m_room(room)
{
    setObjectName(QStringLiteral("roomKeys"));
    RoomMenus *bar = m_room.menus;
    m_menus[0] = bar->FileMenu;
    m_menus[1] = bar->OptionsMenu;
    m_menus[2] = bar->HelpMenu;
    m_buttons[0] = bar->mnuFile;
    m_buttons[1] = bar->mnuOptions;
    m_buttons[2] = bar->menuHelp;

    // F10 goes to the menus, as everywhere on the desktop; the composer's saved message
    // 10 moved to Ctrl+F10 for it.
    menuShortcut = new QShortcut(QKeySequence(Qt::Key_F10), &m_room);
    menuShortcut->setObjectName(QStringLiteral("menuShortcut"));
    menuShortcut->setContext(Qt::WindowShortcut);
    connect(menuShortcut, &QShortcut::activated, this, &RoomKeys::toggleMenus);

    talkShortcut = new QShortcut(talkKeys(), &m_room);
    talkShortcut->setObjectName(QStringLiteral("talkShortcut"));
    talkShortcut->setContext(Qt::WindowShortcut);
    connect(talkShortcut, &QShortcut::activated, this, [this] {
        QPushButton *talk = m_room.userSide->btnTalk;
        if (talk->isEnabled() && talk->isVisible())
            talk->click();
    });

    // Escape folds the audio settings panel while it is open, and is left alone otherwise.
    escapeShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &m_room);
    escapeShortcut->setObjectName(QStringLiteral("escapeShortcut"));
    escapeShortcut->setContext(Qt::WindowShortcut);
    escapeShortcut->setEnabled(false);
    connect(m_room.userSide, &UserSidePanel::audioPanelToggled, escapeShortcut, &QShortcut::setEnabled);
    connect(escapeShortcut, &QShortcut::activated, this, [this] {
        UserSidePanel *side = m_room.userSide;
        if (side->pnlAudio->isHidden())
            return;
        const bool focusInside = side->pnlAudio->isAncestorOf(QApplication::focusWidget());
        side->toggleAudioPanel();
        if (focusInside)
            side->btnVOL->setFocus(Qt::OtherFocusReason);
    });

    // The talk button: pressing it disables it until the service answers, and Qt then
    // hands the focus to the next control. The focus comes back when the button does,
    // unless the user has moved it meanwhile.
    QPushButton *talk = m_room.userSide->btnTalk;
    connect(talk, &QPushButton::pressed, this, [this, talk] { m_talkPressedWithFocus = m_room.focusWidget() == talk; });

    UserListModel *users = m_room.lv1()->users();
    connect(users, &QAbstractItemModel::dataChanged, this, &RoomKeys::talkStateLater);
    connect(users, &QAbstractItemModel::rowsInserted, this, &RoomKeys::talkStateLater);
    connect(users, &QAbstractItemModel::rowsRemoved, this, &RoomKeys::talkStateLater);
    connect(users, &QAbstractItemModel::modelReset, this, &RoomKeys::talkStateLater);
    connect(users, &QAbstractItemModel::layoutChanged, this, &RoomKeys::talkStateLater);
    connect(&m_room, &TfrmMain::ownMuteShown, this, &RoomKeys::talkStateLater);

    // One filter on the application sees the keys of every control of the window, the
    // menus (windows of their own) and the talk button's enabling.
    qApp->installEventFilter(this);
}

RoomKeys::~RoomKeys()
{
    qApp->removeEventFilter(this);
}

QKeySequence RoomKeys::talkKeys()
{
    return QKeySequence(Qt::CTRL | Qt::Key_T);
}

void RoomKeys::openMenu(int index)
{
    if (index < 0 || index > 2)
        return;
    QMenu *menu = m_menus[index];
    QToolButton *button = m_buttons[index];
    // Menus are windows of their own and take no direction from the room window.
    menu->setLayoutDirection(m_room.layoutDirection());
    const QSize size = menu->sizeHint();
    const QPoint corner =
        m_room.isRightToLeft() ? QPoint(button->width() - size.width(), button->height()) : QPoint(0, button->height());
    popupFromKeyboard(menu, button->mapToGlobal(corner));
}

int RoomKeys::openMenuIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (m_menus[i]->isVisible())
            return i;
    return -1;
}

void RoomKeys::toggleMenus()
{
    const int open = openMenuIndex();
    if (open >= 0) {
        m_menus[open]->hide();
        return;
    }
    if (m_room.menus->isEnabled())
        openMenu(0);
}

namespace {

// Every object of the program passes through the keys' filter, the web engine's own
// among them. Those are built without type information, which the undefined-behaviour
// checker's test of a call's object cannot verify; asking whether one is a widget only
// reads a flag of QObject.
__attribute__((no_sanitize("vptr"))) bool isWidget(const QObject *object)
{
    return object->isWidgetType();
}

// The events the filter acts on; the others pass untouched (and unlooked at).
bool handled(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::EnabledChange:
        return true;
    default:
        return false;
    }
}

} // namespace

bool RoomKeys::inThisWindow(QObject *watched) const
{
    if (!isWidget(watched))
        return false;
    const auto *widget = static_cast<QWidget *>(watched);
    return widget->window() == &m_room && m_room.isActiveWindow();
}

bool RoomKeys::menuKey(int index, int key)
{
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        return false;
    QMenu *menu = m_menus[index];
    // The key that points along the bar in reading order: Right in English, Left in Arabic.
    const bool forward = (key == Qt::Key_Right) != menu->isRightToLeft();
    QAction *active = menu->activeAction();
    if (forward && active && active->menu())
        return false; // the menu opens the entry's own menu
    menu->hide();
    openMenu((index + (forward ? 1 : 2)) % 3);
    return true;
}

void RoomKeys::placeLateWidgets()
{
    // A widget made after the window joins the end of its Tab order, after the status
    // bar. Before each Tab such widgets go back where they stand on the screen.
    // The user buttons above the list come with the user menu: between the menu bar and
    // the list, in the order they stand.
    if (QWidget *quickBar = m_room.userSide->findChild<QWidget *>(QStringLiteral("QuickBar"))) {
        QWidget *before = m_room.menus->menuHelp;
        QLayout *row = quickBar->layout();
        for (int i = 0; row && i < row->count(); ++i) {
            if (QWidget *button = row->itemAt(i)->widget()) {
                QWidget::setTabOrder(before, button);
                before = button;
            }
        }
    }
    // The web engine gives each chat view the widgets that take its keyboard focus only
    // once the page is drawn (and anew when it is drawn again): the views and those
    // widgets go after the conversation tabs, before the composer.
    QWidget *previous = m_room.chatSide->PTab;
    for (QWebEngineView *view : m_room.chatSide->findChildren<QWebEngineView *>()) {
        // The view itself hands the focus to its page's widget: it moves in the order
        // with it (a view that takes no focus of its own could not be moved).
        if (view->focusPolicy() == Qt::NoFocus)
            view->setFocusPolicy(Qt::StrongFocus);
        QWidget::setTabOrder(previous, view);
        previous = view;
        for (QWidget *taker : view->findChildren<QWidget *>()) {
            if (taker->focusPolicy() == Qt::NoFocus)
                continue;
            QWidget::setTabOrder(previous, taker);
            previous = taker;
        }
    }
}

void RoomKeys::showFocusedMenu()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    QRect caret = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = caret.isValid() ? caret.center() : focus->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &menuEvent);
}

bool RoomKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Key events reach the platform window before its widgets: only the widgets' copies count.
    if (!handled(event->type()) || !isWidget(watched))
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        for (int i = 0; i < 3; ++i)
            if (watched == m_menus[i])
                return menuKey(i, key->key()) || QObject::eventFilter(watched, event);
        if (watched == m_room.lv1() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter on a user does what a double click does: the private conversation.
            UserListView *list = m_room.lv1();
            const int row = list->selectedRow();
            if (row >= 0) {
                emit list->ULMenuPopup();
                emit list->rowDoubleClicked(row);
                return true;
            }
        }
        if (key->key() == Qt::Key_Alt) {
            if (!key->isAutoRepeat())
                m_altAlone = inThisWindow(watched) && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
            break;
        }
        m_altAlone = false;
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            static_cast<QWidget *>(watched)->window() == &m_room)
            placeLateWidgets();
        if (!inThisWindow(watched))
            break;
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) ||
            (key->key() == Qt::Key_Menu && mods == Qt::NoModifier)) {
            showFocusedMenu();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Menu && inThisWindow(watched))
            return true; // the press has shown the menu already
        if (key->key() != Qt::Key_Alt || key->isAutoRepeat() || !m_altAlone)
            break;
        m_altAlone = false;
        if (!inThisWindow(watched))
            break;
        toggleMenus();
        return true;
    }
    case QEvent::FocusIn:
        if (watched == m_room.lv1()) {
            // Tabbing into the list lands on a user, not only a focus frame: the view
            // makes its first row current without selecting it, and the arrows, the
            // user menu and Enter all act on the selected user.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            UserListView *list = m_room.lv1();
            if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && list->selectedRow() < 0 &&
                list->users()->count() > 0)
                list->selectRow(list->currentIndex().isValid() ? list->currentIndex().row() : 0);
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        if (watched == &m_room || inThisWindow(watched))
            m_altAlone = false;
        break;
    case QEvent::EnabledChange:
        if (watched == m_room.userSide->btnTalk) {
            QPushButton *talk = m_room.userSide->btnTalk;
            if (!talk->isEnabled()) {
                if (std::exchange(m_talkPressedWithFocus, false)) {
                    m_talkFocusOwed = true;
                    m_focusTakenFromTalk = m_room.focusWidget();
                }
            } else if (std::exchange(m_talkFocusOwed, false)) {
                QWidget *now = m_room.focusWidget();
                if (now == nullptr || now == m_focusTakenFromTalk)
                    talk->setFocus(Qt::OtherFocusReason);
                m_focusTakenFromTalk = nullptr;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RoomKeys::talkStateLater()
{
    // Handlers change the row and the caption in several steps: describe the end state.
    if (m_talkStateQueued)
        return;
    m_talkStateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_talkStateQueued = false;
            updateTalkState();
        },
        Qt::QueuedConnection);
}

void RoomKeys::updateTalkState()
{
    UserListModel *users = m_room.lv1()->users();
    const int row = users->findRow(m_room.ownName());
    const QString mic = row < 0 ? QString() : users->text(row, UserColumn::Mic);
    const QString state = talkStateText(mic, m_room.menuLanguage());
    QPushButton *talk = m_room.userSide->btnTalk;
    if (talk->accessibleDescription() != state)
        talk->setAccessibleDescription(state);
    // A new place is news: the microphone came, or the queue moved up. A reader that
    // stands elsewhere (typing in the composer) hears it too; the button's description
    // is read only when the focus is on it.
    if (mic == m_toldMic)
        return;
    m_toldMic = mic;
    delete m_talkNotice;
    if (!state.isEmpty() && talk->parentWidget())
        m_talkNotice = new chat::ChatNotice(state, talk->parentWidget());
}

} // namespace tarnelo::room
