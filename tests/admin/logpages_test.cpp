// The log pages as data: paging arithmetic, entry lines, copy texts, the clear line and
// the ban actions a history row offers.
#include "admin/logpages.h"
#include "admin/votes.h"

#include <gtest/gtest.h>

using namespace tarnelo::admin;

namespace {

// Builds a counter header that parseHeader reads: the total sits between -SFILE0- and -SFILE1-,
// the first entry number between -SFILE1- and -SFILE2-, and a fixed "x" fills the third field.
QString header(const QString &total, const QString &first)
{
    return QStringLiteral("-SFILE0-") + total + QStringLiteral("-SFILE1-") + first +
           QStringLiteral("-SFILE2-x-SFILE3-");
}

} // namespace

// Pages hold 100 entries each. The page count is the total divided by 100 and rounded up, with at
// least one page; the current page is the first entry divided by 100, plus 1. Worked case: total
// 250 and first 200 give 3 pages and page 3. Previous is on only after page 1, and next only
// before the last page.
TEST(LogPaging, PagesAndButtonsFollowTheHeader)
{
    struct Case {
        const char *total;
        const char *first;
        int page;
        int pages;
        bool previous;
        bool next;
    };
    // The cases bracket the edges: 100 entries still fit one page while 101 need two, and a first
    // entry of 0 or 1 both count as page 1.
    const Case cases[] = {
        {"0", "1", 1, 1, false, false},   {"1", "1", 1, 1, false, false},
        {"99", "1", 1, 1, false, false},  {"100", "1", 1, 1, false, false},
        {"101", "1", 1, 2, false, true},  {"101", "100", 2, 2, true, false},
        {"200", "1", 1, 2, false, true},  {"250", "1", 1, 3, false, true},
        {"250", "100", 2, 3, true, true}, {"250", "200", 3, 3, true, false},
        {"250", "0", 1, 3, false, true},  {"100000", "99900", 1000, 1000, true, false},
    };
    for (const Case &c : cases) {
        // Each case runs the header through both functions, from the text to the parsed counters
        // to the paging state.
        const PagingState s = paging(parseHeader(header(QString::fromLatin1(c.total), QString::fromLatin1(c.first))));
        // The total and first entry are streamed into every failure message so that the failing
        // case can be named.
        EXPECT_EQ(s.page, c.page) << c.total << " " << c.first;
        EXPECT_EQ(s.pages, c.pages) << c.total << " " << c.first;
        EXPECT_EQ(s.previousEnabled, c.previous) << c.total << " " << c.first;
        EXPECT_EQ(s.nextEnabled, c.next) << c.total << " " << c.first;
    }
    // No header at all: empty counters, one page, no paging.
    const LogHeader none = parseHeader(QStringLiteral("nothing here"));
    // A text without markers leaves the total empty rather than "0", yet paging still reports one
    // page.
    EXPECT_TRUE(none.total.isEmpty());
    EXPECT_EQ(paging(none).pages, 1);
    EXPECT_FALSE(paging(none).nextEnabled);
}

TEST(LogPaging, RequestsAskForTheNeighbouringHundred)
{
    // nextPage(p) asks for entries p*100 to (p+1)*100, so page 1 asks for 100 to 200;
    // previousPage(p) asks for (p-2)*100 to (p-1)*100.
    EXPECT_EQ(nextPage(1).first, 100);
    EXPECT_EQ(nextPage(1).last, 200);
    EXPECT_EQ(previousPage(2).first, 0);
    EXPECT_EQ(previousPage(2).last, 100);
    EXPECT_EQ(previousPage(3).first, 100);
    // The first page starts at 1 in the URL, not 0, while nextPage(2) gives in=200&to=300. The log
    // kind picks the script: getlogs.php for history and getAlogs.php for reports.
    EXPECT_EQ(pageRequest(LogKind::History, QStringLiteral("7"), QStringLiteral("s"), firstPage()),
              QStringLiteral("getlogs.php?room=7&time=s&in=1&to=100"));
    EXPECT_EQ(pageRequest(LogKind::Report, QStringLiteral("7"), QStringLiteral("s"), nextPage(2)),
              QStringLiteral("getAlogs.php?room=7&time=s&in=200&to=300"));
    // Each kind has its own marker, which tags the page reply it expects.
    EXPECT_EQ(pageMarker(LogKind::History), QStringLiteral("**logs(pri1)**"));
    EXPECT_EQ(pageMarker(LogKind::Report), QStringLiteral("**Alogs(pri)**"));
}

