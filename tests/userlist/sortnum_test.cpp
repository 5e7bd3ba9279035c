#include "userfixtures.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

using namespace tarnelo::room;
using tarnelo::test::nicknames;
using tarnelo::test::user;

namespace {

struct Row {
    QString nick;
    QString mic;
};

void fill(UserListModel &m, const std::vector<Row> &rows)
{
    for (const Row &r : rows)
        m.addRow(user(r.nick, {{UserColumn::Mic, r.mic}}));
}

// The four passes as the ordering was first written: two passes of moves (copy inserted
// at the target, old row deleted), then exchanges from the end and from the start. Kept
// here as the reference for the queues the server actually produces.
std::vector<Row> fourPasses(std::vector<Row> list)
{
    const int n = static_cast<int>(list.size());
    const auto target = [](const Row &r) -> int {
        const int p = r.mic.toInt();
        return p == -1 ? 0 : (p == 0 ? -1 : p - 1);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (int i = n - 1; i >= 0; --i) {
            const int t = target(list[i]);
            if (t < 0 || t == i)
                continue;
            const Row copy = list[i];
            list.insert(list.begin() + t, copy);
            list.erase(list.begin() + (t <= i ? i + 1 : i));
        }
    for (int i = n - 1; i >= 0; --i)
        if (const int t = target(list[i]); t >= 0 && t != i)
            std::swap(list[i], list[t]);
    for (int i = 0; i < n; ++i)
        if (const int t = target(list[i]); t >= 0 && t != i)
            std::swap(list[i], list[t]);
    return list;
}

} // namespace

TEST(SortNum, HolderAndDuplexSpeakerComeFirstWhereverTheyWere)
{
    // Holder at row 3, duplex speaker at row 5, nobody else queued.
    UserListModel m;
    fill(m, {{"a", "0"}, {"b", "0"}, {"c", "0"}, {"H", "1"}, {"e", "0"}, {"D", "-1"}, {"g", "0"}});
    EXPECT_TRUE(m.SortNum());
    EXPECT_EQ(nicknames(m), (QStringList{"H", "D", "a", "b", "c", "e", "g"}));
    // And the same when the duplex speaker was above the holder.
    UserListModel m2;
    fill(m2, {{"D", "-1"}, {"a", "0"}, {"H", "1"}});
    m2.SortNum();
    EXPECT_EQ(nicknames(m2), (QStringList{"H", "D", "a"}));
}

TEST(SortNum, TargetsOfTheMicValues)
{
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("1")), 0);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("-1")), 0);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("2")), 1);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("17")), 16);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(UserListModel::micTarget(QStringLiteral("-4")), std::nullopt);
}

TEST(SortNum, QueueOrderedByPlaceOthersKeepTheirOrder)
{
    struct Case {
        const char *name;
        std::vector<Row> rows;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"nothing queued", {{"a", "0"}, {"b", "0"}}, {"a", "b"}},
        {"raised hand goes second", {{"a", "0"}, {"b", "0"}, {"q", "2"}, {"h", "1"}}, {"h", "q", "a", "b"}},
        {"full queue reversed",
         {{"q4", "4"}, {"q3", "3"}, {"x", "0"}, {"q2", "2"}, {"h", "1"}},
         {"h", "q2", "q3", "q4", "x"}},
        {"duplex mode with a queue: holder, duplex, hands",
         {{"q3", "3"}, {"a", "0"}, {"d", "-1"}, {"q2", "2"}, {"h", "1"}},
         {"h", "d", "q2", "q3", "a"}},
        {"hands waiting while the microphone is free keep the first row free",
         {{"q3", "3"}, {"a", "0"}, {"q2", "2"}, {"b", "0"}},
         {"a", "q2", "q3", "b"}},
        {"a place beyond the last row ends the list", {{"q9", "9"}, {"a", "0"}, {"b", "0"}}, {"a", "b", "q9"}},
        {"places beyond the end keep their order", {{"q7", "7"}, {"q5", "5"}, {"a", "0"}}, {"a", "q5", "q7"}},
        {"everyone queued without a holder", {{"q3", "3"}, {"q2", "2"}}, {"q2", "q3"}},
        {"values that are no place stay with the others",
         {{"a", "x"}, {"b", ""}, {"q", "2"}, {"c", "-3"}},
         {"a", "q", "b", "c"}},
        {"two rows claiming one place keep their order", {{"a", "2"}, {"b", "0"}, {"c", "2"}}, {"b", "a", "c"}},
    };
    for (const Case &c : cases) {
        UserListModel m;
        fill(m, c.rows);
        m.SortNum();
        EXPECT_EQ(nicknames(m), c.expected) << c.name;
    }
}

