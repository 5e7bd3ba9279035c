/*
 * Builds the composer bar's extra controls around the room window's message box and wires them to
 * a chat::ComposerState: picture sharing, saved messages, a foldable font panel and the emoticon
 * picker. An event filter on the message box counts typing keys, sends on Enter, inserts saved
 * messages on F1 to F12 and stops typing at 300 characters. A send runs ComposerState::decide,
 * builds a public or private line depending on whether a private partner is selected, and hands it
 * to the room's SendString. Every font or colour change goes through applyFont, which also writes
 * the values back to the room window. TfrmSMessages is the dialog that edits the twelve saved
 * messages kept in the KeyStore.
 */
#include "composerbar.h"

#include "chatmenu.h"
#include "emoticonwindow.h"
#include "privatetabs.h"
#include "roomtexts.h"
#include "roomwidgets.h"
#include "roomwindow.h"
#include "session/keystore.h"
#include "session/surfaces.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo {

namespace {
// Fixed pixel widths of pnlFont. Folded it shows only btn2; open it shows the seven style and size
// buttons.
constexpr int kFontPanelFolded = 37;
constexpr int kFontPanelOpen = 248;
constexpr int kComposerMinimumWidth = 140;

// Makes an auto-raised tool button with its object name, text and tool tip. The checkable ones
// serve as the bold, underline and italic toggles.
QToolButton *fontButton(QWidget *parent, const char *name, const QString &text, const QString &hint,
                        bool checkable = false)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}
} // namespace

// ---- TfrmSMessages ------------------------------------------------------------------

TfrmSMessages::TfrmSMessages(KeyStore &store, QWidget *parent) : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TfrmSMessages"));
    setWindowTitle(QStringLiteral("Saved messages"));
    // With this attribute Qt deletes the dialog whenever it closes, including the close at the end
    // of save().
    setAttribute(Qt::WA_DeleteOnClose);
    auto *grid = new QGridLayout(this);
    // Row i holds label "F(i+1)" and box "Edit(i+1)", so box index 0 is saved message 1 and
    // function key F1.
    for (int i = 0; i < 12; ++i) {
        auto *label = new QLabel(QStringLiteral("F%1").arg(i + 1), this);
        edits[static_cast<size_t>(i)] = new QLineEdit(this);
        edits[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        grid->addWidget(label, i, 0);
        grid->addWidget(edits[static_cast<size_t>(i)], i, 1);
    }
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnSave);
    row->addWidget(btnCancel);
    grid->addLayout(row, 12, 0, 1, 2);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSMessages::save);
    // Cancel reloads the stored values, throwing away unsaved edits, and leaves the dialog open.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSMessages::reload);
    // The boxes are filled at once so text() answers before the dialog is ever shown.
    reload();
}

// Keys "MSG1" to "MSG12" match the boxes by number.
void TfrmSMessages::reload()
{
    for (int i = 0; i < 12; ++i)
        edits[static_cast<size_t>(i)]->setText(m_store.value(QStringLiteral("MSG%1").arg(i + 1)));
}

void TfrmSMessages::save()
{
    for (int i = 0; i < 12; ++i)
        m_store.setValue(QStringLiteral("MSG%1").arg(i + 1), edits[static_cast<size_t>(i)]->text());
    m_store.sync();
    close();
}

// Reads the box rather than the store, so text typed but not yet saved is used. Numbers outside
// 1..12 give an empty string.
QString TfrmSMessages::text(int number) const
{
    if (number < 1 || number > 12)
        return {};
    return edits[static_cast<size_t>(number - 1)]->text();
}

// ---- ComposerBar --------------------------------------------------------------------

