/*
 * Shows one log page, login history or administration report by its LogKind, as a single-selection
 * table with a counter bar and a context menu. requestPage fetches a range from the web base and
 * discards replies overtaken by a newer request. applyReply parses the text with the logpages
 * functions, updates the counters and refills the table. The parsed entries are kept in m_history
 * or m_report in row order, and selection, copy and ban actions read them back by row index.
 * prepareMenu recomputes the menu entries each time the menu pops up.
 */
#include "logpagewidget.h"

#include "columnfit.h"
#include "session/assets.h"
#include "session/pagetext.h"
#include "session/replylimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarnelo::admin {

namespace {
constexpr int kHistoryColumns = 11; // 8 shown, then id_contry, HDD, CPU
constexpr int kReportColumns = 5;   // 4 shown, then act

// The picture of an action code (icons/actions/{code}.png); none for a code without one.
QIcon actionIcon(const QString &code)
{
    // Shared by both pages. A code without a picture is cached as a null icon too, so its file is
    // looked up only once.
    static QHash<QString, QIcon> icons;
    const auto known = icons.constFind(code);
    if (known != icons.cend())
        return *known;
    bool ok = false;
    const int n = code.toInt(&ok);
    QIcon icon;
    // Only plain decimal codes such as "7" build a path; "07" or non-numeric text gives no icon.
    if (ok && n >= 0 && code == QString::number(n)) {
        const QString path = assetPath(QStringLiteral("icons/actions/%1.png").arg(n));
        if (QFile::exists(path))
            icon = QIcon(path);
    }
    icons.insert(code, icon);
    return icon;
}
} // namespace

TLogPage::TLogPage(LogKind kind, AdminContext context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_ctx(std::move(context))
{
    setObjectName(kind == LogKind::History ? QStringLiteral("pnlLogs") : QStringLiteral("pnlALogs"));
    m_net = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    lvLogs = new QTableWidget(this);
    lvLogs->setObjectName(QStringLiteral("lvLogs"));
    lvLogs->setColumnCount(kind == LogKind::History ? kHistoryColumns : kReportColumns);
    lvLogs->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLogs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLogs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLogs->verticalHeader()->hide();
    // Columns fit their texts; the last one takes what is left of the width.
    lvLogs->horizontalHeader()->setStretchLastSection(true);
    lvLogs->setContextMenuPolicy(Qt::CustomContextMenu);
    // History keeps the country id, HDD and CPU in hidden columns 8 to 10; the report keeps the
    // action code in hidden column 4.
    if (kind == LogKind::History) {
        for (int c = 8; c < kHistoryColumns; ++c)
            lvLogs->setColumnHidden(c, true);
    } else {
        lvLogs->setColumnHidden(4, true);
    }
    layout->addWidget(lvLogs, 1);
    lblLogState = new QLabel(this);
    lblLogState->setObjectName(QStringLiteral("lblLogState"));
    lblLogState->setTextFormat(Qt::PlainText);
    lblLogState->setWordWrap(true);
    lblLogState->hide();
    layout->addWidget(lblLogState);

    auto *bar = new QHBoxLayout;
    lblCountCaption = new QLabel(this);
    lblCount = new QLabel(this);
    lblPageCaption = new QLabel(this);
    lblPage = new QLabel(this);
    for (QLabel *l : {lblCount, lblPage})
        l->setTextFormat(Qt::PlainText);
    btnPrev = new QPushButton(this);
    btnNext = new QPushButton(this);
    btnPrev->setObjectName(kind == LogKind::History ? QStringLiteral("btnLogPerv") : QStringLiteral("btnALogPerv"));
    btnNext->setObjectName(kind == LogKind::History ? QStringLiteral("btnLogNext") : QStringLiteral("btnALogNext"));
    bar->addWidget(lblCountCaption);
    bar->addWidget(lblCount);
    bar->addStretch(1);
    bar->addWidget(lblPageCaption);
    bar->addWidget(lblPage);
    bar->addStretch(1);
    bar->addWidget(btnPrev);
    bar->addWidget(btnNext);
    layout->addLayout(bar);

    menu = new QMenu(this);
    mnuCopy = menu->addAction(QString(), this, &TLogPage::copySelection);
    mnuClear = menu->addAction(QString(), this, &TLogPage::clearLog);
    // The three ban actions exist only on the history page; on the report page these pointers stay
    // null, and applyLanguage and prepareMenu touch them only for history.
    if (kind == LogKind::History) {
        menu->addSeparator();
        mnuBanMachine = menu->addAction(QString(), this, [this] { banSelected(BanAction::Machine); });
        mnuBlockIP = menu->addAction(QString(), this, [this] { banSelected(BanAction::Address); });
        mnuBndServer = menu->addAction(QString(), this, [this] { banSelected(BanAction::Server); });
    }
    connect(lvLogs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        prepareMenu();
        menu->popup(lvLogs->viewport()->mapToGlobal(at));
    });
    // Both page buttons derive their range from m_paging.page, the page shown by the last applied
    // reply.
    connect(btnNext, &QPushButton::clicked, this, [this] { requestPage(nextPage(m_paging.page)); });
    connect(btnPrev, &QPushButton::clicked, this, [this] { requestPage(previousPage(m_paging.page)); });
    applyLanguage();
}