TEST(LogEntries, HistoryLinesBecomeRows)
{
    // Fields run from <0> to <10>: name in <1>, address in <2>, a table index in <3>, rank in <4>,
    // login and logout in <5> and <6>, seconds in <7>, then HDD and CPU.
    const QString text = header(QStringLiteral("3"), QStringLiteral("1")) +
                         QStringLiteral("\n<0>9<1>Ali<2>10.0.0.1<3>0<4>3<5>01/01/2026 10:00:00<6>01/01/2026 "
                                        "11:00:00<7>3600<8>HDD1<9>CPU1<10>\n"
                                        "<0>8<1><2>x<3>0<4>1<5><6><7><8><9><10>\n"
                                        "<0>7<1>Sara<2>10.0.0.2<3>237<4>1<5>d<6><7>59<8>H<9>C<10>\n");
    // The second line has an empty <1> name and is dropped, so Sara becomes entries[1].
    const HistoryPage page = parseHistory(text, QStringLiteral("2"));
    ASSERT_EQ(page.entries.size(), 2); // the line without a name is skipped
    const HistoryEntry &ali = page.entries[0];
    EXPECT_EQ(ali.name, QStringLiteral("Ali"));
    // The shown address differs from the raw one but is never blank.
    EXPECT_NE(ali.address, QStringLiteral("10.0.0.1")); // masked
    EXPECT_FALSE(ali.address.isEmpty());
    // The seconds become the duration text: 3600 gives "1 Hours" and 59 gives "59 Secs".
    EXPECT_EQ(ali.duration, QStringLiteral("1 Hours"));
    EXPECT_EQ(ali.hdd, QStringLiteral("HDD1"));
    // Sara's row shows an address of all zeros rather than a masked one.
    EXPECT_EQ(page.entries[1].address, QStringLiteral("000.000.000.000"));
    EXPECT_EQ(page.entries[1].duration, QStringLiteral("59 Secs"));
    // copyText joins labelled lines with CRLF and adds no CRLF after the last one.
    EXPECT_EQ(copyText(ali), QStringLiteral("Username : Ali\r\nIP Address : ") + ali.address +
                                 QStringLiteral("\r\nLocation : ") + ali.location +
                                 QStringLiteral("\r\nLogin Date : 01/01/2026 10:00:00\r\nLogout Date : 01/01/2026 "
                                                "11:00:00\r\nDuration : 1 Hours"));
    // Rank "3" has a colour, while rank "0" gets an empty string.
    EXPECT_EQ(rankColour(QStringLiteral("3")), QStringLiteral("#509003"));
    EXPECT_TRUE(rankColour(QStringLiteral("0")).isEmpty());

    // A country outside the table ends the page there.
    const HistoryPage broken = parseHistory(
        QStringLiteral("<0>1<1>A<2>a<3>0<4>1<5><6><7>1<8><9><10>\n<0>2<1>B<2>b<3>999<4>1<5><6><7>1<8><9><10>\n"
                       "<0>3<1>C<2>c<3>0<4>1<5><6><7>1<8><9><10>"),
        QStringLiteral("2"));
    // Parsing stops at line two, whose index 999 is outside the table, so the valid third line is
    // never read; stoppedEarly records the cut.
    EXPECT_EQ(broken.entries.size(), 1);
    EXPECT_TRUE(broken.stoppedEarly);
}

