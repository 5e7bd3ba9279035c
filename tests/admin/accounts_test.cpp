// The account list page, its search and filters; the account editor's checks and
// lines; the settings editor's lines.

#include "admin/accounteditor.h"
#include "admin/accountlist.h"
#include "admin/adminpages.h"
#include "admin/settingslines.h"
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

// Builds one account page line in the layout parseAccountList reads: id, name, transport-encoded
// password, type, lock and privileges, each between the markers <0> … <6>. By default the
// privileges have an administrator's shape (six positions, then spaces), and the lock is a single
// space, which the tests read as unlocked.
QString line(const char *id, const char *name, const char *type, const char *privileges = "111111         ",
             const char *lock = " ")
{
    // The multi-argument arg() fills all six placeholders in one pass, so a value that itself
    // holds "%2" is not filled again. The password is "pw-" plus the id, so id "4" gives "pw-4",
    // which a test can decode and compare.
    return QStringLiteral("<0>%1<1>%2<2>%3<3>%4<4>%5<5>%6<6>")
        .arg(QString::fromUtf8(id), QString::fromUtf8(name), encodeTransportPassword(QStringLiteral("pw-") + id),
             QString::fromLatin1(type), QString::fromLatin1(lock), QString::fromLatin1(privileges));
}

// Turns the row indices that searchRows and filterRows return back into names, so the expectations
// below read as names.
QStringList names(const QList<AccountRow> &rows, const QList<int> &indices)
{
    QStringList out;
    for (int i : indices)
        out << rows.at(i).name;
    return out;
}

// Even with no page lines the list holds the owner row: "Master", type "6", fifteen ones. The
// owner counts as a master and in the total, so both counters show "[1]".
TEST(AccountList, AnEmptyPageShowsOnlyTheOwnerRow)
{
    const AccountList list = parseAccountList({});
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_TRUE(list.rows[0].isOwnerRow());
    EXPECT_EQ(list.rows[0].type, QStringLiteral("6"));
    EXPECT_EQ(list.rows[0].privileges, QStringLiteral("111111111111111"));
    const AccountCounts c = list.counts;
    EXPECT_EQ(QStringList({counterText(c.members), counterText(c.admins), counterText(c.superAdmins),
                           counterText(c.masters), counterText(c.total)}),
              QStringList({"[0]", "[0]", "[0]", "[1]", "[1]"}));
}

TEST(AccountList, LinesShowLastFirstUnderTheOwnerAndNamelessLinesAreSkipped)
{
    // Six lines, of which four are kept: the third has an empty name and the fourth has no
    // markers. Both are skipped and not counted.
    const QStringList page = {line("1", "Sara", "1"),
                              line("2", "Omar", "2"),
                              QStringLiteral("<0>3<1><2>x<3>1<4> <5>1<6>"),
                              QStringLiteral("garbage without markers"),
                              line("4", "Mona", "5", "111111111111111", "HDD-9"),
                              line("5", "Ali", "3")};
    const AccountList list = parseAccountList(page);
    QStringList shown;
    for (const AccountRow &row : list.rows)
        shown << row.name;
    // The owner comes first, then the kept lines last to first: Ali, Mona, Omar, Sara.
    EXPECT_EQ(shown, QStringList({"Master", "Ali", "Mona", "Omar", "Sara"}));
    // The counts follow the types: Sara "1" is a member, Omar "2" an administrator, Ali "3" a
    // super administrator. Mona "5" and the owner make two masters, and the total is the four
    // accounts plus the owner.
    EXPECT_EQ(list.counts.members, 1);
    EXPECT_EQ(list.counts.admins, 1);
    EXPECT_EQ(list.counts.superAdmins, 1);
    EXPECT_EQ(list.counts.masters, 2);
    EXPECT_EQ(list.counts.total, 5);
    // Index 2 is Mona because of the reversed order. Her lock "HDD-9" is not a space, so she is
    // locked, while Ali at index 1 has " " and is not.
    const AccountRow &mona = list.rows[2];
    EXPECT_EQ(mona.id, QStringLiteral("4"));
    EXPECT_TRUE(mona.locked());
    EXPECT_EQ(mona.lock, QStringLiteral("HDD-9"));
    EXPECT_EQ(decodeTransportPassword(mona.password), QStringLiteral("pw-4"));
    EXPECT_FALSE(list.rows[1].locked());
}