void TLogPage::applyLanguage()
{
    const bool history = m_kind == LogKind::History;
    setWindowTitle(history ? text(m_ctx, "سجل الدخول", "Log history")
                           : text(m_ctx, "تقارير الإدارة", "Administration reports"));
    lvLogs->setAccessibleName(windowTitle()); // for screen readers: the list has no caption
    lblCountCaption->setText(text(m_ctx, "عدد السجلات :", "Logs Count :"));
    lblPageCaption->setText(text(m_ctx, "رقم الصفحة :", "Page Number :"));
    btnPrev->setText(text(m_ctx, "الصفحة السابقة", "Previous Page"));
    btnNext->setText(text(m_ctx, "الصفحة التالية", "Next Page"));
    mnuCopy->setText(text(m_ctx, "نسخ", "Copy"));
    mnuClear->setText(text(m_ctx, "مسح السجل", "Clear Log"));
    QStringList headers;
    if (history) {
        mnuBanMachine->setText(text(m_ctx, "حظر الجهاز", "Ban Machine"));
        mnuBlockIP->setText(text(m_ctx, "حظر عنوان IP", "Block IP Address"));
        mnuBndServer->setText(text(m_ctx, "حظر من السيرفر", "Bnd Server"));
        headers << text(m_ctx, "الرقم", "MID") << text(m_ctx, "اسم المستخدم", "Username")
                << text(m_ctx, "عنوان IP", "IP Address") << text(m_ctx, "الموقع", "Location")
                << text(m_ctx, "النوع", "Type") << text(m_ctx, "تاريخ الدخول", "Login Date")
                << text(m_ctx, "تاريخ الخروج", "Logout Date") << text(m_ctx, "المدة", "Duration")
                << QStringLiteral("id_contry") << QStringLiteral("HDD") << QStringLiteral("CPU");
    } else {
        headers << text(m_ctx, "المشرف", "Administrator") << text(m_ctx, "الإجراء", "Action")
                << text(m_ctx, "طبق على", "Applied on") << text(m_ctx, "التاريخ", "Date") << QStringLiteral("act");
    }
    lvLogs->setHorizontalHeaderLabels(headers);
    fitColumns(lvLogs);
    // Rewrites a visible over-limit notice so that it follows the new language.
    if (m_overCap > 0 && lblLogState->isVisibleTo(this))
        showOverCap();
    // Language "1" lays the page out right to left; a missing language callback keeps it left to
    // right.
    setLayoutDirection(m_ctx.language && m_ctx.language() == QLatin1String("1") ? Qt::RightToLeft : Qt::LeftToRight);
}

void TLogPage::showOverCap()
{
    lblLogState->setText(
        overLimitText(LimitedContent::Page, m_overCap, m_ctx.language && m_ctx.language() == QLatin1String("1")));
    lblLogState->show();
}

