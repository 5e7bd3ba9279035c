/*
 * Builds and runs the emoticon picker popup: a tab bar over a stacked widget holding four
 * scrolling grids of picture buttons and one row of recent-pick cells. A click on a page cell
 * emits its code and records it in the RecentPicks loaded at construction, while a click on a
 * recent cell only emits. Arrow keys reach the cells through this window's event filter. Losing
 * activation closes the window, which saves the recent picks once and, being delete-on-close,
 * destroys it.
 */
#include "emoticonwindow.h"

#include "roomwidgets.h"
#include "session/assets.h"
#include "session/keystore.h"
#include "session/escapeclose.h"

#include <QCloseEvent>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo::room {

namespace {

QString pictureFile(int picture)
{
    return assetPath(QStringLiteral("Smily/%1.gif").arg(picture));
}

QIcon pictureIcon(int picture)
{
    return QIcon(pictureFile(picture));
}

QToolButton *pictureCell(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kPickerCell, kPickerCell);
    button->setIconSize(QSize(28, 28));
    // Flat until pointed at, lowered while pressed.
    button->setAutoRaise(true);
    // Tab walks the page tabs and the pictures, Space picks: the picker works without a mouse.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

// The tab names of the four pages, in the tab bar's order.
const char *const kTabNames[] = {"Image38", "Image39", "Image40", "Image41"};

} // namespace

TfrmEmoticons::TfrmEmoticons(KeyStore &store, QString ownName, std::vector<bool> visible,
                             std::optional<QColor> tabColour, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_store(store), m_ownName(std::move(ownName)),
      m_visible(std::move(visible))
{
    closeOnEscape(this);
    setObjectName(QStringLiteral("TfrmEmoticons"));
    // Closing deletes the picker, so the recent picks read just below are read once per picker,
    // not once per showing.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kPickerWidth, kPickerHeight);
    m_recent.load(m_store);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    auto *tabBar = named(new QFrame(this), "pnlTabs");
    tabBar->setAutoFillBackground(true);
    if (tabColour) {
        QPalette palette = tabBar->palette();
        palette.setColor(QPalette::Window, *tabColour);
        tabBar->setPalette(palette);
    }
    auto *tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(2, 2, 2, 2);
    tabRow->setSpacing(2);
    m_stack = new QStackedWidget(this);

    const std::vector<PickerPage> &pages = pickerPages();
    // Tabs, scroll areas and stack entries are added in the same order, so page index i names
    // m_tabs[i], m_pages[i] and stack entry i alike.
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QToolButton *tab = pictureCell(tabBar, QString::fromLatin1(kTabNames[i]));
        tab->setIcon(pictureIcon(pages[i].first));
        tab->setCheckable(true);
        const int index = static_cast<int>(i);
        connect(tab, &QToolButton::clicked, this, [this, index] { showPage(index); });
        // When the visibility list is shorter than the page list, the pages it does not cover keep
        // their tabs.
        tab->setVisible(i >= m_visible.size() || m_visible[i]);
        tabRow->addWidget(tab);
        m_tabs.append(tab);
        auto *area = new QScrollArea(m_stack);
        area->setObjectName(QStringLiteral("P%1").arg(index + 1));
        area->setWidget(buildPage(pages[i]));
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFrameShape(QFrame::NoFrame);
        m_stack->addWidget(area);
        m_pages.append(area);
    }
    tabRow->addStretch();
    sImage1 = pictureCell(tabBar, QStringLiteral("sImage1"));
    sImage1->setIcon(toolbarIcon(34)); // a stopwatch: the recent picks
    sImage1->setCheckable(true);
    connect(sImage1, &QToolButton::clicked, this, [this] { showPage(kRecentPage); });
    tabRow->addWidget(sImage1);
    // The recent page enters the stack after the four page areas and is reached through
    // kRecentPage, not by stack index.
    buildRecentPage();

    outer->addWidget(tabBar);
    outer->addWidget(m_stack, 1);
    // The pages on white, under the room-coloured tab bar.
    setStyleSheet(QStringLiteral("#TfrmEmoticons { background: white; border: 1px solid #8c8c8c; }"
                                 "QStackedWidget, QScrollArea > QWidget > QWidget, #Panel165 { background: white; }"));
}

QWidget *TfrmEmoticons::buildPage(const PickerPage &page)
{
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int n = page.first; n <= page.last; ++n) {
        QToolButton *button = pictureCell(grid, cellName(n));
        button->setIcon(pictureIcon(n));
        button->setProperty("file", pictureFile(n));
        button->setToolTip(pickCode(n)); // the code itself, for typing it by hand
        connect(button, &QToolButton::clicked, this, [this, n] { pickCell(n); });
        button->installEventFilter(this);
        // Cells fill the grid row by row, eight to a row. Picture 60 on page 2 (first 49) has i =
        // 11, so it sits in row 1, column 3.
        const int i = n - page.first;
        layout->addWidget(button, i / kPickerColumns, i % kPickerColumns);
    }
    // Stretch past the last row and column keeps the cells packed at the top left.
    layout->setRowStretch(layout->rowCount(), 1);
    layout->setColumnStretch(kPickerColumns, 1);
    return grid;
}

