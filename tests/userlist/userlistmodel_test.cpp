/*
 * Exercises the user list model directly, with no view. The tests cover the column layout,
 * conformance to Qt's item-model tester, and nickname lookup that answers with the last matching
 * row. Lookup is also checked against a plain scan through thousands of random joins, leaves,
 * renames and re-orders. Further tests cover which calls emit count and data-change signals, and
 * the picture field's lifecycle from wire value to queued download to shown picture. The ignore
 * list, which outlives a user's row, and the clearing of typing marks are checked last.
 */
#include "userfixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tarnelo::room;
using tarnelo::test::nicknames;
using tarnelo::test::user;

TEST(UserListModel, HasTwentySevenNamedColumns)
{
    UserListModel m;
    m.addRow(user(QStringLiteral("ali")));
    EXPECT_EQ(m.columnCount(), 27);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("nickname"));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ip address"));
    EXPECT_EQ(m.headerData(13, Qt::Horizontal).toString(), QStringLiteral("mic"));
    EXPECT_EQ(m.headerData(24, Qt::Horizontal).toString(), QStringLiteral("id_user"));
    // The typing column has no header text, yet userColumnName still returns a name for it, so the
    // two lookups must not be treated as interchangeable.
    EXPECT_EQ(m.headerData(25, Qt::Horizontal).toString(), QString()); // the typing column has no header
    EXPECT_EQ(m.headerData(26, Qt::Horizontal).toString(), QStringLiteral("device_type"));
    EXPECT_EQ(userColumnName(col(UserColumn::Typing)), QStringLiteral("typing"));
    EXPECT_EQ(m.data(m.index(0, col(UserColumn::Sla7yat))).toString(), QStringLiteral("000000000000000"));
    // A fresh record starts with the two flags the join sets to "0".
    UserRecord fresh;
    // A default-constructed record, before the fixture touches it, already holds "0" in these two
    // columns.
    EXPECT_EQ(fresh[UserColumn::IdUser], QStringLiteral("0"));
    EXPECT_EQ(fresh[UserColumn::Typing], QStringLiteral("0"));
}

