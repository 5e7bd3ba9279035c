#include "userlistview.h"

#include "session/assets.h"
#include "roomwidgets.h"
#include "userlistaccessible.h"
#include "userspeech.h"

#include <QAccessible>
#include <algorithm>
#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace tarnelo::room {

namespace {

QList<QPixmap> loadSet(const QString &folder, int count)
{
    QList<QPixmap> set;
    set.reserve(count);
    for (int i = 0; i < count; ++i)
        set.append(QPixmap(assetPath(QStringLiteral("%1/%2.png").arg(folder).arg(i))));
    return set;
}

// The point size the row styles are drawn for: the desktop's usual interface font.
constexpr qreal kStyleBaseSize = 9.0;

// A row style's font in the desktop's own font, grown or shrunk with it: someone who
// reads with a larger system font gets larger names in the list too.
QFont listFont(int pointSize, bool bold)
{
    QFont font = QApplication::font();
    const qreal system = font.pointSizeF() > 0 ? font.pointSizeF() : kStyleBaseSize;
    font.setPointSizeF(pointSize * std::max(1.0, system / kStyleBaseSize));
    font.setBold(bold);
    return font;
}

// Draws a text of the plan in its box, moved by (dx, dy) for the halo. The box clips:
// whatever the fonts do, letters stay off the icons. The text runs in its own direction
// (an Arabic name reads right to left in an English list too).
void drawTextOp(QPainter *p, const TextOp &t, int dx, int dy)
{
    p->setLayoutDirection(t.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::Alignment side = t.alignRight ? Qt::AlignRight : Qt::AlignLeft;
    p->drawText(QRect(t.x + dx, t.y + dy, t.width, kUserRowHeight),
                Qt::AlignAbsolute | side | Qt::AlignTop | Qt::TextSingleLine, t.text);
}

} // namespace

UserListImages UserListImages::fromAssets()
{
    UserListImages images;
    images.avatars = loadSet(QStringLiteral("icons/avatars"), kAvatarCount);
    images.stateIcons = loadSet(QStringLiteral("icons/state"), kStateIconCount);
    images.badges = loadSet(QStringLiteral("icons/badges"), 2);
    images.backgrounds = loadSet(QStringLiteral("icons/rowbg"), kBackgroundCount);
    images.separator = QPixmap(assetPath(QStringLiteral("icons/userlist/separator.png")));
    return images;
}

const QPixmap *UserListImages::get(ImageSet set, int index) const
{
    const QList<QPixmap> *list = nullptr;
    switch (set) {
    case ImageSet::Avatars:
        list = &avatars;
        break;
    case ImageSet::StateIcons:
        list = &stateIcons;
        break;
    case ImageSet::Badges:
        list = &badges;
        break;
    case ImageSet::Backgrounds:
        list = &backgrounds;
        break;
    case ImageSet::Separator:
        return separator.isNull() ? nullptr : &separator;
    case ImageSet::Pictures:
        return nullptr;
    }
    if (!list || index < 0 || index >= list->size() || list->at(index).isNull())
        return nullptr;
    return &list->at(index);
}

std::optional<int> UserPictures::addPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A header that claims an enormous picture is refused before anything is allocated.
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                .scaled(kPictureSide, kPictureSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_pictures.append(QPixmap::fromImage(image));
    return pictureCount() - 1;
}

int UserListDelegate::textWidth(const QString &text, const NameStyle &style)
{
    // The halo reaches one pixel beyond the letters on either side.
    return QFontMetrics(listFont(style.pointSize, style.bold)).horizontalAdvance(text) + (style.halo ? 2 : 0);
}

UserListDelegate::UserListDelegate(UserListView *view, QObject *parent) : QStyledItemDelegate(parent), m_view(view) {}

QSize UserListDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_view->viewport()->width(), kUserRowHeight};
}

void UserListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    // A picture address seen for the first time joins the download queue; until the
    // picture is in, the row shows neither picture nor avatar.
    m_view->pictureQueue()->claimRow(row);
    const RowPlan plan = m_view->planFor(row, option.rect.top());
    painter->save();
    paintPlan(painter, plan, m_view->images(), m_view->pictures(), m_view->selectionColor());
    painter->restore();
}

void UserListDelegate::paintPlan(QPainter *p, const RowPlan &plan, const UserListImages &images,
                                 const UserPictures *pictures, const QColor &selectionColor)
{
    p->setLayoutDirection(Qt::LeftToRight);
    p->fillRect(QRect(0, plan.top, plan.column0Width, kUserRowHeight),
                plan.selected ? selectionColor : QColor(Qt::white));
    for (const ImageOp &op : plan.images) {
        if (op.set == ImageSet::Pictures) {
            if (pictures && op.index >= 0 && op.index < pictures->pictureCount())
                p->drawPixmap(QRect(op.x, op.y, kPictureSide, kPictureSide), pictures->picture(op.index));
            continue;
        }
        const QPixmap *pixmap = images.get(op.set, op.index);
        if (!pixmap)
            continue;
        if (op.stretchWidth > 0)
            p->drawPixmap(QRect(op.x, op.y, op.stretchWidth, pixmap->height()), *pixmap);
        else
            p->drawPixmap(op.x, op.y, *pixmap);
    }
    if (plan.statusLine) {
        const TextOp &t = *plan.statusLine;
        p->setFont(listFont(t.style.pointSize, t.style.bold));
        p->setPen(QColor(QRgb(t.style.textColor)));
        drawTextOp(p, t, 0, 0);
    }
    if (plan.name) {
        const TextOp &t = *plan.name;
        p->setFont(listFont(t.style.pointSize, t.style.bold));
        if (t.style.halo) {
            p->setPen(QColor(QRgb(t.style.haloColor)));
            for (const auto &offset : kHaloOffsets)
                drawTextOp(p, t, offset[0], offset[1]);
        }
        p->setPen(QColor(QRgb(t.style.textColor)));
        drawTextOp(p, t, 0, 0);
    }
}

UserListView::UserListView(QWidget *parent)
    : QListView(parent), m_model(new UserListModel(this)), m_queue(new PictureQueue(m_model, &m_pictures, this)),
      m_images(UserListImages::fromAssets()), m_selectionColor(0x00, 0x80, 0xC0), m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("lv1"));
    m_menu->setObjectName(QStringLiteral("ULMenu"));
    setModel(m_model);
    setItemDelegate(new UserListDelegate(this, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: %1px; }").arg(kScrollBarWidth));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setFont(listFont(10, false));
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    UserListAccessible::installFactory();
    // With a screen reader running, the base classes' constructors already told it
    // about this widget, and the interface made then (Qt's table of cells, chosen while
    // this was still a plain list view) would stay in the cache for good: drop it, so
    // the next question gets the list of users.
    if (QAccessible::isActive()) {
        QAccessibleInterface *early = QAccessible::queryAccessibleInterface(this);
        if (early && !dynamic_cast<UserListAccessible *>(early))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(early));
    }
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &UserListView::rowsMovedAround);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &UserListView::rowsMovedAround);
    connect(m_model, &QAbstractItemModel::modelReset, this, &UserListView::rowsMovedAround);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &UserListView::rowsMovedAround);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { rowsChangedFor(from.row(), to.row()); });
}

UserListView::~UserListView() = default;

void UserListView::setImages(UserListImages images)
{
    m_images = std::move(images);
    viewport()->update();
}

void UserListView::setSelectionColor(const QColor &color)
{
    m_selectionColor = color;
    viewport()->update();
}

int UserListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

QString UserListView::selectedNickname() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : m_model->text(row, UserColumn::Nickname);
}

