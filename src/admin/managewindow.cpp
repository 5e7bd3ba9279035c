/*
 * Builds the administration panel window: a column of checkable page buttons beside a stack of
 * pages, covering general values, a backup page, the accounts list, the settings editor and any
 * pages hosted from outside through addPage. Every button's object name is also the key of its
 * page in m_pages, and showPage, currentPage and the access checks all go through that key. The
 * account list arrives from AdminPageFetcher, is parsed into an AccountList and fed to two models:
 * one for the full table, and one for the search or filter table that replaces it. Rank,
 * privileges, language, room, sending and confirming all come from ManageHooks; each hook is
 * tested before use and has an empty or default fallback. setLanguageCode reaches into widgets
 * built by the page builders, so the constructor calls it only after they exist.
 */
#include "managewindow.h"

#include "accounteditor.h"
#include "adduserwindow.h"
#include "admintexts.h"
#include "columnfit.h"
#include "privileges.h"
#include "session/replylimit.h"
#include "session/screenplace.h"
#include "session/settingsstore.h"
#include "settingseditor.h"
#include "session/escapeclose.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {

// Sets the object name and hands back the same pointer, so a widget can be built and named in one
// expression. These names are what findChild and showPage search by later.
template <typename T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Named label with an optional starting text. Every QLabel this window creates goes through here,
// so all of them show their text literally.
QLabel *plainLabel(const QString &name, const QString &text = {})
{
    auto *label = named(new QLabel(text), name);
    label->setTextFormat(Qt::PlainText); // values come from the network
    return label;
}

// Rows in their rank's colour and weight; the lock and privilege columns as marks.
class AccountDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A non-empty ColourRole overrides only the text colour; otherwise the palette is kept. Bold
    // is set on every call, and an empty BoldRole converts to false, which gives normal weight.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString colour = index.data(AccountListModel::ColourRole).toString();
        if (!colour.isEmpty())
            option->palette.setColor(QPalette::Text, QColor(colour));
        option->font.setBold(index.data(AccountListModel::BoldRole).toBool());
    }
    // The base class draws the cell first, then a mark is drawn centred over it for the four known
    // StateRole values. Any other non-empty value draws nothing between save and restore.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString state = index.data(AccountListModel::StateRole).toString();
        if (state.isEmpty())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // A square that leaves a 4-pixel margin on the cell's shorter side. In a privilege cell 22
        // wide and 20 high, d = 12, so the mark is 12×12 around the centre.
        const int d = qMin(r.height(), r.width()) - 8;
        const QRect mark(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
        if (state == QLatin1String("granted")) {
            painter->setBrush(QColor(0x2E, 0xA0, 0x43));
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(mark);
        } else if (state == QLatin1String("denied")) {
            painter->setPen(QPen(QColor(0xC0, 0x30, 0x30), 2));
            painter->drawLine(mark.topLeft(), mark.bottomRight());
            painter->drawLine(mark.topRight(), mark.bottomLeft());
        } else if (state == QLatin1String("locked")) {
            painter->setPen(QPen(QColor(0x80, 0x50, 0x10), 2));
            painter->setBrush(QColor(0xE0, 0xB0, 0x40));
            // The padlock body is the lower half of the square: with d = 12 its top moves down 6
            // pixels.
            painter->drawRect(mark.adjusted(0, d / 2, 0, 0));
            painter->setBrush(Qt::NoBrush);
            // Qt arc angles are in sixteenths of a degree, so 0 to 180*16 is the upper
            // half-circle. The arc is inset by d/5 on each side and ends d/3 above the bottom, so
            // it stands on the body as a shackle.
            painter->drawArc(mark.adjusted(d / 5, 0, -d / 5, -d / 3), 0, 180 * 16);
        } else if (state == QLatin1String("unlocked")) {
            painter->setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
            painter->drawRect(mark.adjusted(0, d / 2, 0, 0));
        }
        painter->restore();
    }
};

// Shared setup for the full and the search tables, so both look and select alike: one whole row at
// a time, no in-place editing. CustomContextMenu makes the view emit customContextMenuRequested,
// which buildAccounts connects to the accounts menu.
QTableView *accountView(const QString &name, AccountListModel *model, QWidget *parent)
{
    auto *view = named(new QTableView(parent), name);
    view->setModel(model);
    view->setItemDelegate(new AccountDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->verticalHeader()->hide();
    // Fixed row heights: ten thousand rows cost no measuring.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setColumnWidth(AccountListModel::Name, 140);
    view->setColumnWidth(AccountListModel::Rank, 110);
    view->setColumnWidth(AccountListModel::Lock, 40);
    view->setColumnWidth(AccountListModel::Privileges, 130);
    // Each privilege column, from FirstPrivilege up to the last column, is 22 pixels wide, just
    // wide enough for the delegate's mark.
    for (int c = AccountListModel::FirstPrivilege; c < AccountListModel::kColumnCount; ++c)
        view->setColumnWidth(c, 22);
    return view;
}

} // namespace