TEST(AccountList, FieldsAreBetweenTheFirstOccurrencesOfTheirMarkers)
{
    // A name holding a later marker ends where that marker first occurs.
    const AccountRow row = parseAccountLine(QStringLiteral("<0>7<1>Zed<3>x<2>pw<3>2<4> <5>111<6>"));
    EXPECT_EQ(row.id, QStringLiteral("7"));
    EXPECT_EQ(row.name, QStringLiteral("Zed<3>x"));
    EXPECT_EQ(row.password, QString()); // "<3>" comes before "<2>"
    EXPECT_EQ(row.privileges, QStringLiteral("111"));
    // A line without "<2>" has no closing marker for the name, so the name is empty, as for the
    // skipped lines above.
    const AccountRow none = parseAccountLine(QStringLiteral("<1>OnlyName"));
    EXPECT_TRUE(none.name.isEmpty());
}

TEST(AccountList, SearchIsCaseSensitiveAndFiltersLetTheLastCheckedDecide)
{
    const AccountList list =
        parseAccountList({line("1", "xaby", "1"), line("2", "AB", "2"), line("3", "cab", "3"), line("4", "Lina", "4")});
    EXPECT_EQ(names(list.rows, searchRows(list.rows, QStringLiteral("ab"))), QStringList({"cab", "xaby"}));
    EXPECT_EQ(searchRows(list.rows, QString()).size(), list.rows.size());
    struct Case {
        std::array<bool, 4> checked;
        std::optional<QStringList> expected;
    };
    // The four flags stand for member, administrator, super administrator and master. With none
    // checked the result is nullopt, meaning no filter at all. With members and super
    // administrators checked only "cab" (type 3) is left, since the last checked flag decides and
    // the results are not joined.
    const Case cases[] = {
        {{false, false, false, false}, std::nullopt},
        {{true, false, false, false}, QStringList{"xaby"}},
        {{false, true, false, false}, QStringList{"AB"}},
        {{true, false, true, false}, QStringList{"cab"}},
        {{true, true, true, true}, QStringList{"Master", "Lina"}}, // the owner row counts as a master
    };
    for (const Case &c : cases) {
        const auto rows = filterRows(list.rows, c.checked);
        ASSERT_EQ(rows.has_value(), c.expected.has_value());
        if (rows) {
            EXPECT_EQ(names(list.rows, *rows), *c.expected);
        }
    }
}

