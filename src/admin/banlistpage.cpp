/*
 * Shows the machine and address ban lists fetched as web pages, and turns row choices into
 * moderation lines sent through the hooks. showTab records the tab, retitles the controls and asks
 * PageLoader for that kind's list. takeReply parses the reply into rows and, when an unban is
 * pending, decides from the new list whether it took effect. unbanSelected removes the row at
 * once, stores the pending ban id with its tab, and asks for the list again after kUnbanCheckMs;
 * switching tabs drops that pending check. The countries tab holds only disabled controls and
 * never fetches.
 */
#include "banlistpage.h"

#include "room/usermenurules.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace tarnelo::admin {

namespace {

bool arabic(const QString &code)
{
    return code == QLatin1String("1");
}

// Any code but "1" takes the English literal, so codes "3" and "4" read English too.
QString tr2(const QString &code, const char *ar, const char *en)
{
    return QString::fromUtf8(arabic(code) ? ar : en);
}

// Column index of a BanListColumn, whose order matches the header labels set in setLanguage.
constexpr int col(BanListColumn c)
{
    return int(c);
}

} // namespace

BanListPage::BanListPage(QNetworkAccessManager *network, BanListHooks hooks, QWidget *parent)
    : QWidget(parent), m_hooks(std::move(hooks)), m_loader(network, this)
{
    setObjectName(QStringLiteral("pnlBans"));
    auto *column = new QVBoxLayout(this);
    tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("tabBans"));
    // Three tabs, titled later by setLanguage: 0 machines, 1 addresses, 2 countries.
    for (int i = 0; i < 3; ++i)
        tabs->addTab(QString());
    column->addWidget(tabs);

    auto *stack = new QStackedWidget(this);
    lstBans = new QTreeWidget(this);
    lstBans->setObjectName(QStringLiteral("lstBans"));
    lstBans->setColumnCount(10);
    lstBans->setRootIsDecorated(false);
    lstBans->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBans->setContextMenuPolicy(Qt::CustomContextMenu);
    // These columns stay hidden but keep the hardware and country values that selectedTarget hands
    // to the ban lines.
    for (const BanListColumn hidden : {BanListColumn::Hdd, BanListColumn::Cpu, BanListColumn::IdCon})
        lstBans->setColumnHidden(col(hidden), true);
    stack->addWidget(lstBans);
    lblListState = new QLabel(this);
    lblListState->setObjectName(QStringLiteral("lblListState"));
    lblListState->setTextFormat(Qt::PlainText);
    lblListState->setWordWrap(true);
    lblListState->hide();

    // The countries tab: the room's servers keep no country rule, so its controls are
    // shown greyed with a note that says so, rather than taking clicks that do nothing.
    pnlCountries = new QWidget(this);
    pnlCountries->setObjectName(QStringLiteral("pnlCountries"));
    auto *countries = new QVBoxLayout(pnlCountries);
    lblCountriesNote = new QLabel(pnlCountries);
    lblCountriesNote->setObjectName(QStringLiteral("lblCountriesNote"));
    lblCountriesNote->setWordWrap(true);
    countries->addWidget(lblCountriesNote);
    auto *countryList = new QTreeWidget(pnlCountries);
    countryList->setObjectName(QStringLiteral("lstCountries"));
    countryList->setColumnCount(2);
    countries->addWidget(countryList);
    countries->addWidget(new QRadioButton(pnlCountries));
    countries->addWidget(new QRadioButton(pnlCountries));
    auto *addRow = new QHBoxLayout;
    auto *addBox = new QGroupBox(pnlCountries); // "Add Country": the country chooser
    addBox->setObjectName(QStringLiteral("grpAddCountry"));
    auto *chooser = new QHBoxLayout(addBox);
    chooser->addWidget(new QComboBox(addBox));
    addRow->addWidget(addBox, 1);
    addRow->addWidget(new QPushButton(pnlCountries));
    addRow->addWidget(new QPushButton(pnlCountries));
    countries->addLayout(addRow);
    // Disables every descendant widget of the panel, including the combo box inside the group box,
    // except the note.
    for (QWidget *control : pnlCountries->findChildren<QWidget *>())
        control->setEnabled(control == lblCountriesNote);
    stack->addWidget(pnlCountries);
    column->addWidget(stack, 1);
    column->addWidget(lblListState);

    auto *buttons = new QHBoxLayout;
    btnRefresh = new QPushButton(this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnDelete = new QPushButton(this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    buttons->addStretch(1);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(btnDelete);
    column->addLayout(buttons);

    mnuBans = new QMenu(this);
    mnuBans->setObjectName(QStringLiteral("mnuBans"));
    // Action texts start empty and are set by setLanguage; mnuServer keeps its fixed text in every
    // language.
    mnuUnban = mnuBans->addAction(QString());
    mnuUnban->setObjectName(QStringLiteral("mnuUnban"));
    mnuOther = mnuBans->addAction(QString());
    mnuOther->setObjectName(QStringLiteral("mnuOther"));
    mnuServer = mnuBans->addAction(QStringLiteral("Bnd Server"));
    mnuServer->setObjectName(QStringLiteral("mnuServer"));

    // The stack has two pages: the ban list for tabs 0 and 1, the countries panel for tab 2.
    connect(tabs, &QTabBar::currentChanged, this, [this, stack](int tab) {
        stack->setCurrentIndex(tab == 2 ? 1 : 0);
        showTab(tab);
    });
    connect(lstBans, &QTreeWidget::itemSelectionChanged, this, &BanListPage::updateControls);
    // The menu opens at a position in the list's viewport, mapped to screen coordinates, even with
    // no row selected; updateControls has then disabled its actions and hidden mnuServer.
    connect(lstBans, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuBans->popup(lstBans->viewport()->mapToGlobal(at)); });
    connect(btnDelete, &QPushButton::clicked, this, &BanListPage::unbanSelected);
    // Refresh re-runs showTab on the current tab, which clears the list and fetches it again.
    connect(btnRefresh, &QPushButton::clicked, this, [this] { showTab(m_tab); });
    connect(mnuUnban, &QAction::triggered, this, &BanListPage::unbanSelected);
    connect(mnuOther, &QAction::triggered, this, &BanListPage::banOtherKind);
    connect(mnuServer, &QAction::triggered, this, &BanListPage::serverBan);
    connect(&m_loader, &PageLoader::loaded, this, &BanListPage::takeReply);
    // A list too large to read is said so; other failures leave the list empty, as
    // they always did.
    connect(&m_loader, &PageLoader::failed, this, [this](const PageFailure &failure) {
        if (failure.kind != PageFailure::Kind::TooLarge)
            return;
        lstBans->clear();
        lblListState->setText(pageFailureReason(failure, arabic(language())));
        lblListState->show();
    });
    setLanguage(language());
    updateControls();
}