void UserListView::selectRow(int row)
{
    if (row < 0 || row >= m_model->count()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex idx = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(idx);
}

bool UserListView::selectUser(const QString &nickname)
{
    const int row = m_model->findRow(nickname);
    if (row < 0)
        return false;
    selectRow(row);
    return true;
}

void UserListView::popupMenu(const QPoint &globalPos)
{
    emit ULMenuPopup();
    m_menu->popup(globalPos);
}

void UserListView::tick()
{
    m_queue->tick();
}

RowGeometry UserListView::geometryNow() const
{
    // The list's own area, inside any border the room's look gives it: offsets from the
    // right edge are measured from what the user sees.
    return {width() - 2 * frameWidth(), height() - 2 * frameWidth(), m_model->count(),
            layoutDirection() == Qt::RightToLeft};
}

RowPlan UserListView::planFor(int row) const
{
    return planFor(row, visualRect(m_model->index(row, 0)).top());
}

RowPlan UserListView::planFor(int row, int top) const
{
    RowInputs inputs;
    inputs.top = top;
    inputs.selected = selectionModel()->isRowSelected(row, {});
    inputs.typingFlag = m_model->typing();
    inputs.pictureCount = m_pictures.pictureCount();
    inputs.measure = &UserListDelegate::textWidth;
    return planUserRow(m_model->record(row), geometryNow(), inputs);
}

QImage UserListView::renderRow(int row) const
{
    QImage image(width(), kUserRowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    UserListDelegate::paintPlan(&painter, planFor(row, 0), m_images, &m_pictures, m_selectionColor);
    return image;
}

void UserListView::mousePressEvent(QMouseEvent *event)
{
    // A press on the empty part of the list leaves no row selected.
    if (!indexAt(event->position().toPoint()).isValid())
        selectionModel()->clearSelection();
    QListView::mousePressEvent(event);
}

void UserListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit lv1Click();
}

void UserListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !idx.isValid())
        return;
    emit ULMenuPopup();
    emit rowDoubleClicked(idx.row());
}

void UserListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key acts on the selection as it is, next to the selected row.
        const int row = selectedRow();
        const QRect rect = row < 0 ? QRect() : visualRect(m_model->index(row, 0));
        emit ULMenuPopup();
        popupFromKeyboard(m_menu, viewport()->mapToGlobal(rect.isValid() ? rect.center() : QPoint(0, 0)));
        return;
    }
    const QModelIndex idx = indexAt(event->pos());
    selectRow(idx.isValid() ? idx.row() : -1);
    popupMenu(event->globalPos());
}

void UserListView::beginBatch()
{
    if (m_batchHeld)
        return;
    m_batchHeld = true;
    setUpdatesEnabled(false);
}

void UserListView::endBatch()
{
    if (!m_batchHeld || m_releaseQueued)
        return;
    m_releaseQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_releaseQueued = false;
            m_batchHeld = false;
            setUpdatesEnabled(true); // one repaint for everything the batch changed
        },
        Qt::QueuedConnection);
}

void UserListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    // The list view would move the current row, and with it the selection, to a
    // neighbour; a user action then meant for the one who left would hit someone else.
    // When the current or the selected user leaves, nobody is selected.
    const QModelIndex current = currentIndex();
    const int selected = selectedRow();
    const auto leaving = [&](int row) { return row >= start && row <= end; };
    if (selected >= 0 && leaving(selected))
        selectionModel()->clearSelection();
    if (current.isValid() && leaving(current.row()))
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

const QList<int> &UserListView::readerRows() const
{
    if (!m_readerRowsValid) {
        m_readerRows.clear();
        for (int row = 0; row < m_model->count(); ++row)
            if (readerVisible(m_model->record(row)))
                m_readerRows.append(row);
        m_readerRowsValid = true;
    }
    return m_readerRows;
}

int UserListView::readerIndex(int row) const
{
    const QList<int> &rows = readerRows();
    const auto it = std::lower_bound(rows.cbegin(), rows.cend(), row);
    return it != rows.cend() && *it == row ? static_cast<int>(it - rows.cbegin()) : -1;
}

