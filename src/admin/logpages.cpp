/*
 * Turns the two administration log pages into plain data and wire text, with no widgets involved.
 * Replies are read line by line. parseHeader takes the three counters between the -SFILE0- to
 * -SFILE3- markers, and each entry line is cut into fields between the numbered markers <0>, <1>
 * and so on. paging turns the header into the shown page and the page count. firstPage, nextPage
 * and previousPage produce the in/to ranges that pageRequest puts into the URL, so a reply's
 * first-entry value reads back as the requested page number.
 */
#include "logpages.h"

#include <QHash>

#include "dispatch/presence.h"
#include "room/maskedaddress.h"
#include "room/usermenurules.h"
#include "session/wire.h"

namespace tarnelo::admin {

namespace {

// The text between the first occurrence of `open` and the first of `close`; empty when
// either is missing or they come in the wrong order.
QString between(const QString &text, const QString &open, const QString &close)
{
    // Both searches start at the beginning of the text, so a close marker that appears before the
    // open one gives an empty result. Example: in "a<1>bob<2>c" with "<1>" and "<2>", a is 1, b is
    // 7, start is 4, and the result is "bob".
    const qsizetype a = text.indexOf(open);
    const qsizetype b = text.indexOf(close);
    if (a < 0 || b < 0)
        return {};
    const qsizetype start = a + open.size();
    return b > start ? text.mid(start, b - start) : QString();
}

QString marker(int n)
{
    return QStringLiteral("<%1>").arg(n);
}

bool isArabic(const QString &language)
{
    return language == QLatin1String("1");
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

LogHeader parseHeader(const QString &text)
{
    return {between(text, QStringLiteral("-SFILE0-"), QStringLiteral("-SFILE1-")),
            between(text, QStringLiteral("-SFILE1-"), QStringLiteral("-SFILE2-")),
            between(text, QStringLiteral("-SFILE2-"), QStringLiteral("-SFILE3-"))};
}

// Example: first "201" gives 201 / 100 + 1 = 3, "100" gives 2, and any single character, such as
// "1" or "0", gives 1.
int pageNumber(const QString &first)
{
    if (first.size() == 1)
        return 1;
    return first.toInt() / kEntriesPerPage + 1;
}

// Example: "57" gives 1, "250" gives 2 + 1 = 3, "300" ends in "00" and gives exactly 3, and "305"
// gives 4.
int totalPages(const QString &total)
{
    if (total.size() <= 2)
        return 1;
    const qint64 n = total.toLongLong();
    return int(n / kEntriesPerPage + (total.endsWith(QLatin1String("00")) ? 0 : 1));
}

PagingState paging(const LogHeader &header)
{
    PagingState s;
    s.page = pageNumber(header.first);
    s.pages = totalPages(header.total);
    s.previousEnabled = s.page != 1;
    s.nextEnabled = s.page < s.pages;
    return s;
}

PageRange firstPage()
{
    return {1, kEntriesPerPage};
}

// The ranges match pageNumber: after page 1 ({1, 100}), next asks for {100, 200}, whose first
// value 100 reads back as page 2; page 2 then asks for {200, 300}, read as page 3.
PageRange nextPage(int shownPage)
{
    return {shownPage * kEntriesPerPage, shownPage * kEntriesPerPage + kEntriesPerPage};
}

// Example: from page 3 this asks for {100, 200}, read as page 2; from page 2 it asks for {0, 100},
// whose one-character first value reads as page 1.
PageRange previousPage(int shownPage)
{
    return {shownPage * kEntriesPerPage - 2 * kEntriesPerPage, shownPage * kEntriesPerPage - kEntriesPerPage};
}

QString pageRequest(LogKind kind, const QString &room, const QString &stamp, PageRange range)
{
    const QString page = kind == LogKind::History ? QStringLiteral("getlogs.php") : QStringLiteral("getAlogs.php");
    return page + QStringLiteral("?room=") + room + QStringLiteral("&time=") + stamp +
           QStringLiteral("&in=%1&to=%2").arg(range.first).arg(range.last);
}

QString pageMarker(LogKind kind)
{
    return kind == LogKind::History ? QStringLiteral("**logs(pri1)**") : QStringLiteral("**Alogs(pri)**");
}

QString actionText(const QString &code, const QString &language)
{
    struct Text {
        const char *arabic;
        const char *english;
    };
    static const Text texts[] = {
        {"الغاء الايقاف", "UnMute"},
        {"اضافة حساب جديد", "Add New Account"},
        {"تعديل حساب", "Edit Account"},
        {"حذف حساب", "Delete Account"},
        {"اعدادات التصميم", "Design Setting"},
        {"الغاء حظر كميبوتر", "Unblock computer"},
        {"حظر كميبوتر", "block computer"},
        {"IP الغاء حظر", "Unblock IP"},
        {"IP حظر", "block IP"},
        {"ايقاف", "\u2019Mute"},
        {"اعدادات الصوت", "Voice Setting"},
        {"اعدادات الكاميرا", "Webcam Setting"},
        {"اعدادات الابتسامات", "Emoticons Setting"},
        {"اعدادات الخاص", "Private Setting"},
        {"اعدادات متقدمة", "Advanced Setting"},
        // Kicks are reported too; older rooms knew no code for them.
        {"طرد", "Kickout"},
    };
    // Only the exact decimal text of an index into the table matches. "2" gives Edit Account,
    // while "02" (which is not "2") and "16" (past the sixteen entries) come back unchanged.
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok || n < 0 || n >= int(std::size(texts)) || code != QString::number(n))
        return code; // an unknown action shows its code
    const Text &t = texts[n];
    return QString::fromUtf8(isArabic(language) ? t.arabic : t.english);
}

QString rankColour(const QString &rank)
{
    static const QHash<QString, QString> colours = {
        {QStringLiteral("1"), QStringLiteral("#B4499E")}, {QStringLiteral("2"), QStringLiteral("#1B0EBE")},
        {QStringLiteral("3"), QStringLiteral("#509003")}, {QStringLiteral("4"), QStringLiteral("#CA0404")},
        {QStringLiteral("5"), QStringLiteral("#FF33EB")}, {QStringLiteral("6"), QStringLiteral("#CA0404")},
        {QStringLiteral("7"), QStringLiteral("#FF8000")},
    };
    // A rank not in the table gives an empty string, which fillHistory turns into black.
    return colours.value(rank);
}

HistoryPage parseHistory(const QString &text, const QString &language)
{
    HistoryPage page;
    page.header = parseHeader(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        HistoryEntry e;
        // Lines with no name between <1> and <2>, such as the header lines, are skipped.
        e.name = between(line, marker(1), marker(2));
        if (e.name.isEmpty())
            continue;
        e.id = between(line, marker(0), marker(1));
        e.rawAddress = between(line, marker(2), marker(3));
        e.countryId = between(line, marker(3), marker(4));
        bool ok = false;
        const auto country = presence::country(e.countryId.toInt(&ok));
        // A country id that is not a number, or has no country entry, ends the whole parse here,
        // not just this line.
        if (!ok || !country) {
            page.stoppedEarly = true;
            break;
        }
        e.location = isArabic(language) ? country->arabic : country->english;
        e.address = room::maskedAddress(e.rawAddress, e.countryId);
        e.rank = between(line, marker(4), marker(5));
        e.loginDate = between(line, marker(5), marker(6));
        e.logoutDate = between(line, marker(6), marker(7));
        e.durationSeconds = between(line, marker(7), marker(8));
        e.duration = room::durationText(e.durationSeconds, language);
        e.hdd = between(line, marker(8), marker(9));
        e.cpu = between(line, marker(9), marker(10));
        page.entries << e;
    }
    return page;
}

ReportPage parseReport(const QString &text, const QString &language)
{
    ReportPage page;
    page.header = parseHeader(text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        ReportEntry e;
        // The administrator field alone decides whether a line is an entry; lines without it are
        // skipped.
        e.administrator = between(line, marker(1), marker(2));
        if (e.administrator.isEmpty())
            continue;
        e.actionCode = between(line, marker(2), marker(3));
        e.action = actionText(e.actionCode, language);
        e.appliedOn = between(line, marker(3), marker(4));
        e.date = between(line, marker(4), marker(5));
        page.entries << e;
    }
    return page;
}

QString copyText(const HistoryEntry &e)
{
    return QStringLiteral("Username : ") + e.name + kCrLf + QStringLiteral("IP Address : ") + e.address + kCrLf +
           QStringLiteral("Location : ") + e.location + kCrLf + QStringLiteral("Login Date : ") + e.loginDate + kCrLf +
           QStringLiteral("Logout Date : ") + e.logoutDate + kCrLf + QStringLiteral("Duration : ") + e.duration;
}

QString copyText(const ReportEntry &e)
{
    return QStringLiteral("Username : ") + e.administrator + kCrLf + QStringLiteral("Action : ") + e.action + kCrLf +
           QStringLiteral("Applied on : ") + e.appliedOn + kCrLf + QStringLiteral("Date : ") + e.date;
}

QString clearLine(LogKind kind, const QString &room, const QString &ownName, const QString &machineId,
                  const QString &roomPassword)
{
    const QString token =
        kind == LogKind::History ? QStringLiteral("**Clear(Log)**") : QStringLiteral("**Clear(ALog)**");
    return wire::LineBuilder(token, wire::sfile2).add(room).add(ownName).add(machineId).add(roomPassword).build();
}

bool mayClear(const QString &ownRank)
{
    return ownRank == QLatin1String("6") || ownRank == QLatin1String("8") || ownRank == QLatin1String("9");
}

HistoryMenu historyMenu(const std::optional<HistoryEntry> &selected, const QString &ownRank)
{
    HistoryMenu m;
    if (!selected)
        return m;
    m.copyEnabled = true;
    bool rowOk = false, ownOk = false;
    const int row = selected->rank.toInt(&rowOk);
    const int own = ownRank.toInt(&ownOk);
    // The ban entries show only when both ranks are numbers and the row's rank is lower than one's
    // own: row "3" under own "6" shows them, while equal ranks or a non-numeric rank do not.
    m.banShown = rowOk && ownOk && row < own;
    m.serverBanShown = ownRank == QLatin1String("8") || ownRank == QLatin1String("9");
    return m;
}

BanTarget banTarget(const HistoryEntry &e)
{
    return {e.name, e.hdd, e.cpu, e.address, e.countryId};
}

QString banLine(BanAction action, const BanTarget &t, const QString &room, const QString &ownName,
                const QString &machineId)
{
    // The server form uses the sfile separator and takes only hdd, name and cpu from the target.
    // The machine and address forms use sfile2, put a fixed "-1" before the address, and carry the
    // country id last.
    if (action == BanAction::Server)
        return wire::LineBuilder(QStringLiteral("**BL(Srv22)**"), wire::sfile)
            .add(t.hdd)
            .add(t.name)
            .add(t.cpu)
            .add(room)
            .add(ownName)
            .add(machineId)
            .build();
    const QString token =
        action == BanAction::Machine ? QStringLiteral("**Block(ID)**OF") : QStringLiteral("**Block(IP)**OF");
    return wire::LineBuilder(token, wire::sfile2)
        .add(t.name)
        .add(t.hdd)
        .add(t.cpu)
        .add(room)
        .add(ownName)
        .add(machineId)
        .add(QStringLiteral("-1"))
        .add(t.address)
        .add(t.countryId)
        .build();
}

} // namespace tarnelo::admin
