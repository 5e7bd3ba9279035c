#pragma once
// The two report pages of the administration panel, the login history and the
// administration report, as data: the page requests, the reply header and its paging
// arithmetic, the entry lines, the copy texts, the clear lines and which ban actions a
// history row offers. Both pages come a hundred entries at a time.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnelo::admin {

enum class LogKind { History, Report };

inline constexpr int kEntriesPerPage = 100;

// The header of a reply: three values between "-SFILE0-" … "-SFILE3-".
struct LogHeader {
    QString total;
    QString first; // the first entry of the page, as requested
    QString third; // not used by the pages
};
LogHeader parseHeader(const QString &text);

// The page number shown: 1 when the first-entry value has one character, else that
// value divided by 100, whole, plus 1. A value that is not a number counts as 0.
int pageNumber(const QString &first);
// Total pages: 1 for one or two digits, else the total divided by 100 rounded up.
int totalPages(const QString &total);

struct PagingState {
    int page = 1;
    int pages = 1;
    bool previousEnabled = false;
    bool nextEnabled = false;
};
PagingState paging(const LogHeader &header);

// The range of a page request: "&in=" first "&to=" last.
struct PageRange {
    int first = 1;
    int last = 100;
};
PageRange firstPage();
PageRange nextPage(int shownPage);
PageRange previousPage(int shownPage);

// "getlogs.php?room=…&time=…&in=…&to=…" (or "getAlogs.php"), relative to the web base.
QString pageRequest(LogKind kind, const QString &room, const QString &stamp, PageRange range);
// The marker each page sets while its reply is awaited.
QString pageMarker(LogKind kind);

struct HistoryEntry {
    QString id;
    QString name;
    QString address; // masked, or "000.000.000.000" for the hidden country
    QString rawAddress;
    QString countryId;
    QString location; // by interface language
    QString rank;
    QString loginDate;
    QString logoutDate;
    QString durationSeconds;
    QString duration; // as duration text
    QString hdd;
    QString cpu;
};

struct ReportEntry {
    QString administrator;
    QString actionCode;
    QString action; // by interface language
    QString appliedOn;
    QString date;
};

// The action of a report code by interface language ("1" Arabic, else English).
QString actionText(const QString &code, const QString &language);
// Row colour of a history entry by its rank code ("#B4499E" …); empty for none.
QString rankColour(const QString &rank);

struct HistoryPage {
    LogHeader header;
    QList<HistoryEntry> entries;
    // A country id outside the table stops the parse: what came before is kept.
    bool stoppedEarly = false;
};
HistoryPage parseHistory(const QString &text, const QString &language);

struct ReportPage {
    LogHeader header;
    QList<ReportEntry> entries;
};
ReportPage parseReport(const QString &text, const QString &language);

// The clipboard texts of one row (CR LF between lines, none at the end).
QString copyText(const HistoryEntry &e);
QString copyText(const ReportEntry &e);

// "**Clear(Log)**" / "**Clear(ALog)**" with room, own name, machine and room password.
QString clearLine(LogKind kind, const QString &room, const QString &ownName, const QString &machineId,
                  const QString &roomPassword);
// "Clear Log" is offered to own rank codes "6", "8" and "9".
bool mayClear(const QString &ownRank);

// The history context menu for a selected row (or none).
struct HistoryMenu {
    bool copyEnabled = false;
    bool banShown = false;       // "Ban Machine" and "Block IP Address", shown and enabled together
    bool serverBanShown = false; // "Bnd Server"
};
HistoryMenu historyMenu(const std::optional<HistoryEntry> &selected, const QString &ownRank);

// Who a ban from a history row is about.
struct BanTarget {
    QString name;
    QString hdd;
    QString cpu;
    QString address; // the address column as shown
    QString countryId;
};
BanTarget banTarget(const HistoryEntry &e);
enum class BanAction { Machine, Address, Server };
// The line a ban from the history sends when no ban dialog takes it: the user is not in
// the room, so it is the "not present" form, for good.
QString banLine(BanAction action, const BanTarget &t, const QString &room, const QString &ownName,
                const QString &machineId);

} // namespace tarnelo::admin