QString UserListView::readerName(int row) const
{
    if (row < 0 || row >= m_model->count())
        return {};
    const auto speech = speakUser(m_model->record(row), layoutDirection() == Qt::RightToLeft);
    return speech ? speech->name : QString();
}

QString UserListView::readerDescription(int row) const
{
    if (row < 0 || row >= m_model->count())
        return {};
    const auto speech = speakUser(m_model->record(row), layoutDirection() == Qt::RightToLeft);
    return speech ? speech->description : QString();
}

void UserListView::rowsMovedAround()
{
    m_readerRowsValid = false;
    if (auto *list = dynamic_cast<UserListAccessible *>(QAccessible::queryAccessibleInterface(this))) {
        list->dropItems();
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&event);
        }
    }
    // A re-sort moves the current user with their row, often because their state
    // changed (the microphone came to them).
    const QModelIndex current = currentIndex();
    if (current.isValid())
        rowsChangedFor(current.row(), current.row());
}

void UserListView::rowsChangedFor(int first, int last)
{
    // A rank change can show or hide a row to readers.
    m_readerRowsValid = false;
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() < first || current.row() > last)
        return;
    const QString spoken = readerName(current.row());
    if (spoken == m_spokenCurrent)
        return;
    m_spokenCurrent = spoken;
    // The user a reader stands on changed state: it says the new name.
    if (hasFocus())
        tellReaders(QAccessible::NameChanged, readerIndex(current.row()));
}

void UserListView::tellReaders(QAccessible::Event type, int index)
{
    if (index < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(index);
    if (m_readerSink)
        m_readerSink(event);
    else if (QAccessible::isActive())
        QAccessible::updateAccessibility(&event);
}

void UserListView::focusEventForCurrent()
{
    const QModelIndex current = currentIndex();
    m_spokenCurrent = current.isValid() ? readerName(current.row()) : QString();
    if (hasFocus() && current.isValid())
        tellReaders(QAccessible::Focus, readerIndex(current.row()));
}

void UserListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Past QListView's own: it names the child by its place among all rows, and the
    // list's readers count only the rows they are shown.
    QAbstractItemView::currentChanged(current, previous);
    focusEventForCurrent();
}

void UserListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive() && !m_readerSink)
        return;
    const auto tell = [this](const QItemSelection &rows, QAccessible::Event type) {
        for (const QModelIndex &idx : rows.indexes())
            if (idx.column() == 0)
                tellReaders(type, readerIndex(idx.row()));
    };
    tell(deselected, QAccessible::SelectionRemove);
    tell(selected, QAccessible::SelectionAdd);
}

QModelIndex UserListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // The arrow keys step over rows drawn without a name: nobody is to find hidden
    // staff by walking the list.
    QModelIndex target = QListView::moveCursor(cursorAction, modifiers);
    const bool down = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MovePageDown ||
                      cursorAction == MoveEnd || cursorAction == MoveRight;
    int row = target.isValid() ? target.row() : -1;
    while (row >= 0 && row < m_model->count() && !readerVisible(m_model->record(row)))
        row += down ? 1 : -1;
    if (row < 0 || row >= m_model->count()) {
        // Nothing named that way: the other direction, from where the step landed.
        row = target.isValid() ? target.row() : -1;
        while (row >= 0 && row < m_model->count() && !readerVisible(m_model->record(row)))
            row += down ? -1 : 1;
    }
    if (row < 0 || row >= m_model->count())
        return currentIndex();
    return m_model->index(row, 0);
}

bool UserListView::event(QEvent *event)
{
    // Sent to every widget when the desktop's font changes: names are measured and cut
    // anew in the new size.
    if (event->type() == QEvent::ApplicationFontChange) {
        setFont(listFont(10, false));
        viewport()->update();
    }
    return QListView::event(event);
}

void UserListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        viewport()->update(); // the rows turn round with the window
        // and readers hear the other language
        const QModelIndex current = currentIndex();
        if (current.isValid())
            rowsChangedFor(current.row(), current.row());
    }
}

void UserListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    viewport()->update();
}

} // namespace tarnelo::room
