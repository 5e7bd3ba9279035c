#pragma once
// One report page of the administration panel, the login history or the
// administration report: the list of a hundred entries, its counters, the paging
// buttons and the context menu (copy, clear, and on the history the ban actions). It
// loads its pages itself, without waiting: a reply is taken when it arrives.

#include <QWidget>
#include <functional>
#include <optional>

#include "admincontext.h"
#include "logpages.h"

class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

namespace tarnelo::admin {

class TLogPage : public QWidget {
    Q_OBJECT
public:
    TLogPage(LogKind kind, AdminContext context, QWidget *parent = nullptr);

    LogKind kind() const { return m_kind; }
    // The page's button in the panel (`btnlogClick`, `btnALogClick`): empty list, first
    // page requested, "Previous Page" off.
    void open();
    void requestPage(PageRange range);
    // A reply's body text, as the loader hands it over.
    void applyReply(const QString &text);
    void applyLanguage();

    // Who a ban from a history row goes to; unset, the page sends the not-present line.
    using BanHandler = std::function<void(BanAction, const BanTarget &)>;
    void setBanHandler(BanHandler handler) { m_ban = std::move(handler); }

    // The state as the user sees it.
    int shownPage() const { return m_paging.page; }
    const PagingState &paging() const { return m_paging; }
    const QString &marker() const { return m_marker; }
    QString lastRequest() const { return m_lastRequest; }
    bool loading() const { return m_loading; }
    int rowCount() const;
    std::optional<HistoryEntry> selectedHistory() const;
    std::optional<ReportEntry> selectedReport() const;
    // Updates the context menu for the current selection (as on opening it).
    void prepareMenu();
    void copySelection();
    void clearLog();
    void banSelected(BanAction action);

    QTableWidget *lvLogs = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblPage = nullptr;
    QLabel *lblCountCaption = nullptr;
    QLabel *lblPageCaption = nullptr;
    QLabel *lblLogState = nullptr; // why the last page is not shown
    QPushButton *btnPrev = nullptr;
    QPushButton *btnNext = nullptr;
    QMenu *menu = nullptr;
    QAction *mnuCopy = nullptr;
    QAction *mnuClear = nullptr;
    QAction *mnuBanMachine = nullptr;
    QAction *mnuBlockIP = nullptr;
    QAction *mnuBndServer = nullptr;

signals:
    void replyApplied();

private:
    void showOverCap();
    qint64 m_overCap = 0; // the cap the last page went over
    void fillHistory(const HistoryPage &page);
    void fillReport(const ReportPage &page);
    void showCounters(const LogHeader &header);

    LogKind m_kind;
    AdminContext m_ctx;
    QNetworkAccessManager *m_net = nullptr;
    PagingState m_paging;
    QString m_marker;
    QString m_lastRequest;
    bool m_loading = false;
    quint64 m_generation = 0;
    QList<HistoryEntry> m_history;
    QList<ReportEntry> m_report;
    BanHandler m_ban;
};

} // namespace tarnelo::admin