QString BanListPage::language() const
{
    // Defaults to "2", which takes the English texts, when the host gives no language hook.
    return m_hooks.language ? m_hooks.language() : QStringLiteral("2");
}

void BanListPage::setLanguage(const QString &code)
{
    tabs->setTabText(0, tr2(code, "الاجهزة المحظورة", "Banned PCs "));
    tabs->setTabText(1, tr2(code, "العناوين المحظورة", "Banned IPs"));
    tabs->setTabText(2, tr2(code, "الدول", "Countries"));
    lstBans->setHeaderLabels(
        {QStringLiteral("MID"), tr2(code, "اسم المستخدم", "Username"), tr2(code, "عنوان البروتوكول", "IP Address"),
         tr2(code, "الموقع", "Location"), tr2(code, "حظر بواسطة", "Banned by"), tr2(code, "التاريخ", "Date"),
         tr2(code, "المتبقي", "Remain"), QStringLiteral("hdd"), QStringLiteral("cpu"), QStringLiteral("id_con")});
    btnDelete->setText(tr2(code, "حذف", "Delete"));
    btnRefresh->setText(tr2(code, "تحديث", "Refresh"));
    mnuUnban->setText(tr2(code, "الغاء الحظر", "Unban"));
    // The other-kind action names the ban this tab does not list: a machine ban on the address
    // tab, otherwise an address ban, matching banOtherKind.
    mnuOther->setText(m_tab == 1 ? tr2(code, "حظر الجهاز", "Ban Machine")
                                 : tr2(code, "حظر عنوان البروتوكول", "Block IP address"));
    auto *countries = pnlCountries->findChild<QTreeWidget *>(QStringLiteral("lstCountries"));
    countries->setHeaderLabels({tr2(code, "الدولة", "Country"), tr2(code, "الرمز", "Code")});
    // Relies on findChildren giving the two radio buttons and the two push buttons in creation
    // order, so index 0 is the first one added in the constructor.
    const auto radios = pnlCountries->findChildren<QRadioButton *>();
    radios.at(0)->setText(tr2(code, "السماح للدول المحددة فقط", "Allow only the selected Countries"));
    radios.at(1)->setText(tr2(code, "السماح لكل الدول عدا المحددة", "Allow all Countries But the selected"));
    const auto buttons = pnlCountries->findChildren<QPushButton *>();
    buttons.at(0)->setText(tr2(code, "اضافة", "Add"));
    buttons.at(1)->setText(tr2(code, "حذف", "Delete"));
    pnlCountries->findChild<QGroupBox *>(QStringLiteral("grpAddCountry"))
        ->setTitle(tr2(code, "اضافة دولة", "Add Country"));
    lblCountriesNote->setText(tr2(code, "قواعد الدول غير متاحة في خادم هذه الغرفة.",
                                  "Country rules are not available on this room's server."));
    // Arabic mirrors the whole page right to left.
    setLayoutDirection(arabic(code) ? Qt::RightToLeft : Qt::LeftToRight);
}