ComposerBar::ComposerBar(TfrmMain &room, PrivateTabs &tabs, LoginSurface &login, KeyStore &store,
                         std::function<bool()> connected, QString uploadBase)
    : QObject(&room), m_room(room), m_tabs(tabs), m_login(login), m_store(store), m_connected(std::move(connected)),
      m_uploadBase(std::move(uploadBase))
{
    setObjectName(QStringLiteral("ComposerBar"));
    // The state starts from the window's font size and colour; applyFont at the end of the
    // constructor writes them back.
    m_state.FontSize = room.FontSize;
    m_state.ColorStr = room.ColorStr;
    m_state.ColorHtml = room.ColorHtml;

    QLineEdit *txt = room.chatSide->txtMessage;
    m_txtObject = txt;
    // Typed text stops at 300 characters (see the key filter); longer texts that come
    // in otherwise (pasted, saved texts) are refused at sending.
    txt->setMaxLength(32767);
    // The filter sees this box only; eventFilter passes any other object on by comparing against
    // m_txtObject.
    txt->installEventFilter(this);
    txt->setContextMenuPolicy(Qt::CustomContextMenu);

    QWidget *bar = txt->parentWidget();
    // This is null when the bar's layout is not a row; the buttons are then not placed in any
    // layout.
    auto *row = qobject_cast<QHBoxLayout *>(bar->layout());

    btnPic = fontButton(bar, "btnPic", QStringLiteral("🖼"), QStringLiteral("مشاركة صورة"));
    btnSMsg = fontButton(bar, "btnSMsg", QStringLiteral("✉"), QStringLiteral("Saved messages"));
    btnSMsg->setPopupMode(QToolButton::MenuButtonPopup);
    mnuSaved = new QMenu(btnSMsg);
    mnuSaved->setObjectName(QStringLiteral("mnuSaved"));
    btnSMsg->setMenu(mnuSaved);

    pnlFont = new QFrame(bar);
    pnlFont->setObjectName(QStringLiteral("pnlFont"));
    auto *fontRow = new QHBoxLayout(pnlFont);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontRow->setSpacing(1);
    btn2 = fontButton(pnlFont, "btn2", QStringLiteral("A"), QStringLiteral("Font"));
    B1 = fontButton(pnlFont, "B1", QStringLiteral("B"), QStringLiteral("Bold"), true);
    B2 = fontButton(pnlFont, "B2", QStringLiteral("U"), QStringLiteral("Underline"), true);
    B3 = fontButton(pnlFont, "B3", QStringLiteral("I"), QStringLiteral("Italic"), true);
    B4 = fontButton(pnlFont, "B4", QStringLiteral("■"), QStringLiteral("Colour"));
    B5 = fontButton(pnlFont, "B5", QStringLiteral("A+"), QStringLiteral("Larger"));
    B6 = fontButton(pnlFont, "B6", QStringLiteral("A"), QStringLiteral("Normal size"));
    B7 = fontButton(pnlFont, "B7", QStringLiteral("A-"), QStringLiteral("Smaller"));
    for (QToolButton *b : {btn2, B1, B2, B3, B4, B5, B6, B7})
        fontRow->addWidget(b);
    // This runs before m_fontRow exists, so it only hides the style buttons and sets the folded
    // width before returning.
    unfoldFontPanel(false);
    if (row) {
        // btnPic, btnSMsg and pnlFont go right after the box in that order. unfoldFontPanel later
        // puts pnlFont back after btnSMsg.
        const int at = row->indexOf(txt);
        row->insertWidget(at + 1, btnPic);
        row->insertWidget(at + 2, btnSMsg);
        row->insertWidget(at + 3, pnlFont);
    }
    // Buttons made after the window join the end of its Tab order, after the status bar:
    // put them beside the composer, where they stand.
    QWidget *previous = txt;
    for (QWidget *next : std::initializer_list<QWidget *>{btnPic, btnSMsg, btn2, B1, B2, B3, B4, B5, B6, B7}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    // Unfolded, the font panel takes a row of its own above the composer: in the send
    // row it would squeeze the text box to nothing at the window's smallest size.
    m_fontRow = new QWidget(bar->parentWidget());
    m_fontRow->setObjectName(QStringLiteral("pnlFontRow"));
    auto *fontRowLayout = new QHBoxLayout(m_fontRow);
    fontRowLayout->setContentsMargins(2, 0, 2, 0);
    fontRowLayout->addStretch(1);
    if (auto *column = qobject_cast<QVBoxLayout *>(bar->parentWidget()->layout()))
        column->insertWidget(column->indexOf(bar), m_fontRow);
    m_fontRow->hide();
    txt->setMinimumWidth(kComposerMinimumWidth);

    mnuComposer = new QMenu(txt);
    mnuComposer->setObjectName(QStringLiteral("mnuComposer"));
    // Named as the language rows know them.
    QAction *cut = tarnelo::room::menuAction(mnuComposer, "Cut1", QStringLiteral("Cut"));
    QAction *copy = tarnelo::room::menuAction(mnuComposer, "Copy1", QStringLiteral("Copy"));
    QAction *paste = tarnelo::room::menuAction(mnuComposer, "Paste1", QStringLiteral("Paste"));
    QAction *del = tarnelo::room::menuAction(mnuComposer, "Delete1", QStringLiteral("Delete"));
    QAction *all = tarnelo::room::menuAction(mnuComposer, "MenuItem7", QStringLiteral("Select all"));
    connect(cut, &QAction::triggered, txt, &QLineEdit::cut);
    connect(copy, &QAction::triggered, txt, &QLineEdit::copy);
    connect(paste, &QAction::triggered, txt, &QLineEdit::paste);
    // Cutting then clearing removes the selection and leaves the clipboard empty rather than
    // holding the deleted text.
    connect(del, &QAction::triggered, txt, [txt] {
        txt->cut();
        QApplication::clipboard()->clear();
    });
    connect(all, &QAction::triggered, txt, &QLineEdit::selectAll);
    connect(txt, &QLineEdit::customContextMenuRequested, this,
            [this, txt](const QPoint &at) { mnuComposer->popup(txt->mapToGlobal(at)); });

    connect(room.chatSide->btnSend, &QPushButton::clicked, this, &ComposerBar::btnSendClick);
    // Each toggle updates the state, refreshes the box's font, and reports all three styles so
    // listeners get the full set.
    connect(B1, &QToolButton::toggled, this, [this](bool on) {
        m_state.bold = on;
        applyFont();
        emit stylesChanged(m_state.bold, m_state.underline, m_state.italic);
    });
    connect(B2, &QToolButton::toggled, this, [this](bool on) {
        m_state.underline = on;
        applyFont();
        emit stylesChanged(m_state.bold, m_state.underline, m_state.italic);
    });
    connect(B3, &QToolButton::toggled, this, [this](bool on) {
        m_state.italic = on;
        applyFont();
        emit stylesChanged(m_state.bold, m_state.underline, m_state.italic);
    });
    connect(B4, &QToolButton::clicked, this, [this] {
        // The dialog opens at the current colour. Cancelling returns an invalid colour, which
        // leaves everything as it was.
        const QColor c = QColorDialog::getColor(QColor(m_state.ColorHtml), &m_room);
        if (c.isValid())
            setColour(c.red(), c.green(), c.blue());
    });
    connect(B5, &QToolButton::clicked, this, [this] { changeSize(1); });
    connect(B6, &QToolButton::clicked, this, [this] { changeSize(0); });
    connect(B7, &QToolButton::clicked, this, [this] { changeSize(-1); });
    // Only unfolding is wired here; a mouse press in the message box folds the panel again.
    connect(btn2, &QToolButton::clicked, this, [this] { unfoldFontPanel(true); });
    connect(btnPic, &QToolButton::clicked, this, &ComposerBar::sharePicture);
    connect(room.chatSide->btnSml, &QToolButton::clicked, this, &ComposerBar::openEmoticons);
    connect(btnSMsg, &QToolButton::clicked, this, [this] {
        TfrmSMessages *w = savedMessages();
        w->show();
        w->raise();
    });
    // The menu is rebuilt each time it opens, so it follows the latest edits. It lists only
    // non-empty saved messages as "n text" and ends with the entry that opens the dialog.
    // savedMessages() creates the hidden dialog on first use so its boxes hold the stored texts.
    connect(mnuSaved, &QMenu::aboutToShow, this, [this] {
        TfrmSMessages *w = savedMessages();
        mnuSaved->clear();
        for (int n = 1; n <= 12; ++n) {
            const QString text = w->text(n);
            if (text.isEmpty())
                continue;
            mnuSaved->addAction(QStringLiteral("%1 %2").arg(n).arg(text), this, [this, n] { appendSaved(n); });
        }
        mnuSaved->addAction(tarnelo::room::roomText(tarnelo::room::RoomText::SavedEdit, m_room.menuLanguage()), this,
                            [this] { savedMessages()->show(); });
    });
    // The room's chat menu: "Save to file" shares a picture; closing conversations is
    // the private tabs' part.
    connect(room.chatSide->chatMenu->saveToFile, &QAction::triggered, this, &ComposerBar::sharePicture);
    // Applies the starting font and colour to the box.
    applyFont();
}

// setChecked emits toggled only when a button's state changes, so a changed style also runs the
// toggle handlers and emits stylesChanged. The assignments after it cover buttons that were
// already right.
void ComposerBar::setStyles(bool bold, bool underline, bool italic)
{
    B1->setChecked(bold);
    B2->setChecked(underline);
    B3->setChecked(italic);
    m_state.bold = bold;
    m_state.underline = underline;
    m_state.italic = italic;
    applyFont();
}

void ComposerBar::applyFont()
{
    // The colour goes into the palette's Text role, so only the typed text changes colour, not the
    // box.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(m_state.FontSize);
    font.setBold(m_state.bold);
    font.setUnderline(m_state.underline);
    font.setItalic(m_state.italic);
    m_room.chatSide->txtMessage->setFont(font);
    QPalette palette = m_room.chatSide->txtMessage->palette();
    palette.setColor(QPalette::Text, QColor(m_state.ColorHtml));
    m_room.chatSide->txtMessage->setPalette(palette);
    // The window keeps the values it writes back at the end and shows messages at.
    m_room.FontSize = m_state.FontSize;
    m_room.ColorStr = m_state.ColorStr;
    m_room.ColorHtml = m_state.ColorHtml;
}

void ComposerBar::setColour(int red, int green, int blue)
{
    m_state.setColour(red, green, blue);
    applyFont();
}

// A positive step goes one point up and a negative one down, with ComposerState keeping the 9 to
// 20 bounds. Zero goes back to 10 points.
void ComposerBar::changeSize(int step)
{
    if (step > 0)
        m_state.enlarge();
    else if (step < 0)
        m_state.shrink();
    else
        m_state.resetSize();
    applyFont();
}

// Unfolding moves pnlFont out of the send row into m_fontRow above the composer and shows that
// row. Folding moves it back just after btnSMsg and hides the row. The parent checks make a
// repeated call with the same value change only visibility and width.
void ComposerBar::unfoldFontPanel(bool open)
{
    for (QToolButton *b : {B1, B2, B3, B4, B5, B6, B7})
        b->setVisible(open);
    btn2->setVisible(!open);
    pnlFont->setFixedWidth(open ? kFontPanelOpen : kFontPanelFolded);
    if (!m_fontRow)
        return; // still being built
    auto *sendRow = qobject_cast<QHBoxLayout *>(m_room.chatSide->txtMessage->parentWidget()->layout());
    auto *fontRow = qobject_cast<QHBoxLayout *>(m_fontRow->layout());
    if (!sendRow || !fontRow)
        return;
    // setParent hides a widget, hence the show() after each move.
    if (open && pnlFont->parentWidget() != m_fontRow) {
        sendRow->removeWidget(pnlFont);
        pnlFont->setParent(m_fontRow);
        fontRow->insertWidget(0, pnlFont);
        pnlFont->show();
    } else if (!open && pnlFont->parentWidget() == m_fontRow) {
        fontRow->removeWidget(pnlFont);
        pnlFont->setParent(btnSMsg->parentWidget());
        sendRow->insertWidget(sendRow->indexOf(btnSMsg) + 1, pnlFont);
        pnlFont->show();
    }
    m_fontRow->setVisible(open);
}

// Colour is the composer's current "#RRGGBB" and avatar is the login's icon number as decimal
// text. Rank and badge come from the window's RTBA and CLRA.
chat::SenderFields ComposerBar::sender() const
{
    chat::SenderFields f;
    f.name = m_room.ownName();
    f.colour = m_state.ColorHtml;
    f.avatar = QString::number(m_login.loginFields().icon);
    f.rank = m_room.RTBA;
    f.badge = m_room.CLRA;
    f.room = m_login.currentRoom();
    return f;
}

void ComposerBar::sendLine(const QString &line)
{
    m_room.SendString(line);
}

// Nothing leaves the text in the box, AntiFlood shows the flood flag and empties it, and Dropped
// only empties it. Only Send goes on to build a line.
void ComposerBar::btnSendClick()
{
    QLineEdit *txt = m_room.chatSide->txtMessage;
    const chat::SendDecision d = m_state.decide(txt->text(), isWritable());
    switch (d.kind) {
    case chat::SendDecision::Nothing:
        return;
    case chat::SendDecision::AntiFlood:
        m_room.chatSide->flagAntiFlood();
        txt->clear();
        return;
    case chat::SendDecision::Dropped:
        txt->clear();
        return;
    case chat::SendDecision::Send:
        break;
    }
    // Nothing typed is lost: without a connection the text stays for later.
    if (!m_connected || !m_connected())
        return;
    // An empty PRVT() picks the public line; any other value is used as the private partner.
    const QString partner = m_tabs.chats().PRVT();
    const QString line = partner.isEmpty() ? chat::publicMessageLine(sender(), d.styled)
                                           : chat::privateMessageLine(sender(), d.styled, partner);
    // When the room rejects private messages, the partner is added to ListNoPr once; the contains
    // check keeps duplicates out.
    if (!partner.isEmpty() && m_room.rejectsPrivateMessages() && !m_room.ListNoPr.contains(partner))
        m_room.ListNoPr << partner;
    // Recording comes before writing, so the next send is compared with this text.
    m_state.sent(d);
    sendLine(line);
    txt->clear();
    txt->setFocus(Qt::OtherFocusReason); // the send button took it
}

// A disabled or read-only box counts as not writable. decide then returns Nothing, and keyPressed
// counts nothing.
bool ComposerBar::isWritable() const
{
    const QLineEdit *txt = m_room.chatSide->txtMessage;
    return txt->isEnabled() && !txt->isReadOnly();
}

void ComposerBar::characterKey()
{
    // An empty m_connected counts as offline.
    const bool connected = m_connected && m_connected();
    if (!m_state.keyPressed(connected, isWritable()))
        return;
    // The public or private notice is chosen the same way as the message line, by whether PRVT()
    // is empty.
    const QString partner = m_tabs.chats().PRVT();
    const QString own = m_room.ownName();
    const QString roomText = m_login.currentRoom();
    sendLine(partner.isEmpty() ? chat::publicTypingLine(own, roomText)
                               : chat::privateTypingLine(own, partner, roomText));
}

// The dialog is created with the room window as its parent when m_saved is null. Every call
// re-applies title, button captions, accessible names and layout direction in the current menu
// language, so a language change shows the next time it is fetched. Language "1" lays it out right
// to left.
TfrmSMessages *ComposerBar::savedMessages()
{
    if (!m_saved)
        m_saved = new TfrmSMessages(m_store, &m_room);
    const QString code = m_room.menuLanguage();
    m_saved->setWindowTitle(tarnelo::room::roomText(tarnelo::room::RoomText::SavedTitle, code));
    m_saved->btnSave->setText(tarnelo::room::roomText(tarnelo::room::RoomText::SavedSave, code));
    m_saved->btnCancel->setText(tarnelo::room::roomText(tarnelo::room::RoomText::SavedCancel, code));
    // The boxes' captions "F1" … name nothing a listener knows.
    for (size_t i = 0; i < m_saved->edits.size(); ++i)
        m_saved->edits[i]->setAccessibleName(
            tarnelo::room::roomText(tarnelo::room::RoomText::SavedEntry, code).arg(i + 1));
    m_saved->setLayoutDirection(code == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
    m_saved->setWindowFlag(Qt::Window);
    return m_saved;
}

// Appends at the end of the box, not at the cursor, and skips the key filter's 300-character stop;
// an over-long result is refused at send.
void ComposerBar::appendSaved(int number)
{
    const QString text = savedMessages()->text(number);
    m_room.chatSide->txtMessage->setText(m_room.chatSide->txtMessage->text() + text);
}

// The picker is made once and reused, and gets a tab colour only when the room's look has a back
// colour. A pick appends its code at the end of the box. A pick from the recent list also returns
// focus to the box and closes the picker, but only while the box is enabled.
room::TfrmEmoticons *ComposerBar::openEmoticons()
{
    QLineEdit *txt = m_room.chatSide->txtMessage;
    if (!m_emoticons) {
        const auto back = m_room.look().backColour();
        std::optional<QColor> tabColour;
        if (back)
            tabColour = QColor(room::redOf(*back), room::greenOf(*back), room::blueOf(*back));
        m_emoticons = new room::TfrmEmoticons(m_store, m_room.ownName(),
                                              room::visiblePages([this](int line) { return m_room.roomSetting(line); }),
                                              tabColour, &m_room);
        connect(m_emoticons, &room::TfrmEmoticons::picked, this, [this, txt](const QString &code, bool fromRecent) {
            txt->setText(txt->text() + code);
            if (fromRecent && txt->isEnabled()) {
                txt->activateWindow();
                txt->setFocus();
                m_emoticons->close();
            }
        });
        emit emoticonPickerCreated(m_emoticons);
    }
    // Just above the composer's row, at its reading edge.
    const QWidget *row = txt->parentWidget();
    const QPoint rowTop = row->mapToGlobal(QPoint(0, 0));
    // With a row at x 100 that is 600 wide, left is 685 − kPickerWidth right to left, or 115 left
    // to right. The top sits kPickerHeight above the row, so the picker's bottom meets it.
    const int left = m_room.layoutDirection() == Qt::RightToLeft ? rowTop.x() + row->width() - 15 - room::kPickerWidth
                                                                 : rowTop.x() + 15;
    m_emoticons->move(left, rowTop.y() - room::kPickerHeight);
    m_emoticons->openOnFirstPage();
    m_emoticons->show();
    return m_emoticons;
}

// Badges outside "1" … "7" get the refusal box before any file dialog opens. A cancelled dialog
// returns an empty path, and nothing happens.
void ComposerBar::sharePicture()
{
    if (!chat::maySharePictures(m_room.CLRA)) {
        m_tabs.messageBox(tarnelo::room::roomText(tarnelo::room::RoomText::PictureRefusal, m_room.menuLanguage()));
        return;
    }
    const QString path = QFileDialog::getOpenFileName(
        &m_room, QString(), QString(),
        tarnelo::room::roomText(tarnelo::room::RoomText::PictureFiles, m_room.menuLanguage()) +
            QStringLiteral(" (*.png *.jpg *.jpeg)"));
    if (!path.isEmpty())
        sharePictureFile(path);
}

// Checks the badge again, so a call that skips sharePicture gets the same refusal. A file that
// cannot be opened is skipped without notice. With `this` as context, the picture line goes out
// only if the bar still exists when the upload answers, and only when the reply holds a reference.
void ComposerBar::sharePictureFile(const QString &path)
{
    if (!chat::maySharePictures(m_room.CLRA)) {
        m_tabs.messageBox(tarnelo::room::roomText(tarnelo::room::RoomText::PictureRefusal, m_room.menuLanguage()));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    chat::uploadPicture(m_network, m_uploadBase, file.readAll(), QFileInfo(path).fileName(), this,
                        [this](const QString &reference) {
                            sendLine(chat::sharedPictureLine(m_room.ownName(), reference, m_login.currentRoom()));
                            emit pictureShared(reference);
                        });
}

bool ComposerBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only addresses are compared here: events also arrive while the window is being
    // taken down, when its members may no longer be touched.
    if (watched != m_txtObject)
        return QObject::eventFilter(watched, event);
    // Returning false lets the box still take the click and place the cursor.
    if (event->type() == QEvent::MouseButtonPress) {
        m_room.audioPanel()->hide();
        unfoldFontPanel(false);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
        // Saved messages: F1 … F12, alone or with Ctrl. F10 alone opens the menus, as
        // everywhere on the desktop, so saved message 10 is Ctrl+F10; Shift+F10 is the
        // composer's own menu.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool menuKey = key->key() == Qt::Key_F10 && mods == Qt::NoModifier;
        // Shift, Alt or any mix other than Ctrl alone passes through untouched.
        if (menuKey || (mods != Qt::NoModifier && mods != Qt::ControlModifier))
            return false;
        // F1 gives 1 and Ctrl+F10 gives 10. The key is consumed, so the box never sees it.
        appendSaved(key->key() - Qt::Key_F1 + 1);
        return true;
    }
    // Enter counts as a typing key before sending. If it is the sixth key, a typing notice goes
    // out just before the message, and sent() then restarts the count. Consuming the key keeps the
    // box from acting on it.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        characterKey();
        btnSendClick();
        return true;
    }
    // Only printable text counts; arrows, Backspace and Delete pass without counting.
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
        QLineEdit *txt = m_room.chatSide->txtMessage;
        // At 300 characters a printable key is swallowed and not counted, unless text is selected,
        // because then it replaces the selection.
        if (txt->text().size() >= chat::kComposerMaxLength && !txt->hasSelectedText())
            return true;
        characterKey();
    }
    // Returning false lets the box insert the character after it has been counted.
    return false;
}

} // namespace tarnelo
