#pragma once
// The user list as the room window shows it: `lv1` and the painter of its rows.

#include "picturequeue.h"
#include "userlistmodel.h"
#include "userrowlayout.h"

#include <QAccessible>
#include <QColor>
#include <QList>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <functional>

class QMenu;

namespace tarnelo::room {

// The picture lists of the list. Missing pictures are simply not drawn.
struct UserListImages {
    QList<QPixmap> avatars;     // `Avatars`
    QList<QPixmap> stateIcons;  // `img5`
    QList<QPixmap> badges;      // `img3`
    QList<QPixmap> backgrounds; // `ImgBK`
    QPixmap separator;          // `img1`

    // From the program's assets ("icons/avatars/n.png", "icons/state/n.png", …).
    static UserListImages fromAssets();
    const QPixmap *get(ImageSet set, int index) const;
};

// Downloaded pictures (`img2`), kept at the size they are shown.
class UserPictures : public PictureStore {
public:
    std::optional<int> addPicture(const QByteArray &bytes) override;
    int pictureCount() const override { return static_cast<int>(m_pictures.size()); }
    const QPixmap &picture(int index) const { return m_pictures.at(index); }

private:
    QList<QPixmap> m_pictures;
};

class UserListView;

class UserListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    UserListDelegate(UserListView *view, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Paints one planned row in the painter's coordinates (the list's own).
    static void paintPlan(QPainter *painter, const RowPlan &plan, const UserListImages &images,
                          const UserPictures *pictures, const QColor &selectionColor);
    // How wide the list draws a text in a style (the measure its plans are cut with).
    static int textWidth(const QString &text, const NameStyle &style);

private:
    UserListView *m_view;
};

// `lv1`. The room window embeds it, feeds the model through the presence and room-entry
// handlers and drives the picture queue from its ticker.
class UserListView : public QListView {
    Q_OBJECT
public:
    explicit UserListView(QWidget *parent = nullptr);
    ~UserListView() override;

    UserListModel *users() const { return m_model; }
    PictureQueue *pictureQueue() const { return m_queue; }
    UserPictures *pictures() { return &m_pictures; }
    const UserListImages &images() const { return m_images; }
    void setImages(UserListImages images);

    // The room's frame colour, painted behind the selected row.
    void setSelectionColor(const QColor &color);
    QColor selectionColor() const { return m_selectionColor; }

    // The selected row, or -1.
    int selectedRow() const;
    QString selectedNickname() const;
    void selectRow(int row); // -1 clears the selection
    // Selects the row of a nickname (clicked in the chat); false when not listed.
    bool selectUser(const QString &nickname);

    // The right-button menu (`ULMenu`); its items are added by the user actions.
    QMenu *ULMenu() const { return m_menu; }
    // Prepares and opens `ULMenu` at a screen position.
    void popupMenu(const QPoint &globalPos);

    // One tick of the room window's ticker for the list: the picture queue moves on.
    void tick();

    // A batch of list changes by the line handlers. A busy room sends joins and leaves
    // by the thousand, a slice of them between two turns of the event loop: the list is
    // drawn again once, when the loop has its turn, not once per line. The model itself
    // changes at once, so every handler reads the list as it is.
    void beginBatch();
    void endBatch();
    bool inBatch() const { return m_batchHeld; }

    // The plan the delegate paints for a row, as the list stands now (at its place in
    // the viewport, or with its top at `top`).
    RowPlan planFor(int row) const;
    RowPlan planFor(int row, int top) const;
    RowGeometry geometryNow() const;
    // A picture of one row as it is painted (for checks and the drag image).
    QImage renderRow(int row) const;

    // What screen readers see of the list (userlistaccessible.h): the rows they are
    // shown, first to last, and what they say for a row (empty for a row they are not
    // shown). They speak the interface's language, which the list knows by its
    // direction: right to left is the Arabic interface.
    const QList<int> &readerRows() const;
    // Where the list's news for readers go (focus, selection, a state change of the
    // focused user): the accessibility bridge while one is active; a check may listen
    // in place of it.
    void setReaderSink(std::function<void(QAccessibleEvent &)> sink) { m_readerSink = std::move(sink); }
    int readerIndex(int row) const; // -1: not shown to readers
    QString readerName(int row) const;
    QString readerDescription(int row) const;

signals:
    // A click anywhere on the list (`lv1Click`): the user actions recompute for the selection.
    void lv1Click();
    // Runs before `ULMenu` opens (`ULMenuPopup`); hides or shows the menu's items.
    void ULMenuPopup();
    // A double-click on a row, after `ULMenuPopup` has run: whoever owns the private
    // conversations decides whether one opens.
    void rowDoubleClicked(int row);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void rowsMovedAround();
    void rowsChangedFor(int first, int last);
    void focusEventForCurrent();
    void tellReaders(QAccessible::Event type, int readerIndex);

    UserListModel *m_model;
    UserPictures m_pictures;
    PictureQueue *m_queue;
    UserListImages m_images;
    QColor m_selectionColor;
    QMenu *m_menu;
    bool m_batchHeld = false;
    bool m_releaseQueued = false;
    mutable QList<int> m_readerRows;
    mutable bool m_readerRowsValid = false;
    QString m_spokenCurrent; // what readers were last told of the current user
    std::function<void(QAccessibleEvent &)> m_readerSink;
};

} // namespace tarnelo::room