void BanListPage::open()
{
    // Setting the current index emits currentChanged only when the index changes, so an already
    // current first tab is shown directly.
    if (tabs->currentIndex() != 0)
        tabs->setCurrentIndex(0); // runs showTab
    else
        showTab(0);
}

void BanListPage::showTab(int tab)
{
    if (m_unban && m_unban->tab != tab)
        m_unban.reset(); // the list it is seen in is no longer asked for
    m_tab = tab;
    // Texts are redone on every tab change because mnuOther's wording depends on m_tab.
    setLanguage(language());
    btnRefresh->setEnabled(tab != 2); // the countries tab has nothing to fetch
    if (tab == 2)
        return;
    lstBans->clear();
    updateControls();
    request();
}

void BanListPage::request()
{
    const Sender s = m_hooks.sender ? m_hooks.sender() : Sender{};
    // A time stamp to the millisecond, such as 143005123 at 14:30:05.123, so successive requests
    // carry different addresses.
    const QString stamp = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    // Hides any earlier too-large note before the new list arrives.
    lblListState->hide();
    m_loader.navigate(QUrl(m_hooks.webBase + banListPath(s.room, stamp, kind())));
}

void BanListPage::takeReply(const QString &pageText)
{
    lstBans->clear();
    const bool ar = arabic(language());
    for (const BanRow &row : parseBanList(pageText)) {
        auto *item = new QTreeWidgetItem(lstBans);
        item->setText(col(BanListColumn::Mid), row.id);
        item->setText(col(BanListColumn::Username), row.name);
        item->setText(col(BanListColumn::Ip), row.ip);
        // Shows the country name from the hook when one is given, else the raw id. The id itself
        // is also kept in the hidden IdCon column.
        item->setText(col(BanListColumn::Location),
                      m_hooks.countryName ? m_hooks.countryName(row.country, ar) : row.country);
        item->setText(col(BanListColumn::BannedBy), row.bannedBy);
        item->setText(col(BanListColumn::Date), row.date);
        item->setText(col(BanListColumn::Remain), room::durationText(row.remain, language()));
        item->setText(col(BanListColumn::Hdd), row.hdd);
        item->setText(col(BanListColumn::Cpu), row.cpu);
        item->setText(col(BanListColumn::IdCon), row.country);
    }
    lstBans->header()->resizeSections(QHeaderView::ResizeToContents);
    updateControls();
    // The unban is judged lifted when no row carries its ban id. std::exchange clears the pending
    // state first, so one reply reports it once. For example, unbanning id 57 and getting back
    // rows 12 and 40 reports success.
    if (m_unban) {
        const QString id = std::exchange(m_unban, std::nullopt)->id;
        bool stillBanned = false;
        for (int i = 0; i < lstBans->topLevelItemCount(); ++i)
            stillBanned = stillBanned || lstBans->topLevelItem(i)->text(col(BanListColumn::Mid)) == id;
        reportUnban(!stillBanned);
    }
    // Emitted after every parsed reply, with zero for an empty list.
    emit loaded(lstBans->topLevelItemCount());
}