void TLogPage::open()
{
    lvLogs->setRowCount(0);
    m_history.clear();
    m_report.clear();
    // requestPage already disables both buttons; Previous stays off until the reply's counters say
    // otherwise.
    requestPage(firstPage());
    btnPrev->setEnabled(false);
}

void TLogPage::requestPage(PageRange range)
{
    m_marker = pageMarker(m_kind);
    // The current time, to the second, goes into each URL as time=, so requests made at different
    // seconds never share a URL.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyhhmmss"));
    m_lastRequest = pageRequest(m_kind, m_ctx.room ? m_ctx.room() : QString(), stamp, range);
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    m_loading = true;
    // Every request bumps the generation. A reply whose captured generation no longer matches is
    // dropped after its deletion is scheduled, so only the newest request fills the table.
    const quint64 generation = ++m_generation;
    lblLogState->hide();
    QNetworkReply *reply = m_net->get(QNetworkRequest(QUrl(m_ctx.webBase + m_lastRequest)));
    // The reply is capped at the admin page limit; replyOverLimit below reports a reply that went
    // past it.
    limitReply(reply, replycap::kAdminPage);
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        if (generation != m_generation)
            return; // a later request replaced this one
        m_loading = false;
        // A reply past the limit empties the table, shows the over-limit notice, and gives the
        // buttons back the state of the last good page.
        if (replyOverLimit(reply)) {
            lvLogs->setRowCount(0);
            m_overCap = replyLimit(reply);
            showOverCap();
            btnPrev->setEnabled(m_paging.previousEnabled);
            btnNext->setEnabled(m_paging.nextEnabled);
            return;
        }
        m_overCap = 0;
        const QByteArray body = reply->readAll();
        applyReply(pageBodyText(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
    });
}

void TLogPage::showCounters(const LogHeader &header)
{
    m_paging = admin::paging(header);
    lblCount->setText(header.total);
    // The page label stays empty when the reply had neither a total nor a first value; otherwise,
    // for total "250" and first "100", it reads "2 / 3".
    lblPage->setText(header.total.isEmpty() && header.first.isEmpty()
                         ? QString()
                         : QStringLiteral("%1 / %2").arg(m_paging.page).arg(m_paging.pages));
    btnPrev->setEnabled(m_paging.previousEnabled);
    btnNext->setEnabled(m_paging.nextEnabled);
}

void TLogPage::applyReply(const QString &text)
{
    m_loading = false;
    lvLogs->setRowCount(0);
    m_marker.clear();
    // One batch of rows: no repaint per row.
    lvLogs->setUpdatesEnabled(false);
    // Without a language callback the texts come out in English, as they do for any value but "1".
    const QString language = m_ctx.language ? m_ctx.language() : QStringLiteral("2");
    if (m_kind == LogKind::History) {
        const HistoryPage page = parseHistory(text, language);
        showCounters(page.header);
        fillHistory(page);
    } else {
        const ReportPage page = parseReport(text, language);
        showCounters(page.header);
        fillReport(page);
    }
    // The columns are fitted to the new rows before updates resume, so the page appears at its
    // final widths.
    fitColumns(lvLogs);
    lvLogs->setUpdatesEnabled(true);
    emit replyApplied();
}

void TLogPage::fillHistory(const HistoryPage &page)
{
    // Row i of the table is entry i of m_history; selectedHistory depends on this, so the table
    // must not be reordered.
    m_history = page.entries;
    lvLogs->setRowCount(int(m_history.size()));
    for (int row = 0; row < m_history.size(); ++row) {
        const HistoryEntry &e = m_history.at(row);
        const QStringList values = {e.id,         e.name,     e.address,   e.location, e.rank, e.loginDate,
                                    e.logoutDate, e.duration, e.countryId, e.hdd,      e.cpu};
        const QColor colour(rankColour(e.rank).isEmpty() ? QStringLiteral("#000000") : rankColour(e.rank));
        for (int c = 0; c < values.size(); ++c) {
            auto *item = new QTableWidgetItem(values.at(c));
            // Address, type and both dates are always black; the other columns, hidden ones
            // included, take the rank colour, or black for a rank without one.
            const bool black = c == 2 || c == 4 || c == 5 || c == 6;
            item->setForeground(black ? QColor(Qt::black) : colour);
            lvLogs->setItem(row, c, item);
        }
    }
}