void TfrmEmoticons::buildRecentPage()
{
    m_recentPage = named(new QWidget(m_stack), "Panel165");
    auto *layout = new QGridLayout(m_recentPage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int cell = 1; cell <= RecentPicks::kCells; ++cell) {
        QToolButton *button = pictureCell(m_recentPage, QStringLiteral("LS%1").arg(cell));
        connect(button, &QToolButton::clicked, this, [this, cell] { pickRecent(cell); });
        button->installEventFilter(this);
        layout->addWidget(button, 0, cell - 1);
        m_recentCells.append(button);
        // showRecentCell finds the button through m_recentCells, so it must run after the append;
        // before it, recentCell would give null.
        showRecentCell(cell);
    }
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(RecentPicks::kCells, 1);
    m_stack->addWidget(m_recentPage);
}

void TfrmEmoticons::showRecentCell(int cell)
{
    QToolButton *button = recentCell(cell);
    const std::optional<int> picture = m_recent.picture(cell);
    // An empty cell clears its icon, file and tooltip, so a redrawn cell keeps nothing from an
    // earlier picture.
    button->setIcon(picture ? pictureIcon(*picture) : QIcon());
    button->setProperty("file", picture ? pictureFile(*picture) : QString());
    button->setToolTip(picture ? pickCode(*picture) : QString());
    button->setProperty("hint", m_recent.hint(cell));
}

void TfrmEmoticons::openOnFirstPage()
{
    for (QScrollArea *area : std::as_const(m_pages))
        area->verticalScrollBar()->setValue(0);
    const std::optional<int> first = firstVisiblePage(m_visible);
    // With every tab hidden, -1 leaves no tab checked and hides the stack.
    showPage(first ? *first : -1);
}

void TfrmEmoticons::showPage(int index)
{
    m_current = index;
    const auto mark = [](QToolButton *tab, bool active) {
        tab->setChecked(active);
        // The active tab fully opaque, the others blended.
        auto *effect = new QGraphicsOpacityEffect(tab);
        effect->setOpacity(active ? 1.0 : 0.75);
        tab->setGraphicsEffect(effect);
    };
    for (int i = 0; i < m_tabs.size(); ++i)
        mark(m_tabs[i], i == index);
    mark(sImage1, index == kRecentPage);
    if (index == kRecentPage)
        m_stack->setCurrentWidget(m_recentPage);
    else if (index >= 0 && index < m_pages.size())
        m_stack->setCurrentWidget(m_pages[index]);
    // Any index other than kRecentPage or 0 … 3 hides the stack.
    m_stack->setVisible(index == kRecentPage || (index >= 0 && index < m_pages.size()));
}

QToolButton *TfrmEmoticons::cell(int picture) const
{
    // Looks the cell up by object name, so pictures past the last page give null.
    return findChild<QToolButton *>(cellName(picture));
}

void TfrmEmoticons::pickCell(int picture)
{
    emit picked(pickCode(picture), false);
    // The cell to redraw is read before pick() moves next on. With next at 8, cell 8 is filled and
    // redrawn, and the following pick goes to cell 1.
    const int filled = m_recent.next();
    m_recent.pick(picture);
    showRecentCell(filled);
}

void TfrmEmoticons::pickRecent(int cell)
{
    const std::optional<int> picture = m_recent.picture(cell);
    // An empty recent cell emits nothing, and a recent pick leaves the recent list unchanged.
    if (!picture)
        return;
    emit picked(pickCode(*picture), true);
}

bool TfrmEmoticons::event(QEvent *event)
{
    // Losing the focus closes the picker, whatever took it.
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

bool TfrmEmoticons::eventFilter(QObject *watched, QEvent *event)
{
    // The arrows walk the grid of pictures as it is drawn: Up and Down a row, Left and
    // Right a column (mirrored in a right-to-left picker), stopping at the edges. A
    // button's own arrows would go along the Tab order, Up included.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *cell = qobject_cast<QWidget *>(watched);
    auto *grid = cell && cell->parentWidget() ? qobject_cast<QGridLayout *>(cell->parentWidget()->layout()) : nullptr;
    const int index = grid ? grid->indexOf(cell) : -1;
    // Only buttons laid out in a grid are handled here. Anything else, and any key but the four
    // arrows, goes on to QWidget.
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    const int forward = isRightToLeft() ? -1 : 1;
    switch (static_cast<QKeyEvent *>(event)->key()) {
    case Qt::Key_Up:
        --row;
        break;
    case Qt::Key_Down:
        ++row;
        break;
    case Qt::Key_Left:
        column -= forward;
        break;
    case Qt::Key_Right:
        column += forward;
        break;
    default:
        return QWidget::eventFilter(watched, event);
    }
    // Positions past the grid, including the stretch column 8, hold no item, so the move stops at
    // the edge. For example, Right from picture 8 of page 1 (row 0, column 7) stays put.
    QLayoutItem *item = row >= 0 && column >= 0 ? grid->itemAtPosition(row, column) : nullptr;
    if (QWidget *next = item ? item->widget() : nullptr; next && next->isVisible()) {
        next->setFocus(Qt::TabFocusReason);
        // Only the picture pages scroll; the recent page is not a scroll area and is skipped.
        if (auto *area = qobject_cast<QScrollArea *>(m_stack->currentWidget()))
            area->ensureWidgetVisible(next);
    }
    // Every arrow key on a cell is consumed, even at an edge, so the button's own arrow handling
    // never runs.
    return true;
}

TfrmEmoticons::~TfrmEmoticons()
{
    saveOnce();
}

void TfrmEmoticons::saveOnce()
{
    // Both closing and destruction call this, and the flag makes the store get written only once.
    if (m_saved)
        return;
    m_saved = true;
    m_recent.save(m_store, m_ownName);
}

void TfrmEmoticons::closeEvent(QCloseEvent *event)
{
    saveOnce();
    QWidget::closeEvent(event);
}

} // namespace tarnelo::room