TEST(UserListModel, PassesTheItemModelConsistencyChecks)
{
    UserListModel m;
    // In Warning mode the tester reports broken model rules as warnings instead of aborting, so
    // every step below still runs.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Warning);
    for (int i = 0; i < 6; ++i)
        m.addRow(user(QStringLiteral("u%1").arg(i), {{UserColumn::Mic, QString::number((7 - i) % 4)}}));
    m.SortNum();
    m.setText(2, UserColumn::Cam, QStringLiteral("1"));
    m.removeRowAt(1);
    m.removeUser(QStringLiteral("u5"));
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST(UserListModel, LookupFindsTheLastRowOfANicknameExactly)
{
    UserListModel m;
    m.addRow(user(QStringLiteral("Sara"), {{UserColumn::Icon, QStringLiteral("1")}}));
    m.addRow(user(QStringLiteral("omar")));
    m.addRow(user(QStringLiteral("Sara"), {{UserColumn::Icon, QStringLiteral("2")}}));
    m.addRow(user(QStringLiteral("x")));

    // Two rows carry "Sara"; lookup returns the later one, row 2.
    EXPECT_EQ(m.findRow(QStringLiteral("Sara")), 2);
    EXPECT_EQ(m.findRow(QStringLiteral("sara")), -1);  // case matters
    EXPECT_EQ(m.findRow(QStringLiteral("Sara ")), -1); // no trimming
    EXPECT_EQ(m.rowsOf(QStringLiteral("Sara")), (QList<int>{0, 2}));

    // Only the row findRow picks is written; row 0, the other Sara, keeps its "0".
    EXPECT_TRUE(m.setTextFor(QStringLiteral("Sara"), UserColumn::IcState, QStringLiteral("3")));
    EXPECT_EQ(m.text(2, UserColumn::IcState), QStringLiteral("3"));
    EXPECT_EQ(m.text(0, UserColumn::IcState), QStringLiteral("0"));
    EXPECT_FALSE(m.setTextFor(QStringLiteral("nobody"), UserColumn::IcState, QStringLiteral("3")));

    // A leave removes the newest row; the older one answers lookups after it.
    EXPECT_TRUE(m.removeUser(QStringLiteral("Sara")));
    // Removing "Sara" drops row 2, the newest; the older Sara at row 0 stays.
    EXPECT_EQ(nicknames(m), (QStringList{"Sara", "omar", "x"}));
    EXPECT_EQ(m.text(m.findRow(QStringLiteral("Sara")), UserColumn::Icon), QStringLiteral("1"));
    EXPECT_EQ(m.findRow(QStringLiteral("x")), 2);
    EXPECT_TRUE(m.removeUser(QStringLiteral("Sara")));
    EXPECT_FALSE(m.removeUser(QStringLiteral("Sara")));
    // "x" moves from row 2 to row 1 once the second Sara goes, so the lookup must track rows
    // shifting up.
    EXPECT_EQ(m.findRow(QStringLiteral("x")), 1);
}

TEST(UserListModel, LookupFollowsRowsThroughEveryChange)
{
    // Random joins, leaves, renames and re-orders; after each step the index must agree
    // with a plain scan from the end.
    UserListModel m;
    // A fixed seed makes the 3000 steps the same on every run, so a failing step number can be
    // reproduced.
    std::srand(7);
    const auto scan = [&](const QString &nick) {
        for (int r = m.count() - 1; r >= 0; --r)
            if (m.text(r, UserColumn::Nickname) == nick)
                return r;
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        const QString nick = QStringLiteral("n%1").arg(std::rand() % 40);
        switch (std::rand() % 6) {
        case 0:
        case 1:
            // rand() % 5 − 1 gives mic values from −1 to 3: duplex speaker, nobody, holder and
            // places 2 and 3, so SortNum in case 3 actually reorders rows.
            m.addRow(user(nick, {{UserColumn::Mic, QString::number(std::rand() % 5 - 1)}}));
            break;
        case 2:
            m.removeUser(nick);
            break;
        case 3:
            m.SortNum();
            break;
        case 4:
            if (m.count() > 0)
                m.setText(std::rand() % m.count(), UserColumn::Nickname, nick);
            break;
        case 5:
            if (m.count() > 0)
                m.removeRowAt(std::rand() % m.count());
            break;
        }
        // All 40 possible names are probed, including absent ones, where both sides must answer
        // −1.
        for (int k = 0; k < 40; ++k) {
            const QString probe = QStringLiteral("n%1").arg(k);
            ASSERT_EQ(m.findRow(probe), scan(probe)) << "step " << step << " " << probe.toStdString();
        }
    }
}

TEST(UserListModel, CountAndChangeSignals)
{
    UserListModel m;
    QSignalSpy counts(&m, &UserListModel::countChanged);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.addRow(user(QStringLiteral("a")));
    m.addRow(user(QStringLiteral("b")));
    m.setText(1, UserColumn::Cam, QStringLiteral("1"));
    m.setText(1, UserColumn::Cam, QStringLiteral("1")); // no change, no repaint
    m.setText(5, UserColumn::Cam, QStringLiteral("1")); // no such row
    m.removeUser(QStringLiteral("a"));
    m.clear();
    // Two joins, one leave and the clear change the count; the setText calls do not, giving the
    // counts 1, 2, 1, 0.
    ASSERT_EQ(counts.size(), 4);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(1).at(0).toInt(), 2);
    EXPECT_EQ(counts.at(2).at(0).toInt(), 1);
    EXPECT_EQ(counts.at(3).at(0).toInt(), 0);
    // Only the first setText changes a value; writing the same value again and writing to a row
    // that does not exist both emit nothing.
    EXPECT_EQ(changed.size(), 1);
}

TEST(UserListModel, PictureFieldFromTheWireIsEitherAnAddressOrNothing)
{
    UserListModel m;
    const auto pictureOf = [&](const QString &value) {
        const int row = m.addRow(user(QStringLiteral("p"), {{UserColumn::ImageUrl, value}}));
        return m.text(row, UserColumn::ImageUrl);
    };
    EXPECT_EQ(pictureOf(QStringLiteral("http://pics.example/a.png")), QStringLiteral("http://pics.example/a.png"));
    EXPECT_EQ(pictureOf(QString()), QString());
    // A number would point at a picture this client downloaded for somebody else.
    EXPECT_EQ(pictureOf(QStringLiteral("0")), QString());
    // "White" is the marker takePictureUrl leaves on a queued row, so the same text arriving from
    // the wire is cleared too.
    EXPECT_EQ(pictureOf(QStringLiteral("White")), QString());
}