void TLogPage::fillReport(const ReportPage &page)
{
    m_report = page.entries;
    lvLogs->setRowCount(int(m_report.size()));
    for (int row = 0; row < m_report.size(); ++row) {
        const ReportEntry &e = m_report.at(row);
        const QStringList values = {e.administrator, e.action, e.appliedOn, e.date, e.actionCode};
        for (int c = 0; c < values.size(); ++c)
            lvLogs->setItem(row, c, new QTableWidgetItem(values.at(c)));
        lvLogs->item(row, 0)->setIcon(actionIcon(e.actionCode)); // the row's icon: its action
    }
}

int TLogPage::rowCount() const
{
    return lvLogs->rowCount();
}

std::optional<HistoryEntry> TLogPage::selectedHistory() const
{
    const int row = lvLogs->currentRow();
    // A current row alone is not enough: with no selected items, the menu and copy treat the page
    // as having no selection.
    if (m_kind != LogKind::History || row < 0 || row >= m_history.size() || lvLogs->selectedItems().isEmpty())
        return std::nullopt;
    return m_history.at(row);
}

std::optional<ReportEntry> TLogPage::selectedReport() const
{
    const int row = lvLogs->currentRow();
    if (m_kind != LogKind::Report || row < 0 || row >= m_report.size() || lvLogs->selectedItems().isEmpty())
        return std::nullopt;
    return m_report.at(row);
}

void TLogPage::prepareMenu()
{
    const QString rank = m_ctx.ownRank ? m_ctx.ownRank() : QString();
    mnuClear->setVisible(mayClear(rank));
    mnuClear->setEnabled(mayClear(rank));
    if (m_kind == LogKind::Report) {
        mnuCopy->setEnabled(selectedReport().has_value());
        return;
    }
    const auto selected = selectedHistory();
    const HistoryMenu m = historyMenu(selected, rank);
    mnuCopy->setEnabled(m.copyEnabled);
    // With no selection, the ban entries are disabled but keep the visibility left by the previous
    // popup; the server entry is hidden.
    if (!selected) {
        mnuBanMachine->setEnabled(false);
        mnuBlockIP->setEnabled(false);
        mnuBndServer->setVisible(false);
        return;
    }
    for (QAction *a : {mnuBanMachine, mnuBlockIP}) {
        a->setVisible(m.banShown);
        a->setEnabled(m.banShown);
    }
    mnuBndServer->setVisible(m.serverBanShown);
    mnuBndServer->setEnabled(m.serverBanShown);
}

void TLogPage::copySelection()
{
    // Only one of the two lookups can succeed, since each checks the page's own kind.
    if (const auto h = selectedHistory())
        QApplication::clipboard()->setText(copyText(*h));
    else if (const auto r = selectedReport())
        QApplication::clipboard()->setText(copyText(*r));
}

void TLogPage::clearLog()
{
    // The rank is checked again here, not only when the menu is built.
    if (!m_ctx.send || !mayClear(m_ctx.ownRank ? m_ctx.ownRank() : QString()))
        return;
    m_ctx.send(clearLine(m_kind, m_ctx.room(), m_ctx.ownName(), m_ctx.machineId(), m_ctx.roomPassword()));
}

void TLogPage::banSelected(BanAction action)
{
    const auto h = selectedHistory();
    if (!h)
        return;
    const BanTarget target = banTarget(*h);
    // A ban callback, when set, takes the target instead; only without one is the not-present line
    // sent directly.
    if (m_ban)
        m_ban(action, target);
    else if (m_ctx.send)
        m_ctx.send(banLine(action, target, m_ctx.room(), m_ctx.ownName(), m_ctx.machineId()));
}

} // namespace tarnelo::admin
