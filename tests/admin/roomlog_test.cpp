// The service's room records in a real SQLite file, read back through the pages the
// client parses: the paging table, newest first, logouts and the report codes.
#include "adminlines.h"
#include "adminpages.h"
#include "logbook.h"
#include "opaqueids.h"
#include "records.h"

#include "admin/logpages.h"
#include "testenv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::service;

namespace {

// Writes room login history and reports into a real SQLite logbook in a temporary directory, then
// reads them back through the admin page text and the client page parsers. A fixture opens a fresh
// database for each test and can bulk-fill a room's history. The tests cover page navigation over
// the history, how the length of a stay is computed while the user is still logged in and after
// logout, how relayed commands map to report codes, and the order of report pages.
struct RoomLog : ::testing::Test {
    QTemporaryDir dir;
    LogBook log;
    // The QTemporaryDir is created before SetUp runs, so every test gets its own empty t.db.
    void SetUp() override { ASSERT_TRUE(log.open(dir.filePath(QStringLiteral("t.db")))); }

    // Bulk inserts count rows in which each login time is later than the previous one, so
    // user(count-1) is the newest entry.
    void fill(int room, int count)
    {
        QList<HistoryRow> rows;
        for (int i = 0; i < count; ++i) {
            HistoryRow r;
            r.name = QStringLiteral("user%1").arg(i);
            r.address = QStringLiteral("10.0.0.1");
            r.country = 5;
            r.rank = i % 3;
            // Every stay lasts exactly 60 seconds.
            r.loginAt = 1000 + i;
            r.logoutAt = 1060 + i;
            rows << r;
        }
        ASSERT_TRUE(log.addHistoryBulk(room, rows));
    }
};

} // namespace

TEST_F(RoomLog, PagingTableWalksEveryEntryOnce)
{
    struct Case {
        int entries;
        int pages;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {100, 1}, {101, 2}, {250, 3}};
    // Each case takes its own room, 2 to 6, so its entries do not mix with an earlier case. The
    // 250-entry case ends in room 6.
    int room = 1;
    for (const Case &c : cases) {
        ++room;
        fill(room, c.entries);
        QStringList seen;
        admin::PageRange range = admin::firstPage();
        // The guard limits the walk to ten pages in case the next button never turns off.
        for (int guard = 0; guard < 10; ++guard) {
            // The last argument is the current time used to work out the stay lengths. The value
            // 5000 lies after every logout.
            const auto page = admin::parseHistory(historyPageText(log, room, range.first, 5000), QStringLiteral("2"));
            const auto state = admin::paging(page.header);
            EXPECT_EQ(state.page, guard + 1) << c.entries;
            EXPECT_EQ(state.pages, c.pages) << c.entries;
            EXPECT_EQ(page.header.total, QString::number(c.entries));
            for (const auto &e : page.entries)
                seen << e.name;
            // Pages hold 100 entries, so 250 entries split into 100, 100 and 50. Zero entries
            // still report a single empty page.
            EXPECT_EQ(page.entries.size(), std::min(100, c.entries - guard * 100)) << c.entries;
            if (!state.nextEnabled)
                break;
            range = admin::nextPage(state.page);
        }
        EXPECT_EQ(seen.size(), c.entries);
        // Counting distinct names proves no entry was shown twice across pages.
        EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(seen.front(), QStringLiteral("user%1").arg(c.entries - 1)); // newest first
        }
    }
    // Going back from the last page of 250 shows the second page again.
    const auto back =
        admin::parseHistory(historyPageText(log, room, admin::previousPage(3).first, 5000), QStringLiteral("2"));
    EXPECT_EQ(admin::paging(back.header).page, 2);
    // Newest first, page 1 holds user249 down to user150, so page 2 starts at user149.
    EXPECT_EQ(back.entries.front().name, QStringLiteral("user149"));
}

