// Who may open the administration panel and which buttons they get, over ranks,
// privilege strings and the owner's options; and the privilege string itself.

#include "admin/adminaccess.h"
#include "admin/privileges.h"

#include <gtest/gtest.h>

using namespace tarnelo::admin;

namespace {

const QString kAll = QStringLiteral("111111111111111");
const QString kNone = QStringLiteral("000000000000000");
const QString kAdmin = QStringLiteral("111111         ");
const QString kSuper = QStringLiteral("11111111       ");

TEST(PanelAccess, OnlyRanksTwoToNineOpenThePanel)
{
    for (const char *rank : {"2", "3", "4", "5", "6", "7", "8", "9"})
        EXPECT_TRUE(mayOpenPanel(QString::fromLatin1(rank))) << rank;
    for (const char *rank : {"0", "1", "", "10", "x", " 2"})
        EXPECT_FALSE(mayOpenPanel(QString::fromLatin1(rank))) << rank;
}

TEST(PanelAccess, RankThenPrivilegesThenMastersOptionsDecide)
{
    struct Case {
        const char *rank;
        QString privileges;
        bool addMasters, changeSettings;
        PanelAccess expected; // backup, accounts, settings, banned, log, report, clearLog, masterOptions
    };
    const Case cases[] = {
        // An administrator's account has nothing past position 6.
        {"2", kAdmin, true, true, {false, false, false, false, false, false, false, false}},
        // Rank 3 enables Banned, but a "0" at position 7 takes it away again.
        {"3", QStringLiteral("111111011      "), true, true, {false, true, false, false, true, false, false, false}},
        {"3", kSuper, true, true, {false, false, false, true, true, false, false, false}},
        // A master without "Allow adding masters" has no Accounts, whatever position 9 says.
        {"4", kAll, false, true, {false, false, true, true, true, true, false, false}},
        {"4", kAll, true, true, {false, true, true, true, true, true, false, false}},
        {"5", kAll, true, false, {false, true, false, true, true, true, false, false}},
        {"5", QStringLiteral("1111111111111 1"), true, true, {false, true, false, true, true, true, false, false}},
        // The owner is held back by neither option, and only by his own privileges.
        {"6", kAll, false, false, {true, true, true, true, true, true, true, true}},
        {"6", kNone, true, true, {true, false, false, false, false, false, true, true}},
        {"7", kAll, false, false, {false, true, true, true, true, true, false, false}},
        {"8", kAll, false, false, {true, true, true, true, true, true, true, true}},
        {"9", QString(), true, true, {true, false, false, false, false, false, true, true}},
        // Visitors and members never get here, but the rules still give them nothing.
        {"0", kNone, true, true, {}},
        {"1", QStringLiteral("               "), true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.rank) + " [" + c.privileges.toStdString() + "] " + std::to_string(c.addMasters) +
                     std::to_string(c.changeSettings));
        const PanelAccess a = panelAccess(QString::fromLatin1(c.rank), c.privileges, c.addMasters, c.changeSettings);
        EXPECT_EQ(a.backup, c.expected.backup);
        EXPECT_EQ(a.accounts, c.expected.accounts);
        EXPECT_EQ(a.settings, c.expected.settings);
        EXPECT_EQ(a.banned, c.expected.banned);
        EXPECT_EQ(a.log, c.expected.log);
        EXPECT_EQ(a.adminReport, c.expected.adminReport);
        EXPECT_EQ(a.clearLog, c.expected.clearLog);
        EXPECT_EQ(a.masterOptions, c.expected.masterOptions);
    }
}

TEST(PanelAccess, NoOwnerOptionEverLetsALowerRankPast)
{
    // Over every rank, every single-privilege string and both options: a button that a
    // privilege governs is never enabled without it, and the owner's options bind all
    // ranks below the owner.
    for (int rank = 0; rank <= 9; ++rank) {
        for (int p = 0; p <= 15; ++p) {
            QString privileges(15, QLatin1Char('0'));
            if (p > 0)
                privileges[p - 1] = QLatin1Char('1');
            for (int options = 0; options < 4; ++options) {
                const bool add = options & 1, change = options & 2;
                const PanelAccess a = panelAccess(QString::number(rank), privileges, add, change);
                SCOPED_TRACE(std::to_string(rank) + " p" + std::to_string(p) + " o" + std::to_string(options));
                EXPECT_EQ(a.accounts, p == 9 && (add || rank >= 6));
                EXPECT_EQ(a.settings, p == 14 && (change || rank >= 6));
                EXPECT_EQ(a.banned, p == 7);
                EXPECT_EQ(a.log, p == 8);
                EXPECT_EQ(a.adminReport, p == 15);
                EXPECT_EQ(a.backup, rank == 6 || rank == 8 || rank == 9);
            }
        }
    }
}

TEST(RowButtons, OwnerRowOwnAccountAndRankPrivilegesDecideEditAndDelete)
{
    const RowButtons on{true, true}, off{false, false};
    struct Case {
        RowSelection row;
        QString privileges;
        RowButtons previous, expected;
    };
    const QString managesMembers = QStringLiteral("000000001100000");
    const QString managesMasters = QStringLiteral("000000001000100");
    const Case cases[] = {
        {{false, false, {}, {}}, kAll, on, off},
        {{true, true, "Master", "6"}, kAll, on, off},
        {{true, false, "Sara", "1"}, managesMembers, off, on},
        {{true, false, "Sara", "2"}, managesMembers, on, off},
        {{true, false, "Mona", "5"}, managesMasters, off, on},
        {{true, false, "Mona", "4"}, managesMasters, off, on},
        // Without "1" at position 9 the privileges say nothing: the buttons stay.
        {{true, false, "Sara", "1"}, QStringLiteral("000000000100000"), on, on},
        {{true, false, "Sara", "1"}, QStringLiteral("000000000100000"), off, off},
        // A row of a rank the privileges do not speak of keeps the state.
        {{true, false, "Boss", "6"}, managesMembers, on, on},
        // Nobody edits his own account here.
        {{true, false, "Me", "1"}, managesMembers, off, off},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row.name.toStdString() + " " + c.row.type.toStdString() + " " + c.privileges.toStdString());
        EXPECT_EQ(rowButtons(c.row, c.privileges, QStringLiteral("Me"), c.previous), c.expected);
    }
}