TEST(LogEntries, ReportActionsByLanguage)
{
    // Report fields are the actor in <1>, the action code in <2>, the target in <3> and the date
    // in <4>.
    const ReportPage page =
        parseReport(header(QStringLiteral("2"), QStringLiteral("1")) +
                        QStringLiteral("\n<1>Owner<2>8<3>Sara<4>01/01/2026<5>\n<1>Owner<2>15<3>Ali<4>d<5>"),
                    QStringLiteral("1"));
    ASSERT_EQ(page.entries.size(), 2);
    // With language "1", code 8 becomes the Arabic action text.
    EXPECT_EQ(page.entries[0].action, QStringLiteral("IP حظر"));
    EXPECT_EQ(actionText(QStringLiteral("9"), QStringLiteral("2")), QStringLiteral("\u2019Mute"));
    EXPECT_EQ(actionText(QStringLiteral("15"), QStringLiteral("2")), QStringLiteral("Kickout"));
    // An unknown code comes back as the code itself.
    EXPECT_EQ(actionText(QStringLiteral("99"), QStringLiteral("2")), QStringLiteral("99"));
    EXPECT_EQ(copyText(page.entries[0]),
              QStringLiteral("Username : Owner\r\nAction : IP حظر\r\nApplied on : Sara\r\nDate : 01/01/2026"));
}

TEST(LogEntries, ClearAndBanRules)
{
    // The clear line carries the room, actor, M1 and password in that order between the numbered
    // Sfile markers.
    EXPECT_EQ(clearLine(LogKind::History, QStringLiteral("7"), QStringLiteral("Owner"), QStringLiteral("M1"),
                        QStringLiteral("pw")),
              QStringLiteral("**Clear(Log)**<Mv(@)Mv>*Sfile007*Sfile01Owner*Sfile02M1*Sfile03pw*Sfile04"));
    // Only ranks 6, 8 and 9 may clear; rank 7 is refused even though it sits between them.
    for (const char *rank : {"6", "8", "9"})
        EXPECT_TRUE(mayClear(QString::fromLatin1(rank)));
    for (const char *rank : {"0", "2", "5", "7"})
        EXPECT_FALSE(mayClear(QString::fromLatin1(rank)));

    HistoryEntry row;
    row.rank = QStringLiteral("3");
    // With no row selected, copying is off for any viewer rank.
    EXPECT_FALSE(historyMenu(std::nullopt, QStringLiteral("9")).copyEnabled);
    // Ban shows when the viewer's rank (4) is above the row's rank (3), and hides at an equal
    // rank.
    EXPECT_TRUE(historyMenu(row, QStringLiteral("4")).banShown);
    EXPECT_FALSE(historyMenu(row, QStringLiteral("3")).banShown);
    // The server ban shows for viewer rank 8 but not for rank 6.
    EXPECT_FALSE(historyMenu(row, QStringLiteral("6")).serverBanShown);
    EXPECT_TRUE(historyMenu(row, QStringLiteral("8")).serverBanShown);

    const BanTarget t{QStringLiteral("Sara"), QStringLiteral("H"), QStringLiteral("C"), QStringLiteral("123"),
                      QStringLiteral("5")};
    // The machine ban lists name, H, C, room, actor, M, a fixed -1, then 123 and 5, with two-digit
    // Sfile markers.
    EXPECT_EQ(banLine(BanAction::Machine, t, QStringLiteral("7"), QStringLiteral("Owner"), QStringLiteral("M")),
              QStringLiteral("**Block(ID)**OF<Mv(@)Mv>*Sfile00Sara*Sfile01H*Sfile02C*Sfile037*Sfile04Owner*Sfile05M"
                             "*Sfile06-1*Sfile07123*Sfile085*Sfile09"));
    // The server ban puts H before the name, uses *Sfile*N markers, and leaves out the 123 and 5
    // fields.
    EXPECT_EQ(
        banLine(BanAction::Server, t, QStringLiteral("7"), QStringLiteral("Owner"), QStringLiteral("M")),
        QStringLiteral("**BL(Srv22)**<Mv(@)Mv>*Sfile*0H*Sfile*1Sara*Sfile*2C*Sfile*37*Sfile*4Owner*Sfile*5M*Sfile*6"));
}