TEST(SortNum, PutsEveryQueuedUserAtHisPlaceWhereTheFourPassesDo)
{
    // Queues as the server keeps them: a holder (or none), places 2…k. On those the
    // four passes usually put every queued user at index place − 1; on long queues they
    // sometimes stop short. The ordering must agree wherever they succeed and must
    // always succeed itself. Users who wait for nothing may be in any order.
    std::mt19937 rng(11);
    int referenceIncomplete = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int n = 1 + static_cast<int>(rng() % 40);
        std::vector<Row> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back({QStringLiteral("u%1").arg(i), QStringLiteral("0")});
        std::vector<int> spots(static_cast<size_t>(n));
        std::iota(spots.begin(), spots.end(), 0);
        std::shuffle(spots.begin(), spots.end(), rng);
        const bool holder = rng() % 4 != 0;
        const int queued = static_cast<int>(rng() % static_cast<unsigned>(holder ? n + 1 : n));
        for (int k = 0; k < queued; ++k)
            rows[static_cast<size_t>(spots[static_cast<size_t>(k)])].mic = QString::number(holder ? k + 1 : k + 2);

        const auto atPlace = [](const QString &mic, int row) {
            return mic == u"0" || UserListModel::micTarget(mic) == row;
        };
        const std::vector<Row> reference = fourPasses(rows);
        bool referenceComplete = true;
        for (int r = 0; r < n; ++r)
            referenceComplete = referenceComplete && atPlace(reference[static_cast<size_t>(r)].mic, r);
        referenceIncomplete += referenceComplete ? 0 : 1;

        UserListModel m;
        fill(m, rows);
        m.SortNum();
        ASSERT_EQ(m.count(), n);
        for (int r = 0; r < n; ++r) {
            const QString mic = m.text(r, UserColumn::Mic);
            ASSERT_TRUE(atPlace(mic, r)) << "trial " << trial << " row " << r << " mic " << mic.toStdString();
            if (referenceComplete && mic != u"0") {
                ASSERT_EQ(m.text(r, UserColumn::Nickname), reference[static_cast<size_t>(r)].nick)
                    << "trial " << trial << " row " << r;
            }
        }
        QStringList sortedNames = nicknames(m), referenceNames;
        for (const Row &r : reference)
            referenceNames.append(r.nick);
        sortedNames.sort();
        referenceNames.sort();
        ASSERT_EQ(sortedNames, referenceNames);
    }
    // The comparison above must have had cases where the passes got it right.
    EXPECT_GT(4000 - referenceIncomplete, 1000);
}

TEST(SortNum, HolderStaysFirstBesideADuplexSpeakerWhereverTheyStart)
{
    // The four passes leave the duplex speaker in front in some of these layouts.
    for (int n = 2; n < 9; ++n)
        for (int h = 0; h < n; ++h)
            for (int d = 0; d < n; ++d) {
                if (h == d)
                    continue;
                std::vector<Row> rows;
                for (int i = 0; i < n; ++i)
                    rows.push_back({QStringLiteral("u%1").arg(i), QStringLiteral("0")});
                rows[static_cast<size_t>(h)] = {QStringLiteral("H"), QStringLiteral("1")};
                rows[static_cast<size_t>(d)] = {QStringLiteral("D"), QStringLiteral("-1")};
                UserListModel m;
                fill(m, rows);
                m.SortNum();
                ASSERT_EQ(m.text(0, UserColumn::Nickname), QStringLiteral("H")) << n << " " << h << " " << d;
                ASSERT_EQ(m.text(1, UserColumn::Nickname), QStringLiteral("D")) << n << " " << h << " " << d;
            }
}

TEST(SortNum, SelectionAndPersistentIndexesFollowTheirRows)
{
    UserListModel m;
    fill(m, {{"a", "0"}, {"b", "0"}, {"q", "2"}, {"h", "1"}});
    QItemSelectionModel selection(&m);
    selection.select(m.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QPersistentModelIndex q(m.index(2, col(UserColumn::Mic)));
    ASSERT_TRUE(m.SortNum());
    const QModelIndexList rows = selection.selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(m.text(rows.first().row(), UserColumn::Nickname), QStringLiteral("b"));
    EXPECT_EQ(q.row(), 1);
    EXPECT_EQ(q.column(), col(UserColumn::Mic));
    // Ordering an ordered list changes nothing.
    EXPECT_FALSE(m.SortNum());
    // Lookups answer from the new order.
    EXPECT_EQ(m.findRow(QStringLiteral("h")), 0);
    EXPECT_EQ(m.findRow(QStringLiteral("b")), 3);
}