// Steps run in this order: the fetcher and its state handlers, the layout and page column, the
// models, the pages, then values and captions. setLanguageCode and showPage at the end depend on
// every page being built first.
TfrmManage::TfrmManage(SettingsStore &settings, QNetworkAccessManager *network, const QString &webBase, QWidget *parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_texts(nullptr)
{
    closeOnEscape(this);
    setObjectName(kManageWindow);
    // No fixed minimum: the layout's is the window's, and grows with the desktop font.
    resize(860, 560);
    m_fetcher = new AdminPageFetcher(network, this);
    m_fetcher->setWebBase(webBase);
    // The room is read through the hook each time a request is made, so a hook set after
    // construction still counts. Without a hook the room is empty.
    m_fetcher->setRoomSource([this] { return m_hooks.room ? m_hooks.room() : QString(); });
    // Ten thousand accounts take a while to read: that happens beside the window.
    m_fetcher->setParser(
        kAccountsMarker, [](const QStringList &lines) { return std::any(parseAccountList(lines)); },
        [this](const std::any &list) { showAccountList(std::any_cast<AccountList>(list)); });
    // These handlers ignore the marker and record the state in m_stateKind, so setLanguageCode can
    // redraw the same state line in a new language. Every request through this fetcher drives the
    // account list's state line.
    connect(m_fetcher, &AdminPageFetcher::loading, this, [this](const QString &) {
        m_stateKind = QStringLiteral("loading");
        setListState(panelText(PanelText::Loading, lang()));
    });
    connect(m_fetcher, &AdminPageFetcher::loaded, this, [this](const QString &) {
        m_stateKind.clear();
        setListState({});
    });
    connect(m_fetcher, &AdminPageFetcher::failed, this, [this](const QString &, const QString &) {
        m_stateKind = QStringLiteral("failed");
        const qint64 cap = m_fetcher->lastFailureCap();
        // A positive failure cap selects the over-limit text for that cap; otherwise the generic
        // load-failed text is shown. lang() equal to "1" selects the Arabic wording.
        setListState(cap > 0 ? overLimitText(LimitedContent::Page, cap, lang() == QLatin1String("1"))
                             : panelText(PanelText::LoadFailed, lang()));
    });

    auto *outer = new QVBoxLayout(this);
    lblTitle = plainLabel(QStringLiteral("lblTitle"), QStringLiteral("Administration panel"));
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 2);
    lblTitle->setFont(titleFont);
    outer->addWidget(lblTitle);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    m_buttonColumn = new QVBoxLayout;
    // The column is 150 pixels at least, wider where a caption needs it.
    m_buttonColumn->addItem(new QSpacerItem(150, 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    body->addLayout(m_buttonColumn);
    pages_ = named(new QStackedWidget, QStringLiteral("pnlPages"));
    body->addWidget(pages_, 1);
    // Exclusive, so checking one page button unchecks the one before. showPage relies on this to
    // mark only the current page.
    m_buttons = new QButtonGroup(this);
    m_buttons->setExclusive(true);

    // m_full always holds the whole list. m_search holds whichever subset the search text or the
    // rank filters last picked.
    m_full = new AccountListModel(this);
    m_search = new AccountListModel(this);
    m_settingsEditor = new SettingsEditor(settings);
    // The int from applyRequested is ignored: btnApplySClick asks the editor for its current tab
    // instead.
    connect(m_settingsEditor, &SettingsEditor::applyRequested, this, [this](int) { btnApplySClick(); });

    // The fixed 150-pixel spacer is the column's last item here, so addPageButton inserts these
    // four buttons above it. After the stretch is added, the stretch is last, and buttons from
    // addPage go above the stretch but below the spacer.
    btnGeneral = addPageButton(QStringLiteral("btnGeneral"), buildGeneral());
    btnBackup = addPageButton(QStringLiteral("btnBackup"), buildBackup());
    btnAccounts = addPageButton(QStringLiteral("btnAccounts"), buildAccounts());
    btnSettings = addPageButton(QStringLiteral("btnSettings"), m_settingsEditor);
    m_buttonColumn->addStretch();
    // btnAccounts also has the showPage connection made in addPageButton, which runs first. This
    // slot then shows the page again, which is harmless, and requests the list.
    connect(btnAccounts, &QPushButton::clicked, this, &TfrmManage::btnAccountsClick);
    // Every click on the settings button opens the editor on its first tab.
    connect(btnSettings, &QPushButton::clicked, this, [this] { m_settingsEditor->PTab->setCurrentIndex(0); });

    // Slots 0 to 7 fill the general values and 8 to 11 the limits. The store's later changes
    // arrive through slotStored, and showGeneralValue ignores slots outside 0 to 11.
    connect(&m_settings, &SettingsStore::slotStored, this, &TfrmManage::showGeneralValue);
    for (int line = 0; line <= 11; ++line)
        showGeneralValue(line, m_settings.slot(line));

    m_texts.addWindow(this, manageWindowRows());
    setLanguageCode(m_code);
    showPage(QStringLiteral("btnGeneral"));
}

TfrmManage::~TfrmManage() = default;

void TfrmManage::setHooks(ManageHooks hooks)
{
    m_hooks = std::move(hooks);
}

// When the language hook is set it wins over m_code. Until openPanel or setLanguageCode brings
// m_code in step, messages can use a different language from the captions.
QString TfrmManage::lang() const
{
    return m_hooks.language ? m_hooks.language() : m_code;
}

// The page joins the stack and m_pages under the button's own object name. Every page click goes
// through showPage with that name.
QPushButton *TfrmManage::addPageButton(const QString &name, QWidget *page)
{
    auto *button = named(new QPushButton, name);
    button->setCheckable(true);
    m_buttons->addButton(button);
    // Keep the stretch (if any) last.
    const int at = m_buttonColumn->count() > 0 && m_buttonColumn->itemAt(m_buttonColumn->count() - 1)->spacerItem()
                       ? m_buttonColumn->count() - 1
                       : m_buttonColumn->count();
    m_buttonColumn->insertWidget(at, button);
    pages_->addWidget(page);
    m_pages.insert(name, page);
    connect(button, &QPushButton::clicked, this, [this, name] { showPage(name); });
    return button;
}

// Hosts a page from outside the window. Returns nullptr when the page is null or its button name
// is already taken. Both captions are kept so setLanguageCode can swap them, and a missing
// enabledBy leaves the button always enabled.
QPushButton *TfrmManage::addPage(const QString &buttonName, const QString &arabicCaption, const QString &englishCaption,
                                 QWidget *page, std::function<bool(const PanelAccess &)> enabledBy,
                                 std::function<void()> opened)
{
    if (!page || m_pages.contains(buttonName))
        return nullptr;
    QPushButton *button = addPageButton(buttonName, page);
    button->setText(m_code == QLatin1String("1") ? arabicCaption : englishCaption);
    m_hosted.insert(buttonName, {button, std::move(enabledBy), arabicCaption, englishCaption});
    if (opened)
        connect(button, &QPushButton::clicked, this, std::move(opened));
    // Uses the access last computed by refreshAccess; later refreshAccess calls evaluate enabledBy
    // again.
    button->setEnabled(m_hosted.value(buttonName).enabledBy ? m_hosted.value(buttonName).enabledBy(m_access) : true);
    return button;
}

// An unknown name does nothing. The button is found by object name among all descendants, so the
// first match wins. pageShown is emitted even if the page was already current.
void TfrmManage::showPage(const QString &name)
{
    QWidget *page = m_pages.value(name);
    if (!page)
        return;
    pages_->setCurrentWidget(page);
    if (auto *button = findChild<QPushButton *>(name))
        button->setChecked(true);
    emit pageShown(name);
}

// Reverse lookup of the current stack widget in m_pages. It returns an empty name if that widget
// was never registered.
QString TfrmManage::currentPage() const
{
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        if (it.value() == pages_->currentWidget())
            return it.key();
    return {};
}

// Returns false, showing nothing, when mayOpenPanel rejects the rank; without the ownRank hook the
// rank is empty. The language is brought up to date before FormShow so its texts come out in the
// new language.
bool TfrmManage::openPanel()
{
    const QString rank = m_hooks.ownRank ? m_hooks.ownRank() : QString();
    if (!mayOpenPanel(rank))
        return false;
    // The language may have been chosen while the panel was closed.
    if (m_hooks.language && m_hooks.language() != m_code)
        setLanguageCode(m_hooks.language());
    FormShow();
    if (!m_placed) {
        // The first opening centres the panel on the screen; later ones keep where
        // the user left it, as long as that is still on a screen.
        centreOnScreen(this);
        m_placed = true;
    } else {
        keepOnScreen(this);
    }
    show();
    raise();
    activateWindow();
    return true;
}

// Each opening starts on the general page and recomputes access. Slot 7 gives the date for the day
// count; when daysUntil returns nothing, the "not available" text is shown. The online count is 0
// without the userCount hook.
void TfrmManage::FormShow()
{
    showPage(QStringLiteral("btnGeneral"));
    refreshAccess();
    // General page counters.
    const auto days = daysUntil(m_settings.slot(7), QDate::currentDate());
    generalValues.value(QStringLiteral("days"))
        ->setText(days ? QString::number(*days) + panelText(PanelText::Days, lang())
                       : panelText(PanelText::NotAvailable, lang()));
    generalValues.value(QStringLiteral("online"))
        ->setText(QString::number(m_hooks.userCount ? m_hooks.userCount() : 0));
}

void TfrmManage::refreshAccess()
{
    const QString rank = m_hooks.ownRank ? m_hooks.ownRank() : QString();
    const QString privileges = m_hooks.ownPrivileges ? m_hooks.ownPrivileges() : QString();
    // Settings slots 38 and 39 count as switched on only when they hold exactly "1".
    m_access = panelAccess(rank, privileges, m_settings.slot(38) == QLatin1String("1"),
                           m_settings.slot(39) == QLatin1String("1"));
    btnBackup->setEnabled(m_access.backup);
    btnAccounts->setEnabled(m_access.accounts);
    btnSettings->setEnabled(m_access.settings);
    m_settingsEditor->setMasterOptionsEnabled(m_access.masterOptions);
    // Hosted buttons are re-evaluated against the new access the same way addPage first did.
    for (const HostedPage &hosted : std::as_const(m_hosted))
        hosted.button->setEnabled(hosted.enabledBy ? hosted.enabledBy(m_access) : true);
    // A page whose button has just been taken away is not left open.
    if (auto *button = findChild<QPushButton *>(currentPage()); button && !button->isEnabled())
        showPage(QStringLiteral("btnGeneral"));
    // Privileges may have changed, so the edit and delete buttons are recomputed as well.
    updateRowButtons();
}

// ---- General page ------------------------------------------------------------------

QWidget *TfrmManage::buildGeneral()
{
    auto *page = named(new QWidget, QStringLiteral("pgGeneral"));
    // generalValues maps slot numbers as strings ("0" to "11") plus "days" and "online" to their
    // labels. showGeneralValue finds a slot's label by that key.
    auto *form = new QFormLayout(page);
    // Values beside their captions, whatever the direction of the value's own text.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(plainLabel(QStringLiteral("Label53")));
    // captions and values are parallel arrays of eight: entry i is the caption and value label for
    // settings slot i.
    const char *captions[] = {"Label36", "CS2", "Label39", "Label40", "Label37", "Label41", "lbl2", "CS5"};
    const char *values[] = {"CA1",         "CA2",           "lblOwner", "lblEmail",
                            "lblCapacity", "lblRoomNumber", "lblStart", "lblExpiry"};
    for (int line = 0; line < 8; ++line) {
        QLabel *value = plainLabel(QString::fromLatin1(values[line]), QStringLiteral("N/A"));
        generalValues.insert(QString::number(line), value);
        form->addRow(plainLabel(QString::fromLatin1(captions[line])), value);
    }
    QLabel *days = plainLabel(QStringLiteral("lblDays"), QStringLiteral("N/A"));
    generalValues.insert(QStringLiteral("days"), days);
    form->addRow(plainLabel(QStringLiteral("Label38")), days);
    QLabel *online = plainLabel(QStringLiteral("lblOnline"), QStringLiteral("0"));
    generalValues.insert(QStringLiteral("online"), online);
    form->addRow(plainLabel(QStringLiteral("lbl3")), online);
    form->addRow(plainLabel(QStringLiteral("Label27")));
    const char *limitCaptions[] = {"Label33", "Label1", "Label34", "Label35"};
    for (int i = 0; i < 4; ++i) {
        // The limit labels are lblLimit8 to lblLimit11, keyed "8" to "11" to match their slots.
        QLabel *value = plainLabel(QStringLiteral("lblLimit%1").arg(8 + i), QStringLiteral("N/A"));
        generalValues.insert(QString::number(8 + i), value);
        form->addRow(plainLabel(QString::fromLatin1(limitCaptions[i])), value);
    }
    return page;
}

// Out-of-range slots are ignored. An empty value shows the "not available" text in the current
// lang().
void TfrmManage::showGeneralValue(int line, const QString &value)
{
    if (line < 0 || line > 11)
        return;
    if (QLabel *label = generalValues.value(QString::number(line)))
        label->setText(value.isEmpty() ? panelText(PanelText::NotAvailable, lang()) : value);
}

// ---- Backup page ---------------------------------------------------------------

QWidget *TfrmManage::buildBackup()
{
    auto *page = named(new QWidget, QStringLiteral("pgBackup"));
    auto *layout = new QVBoxLayout(page);
    auto *list = named(new QTreeWidget, QStringLiteral("lvBackup"));
    // English headers to start with; setLanguageCode finds this list by name and swaps them.
    list->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Master name"), QStringLiteral("Date")});
    list->setRootIsDecorated(false);
    layout->addWidget(list, 1);
    layout->addWidget(plainLabel(QStringLiteral("lblBackupNote")));
    auto *form = new QFormLayout;
    auto *description = named(new QLineEdit, QStringLiteral("edtBackup"));
    // Limits the backup description to 50 characters.
    description->setMaxLength(50);
    description->setEnabled(false);
    form->addRow(plainLabel(QStringLiteral("Label43")), description);
    layout->addLayout(form);
    auto *row = new QHBoxLayout;
    // The service keeps no backups yet: the controls are shown, but not offered.
    for (const char *name : {"btnNewBackup", "btnRestoreBackup", "btnOKBK", "btnCancel2"}) {
        auto *button = named(new QPushButton, QString::fromLatin1(name));
        button->setEnabled(false);
        row->addWidget(button);
    }
    row->addStretch();
    layout->addLayout(row);
    return page;
}

// ---- Accounts page -------------------------------------------------------------

QWidget *TfrmManage::buildAccounts()
{
    auto *page = named(new QWidget, QStringLiteral("pgAccounts"));
    auto *layout = new QVBoxLayout(page);

    auto *filters = new QHBoxLayout;
    filters->addWidget(plainLabel(QStringLiteral("lblFilters")));
    // Four rank checkboxes, each followed by its counter label; clicking any of them reapplies all
    // four filters.
    for (int i = 0; i < 4; ++i) {
        // The rank filters carry the rank names of the tables' "Label19" … "Label22".
        btnAC[size_t(i)] = named(new QCheckBox, QStringLiteral("Label%1").arg(19 + i));
        counters[size_t(i)] = plainLabel(QStringLiteral("lblCount%1").arg(i + 1), counterText(0));
        filters->addWidget(btnAC[size_t(i)]);
        filters->addWidget(counters[size_t(i)]);
        connect(btnAC[size_t(i)], &QCheckBox::clicked, this, &TfrmManage::applyFilters);
    }
    filters->addStretch();
    filters->addWidget(plainLabel(QStringLiteral("Label12")));
    lblTotal = plainLabel(QStringLiteral("lblTotal"), counterText(0));
    filters->addWidget(lblTotal);
    layout->addLayout(filters);

    pnlFind = named(new QWidget, QStringLiteral("pnlFind"));
    auto *find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    find->addWidget(plainLabel(QStringLiteral("Label42")));
    edtFind = named(new QLineEdit, QStringLiteral("edtFind"));
    find->addWidget(edtFind, 1);
    btnCancelFind = named(new QPushButton, QStringLiteral("btnCancelFind"));
    find->addWidget(btnCancelFind);
    pnlFind->hide();
    layout->addWidget(pnlFind);
    // textEdited fires only on user edits, not on clear(), so setSearchShown calls search itself
    // after clearing the field.
    connect(edtFind, &QLineEdit::textEdited, this, &TfrmManage::search);
    connect(btnCancelFind, &QPushButton::clicked, this, [this] { setSearchShown(false); });

    lvAccounts = accountView(QStringLiteral("lvAccounts"), m_full, page);
    lvSearch = accountView(QStringLiteral("lvSearch"), m_search, page);
    lvSearch->hide();
    layout->addWidget(lvAccounts, 1);
    layout->addWidget(lvSearch, 1);
    // Both tables share the wiring. The menu copies the buttons' enabled state each time it opens,
    // so its actions obey the same rules. A double-click edits only when btnEdit is enabled.
    for (QTableView *view : {lvAccounts, lvSearch}) {
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmManage::updateRowButtons);
        connect(view, &QTableView::customContextMenuRequested, this, [this, view](const QPoint &at) {
            Addaccount1->setEnabled(btnAdd->isEnabled());
            DelAccount->setEnabled(btnDelete->isEnabled());
            EDTAccount->setEnabled(btnEdit->isEnabled());
            mnuAccounts->popup(view->viewport()->mapToGlobal(at));
        });
        connect(view, &QTableView::doubleClicked, this, [this] {
            if (btnEdit->isEnabled())
                btnEditClick();
        });
    }
    lblListState = plainLabel(QStringLiteral("lblListState"));
    lblListState->hide();
    layout->addWidget(lblListState);

    auto *buttons = new QHBoxLayout;
    btnFind = named(new QPushButton, QStringLiteral("btnFind"));
    btnAdd = named(new QPushButton, QStringLiteral("btnAdd"));
    btnEdit = named(new QPushButton, QStringLiteral("btnEdit"));
    btnDelete = named(new QPushButton, QStringLiteral("btnDelete"));
    // Edit and delete wait for updateRowButtons to allow them for a selected row.
    btnEdit->setEnabled(false);
    btnDelete->setEnabled(false);
    buttons->addWidget(btnFind);
    buttons->addStretch();
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    layout->addLayout(buttons);
    connect(btnFind, &QPushButton::clicked, this, [this] { setSearchShown(!pnlFind->isVisible()); });
    connect(btnAdd, &QPushButton::clicked, this, &TfrmManage::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmManage::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmManage::btnDeleteClick);

    mnuAccounts = named(new QMenu(this), QStringLiteral("mnuAccounts"));
    Addaccount1 = mnuAccounts->addAction(QString());
    Addaccount1->setObjectName(QStringLiteral("Addaccount1"));
    DelAccount = mnuAccounts->addAction(QString());
    DelAccount->setObjectName(QStringLiteral("DelAccount"));
    EDTAccount = mnuAccounts->addAction(QString());
    EDTAccount->setObjectName(QStringLiteral("EDTAccount"));
    connect(Addaccount1, &QAction::triggered, this, &TfrmManage::btnAddClick);
    connect(DelAccount, &QAction::triggered, this, &TfrmManage::btnDeleteClick);
    connect(EDTAccount, &QAction::triggered, this, &TfrmManage::btnEditClick);
    return page;
}

// Every click asks the service for the list again. The fetcher's signals update the state line,
// and the parsed list reaches showAccountList.
void TfrmManage::btnAccountsClick()
{
    showPage(QStringLiteral("btnAccounts"));
    m_fetcher->request(kAccountsMarker, kAccountsPath);
}

// Same path as the fetcher's, but the parsing happens inside this call.
void TfrmManage::showAccounts(const QStringList &lines)
{
    showAccountList(parseAccountList(lines));
}

// The search model is emptied because its subset referred to the old rows. m_rowButtons is reset
// before rowButtons, which takes the previous result as input, so the new list starts from the
// default button state.
void TfrmManage::showAccountList(AccountList list)
{
    m_list = std::move(list);
    m_full->setRows(m_list.rows);
    m_search->setRows({});
    fitColumns(lvAccounts);
    // A new list ends a search or a filter that was showing the old one.
    if (isSearching())
        setSearchShown(false);
    updateCounters();
    m_rowButtons = {};
    updateRowButtons();
    emit accountsShown(int(m_list.rows.size()));
}

// Counters 0 to 3 follow the order of the rank checkboxes: members, admins, super admins, masters.
// The total has its own label.
void TfrmManage::updateCounters()
{
    const AccountCounts &c = m_list.counts;
    counters[0]->setText(counterText(c.members));
    counters[1]->setText(counterText(c.admins));
    counters[2]->setText(counterText(c.superAdmins));
    counters[3]->setText(counterText(c.masters));
    lblTotal->setText(counterText(c.total));
}

bool TfrmManage::isSearching() const
{
    // isHidden is true only after an explicit hide, so this answers correctly even while the
    // window itself is not on screen.
    return !lvSearch->isHidden();
}

// Search and rank filters exclude each other. Showing the search unticks and disables the boxes,
// and hiding it unticks and enables them again. Either way the find text is cleared.
void TfrmManage::setSearchShown(bool shown)
{
    pnlFind->setVisible(shown);
    lvSearch->setVisible(shown);
    lvAccounts->setVisible(!shown);
    for (QCheckBox *box : btnAC) {
        box->setChecked(false);
        box->setEnabled(!shown);
    }
    edtFind->clear();
    if (shown) {
        search(QString());
        edtFind->setFocus();
    }
    updateRowButtons();
}

void TfrmManage::search(const QString &text)
{
    // searchRows picks the matching rows of the full list, and the search model shows that subset.
    m_search->setSubset(m_list.rows, searchRows(m_list.rows, text));
    fitColumns(lvSearch);
    updateRowButtons();
}

// Filter results use the search table and find panel, but the boxes stay enabled, unlike in
// setSearchShown(true). Typing in the find field then replaces the filtered rows with search
// results over the whole list.
void TfrmManage::applyFilters()
{
    std::array<bool, 4> checked{};
    for (int i = 0; i < 4; ++i)
        checked[size_t(i)] = btnAC[size_t(i)]->isChecked();
    const auto rows = filterRows(m_list.rows, checked);
    if (!rows) {
        // No filter: the full list, and the search state as "Cancel" leaves it.
        pnlFind->hide();
        lvSearch->hide();
        lvAccounts->show();
        edtFind->clear();
        for (QCheckBox *box : btnAC)
            box->setEnabled(true);
        updateRowButtons();
        return;
    }
    pnlFind->show();
    lvSearch->show();
    lvAccounts->hide();
    m_search->setSubset(m_list.rows, *rows);
    fitColumns(lvSearch);
    updateRowButtons();
}

// While a filter or search is shown this is the search table, so selection and deletion act on the
// subset.
QTableView *TfrmManage::visibleList() const
{
    return isSearching() ? lvSearch : lvAccounts;
}

// The pointer refers to a row held by the model and stays valid only until that model's rows
// change. Callers copy the row before anything that could reload the list.
const AccountRow *TfrmManage::selectedRow(int *viewRow) const
{
    QTableView *view = visibleList();
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    if (viewRow)
        *viewRow = rows.first().row();
    return static_cast<AccountListModel *>(view->model())->row(rows.first().row());
}

void TfrmManage::selectRow(int row)
{
    QTableView *view = visibleList();
    if (row < 0) {
        view->clearSelection();
    } else {
        // Straight through the selection model: the view's own selectRow follows the
        // keyboard state and the layout direction.
        const QModelIndex index = view->model()->index(row, 0);
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(index);
    }
    updateRowButtons();
}

void TfrmManage::updateRowButtons()
{
    int viewRow = -1;
    // viewRow is the row's position in the visible table, not in the full list.
    const AccountRow *row = selectedRow(&viewRow);
    RowSelection selection;
    if (row) {
        selection.any = true;
        // Counts as the owner's row only if it is first in the visible table and named "Master".
        // Master at row 0 of the full list qualifies; the same account at row 3 of a search result
        // does not.
        selection.ownerRow = viewRow == 0 && row->name == QLatin1String("Master");
        selection.name = row->name;
        selection.type = row->type;
    }
    const QString privileges = m_hooks.ownPrivileges ? m_hooks.ownPrivileges() : QString();
    const QString own = m_hooks.ownName ? m_hooks.ownName() : QString();
    m_rowButtons = rowButtons(selection, privileges, own, m_rowButtons);
    btnEdit->setEnabled(m_rowButtons.edit);
    btnDelete->setEnabled(m_rowButtons.remove);
}

// Without an editor the click does nothing. The editor receives every account name from the full
// list, and btnAdd's caption as its title.
void TfrmManage::btnAddClick()
{
    if (!m_editor)
        return;
    QStringList names;
    for (const AccountRow &row : m_list.rows)
        names << row.name;
    m_editor->setAccountNames(names);
    m_editor->openAdd(btnAdd->text());
}

void TfrmManage::btnEditClick()
{
    const AccountRow *row = selectedRow();
    if (!row || !m_editor || !btnEdit->isEnabled())
        return;
    bool ok = false;
    // The row's type text becomes a zero-based rank index: "3" gives 2, and text that is not a
    // number gives 0.
    const int type = row->type.toInt(&ok);
    m_editor->openEdit(btnEdit->text(), row->name, decodeTransportPassword(row->password), row->id, row->lock,
                       ok ? type - 1 : 0, row->privileges);
}

void TfrmManage::btnDeleteClick()
{
    int viewRow = -1;
    const AccountRow *row = selectedRow(&viewRow);
    if (!row || !btnDelete->isEnabled())
        return;
    // Copied because the modal question runs an event loop, and a list arriving meanwhile would
    // replace the rows the pointer refers to.
    const AccountRow chosen = *row;
    const QString question = deleteQuestion(chosen.name, lang());
    const bool yes = m_hooks.confirm ? m_hooks.confirm(question)
                                     : QMessageBox::question(this, panelText(PanelText::Confirm, lang()), question,
                                                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return;
    const QString room = m_hooks.room ? m_hooks.room() : QString();
    const QString own = m_hooks.ownName ? m_hooks.ownName() : QString();
    if (m_hooks.send)
        m_hooks.send(deleteLine(chosen.name, chosen.type, room, own));
    // The row leaves the visible list at once; the service's answer reloads the list.
    static_cast<AccountListModel *>(visibleList()->model())->removeRowAt(viewRow);
    updateRowButtons();
    if (m_hooks.notify)
        m_hooks.notify(deletedNotice(lang()));
}

// An empty text hides the state line instead of leaving a blank label.
void TfrmManage::setListState(const QString &text)
{
    lblListState->setText(text);
    lblListState->setVisible(!text.isEmpty());
}

QString TfrmManage::listState() const
{
    return lblListState->isHidden() ? QString() : lblListState->text();
}

// ---- Settings --------------------------------------------------------------------

void TfrmManage::btnApplySClick()
{
    const QString room = m_hooks.room ? m_hooks.room() : QString();
    const QString own = m_hooks.ownName ? m_hooks.ownName() : QString();
    // The line is built for the tab currently shown. An empty line means nothing is sent and no
    // notice is shown.
    const QString line = m_settingsEditor->lineFor(m_settingsEditor->currentTab(), room, own);
    if (line.isEmpty())
        return;
    if (m_hooks.send)
        m_hooks.send(line);
    // The notice follows the send straight away; it does not wait for the service's reply.
    if (m_hooks.notify)
        m_hooks.notify(panelText(PanelText::SettingsSaved, lang()));
}

// ---- Language --------------------------------------------------------------------

void TfrmManage::setLanguageCode(const QString &code)
{
    m_code = code;
    const bool arabic = code == QLatin1String("1");
    // Only "1" counts as Arabic. Any other code is passed on as "2" and gives left-to-right
    // layout, while m_code keeps the code as given.
    lang::Lang(m_texts, arabic ? QStringLiteral("1") : QStringLiteral("2"));
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // The ban list page hosted here has a "btnDelete" of its own, which the tables'
    // row may reach first: the account list's button takes its caption here.
    btnDelete->setText(controlText(kManageWindow, QStringLiteral("btnDelete"), code));
    m_full->setLanguage(code);
    m_search->setLanguage(code);
    // The headers and rank names change with the language.
    for (QTableView *view : {lvAccounts, lvSearch})
        fitColumns(view);
    for (const HostedPage &hosted : std::as_const(m_hosted))
        hosted.button->setText(arabic ? hosted.arabic : hosted.english);
    // Shown again so empty slots pick up the "not available" text in the new language.
    for (int line = 0; line <= 11; ++line)
        showGeneralValue(line, m_settings.slot(line));
    if (auto *note = findChild<QLabel *>(QStringLiteral("lblBackupNote")))
        note->setText(panelText(PanelText::BackupNote, code));
    if (auto *list = findChild<QTreeWidget *>(QStringLiteral("lvBackup")))
        list->setHeaderLabels(
            arabic ? QStringList{QStringLiteral("الوصف"), QStringLiteral("اسم الماستر"), QStringLiteral("التاريخ")}
                   : QStringList{QStringLiteral("Description"), QStringLiteral("Master name"), QStringLiteral("Date")});
    // Redraws a pending loading or failure line in the new language, using the state kind the
    // fetcher's handlers recorded.
    if (m_stateKind == QLatin1String("loading"))
        setListState(panelText(PanelText::Loading, code));
    else if (m_stateKind == QLatin1String("failed"))
        setListState(m_fetcher->lastFailureCap() > 0
                         ? overLimitText(LimitedContent::Page, m_fetcher->lastFailureCap(), arabic)
                         : panelText(PanelText::LoadFailed, code));
    if (m_editor)
        m_editor->setLanguageCode(code);
}

} // namespace tarnelo::admin