TEST(AccountListModel, ShowsRankNamesInTheLanguageAndPrivilegeMarks)
{
    AccountListModel model;
    // Privileges "10" plus spaces: position 1 is granted, position 2 denied, and position 3 is a
    // space.
    const AccountList list = parseAccountList({line("1", "Sara", "5", "10              ")});
    model.setRows(list.rows);
    // Row 0 is the owner row that parseAccountList always adds, so Sara is row 1.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, AccountListModel::Rank).data().toString(), QStringLiteral("Master (Girl)"));
    model.setLanguage(QStringLiteral("1"));
    // The rank text follows the language code: the default shows the English name, and "1"
    // switches it to Arabic. The colour role does not depend on the language.
    EXPECT_EQ(model.index(1, AccountListModel::Rank).data().toString(), QStringLiteral("ماستر بنت"));
    EXPECT_EQ(model.index(1, AccountListModel::Rank).data(AccountListModel::ColourRole).toString(),
              QStringLiteral("#FF33EB"));
    EXPECT_EQ(model.index(1, AccountListModel::FirstPrivilege).data(AccountListModel::StateRole).toString(),
              QStringLiteral("granted"));
    EXPECT_EQ(model.index(1, AccountListModel::FirstPrivilege + 1).data(AccountListModel::StateRole).toString(),
              QStringLiteral("denied"));
    EXPECT_TRUE(
        model.index(1, AccountListModel::FirstPrivilege + 2).data(AccountListModel::StateRole).toString().isEmpty());
    EXPECT_EQ(model.index(1, AccountListModel::Lock).data(AccountListModel::StateRole).toString(),
              QStringLiteral("unlocked"));
    // After removing Sara only the owner row is left.
    model.removeRowAt(1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(AccountEditor, ChecksInOrderAndOnlyAddChecksSpacesAndDuplicates)
{
    // The lookup answers with a rank for names present in the room: "Staff" has rank 8 and "Guest"
    // rank 0. Any other name is absent. Only the rank-8 presence is refused, as StaffName.
    auto present = [](const QString &name) -> std::optional<QString> {
        if (name == QLatin1String("Staff"))
            return QStringLiteral("8");
        if (name == QLatin1String("Guest"))
            return QStringLiteral("0");
        return std::nullopt;
    };
    const QStringList accounts = {"Master", "Sara"};
    struct Case {
        EditorMode mode;
        const char *name;
        const char *password;
        EditorError expected;
    };
    // The order of checks shows in these cases. A one-character name fails before its password is
    // looked at, and a password under four characters is refused. Leading or doubled spaces are
    // refused only when adding, and so are duplicates, whatever the case ("master", "SARA").
    // Editing accepts the account's own name, even padded with spaces.
    const Case cases[] = {
        {EditorMode::Add, "A", "1234", EditorError::ShortName},
        {EditorMode::Add, "Ab", "123", EditorError::ShortPassword},
        {EditorMode::Add, "Ab", "1234", EditorError::None},
        {EditorMode::Add, "Staff", "1234", EditorError::StaffName},
        {EditorMode::Add, "Guest", "1234", EditorError::None},
        {EditorMode::Add, " Lina", "1234", EditorError::BadSpaces},
        {EditorMode::Add, "Li  na", "1234", EditorError::BadSpaces},
        {EditorMode::Add, "master", "1234", EditorError::Duplicate},
        {EditorMode::Add, "SARA", "1234", EditorError::Duplicate},
        {EditorMode::Edit, "Sara", "1234", EditorError::None},
        {EditorMode::Edit, " Sara ", "1234", EditorError::None},
        {EditorMode::Edit, "Staff", "1234", EditorError::StaffName},
        {EditorMode::Edit, "Sara", "12", EditorError::ShortPassword},
    };
    for (const Case &c : cases) {
        EditorInput input;
        input.mode = c.mode;
        input.name = QString::fromUtf8(c.name);
        input.password = QString::fromUtf8(c.password);
        EXPECT_EQ(checkAccount(input, present, accounts), c.expected) << c.name;
    }
    // Every refusal has a text in both languages.
    for (EditorError e : {EditorError::ShortName, EditorError::ShortPassword, EditorError::StaffName,
                          EditorError::BadSpaces, EditorError::Duplicate})
        for (const char *code : {"1", "2"})
            EXPECT_FALSE(errorMessage(e, QString::fromLatin1(code)).text.isEmpty());
    // Language code "2" gives the English title.
    EXPECT_EQ(errorMessage(EditorError::Duplicate, QStringLiteral("2")).title, QStringLiteral("Error Adding User"));
}

TEST(AccountEditor, AddAndEditLinesCarryTheRankShapedPrivilegesAndTheLock)
{
    EditorInput input;
    input.name = QStringLiteral("Lina");
    input.password = QStringLiteral("pass1");
    input.rankPosition = 1; // administrator
    input.ticked.fill(true);
    input.machineLock = true;
    // rankPosition 1 goes out as "2" in field 0. Every privilege is ticked, but the
    // administrator's shape cuts them to six ones. The machine lock travels as "add hdd", followed
    // by the room "12" and the sender "Boss".
    const QString add = addLine(input, QStringLiteral("12"), QStringLiteral("Boss"));
    EXPECT_EQ(add, QStringLiteral("**Adm(Pri)**<Mv(@)Mv>*Sfile*02*Sfile*1Lina*Sfile*2pass1*Sfile*3111111         "
                                  "*Sfile*4add hdd*Sfile*512*Sfile*6Boss*Sfile*7"));
    input.mode = EditorMode::Edit;
    input.rankPosition = 0;
    input.machineLock = false;
    input.accountId = QStringLiteral("41");
    const QString edit = editLine(input, QStringLiteral("12"), QStringLiteral("Boss"));
    // rankPosition 0 is a member, whose privilege string is fifteen spaces. With no machine lock,
    // field 4 is a single space, and the edit line carries the account id as its last field.
    EXPECT_EQ(wire::field(edit, wire::sfile, 3), QString(15, QLatin1Char(' ')));
    EXPECT_EQ(wire::field(edit, wire::sfile, 4), QStringLiteral(" "));
    EXPECT_EQ(wire::field(edit, wire::sfile, 7), QStringLiteral("41"));
    EXPECT_TRUE(edit.endsWith(QStringLiteral("*Sfile*741*Sfile*8")));
    // A name that carries a marker cannot split the line.
    input.name = QStringLiteral("a*Sfile*5evil");
    EXPECT_EQ(wire::field(addLine(input, QStringLiteral("12"), QStringLiteral("Boss")), wire::sfile, 5),
              QStringLiteral("12"));
    // A delete line carries the name, type, room and sender, in that order.
    EXPECT_EQ(deleteLine(QStringLiteral("Sara"), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("Boss")),
              QStringLiteral("**Adm(Del)**<Mv(@)Mv>*Sfile*0Sara*Sfile*11*Sfile*212*Sfile*3Boss*Sfile*4"));
}

TEST(SettingsLines, EachTabSendsItsFieldsInItsLayout)
{
    DesignValues d;
    d.title = room::colourFromRgb(0xC0, 0xDC, 0xC0);
    d.back = room::colourFromRgb(0x10, 0x20, 0x30);
    d.frame = d.border = d.font = 0;
    d.roomStyle = 9;
    d.textStyle = 1;
    d.roomTitle = QStringLiteral("Title");
    d.welcome = QStringLiteral("Hi <b>\n\n\nthere");
    d.flat = true;
    // The design line uses the two-digit family ("*Sfile00"). The title colour C0DCC0 goes out as
    // the name "clMoneyGreen". The back colour 10,20,30 goes out as "$00302010", its bytes in
    // blue, green, red order.
    const QString design = designLine(d, QStringLiteral("12"), QStringLiteral("Boss"));
    EXPECT_TRUE(design.startsWith(QStringLiteral("**Design(Setting)**<Mv(@)Mv>*Sfile00clMoneyGreen*Sfile01$00302010")));
    EXPECT_EQ(wire::field(design, wire::sfile2, 5), QStringLiteral("9"));
    EXPECT_EQ(wire::field(design, wire::sfile2, 6), QStringLiteral("1"));
    // The welcome is HTML-escaped, and its three LFs arrive as a single line-break marker.
    EXPECT_EQ(wire::field(design, wire::sfile2, 8), QStringLiteral("Hi &lt;b&gt;↕↕↕there"));
    EXPECT_EQ(wire::field(design, wire::sfile2, 9), QStringLiteral("1"));
    EXPECT_EQ(wire::field(design, wire::sfile2, 10), QStringLiteral("12"));
    EXPECT_TRUE(design.endsWith(QStringLiteral("*Sfile11Boss*Sfile12")));

    VoiceValues v;
    // Empty durations travel as empty fields, as shown for field 2.
    v.whoTalks = -1; // nothing chosen travels empty
    v.durations = {"60", "", "180", "240", "9999"};
    EXPECT_EQ(voiceLine(v, QStringLiteral("12"), QStringLiteral("Boss")),
              QStringLiteral("**Voice(Setting)**<Mv(@)Mv>*Sfile*0*Sfile*160*Sfile*2*Sfile*3180*Sfile*4240"
                             "*Sfile*59999*Sfile*612*Sfile*7Boss*Sfile*8"));
    EXPECT_EQ(webcamLine({3, 2}, QStringLiteral("12"), QStringLiteral("Boss")),
              QStringLiteral("**WebCam(Setting)**<Mv(@)Mv>*Sfile*03*Sfile*12*Sfile*212*Sfile*3Boss*Sfile*4"));
    EmoticonValues e;
    e.groups = {true, false, true, false, false};
    e.disabled = true;
    // Each group is sent as "1" or "0", followed by "1" for disabled.
    EXPECT_EQ(emoticonsLine(e, QStringLiteral("12"), QStringLiteral("Boss")),
              QStringLiteral("**Emoticons(Setting)**<Mv(@)Mv>*Sfile*01*Sfile*10*Sfile*21*Sfile*30*Sfile*40"
                             "*Sfile*51*Sfile*612*Sfile*7Boss*Sfile*8"));
    EXPECT_EQ(privateLine(2, QStringLiteral("12"), QStringLiteral("Boss")),
              QStringLiteral("**Private(Setting)**<Mv(@)Mv>*Sfile*02*Sfile*112*Sfile*2Boss*Sfile*3"));
    AdvancedValues a;
    a.addMasters = true;
    // The description holds "*Sfile*6". Field 6 below still reads the room, which shows the marker
    // was neutralised.
    a.description = QStringLiteral("desc*Sfile*6x");
    a.roomLock = 2;
    a.reason = QStringLiteral("closed");
    const QString advanced = advancedLine(a, QStringLiteral("12"), QStringLiteral("Boss"));
    EXPECT_EQ(wire::field(advanced, wire::sfile, 0), QStringLiteral("1"));
    EXPECT_EQ(wire::field(advanced, wire::sfile, 1), QStringLiteral("0"));
    EXPECT_EQ(wire::field(advanced, wire::sfile, 4), QStringLiteral("2"));
    EXPECT_EQ(wire::field(advanced, wire::sfile, 6), QStringLiteral("12")); // the description did not split it
}

TEST(AdminPages, RequestsCarryTheRoomAndALocaleFreeStamp)
{
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The stamp is day, month, two-digit year, hour, minute and second, with no locale formatting:
    // 4 March 2026 05:06:07 gives "040326050607".
    EXPECT_EQ(requestStamp(at), QStringLiteral("040326050607"));
    EXPECT_EQ(
        listUrl(QStringLiteral("https://h/root/"), kAccountsPath, QStringLiteral("12"), QStringLiteral("s")).toString(),
        QStringLiteral("https://h/root/getadmin.php?room=12&time=s"));
    // Page text is split on LF or CR LF and each line trimmed. Lines left blank are dropped, so a
    // page of spaces gives no lines.
    EXPECT_EQ(pageLines(QStringLiteral("  \n a\r\nb\n")), QStringList({"a", "b"}));
    EXPECT_TRUE(pageLines(QStringLiteral(" \n ")).isEmpty());
}

TEST(AdminPages, AReplyToAnOlderRequestNeverFillsTheList)
{
    // Each request takes a new generation number, and deliver() passes a page to the parser only
    // when its generation is the latest. Older pages are counted in droppedReplies().
    AdminPageFetcher fetcher(nullptr);
    QStringList filled;
    fetcher.setParser(kAccountsMarker, [&](const QStringList &lines) { filled = lines; });
    int failures = 0;
    QObject::connect(&fetcher, &AdminPageFetcher::failed, [&] { ++failures; });
    // Without a network the requests fail at once, but each takes its generation.
    const quint64 first = fetcher.request(kAccountsMarker, kAccountsPath);
    const quint64 second = fetcher.request(kAccountsMarker, kAccountsPath);
    EXPECT_EQ(failures, 2);
    fetcher.deliver(first, QStringLiteral("<0>1<1>Old<2>x<3>1<4> <5>1<6>"));
    EXPECT_TRUE(filled.isEmpty());
    EXPECT_EQ(fetcher.droppedReplies(), 1);
    fetcher.deliver(second, QStringLiteral("<0>2<1>New<2>x<3>1<4> <5>1<6>"));
    ASSERT_EQ(filled.size(), 1);
    EXPECT_TRUE(filled[0].contains(QStringLiteral("New")));
    // Another list's page of a newer request goes to that list's parser only.
    const quint64 third = fetcher.request(QStringLiteral("**logs(pri1)**"), QStringLiteral("/x.php?room="));
    fetcher.deliver(third, QStringLiteral("log line"));
    ASSERT_EQ(filled.size(), 1);
    EXPECT_EQ(fetcher.pendingMarker(), QStringLiteral("**logs(pri1)**"));
}

} // namespace