TEST_F(RoomLog, StaysAreRecordedWithTheirLength)
{
    UserState u;
    u.name = QStringLiteral("Ali");
    u.address = QStringLiteral("10.1.2.3");
    u.machine = QStringLiteral("HDD");
    u.uuid = QStringLiteral("CPU");
    u.rank = 2;
    u.country = 12;
    // A stay that has started gets a positive id, which is later used to close it.
    const qint64 id = log.loginStarted(9, u, 1000);
    ASSERT_GT(id, 0);
    // At time 1030 the stay is still open, so the logout date is empty and the duration is the 30
    // seconds so far.
    auto page = admin::parseHistory(historyPageText(log, 9, 1, 1030), QStringLiteral("2"));
    ASSERT_EQ(page.entries.size(), 1);
    EXPECT_TRUE(page.entries[0].logoutDate.isEmpty());
    EXPECT_EQ(page.entries[0].durationSeconds, QStringLiteral("30")); // still in: so far
    // Closing at 1000+7200 gives 7200 seconds, which the page words as "2 Hours".
    log.loginEnded(id, 1000 + 7200);
    page = admin::parseHistory(historyPageText(log, 9, 1, 99999), QStringLiteral("2"));
    EXPECT_EQ(page.entries[0].duration, QStringLiteral("2 Hours"));
    // The page shows the machine and BIOS values opaque; the service knows them back.
    EXPECT_NE(page.entries[0].hdd, QStringLiteral("HDD"));
    EXPECT_EQ(opaqueIds().reveal(page.entries[0].hdd), QStringLiteral("HDD"));
    EXPECT_NE(page.entries[0].cpu, QStringLiteral("CPU"));
    EXPECT_EQ(opaqueIds().reveal(page.entries[0].cpu), QStringLiteral("CPU"));
    EXPECT_EQ(page.entries[0].rank, QStringLiteral("2"));
    // Clearing the history empties the room so that its count reads zero.
    EXPECT_TRUE(log.clearHistory(9));
    EXPECT_EQ(log.historyCount(9), 0);
}

TEST_F(RoomLog, ReportEntriesOfRelayedOrders)
{
    // For a kick, the target comes from the third argument, because there is no body to read it
    // from.
    const auto kick = reportEntry(QStringLiteral("**kickout(00)**"), QString(), QStringLiteral("Sara"));
    ASSERT_TRUE(kick);
    EXPECT_EQ(kick->code, report::Kick);
    const QString unbanIp = QStringLiteral("**DelBlock()**<Mv(@)Mv>*Sfile00Sara*Sfile01*Sfile02*Sfile037*Sfile04O"
                                           "*Sfile05*Sfile06-1*Sfile07*Sfile08*Sfile09IP*Sfile10");
    // The body's Sfile09 field "IP" selects the address unblock, and the person it applies to is
    // read from Sfile00.
    EXPECT_EQ(reportEntry(QStringLiteral("**DelBlock()**"), unbanIp, QString())->code, report::UnblockAddress);
    EXPECT_EQ(reportEntry(QStringLiteral("**DelBlock()**"), unbanIp, QString())->appliedOn, QStringLiteral("Sara"));
    EXPECT_EQ(reportEntry(QStringLiteral("**Voice(Setting)**"), QString(), QString())->code, report::VoiceSettings);
    // Ordinary messages produce no report entry.
    EXPECT_FALSE(reportEntry(QStringLiteral("**Msg(All)**"), QString(), QString()));

    log.addReport(3, QStringLiteral("Owner"), report::BlockAddress, QStringLiteral("Sara"), 2000);
    log.addReport(3, QStringLiteral("Owner"), report::Kick, QStringLiteral("Ali"), 2001);
    // The reports come back newest first, so the kick logged at 2001 comes before the block logged
    // at 2000, and the English action names are used.
    const auto page = admin::parseReport(reportPageText(log, 3, 1), QStringLiteral("2"));
    ASSERT_EQ(page.entries.size(), 2);
    EXPECT_EQ(page.entries[0].action, QStringLiteral("Kickout"));
    EXPECT_EQ(page.entries[1].action, QStringLiteral("block IP"));
    EXPECT_EQ(page.entries[1].appliedOn, QStringLiteral("Sara"));
}