TEST(Broadcasts, TextIsCleanedAndEscapedBeforeSending)
{
    struct Case {
        QString typed, sent;
    };
    // Runs of spaces collapse, < and & are escaped, a newline becomes <br>, a no-break space is
    // dropped, and text of only spaces gives a null string.
    const Case cases[] = {
        {QStringLiteral("a  b"), QStringLiteral("a b")},
        {QStringLiteral("a<b"), QStringLiteral("a&lt;b")},
        {QStringLiteral("&lt;"), QStringLiteral("&amp;amp;lt;")},
        {QStringLiteral("one\ntwo"), QStringLiteral("one<br>two")},
        {QStringLiteral("x\u00A0y"), QStringLiteral("xy")},
        {QStringLiteral("    "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(broadcastText(c.typed).escaped, c.sent) << c.typed.toStdString();
    // The two flags go out as "1" and "0" in fields 1 and 2.
    EXPECT_EQ(broadcastLine(QStringLiteral("hi"), true, false, QStringLiteral("Owner"), QStringLiteral("7")),
              QStringLiteral("**Pupmsg(Pub)**<Mv(@)Mv>*Sfile*0hi*Sfile*11*Sfile*20*Sfile*3Owner*Sfile*47*Sfile*5"));
    // The warning: the addressee where the broadcast has its popup flag.
    EXPECT_EQ(
        warningLine(QStringLiteral("stop"), QStringLiteral("Sara"), QStringLiteral("Owner"), QStringLiteral("7")),
        QStringLiteral("**Pupmsg(pri)**<Mv(@)Mv>*Sfile*0stop*Sfile*1Sara*Sfile*21*Sfile*3Owner*Sfile*47*Sfile*5"));
}

TEST(Votes, LinesAudienceAndTally)
{
    VoteQuestion v;
    v.question = QStringLiteral("Q");
    v.options[0] = QStringLiteral("a");
    v.options[1] = QStringLiteral("b");
    v.asker = QStringLiteral("Owner");
    v.room = QStringLiteral("7");
    // The send line carries the question, the three options (an empty third one here), a "0", the
    // asker and the room.
    EXPECT_EQ(voteSendLine(v),
              QStringLiteral("**vote(SEND)**<Mv(@)Mv>*Sfile*0Q*Sfile*1a*Sfile*2b*Sfile*3*Sfile*40*Sfile*5Owner"
                             "*Sfile*67*Sfile*7"));
    // The end line repeats the send fields and appends the three counts 3, 0 and 5 in order.
    EXPECT_EQ(voteEndLine(v, {3, 0, 5}),
              QStringLiteral("**vote(END)**<Mv(@)Mv>*Sfile*0Q*Sfile*1a*Sfile*2b*Sfile*3*Sfile*40"
                             "*Sfile*5Owner*Sfile*67*Sfile*73*Sfile*80*Sfile*95*Sfile*A"));
    EXPECT_EQ(voteAnswerLine(2, QStringLiteral("Owner"), QStringLiteral("7")),
              QStringLiteral("**vote(USR)**<Mv(@)Mv>*Sfile*02*Sfile*1Owner*Sfile*27*Sfile*3"));
    // Vote text is trimmed, inner runs of spaces collapse and no-break spaces are removed.
    EXPECT_EQ(voteText(QStringLiteral("  a  b \u00A0")), QStringLiteral("a b"));
    // The shown pairs: equal "0" values reach, equal "1" values do not, and "1" against "2" does.
    EXPECT_TRUE(voteReaches(QStringLiteral("0"), QStringLiteral("0")));
    EXPECT_FALSE(voteReaches(QStringLiteral("1"), QStringLiteral("1")));
    EXPECT_TRUE(voteReaches(QStringLiteral("1"), QStringLiteral("2")));

    VoteTally tally;
    // Answers before open() are rejected and return false.
    EXPECT_FALSE(tally.answer(QStringLiteral("1"))); // not open
    tally.open(10);
    // Answer n counts at index n-1, and repeated answers each count, so two "2"s make {0,2,0}. The
    // answer "4" is outside 1 to 3 and is ignored.
    tally.answer(QStringLiteral("2"));
    tally.answer(QStringLiteral("2"));
    tally.answer(QStringLiteral("4"));
    EXPECT_EQ(tally.counts(), (std::array<int, 3>{0, 2, 0}));
    tally.close();
    // After close() answers no longer change the counts.
    tally.answer(QStringLiteral("1"));
    EXPECT_EQ(tally.counts(), (std::array<int, 3>{0, 2, 0}));
}