void BanListPage::updateControls()
{
    const bool any = !lstBans->selectedItems().isEmpty();
    mnuUnban->setEnabled(any);
    mnuOther->setEnabled(any);
    btnDelete->setEnabled(any);
    const QString rank = m_hooks.rank ? m_hooks.rank() : QString();
    // Server bans are offered only to ranks "8" and "9", and only with a row selected.
    const bool staff = rank == QLatin1String("8") || rank == QLatin1String("9");
    mnuServer->setVisible(any && staff);
    mnuServer->setEnabled(any && staff);
}

ModerationTarget BanListPage::selectedTarget() const
{
    const auto items = lstBans->selectedItems();
    if (items.isEmpty())
        return {};
    const QTreeWidgetItem *i = items.first();
    // Aggregate fill in ModerationTarget's member order: the username, two empty values, then the
    // hidden hdd and cpu columns, the address and the country id.
    return {i->text(col(BanListColumn::Username)),
            QString(),
            QString(),
            i->text(col(BanListColumn::Hdd)),
            i->text(col(BanListColumn::Cpu)),
            i->text(col(BanListColumn::Ip)),
            i->text(col(BanListColumn::IdCon))};
}

bool BanListPage::unbanSelected()
{
    const auto items = lstBans->selectedItems();
    if (items.isEmpty())
        return false;
    const QString name = items.first()->text(col(BanListColumn::Username));
    // The question is built from the row's username. With no confirm hook the unban goes ahead
    // unasked.
    const QString question =
        tr2(language(), "الغاء حظر ", "Unban ") + name + tr2(language(), "\rمتاكد ؟", "\rAre you sure?");
    if (m_hooks.confirm && !m_hooks.confirm(question))
        return false;
    // The selection may have gone while the question was open.
    const auto still = lstBans->selectedItems();
    if (still.isEmpty())
        return false;
    const ModerationTarget target = selectedTarget();
    const QString id = still.first()->text(col(BanListColumn::Mid));
    // A refused send reports failure at once and keeps the row.
    if (!m_hooks.send(unbanLine(kind(), target, m_hooks.sender()))) {
        reportUnban(false);
        return false;
    }
    // The row leaves the list before the server is heard from; the later re-request brings it back
    // if the ban is still there.
    delete still.first();
    updateControls();
    // The list tells whether the ban is gone: the server has no answer of its own.
    m_unban = PendingUnban{id, m_tab};
    QTimer::singleShot(kUnbanCheckMs, this, [this] {
        // The re-request runs only if this unban is still pending on the same tab. A tab change
        // has reset m_unban, and an earlier reply may already have reported it.
        if (m_unban && m_unban->tab == m_tab)
            request();
    });
    return true;
}

void BanListPage::reportUnban(bool lifted)
{
    const QString lang = language();
    // Only codes "1" and "2" get a notification; any other language shows nothing.
    if (!m_hooks.notify || (lang != QLatin1String("1") && lang != QLatin1String("2")))
        return;
    m_hooks.notify(lifted ? tr2(lang, "تم الغاء الحظر", "The ban has been canceled")
                          : tr2(lang, "تعذر الغاء الحظر", "The ban could not be canceled"));
}

bool BanListPage::banOtherKind()
{
    if (lstBans->selectedItems().isEmpty())
        return false;
    // Machine list rows get an address ban and address list rows a machine ban. The "-1" goes
    // where the dialog passes its chosen duration in seconds.
    const BanKind other = kind() == BanKind::Machine ? BanKind::Address : BanKind::Machine;
    return m_hooks.send(banLine(other, false, selectedTarget(), m_hooks.sender(), QStringLiteral("-1")));
}

bool BanListPage::serverBan()
{
    if (lstBans->selectedItems().isEmpty())
        return false;
    const QString privileges = m_hooks.privileges ? m_hooks.privileges() : QString();
    // The third character of the privileges string must be "1". "0010" allows it, while a string
    // shorter than three characters gives an empty mid and is refused.
    if (privileges.mid(2, 1) != QLatin1String("1")) {
        if (m_hooks.message)
            m_hooks.message(QStringLiteral("لا تملك صلاحيات كافية لاجراء هذا الامر"));
        return false;
    }
    return m_hooks.send(serverBanLine(selectedTarget(), m_hooks.sender()));
}

} // namespace tarnelo::admin
