// The language rows of the windows: both tables name the same controls except where
// the tables are known to differ, and the duration lists hold their eight entries.

#include <gtest/gtest.h>

#include "room/roomlanguagerows.h"
#include "session/windowrows.h"

#include <QSet>

using namespace tarnelo::lang;

namespace {

// Builds the key "window/control/property/index", with the property written as its enum's integer.
// For example, a row of control edtP2, property 1, index 0 in window W gives "W/edtP2/1/0", which
// is the form the exception lists take once the window name is put in front.
QString key(const Row &row)
{
    return row.window + QLatin1Char('/') + row.control + QLatin1Char('/') + QString::number(int(row.property)) +
           QLatin1Char('/') + QString::number(row.index);
}

// Keys keep the rows' order and any repeats, so the comparison at the end checks the order as well
// as the set, and a control set twice counts twice.
QStringList keys(const QList<Row> &rows)
{
    QStringList list;
    for (const Row &row : rows)
        list.append(key(row));
    return list;
}

TEST(WindowRows, BothTablesNameTheSameControlsSaveTheKnownDifferences)
{
    // The arabicOnly and englishOnly entries leave out the window name; the loop adds the window
    // name of the first Arabic row.
    struct Case {
        const char *name;
        WindowRows rows;
        QStringList arabicOnly, englishOnly; // "control/property/index"
    };
    const Case cases[] = {
        {"account editor", accountEditorRows(), {}, {}},
        {"broadcast", broadcastDialogRows(), {}, {}},
        {"password", passwordDialogRows(), {}, {}},
        {"profile", profileWindowRows(), {"edtP2/1/0"}, {"SetEdtP9/1/0"}},
        {"admin panel",
         adminPanelRows(),
         {"Label35/0/0", "Label8/0/0", "BtnTL7/0/0"},
         {"btnBK2/0/0", "CF4/0/0", "BanMachine1/0/0"}},
        {"mute", muteDialogRows(), {}, {}},
        {"ban", banDialogRows(), {}, {}},
        {"received vote", receivedVoteDialogRows(), {}, {}},
        {"vote request", voteRequestDialogRows(), {}, {}},
        {"own webcam", ownWebcamWindowRows(), {"chkAALL/0/0"}, {}}, // set twice in Arabic
        {"about", aboutWindowRows(), {}, {}},
        {"picker", emoticonPickerRows(), {}, {}},
        {"room", roomWindowRows(), {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList arabic = keys(c.rows.arabic), english = keys(c.rows.english);
        // Checked before first() is taken, because an empty table has no window to read.
        ASSERT_FALSE(arabic.isEmpty());
        const QString window = c.rows.arabic.first().window;
        // Every row in either table must name the same window. Every row must carry text, except
        // rows of the Dynamic property, which may be empty.
        for (const Row &row : c.rows.arabic + c.rows.english) {
            EXPECT_EQ(row.window, window);
            EXPECT_FALSE(row.text.isEmpty() && row.property != Property::Dynamic) << key(row).toStdString();
        }
        // removeOne takes out only the first match and fails if there is none. A listed difference
        // that has gone stale therefore fails the test, and a control set twice keeps one copy to
        // match the other language.
        for (const QString &only : c.arabicOnly)
            EXPECT_TRUE(arabic.removeOne(window + QLatin1Char('/') + only)) << only.toStdString();
        for (const QString &only : c.englishOnly)
            EXPECT_TRUE(english.removeOne(window + QLatin1Char('/') + only)) << only.toStdString();
        EXPECT_EQ(arabic, english); // the same controls in the same order
    }
}

TEST(WindowRows, TheTwelveWindowsInTableOrder)
{
    // Twelve names with the login window first, TfrmMain fifth and the own webcam window last;
    // building a set at the end catches any name listed twice.
    const QStringList order = tableWindowOrder();
    ASSERT_EQ(order.size(), 12);
    EXPECT_EQ(order.first(), QStringLiteral("TfrmLogin"));
    EXPECT_EQ(order.indexOf(QStringLiteral("TfrmMain")), 4);
    EXPECT_EQ(order.last(), kOwnWebcamWindow);
    EXPECT_EQ(QSet<QString>(order.cbegin(), order.cend()).size(), 12);
}

TEST(WindowRows, DurationListsHoldTheirEightEntries)
{
    // The strings are compared exactly: some Arabic entries have no space between the number and
    // the word, while the English entries do.
    EXPECT_EQ(
        durationItems(true),
        (QStringList{QStringLiteral("15دقيقة"), QStringLiteral("ساعة"), QStringLiteral("6ساعات"), QStringLiteral("يوم"),
                     QStringLiteral("اسبوع"), QStringLiteral("شهر"), QStringLiteral("سنة"), QStringLiteral("دائم")}));
    EXPECT_EQ(durationItems(false),
              (QStringList{QStringLiteral("15 minutes"), QStringLiteral("1 hour"), QStringLiteral("6 hours"),
                           QStringLiteral("1 day"), QStringLiteral("1 week"), QStringLiteral("1 month"),
                           QStringLiteral("1 year"), QStringLiteral("Forever")}));
    // Between its two tables, each of the mute and ban dialogs must hold exactly two Items rows.
    // Each row's text is its entries split on newlines, and they must match the duration list of
    // that table's language.
    for (const WindowRows &rows : {muteDialogRows(), banDialogRows()}) {
        int lists = 0;
        for (const Row &row : rows.arabic) {
            if (row.property == Property::Items) {
                ++lists;
                EXPECT_EQ(row.text.split(QLatin1Char('\n')), durationItems(true));
            }
        }
        for (const Row &row : rows.english) {
            if (row.property == Property::Items) {
                ++lists;
                EXPECT_EQ(row.text.split(QLatin1Char('\n')), durationItems(false));
            }
        }
        EXPECT_EQ(lists, 2);
    }
}

} // namespace
