/*
 * Checks AccountList and its file storage. save adds a new name, changes the row that has the same
 * name, and ignores an empty name; remove returns how many rows it dropped. saveAccounts and
 * loadAccounts must carry awkward text through a file that only its owner can read or write,
 * leaving no other file in the folder. loadAccounts must give nothing for a missing file or for
 * one whose content has the wrong shape.
 */
#include "session/accounts.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// Fills the five fields in order; only the name and the type change from call to call.
RememberedAccount account(const char *name, const char *type = "1")
{
    return {QString::fromUtf8(name), QStringLiteral("rp"), QStringLiteral("np"), QString::fromUtf8(type),
            QStringLiteral("7")};
}

TEST(Accounts, SaveChangesOrAddsAndIgnoresEmptyNames)
{
    AccountList list;
    // An empty name is ignored and adds no row, so only Ali and Sara are counted further down.
    EXPECT_EQ(list.save(account("")), AccountList::SaveResult::Ignored);
    EXPECT_EQ(list.save(account("Ali")), AccountList::SaveResult::Added);
    EXPECT_EQ(list.save(account("Sara")), AccountList::SaveResult::Added);
    // The same name with a new type changes Ali's row in place: it stays at index 0 and now holds
    // type "3".
    EXPECT_EQ(list.save(account("Ali", "3")), AccountList::SaveResult::Changed);
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[0].type, QStringLiteral("3"));
    EXPECT_EQ(list.remove(QStringLiteral("Nobody")), 0);
    // Appending directly skips save's name check and makes a duplicate; remove drops every row
    // with that name and reports 2.
    list.rows.append(account("Ali"));
    EXPECT_EQ(list.remove(QStringLiteral("Ali")), 2);
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0].name, QStringLiteral("Sara"));
}

TEST(Accounts, FileRoundTripIsPrivateAndAtomic)
{
    test::IsolatedHome home;
    const QString path = QDir(home.dataDir()).filePath(QStringLiteral("tarnelo/nicks.dat"));
    AccountList list;
    // The second row holds a tab, a quote, a semicolon, a newline and an empty field; the round
    // trip must keep all of them.
    list.rows = {
        account("علي", "2"),
        {QStringLiteral("Tab\tName"), QStringLiteral("p\"w;\n"), QString(), QStringLiteral("3"), QStringLiteral("44")}};
    ASSERT_TRUE(saveAccounts(list, path));
    const auto loaded = loadAccounts(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->rows, list.rows);
    // Only the group and other read and write bits are masked, and none of them may be set.
    const QFileDevice::Permissions permissions = QFile(path).permissions();
    EXPECT_EQ(permissions &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // Only the file itself is left behind.
    EXPECT_EQ(QDir(QDir(home.dataDir()).filePath(QStringLiteral("tarnelo"))).entryList(QDir::Files),
              QStringList{QStringLiteral("nicks.dat")});
}

TEST(Accounts, UnreadableFilesLeaveTheListAlone)
{
    test::IsolatedHome home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("nicks.dat"));
    EXPECT_FALSE(loadAccounts(path)); // missing
    // Four bad contents: text that is not JSON, a wrong format tag, the right tag with a two-field
    // entry, and the right tag with five numbers in place of strings.
    for (const QByteArray &junk : {QByteArray("not json"), QByteArray("{\"format\":\"other\"}"),
                                   QByteArray("{\"format\":\"tarnelo-accounts\",\"accounts\":[[\"a\",\"b\"]]}"),
                                   QByteArray("{\"format\":\"tarnelo-accounts\",\"accounts\":[[1,2,3,4,5]]}")}) {
        QFile file(path);
        // Truncate makes each case replace the previous content completely.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(junk);
        file.close();
        EXPECT_FALSE(loadAccounts(path)) << junk.toStdString();
    }
}

} // namespace