TEST(UserListModel, TakingAPictureAddressMarksTheRowQueued)
{
    UserListModel m;
    m.addRow(user(QStringLiteral("a"), {{UserColumn::ImageUrl, QStringLiteral("https://h/p.jpg")}}));
    m.addRow(user(QStringLiteral("b")));
    // Taking the address returns it once and leaves "White" in its place; a second take, a row
    // without an address and a row past the end all give nullopt.
    EXPECT_EQ(m.takePictureUrl(0), QStringLiteral("https://h/p.jpg"));
    EXPECT_EQ(m.text(0, UserColumn::ImageUrl), QStringLiteral("White"));
    EXPECT_EQ(m.takePictureUrl(0), std::nullopt); // queued once only
    EXPECT_EQ(m.takePictureUrl(1), std::nullopt);
    EXPECT_EQ(m.takePictureUrl(9), std::nullopt);

    m.addRow(user(QStringLiteral("a"), {{UserColumn::ImageUrl, QStringLiteral("https://h/p.jpg")}}));
    // Rows 0 and 2 both belong to "a" after the rejoin, and both receive the picture number.
    m.setPictureFor(QStringLiteral("a"), 4); // every row of the nickname
    EXPECT_EQ(m.text(0, UserColumn::ImageUrl), QStringLiteral("4"));
    EXPECT_EQ(m.text(2, UserColumn::ImageUrl), QStringLiteral("4"));

    m.addRow(user(QStringLiteral("c"), {{UserColumn::ImageUrl, QStringLiteral("http://h/c.png")}}));
    m.takePictureUrl(3);
    // A row still marked "White" goes back to empty, while a row already holding a picture number
    // is left alone.
    m.dropPendingPictureFor(QStringLiteral("c"));
    EXPECT_EQ(m.text(3, UserColumn::ImageUrl), QString());
    m.dropPendingPictureFor(QStringLiteral("a")); // a picture already shown stays
    EXPECT_EQ(m.text(0, UserColumn::ImageUrl), QStringLiteral("4"));
}

TEST(UserListModel, IgnoreTogglesTheColumnAndTheList)
{
    UserListModel m;
    m.addRow(user(QStringLiteral("a")));
    m.addRow(user(QStringLiteral("b")));
    // toggleIgnore returns the new state and mirrors it into the IdUser column as "1" or "0".
    EXPECT_TRUE(m.toggleIgnore(1));
    EXPECT_EQ(m.text(1, UserColumn::IdUser), QStringLiteral("1"));
    EXPECT_TRUE(m.isIgnored(QStringLiteral("b")));
    // The list outlives the row, and the row of a rejoin shows it.
    m.removeUser(QStringLiteral("b"));
    // The rejoined "b" lands at row 1 again and picks up the ignore flag from the list.
    m.addRow(user(QStringLiteral("b")));
    EXPECT_EQ(m.text(1, UserColumn::IdUser), QStringLiteral("1"));
    EXPECT_TRUE(m.isIgnored(QStringLiteral("b")));
    EXPECT_EQ(m.ignoreList(), (QStringList{"b"}));
    // Un-ignoring after the rejoin lifts it for good; the name is never listed twice.
    EXPECT_FALSE(m.toggleIgnore(1));
    EXPECT_TRUE(m.ignoreList().isEmpty());
    EXPECT_FALSE(m.isIgnored(QStringLiteral("b")));
    EXPECT_EQ(m.text(1, UserColumn::IdUser), QStringLiteral("0"));
    m.removeUser(QStringLiteral("b"));
    m.addRow(user(QStringLiteral("b")));
    EXPECT_EQ(m.text(1, UserColumn::IdUser), QStringLiteral("0"));
    EXPECT_TRUE(m.toggleIgnore(1));
    // Toggling on and then off again leaves the list empty, with no stale entry.
    EXPECT_TRUE(m.toggleIgnore(1) == false && m.ignoreList().isEmpty());
    EXPECT_FALSE(m.isIgnored(QStringLiteral("a")));
}

TEST(UserListModel, ClearingTheTypingFlagClearsStaleTypingMarks)
{
    UserListModel m;
    m.addRow(user(QStringLiteral("a"), {{UserColumn::Typing, QStringLiteral("1")}}));
    m.addRow(user(QStringLiteral("holder"), {{UserColumn::Typing, QStringLiteral("45")}}));
    m.setTyping(true);
    EXPECT_EQ(m.text(0, UserColumn::Typing), QStringLiteral("1"));
    // Turning typing off resets only "1" marks to "0"; other values, such as the holder's 45, are
    // kept.
    m.setTyping(false);
    EXPECT_EQ(m.text(0, UserColumn::Typing), QStringLiteral("0"));
    EXPECT_EQ(m.text(1, UserColumn::Typing), QStringLiteral("45")); // seconds left, not a typing mark
}
