/*
 * Builds the account editor window and opens it in add or edit mode, keeping the privilege ticks
 * in `m_ticks` apart from what the check boxes show. `openAdd` and `openEdit` both run `prepare`
 * for the per-opening state, then `chooseRank`, which enables the boxes for the rank and redraws
 * them from `m_ticks`. `setLanguageCode` refreshes the rank list, the rank text and the title. On
 * OK, `btnOKClick` checks the input, builds an add or edit line from it and passes it to the
 * `send` hook. It then posts a notice and closes; every outside call goes through `m_hooks`, and a
 * hook that is not set is skipped.
 */
#include "adduserwindow.h"

#include "admintexts.h"

#include "session/screenplace.h"
#include "session/escapeclose.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {

// Sets the object name and hands back the same pointer, so creating, naming and storing a widget
// fit in one expression.
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace

TfrmAddUser::TfrmAddUser(QWidget *parent) : QWidget(parent, Qt::Window), m_texts(nullptr)
{
    closeOnEscape(this);
    setObjectName(kAddUserWindow);
    setMinimumSize(460, 420);
    auto *layout = new QVBoxLayout(this);
    lblTitle = named(new QLabel, QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);

    auto *form = new QFormLayout;
    edtName = named(new QLineEdit, QStringLiteral("edtName"));
    edtName->setMaxLength(30);
    form->addRow(named(new QLabel, QStringLiteral("Label1")), edtName);
    auto *passRow = new QHBoxLayout;
    edtPass = named(new QLineEdit, QStringLiteral("edtPass"));
    edtPass->setMaxLength(20);
    edtPass->setEchoMode(QLineEdit::Password);
    btnReveal = named(new QToolButton, QStringLiteral("btnReveal"));
    btnReveal->setText(QStringLiteral("abc"));
    btnReveal->setCheckable(true);
    // The reveal button only switches the echo mode; `prepare` unchecks it and forces password
    // echo again on every opening.
    connect(btnReveal, &QToolButton::toggled, this,
            [this](bool on) { edtPass->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    passRow->addWidget(edtPass, 1);
    passRow->addWidget(btnReveal);
    form->addRow(named(new QLabel, QStringLiteral("Label2")), passRow);
    auto *typeRow = new QHBoxLayout;
    edtType = named(new QLineEdit, QStringLiteral("edtType"));
    edtType->setReadOnly(true);
    btnType = named(new QToolButton, QStringLiteral("btnType"));
    btnType->setArrowType(Qt::DownArrow);
    typeRow->addWidget(edtType, 1);
    typeRow->addWidget(btnType);
    form->addRow(named(new QLabel, QStringLiteral("Label3")), typeRow);
    layout->addLayout(form);
    lstRanks = named(new QListWidget, QStringLiteral("lstRanks"));
    lstRanks->setMaximumHeight(110);
    lstRanks->hide();
    layout->addWidget(lstRanks);
    // The rank list works as a drop-down: the arrow button shows or hides it, a click chooses by
    // current row, and `chooseRank` hides it again.
    connect(btnType, &QToolButton::clicked, this, [this] { lstRanks->setVisible(!lstRanks->isVisible()); });
    connect(lstRanks, &QListWidget::itemClicked, this, [this] { chooseRank(lstRanks->currentRow()); });

    chkLK = named(new QCheckBox, QStringLiteral("chkLK"));
    layout->addWidget(chkLK);
    auto *grid = new QGridLayout;
    // The boxes fill columns of eight: box `p` sits at row `p % 8`, column `p / 8`, so index 9
    // ("CheckBox10") lands at row 1, column 1.
    for (int p = 0; p < kPrivilegeCount; ++p) {
        QCheckBox *box = named(new QCheckBox, QStringLiteral("CheckBox%1").arg(p + 1));
        boxes[size_t(p)] = box;
        grid->addWidget(box, p % 8, p / 8);
        connect(box, &QCheckBox::toggled, this, [this, box, p](bool on) {
            // Only an enabled box writes its tick. When `chooseRank` disables a box and
            // `showTicks` unticks it, the resulting `toggled(false)` leaves `m_ticks` unchanged,
            // so the tick returns if a later rank enables the box.
            if (box->isEnabled())
                m_ticks[size_t(p)] = on;
        });
    }
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = named(new QPushButton, QStringLiteral("btnOK"));
    btnCancel = named(new QPushButton, QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAddUser::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);

    // The window's text rows are registered with `m_texts` before the first `setLanguageCode`,
    // which passes `m_texts` to `lang::Lang`.
    m_texts.addWindow(this, addUserWindowRows());
    setLanguageCode(m_code);
}

QString TfrmAddUser::lang() const
{
    // A set language hook takes precedence over the stored code.
    return m_hooks.language ? m_hooks.language() : m_code;
}

void TfrmAddUser::setLanguageCode(const QString &code)
{
    m_code = code;
    // Only "1" gives Arabic and right-to-left; every other code is passed on as "2". `m_code`
    // keeps the code as given, for `rankLook` and `editorTitle`.
    const bool arabic = code == QLatin1String("1");
    lang::Lang(m_texts, arabic ? QStringLiteral("1") : QStringLiteral("2"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    fillRankList();
    // The rank text is redone only for a chosen position 0 to 4, in the new language.
    if (m_rank >= 0 && m_rank < 5) {
        const RankLook look = rankLook(rankCode(m_rank), m_code, true);
        edtType->setText(look.name);
    }
    showTitle();
}

void TfrmAddUser::showTitle()
{
    const QString title = editorTitle(m_mode, m_code);
    lblTitle->setText(title);
    setWindowTitle(title);
}

void TfrmAddUser::showTicks()
{
    for (int p = 0; p < kPrivilegeCount; ++p) {
        QCheckBox *box = boxes[size_t(p)];
        box->setChecked(box->isEnabled() && m_ticks[size_t(p)]);
    }
}

void TfrmAddUser::fillRankList()
{
    // The selected row survives the rebuild; -1 means none was selected and none is restored.
    const int current = lstRanks->currentRow();
    lstRanks->clear();
    for (int position = 0; position < 5; ++position) {
        const RankLook look = rankLook(rankCode(position), m_code, true);
        lstRanks->addItem(look.name);
        lstRanks->item(position)->setForeground(QColor(look.colour));
    }
    if (current >= 0)
        lstRanks->setCurrentRow(current);
}

void TfrmAddUser::prepare(const QString &buttonCaption)
{
    // The language is refreshed only when the hook's value differs, so most openings skip the
    // rebuild.
    if (m_hooks.language && m_hooks.language() != m_code)
        setLanguageCode(m_hooks.language());
    btnOK->setText(buttonCaption);
    const QString rank = m_hooks.ownRank ? m_hooks.ownRank() : QString();
    // Only own rank codes "8" and "9" get the reveal button; any other rank, or no rank hook,
    // hides and disables it.
    const bool staff = rank == QLatin1String("8") || rank == QLatin1String("9");
    btnReveal->setVisible(staff);
    btnReveal->setEnabled(staff);
    btnReveal->setChecked(false);
    // Over the panel that opened it, where the user is looking.
    if (QWidget *over = QApplication::activeWindow(); over && over != this && !isVisible())
        centreOnScreen(this, over);
    else
        keepOnScreen(this);
    // Set directly as well, because `setChecked(false)` on an already unchecked button emits no
    // `toggled` signal.
    edtPass->setEchoMode(QLineEdit::Password);
    // Clears the "unreadable" hint a previous edit may have left.
    edtPass->setPlaceholderText(QString());
    lstRanks->hide();
    showTitle();
}

void TfrmAddUser::openAdd(const QString &buttonCaption)
{
    m_mode = EditorMode::Add;
    // The add line must not carry the id of an account edited earlier.
    m_id.clear();
    prepare(buttonCaption);
    edtName->clear();
    edtPass->clear();
    edtType->clear();
    chkLK->setChecked(false);
    // Add mode starts with every tick set; `chooseRank(0)` then shows ticked only the boxes that
    // rank 0 applies.
    m_ticks.fill(true);
    chooseRank(0);
    show();
    raise();
    edtName->setFocus();
}

void TfrmAddUser::openEdit(const QString &buttonCaption, const QString &name, const std::optional<QString> &password,
                           const QString &id, const QString &lock, int rankPosition, const QString &privileges)
{
    m_mode = EditorMode::Edit;
    m_id = id;
    prepare(buttonCaption);
    edtName->setText(name);
    edtPass->setText(password.value_or(QString()));
    // A password that could not be read is not shown as garbage: the field stays empty
    // and says so, and a new one has to be typed.
    if (!password)
        edtPass->setPlaceholderText(panelText(PanelText::Unreadable, lang()));
    // A lock of " " means not bound to a machine; any other text ticks the box.
    chkLK->setChecked(lock != QLatin1String(" "));
    for (int p = 1; p <= kPrivilegeCount; ++p)
        m_ticks[size_t(p - 1)] = isGranted(privileges, p);
    chooseRank(rankPosition);
    show();
    raise();
}

void TfrmAddUser::chooseRank(int position)
{
    // A position outside 0 to 4 only hides the list. `m_rank`, the box states and the rank text
    // stay as they were.
    if (position < 0 || position > 4) {
        lstRanks->hide();
        return;
    }
    m_rank = position;
    lstRanks->setCurrentRow(position);
    const QString rank = rankCode(position);
    for (int p = 1; p <= kPrivilegeCount; ++p)
        boxes[size_t(p - 1)]->setEnabled(privilegeApplies(rank, p));
    showTicks();
    const RankLook look = rankLook(rank, m_code, true);
    edtType->setText(look.name);
    // The read-only rank field also takes the rank's colour and weight.
    edtType->setStyleSheet(QStringLiteral("color: %1; font-weight: %2;")
                               .arg(look.colour, look.bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    lstRanks->hide();
}

QString TfrmAddUser::privileges() const
{
    // Every stored tick goes in, including those of disabled boxes, together with the current
    // rank's code.
    return buildPrivileges(m_ticks, rankCode(m_rank));
}

void TfrmAddUser::btnOKClick()
{
    EditorInput input;
    input.mode = m_mode;
    input.name = edtName->text();
    input.password = edtPass->text();
    input.rankPosition = m_rank;
    input.machineLock = chkLK->isChecked();
    // The input carries the stored ticks, not the boxes' checked states.
    input.ticked = m_ticks;
    input.accountId = m_id;
    // Validation also gets the hook that looks up a name's present rank, and the names set through
    // `setAccountNames`.
    const EditorError error = checkAccount(input, m_hooks.presentRank, m_names);
    if (error != EditorError::None) {
        const EditorMessage message = errorMessage(error, lang());
        // A spacing error clears both the name and the password.
        if (error == EditorError::BadSpaces) {
            edtName->clear();
            edtPass->clear();
        }
        // `plainBox` chooses the message box over the alert window. Without the matching hook no
        // message appears, but focus still returns to the name field.
        if (message.plainBox) {
            if (m_hooks.messageBox)
                m_hooks.messageBox(message.text);
        } else if (m_hooks.errorWindow) {
            m_hooks.errorWindow(message.title, message.text);
        }
        edtName->setFocus();
        return;
    }
    // A missing room or own-name hook puts an empty string into the line.
    const QString room = m_hooks.room ? m_hooks.room() : QString();
    const QString own = m_hooks.ownName ? m_hooks.ownName() : QString();
    const QString line = m_mode == EditorMode::Edit ? editLine(input, room, own) : addLine(input, room, own);
    if (m_hooks.send)
        m_hooks.send(line);
    // The notice and the close follow whether or not a send hook is set.
    if (m_hooks.notify)
        m_hooks.notify(successNotice(m_mode, lang()));
    close();
}

} // namespace tarnelo::admin