TEST(PrivilegeString, PositionsThatDoNotApplyToTheRankTravelAsSpaces)
{
    std::array<bool, kPrivilegeCount> all{};
    all.fill(true);
    std::array<bool, kPrivilegeCount> some{};
    for (int p : {1, 3, 7, 9, 14})
        some[size_t(p - 1)] = true;
    struct Case {
        const char *rank;
        const std::array<bool, kPrivilegeCount> *ticked;
        const char *expected;
    };
    const Case cases[] = {
        {"1", &all, "               "},  {"2", &all, "111111         "},  {"3", &all, "11111111       "},
        {"4", &all, "111111111111111"},  {"5", &some, "101000101000010"}, {"2", &some, "101000         "},
        {"3", &some, "10100010       "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buildPrivileges(*c.ticked, QString::fromLatin1(c.rank)), QString::fromLatin1(c.expected)) << c.rank;
}

TEST(PrivilegeString, GrantedMeansOneButButtonsOnlyNeedNotDenied)
{
    const QString p = QStringLiteral("1 0x");
    EXPECT_TRUE(isGranted(p, 1));
    EXPECT_FALSE(isGranted(p, 2));
    EXPECT_FALSE(isGranted(p, 3));
    EXPECT_FALSE(isGranted(p, 4));
    EXPECT_FALSE(isGranted(p, 5)); // absent
    EXPECT_FALSE(isGranted(p, 0));
    EXPECT_TRUE(isNotDenied(p, 1));
    EXPECT_FALSE(isNotDenied(p, 2));
    EXPECT_FALSE(isNotDenied(p, 3));
    EXPECT_TRUE(isNotDenied(p, 4));
    EXPECT_FALSE(isNotDenied(p, 5));
    // Received strings of any length come back as fifteen characters of the rank's shape.
    EXPECT_EQ(normalisePrivileges(QStringLiteral("1111111111111111111"), QStringLiteral("2")),
              QStringLiteral("111111         "));
    EXPECT_EQ(normalisePrivileges(QStringLiteral("1x1"), QStringLiteral("4")), QStringLiteral("101000000000000"));
    EXPECT_EQ(managePrivilegeFor(QStringLiteral("5")), 13);
    EXPECT_FALSE(managePrivilegeFor(QStringLiteral("6")));
}

TEST(PasswordTransport, EveryPasswordSurvivesTheRoundTrip)
{
    for (const QString &password :
         {QStringLiteral("abcd"), QStringLiteral("p@ss w0rd!<>&"), QStringLiteral("كلمة السر"),
          QStringLiteral("12345678901234567890"), QStringLiteral("x"), QStringLiteral("ÄÖÜ€")}) {
        const QString encoded = encodeTransportPassword(password);
        EXPECT_NE(encoded, password);
        EXPECT_EQ(decodeTransportPassword(encoded), password) << encoded.toStdString();
    }
}

TEST(PasswordTransport, DecodingFollowsTheChainStepByStep)
{
    // Built here by the chain's own description, read backwards: Base64 five times,
    // hexadecimal, Base64, reverse, hexadecimal, reverse.
    QByteArray b = QByteArrayLiteral("secret");
    for (int i = 0; i < 5; ++i)
        b = b.toBase64();
    b = b.toHex();
    b = b.toBase64();
    std::reverse(b.begin(), b.end());
    b = b.toHex();
    std::reverse(b.begin(), b.end());
    EXPECT_EQ(decodeTransportPassword(QString::fromLatin1(b)), QStringLiteral("secret"));
}

TEST(PasswordTransport, ValuesThatDoNotDecodeGiveNothing)
{
    const QString good = encodeTransportPassword(QStringLiteral("secret"));
    for (const QString &bad : {QStringLiteral("NOT"), QStringLiteral("abc"), QStringLiteral("zz"),
                               QStringLiteral("4142"), good.left(good.size() - 1), good.left(good.size() - 2),
                               QStringLiteral("كلمة"), QString(40, QLatin1Char('0'))})
        EXPECT_FALSE(decodeTransportPassword(bad)) << bad.toStdString();
}

TEST(GeneralPage, ExpiryDaysReadTheFixedDateFormatWhateverTheLocale)
{
    const QDate today(2026, 12, 12);
    EXPECT_EQ(daysUntil(QStringLiteral("12/12/2027"), today), 365);
    EXPECT_EQ(daysUntil(QStringLiteral("01/01/2027"), today), 20);
    EXPECT_EQ(daysUntil(QStringLiteral("10/12/2026"), today), -2);
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(daysUntil(QStringLiteral("01/01/2027"), today), 20);
    QLocale::setDefault(QLocale::c());
    for (const char *bad : {"N/A", "", "2027-01-01", "31/02/2027", "1/1/27"})
        EXPECT_FALSE(daysUntil(QString::fromLatin1(bad), today)) << bad;
}

} // namespace
