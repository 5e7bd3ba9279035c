// The picker as the room window opens it: the emoticon button, picks into the
// composer, the recent page, closing and the room's group switches.

#include <gtest/gtest.h>

#include "app/clientapp.h"
#include "dispatch/clientsession.h"
#include "room/chatformat.h"
#include "room/chatsidepanel.h"
#include "room/composerbar.h"
#include "room/emoticons.h"
#include "room/emoticonwindow.h"
#include "room/roomsettings.h"
#include "room/roomwindow.h"
#include "session/keystore.h"
#include "session/usersettings.h"
#include "clientprogram.h"
#include "testenv.h"

#include "room/emoticonpicker.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

using namespace tarnelo;
using room::TfrmEmoticons;

namespace {

struct Program : test::ClientProgram {
    // The language code is handed to ClientProgram; the room window is shown and events run so its
    // widgets exist, are laid out and can take focus before any test clicks.
    explicit Program(const QString &lang = QStringLiteral("2")) : ClientProgram(lang)
    {
        room().show();
        QApplication::processEvents();
    }
    ~Program() { room().hide(); }
    QLineEdit *composer() { return room().chatSide->txtMessage; }
    TfrmEmoticons *open()
    {
        room().chatSide->btnSml->click();
        QApplication::processEvents();
        // Clicking the emoticon button opens the picker; it is fetched from the composer, which
        // holds it.
        return app->composer()->emoticons();
    }
    void setGroups(const std::array<const char *, 5> &groups)
    {
        // Writes the five group switches to session settings lines kEmoticonGroup1 to
        // kEmoticonGroup1 + 4; the picker reads them when it opens.
        for (int g = 0; g < 5; ++g)
            app->session()->settings().store(room::kEmoticonGroup1 + g, QString::fromLatin1(groups[g]));
    }
};

TEST(EmoticonPicker, PicksAppendTheirCodesAndFillTheRecentPage)
{
    Program program;
    // Text already in the composer shows that picks are added after it.
    program.composer()->setText(QStringLiteral("hi "));
    TfrmEmoticons *picker = program.open();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->size(), QSize(room::kPickerWidth, room::kPickerHeight));
    EXPECT_EQ(picker->currentPage(), 0);

    // Each click adds ":23." and takes the next recent cell, so cells 1 to 3 hold I23.
    for (int i = 0; i < 3; ++i)
        picker->cell(23)->click();
    EXPECT_EQ(program.composer()->text(), QStringLiteral("hi :23.:23.:23."));
    EXPECT_TRUE(picker->isVisible()); // the picker stays open while picking from a page
    for (int cell = 1; cell <= 3; ++cell)
        EXPECT_EQ(picker->recentCell(cell)->property("hint").toString(), QStringLiteral("I23")) << cell;
    EXPECT_TRUE(picker->recentCell(4)->property("hint").toString().isEmpty());

    // A picture of the fourth page.
    picker->pageTab(3)->click();
    EXPECT_EQ(picker->currentPage(), 3);
    picker->cell(150)->click();
    EXPECT_TRUE(program.composer()->text().endsWith(QStringLiteral(":150.")));
    // cell(n) finds a picture on any page. Trace: 150 took cell 4, so pictures 1 to 5 fill cells 5
    // to 8, then cell 1, leaving cell 2 next.
    for (int n = 1; n <= 5; ++n)
        picker->cell(n)->click(); // cells 5 … 8, then 1
    EXPECT_EQ(picker->recentCell(1)->property("hint").toString(), QStringLiteral("I5"));
    EXPECT_EQ(picker->recentCell(4)->property("hint").toString(), QStringLiteral("I150"));
    EXPECT_EQ(picker->recent().next(), 2);
}

TEST(EmoticonPicker, ARecentPickClosesThePickerAndTheRecentPicksOutliveIt)
{
    Program program;
    // QPointer turns null once the picker is deleted, which is how its release is observed below.
    QPointer<TfrmEmoticons> picker = program.open();
    picker->cell(7)->click();
    picker->cell(42)->click();
    program.composer()->clear();

    // sImage1 switches to the recent page.
    picker->sImage1->click();
    EXPECT_EQ(picker->currentPage(), TfrmEmoticons::kRecentPage);
    picker->recentCell(3)->click(); // empty: nothing happens
    EXPECT_TRUE(program.composer()->text().isEmpty());
    EXPECT_TRUE(picker->isVisible());
    // Cell 2 holds 42, so ":42." goes into the emptied composer.
    picker->recentCell(2)->click();
    EXPECT_EQ(program.composer()->text(), QStringLiteral(":42."));
    ASSERT_TRUE(test::waitUntil([&] { return picker.isNull(); })); // closed and released
    EXPECT_EQ(program.room().focusWidget(), program.composer());   // typing goes on in the composer

    // Written on closing, read back by the next picker.
    KeyStore store(settingsKeyPath());
    // S3 is still empty after two picks, so the next cell stored as SS is 3.
    EXPECT_EQ(store.value(QStringLiteral("S1")), QStringLiteral("I7"));
    EXPECT_EQ(store.value(QStringLiteral("S2")), QStringLiteral("I42"));
    EXPECT_EQ(store.value(QStringLiteral("SS")), QStringLiteral("3"));
    TfrmEmoticons *next = program.open();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->recentCell(1)->property("hint").toString(), QStringLiteral("I7"));
    EXPECT_EQ(next->currentPage(), 0); // a new picker opens on the first page again
    next->close();
}

TEST(EmoticonPicker, TabAndSpacePickWithoutAMouseAndEscapeCloses)
{
    Program program;
    QPointer<TfrmEmoticons> picker = program.open();
    ASSERT_TRUE(picker);
    // Tab from wherever the keyboard is in the picker reaches a picture of the page.
    QWidget *start = QApplication::focusWidget() && picker->isAncestorOf(QApplication::focusWidget())
                         ? QApplication::focusWidget()
                         : picker.data();
    QTest::keyClick(start, Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    // Tab is pressed at most 20 times until focus lands on a widget whose name reads as a picture
    // cell, so a focus chain without cells fails instead of looping.
    for (int i = 0; i < 20 && focused && !room::pictureOfCell(focused->objectName()); ++i) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    ASSERT_NE(focused, nullptr);
    ASSERT_TRUE(room::pictureOfCell(focused->objectName())) << focused->objectName().toStdString();
    ASSERT_TRUE(picker->isAncestorOf(focused));
    const QString before = program.composer()->text();
    // Space presses the focused cell, which appends its code ending in '.'.
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_NE(program.composer()->text(), before);
    EXPECT_TRUE(program.composer()->text().endsWith(QLatin1Char('.')));
    // Escape closes the picker.
    if (picker) {
        QTest::keyClick(picker->focusWidget() ? picker->focusWidget() : picker.data(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return picker.isNull() || !picker->isVisible(); }));
    }
}

TEST(EmoticonPicker, TheArrowsWalkTheGridAsItIsDrawn)
{
    // Language code "1" is the right-to-left case, where the forward key is Left.
    for (const char *code : {"2", "1"}) {
        SCOPED_TRACE(code);
        const bool rtl = QLatin1String(code) == QLatin1String("1");
        Program program{QString::fromLatin1(code)};
        QPointer<TfrmEmoticons> picker = program.open();
        ASSERT_TRUE(picker);
        auto *area = picker->page(picker->currentPage());
        ASSERT_TRUE(area);
        // findChildren returns the cells in creation order, row by row, so index i +
        // kPickerColumns is the cell just below i.
        const QList<QToolButton *> cells = area->widget()->findChildren<QToolButton *>();
        ASSERT_GT(cells.size(), 2 * room::kPickerColumns);
        // Made row by row, left to right as the design reads.
        const auto cell = [&](int i) { return cells.at(i); };
        QToolButton *first = cells.constFirst();
        first->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), first);
        const Qt::Key forward = rtl ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key back = rtl ? Qt::Key_Right : Qt::Key_Left;
        // At the first cell, back and Up stay put rather than wrapping.
        QTest::keyClick(first, back); // the edge: stays
        EXPECT_EQ(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), first);
        // Trace: forward to cell 1, Down to 1 + columns, back to columns, Up to 0, ending where it
        // started.
        QTest::keyClick(first, forward);
        EXPECT_EQ(QApplication::focusWidget(), cell(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), cell(1 + room::kPickerColumns));
        QTest::keyClick(QApplication::focusWidget(), back);
        EXPECT_EQ(QApplication::focusWidget(), cell(room::kPickerColumns));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), first);
        picker->close();
    }
}

TEST(EmoticonPicker, LosingTheFocusClosesIt)
{
    Program program;
    QPointer<TfrmEmoticons> picker = program.open();
    ASSERT_TRUE(picker);
    // The deactivation is sent directly, so no real window-manager focus change is needed.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(picker, &deactivate);
    ASSERT_TRUE(test::waitUntil([&] { return picker.isNull(); }));
}

TEST(EmoticonPicker, PageTabsFollowTheRoomsGroupSwitches)
{
    Program program;
    program.setGroups({"0", "1", "1", "1", "1"});
    TfrmEmoticons *picker = program.open();
    // isVisibleTo(picker) judges a tab against the picker itself, regardless of what is on screen.
    EXPECT_FALSE(picker->pageTab(0)->isVisibleTo(picker));
    EXPECT_TRUE(picker->pageTab(1)->isVisibleTo(picker));
    // Group 1 off hides tab 0, so the picker opens on tab 1.
    EXPECT_EQ(picker->currentPage(), 1); // opens on its first visible tab
    picker->close();
    QApplication::processEvents();

    // Groups 1 to 4 off: no page tab and no page, whatever group 5 says.
    for (const auto &groups :
         {std::array<const char *, 5>{"0", "0", "0", "0", "0"}, std::array<const char *, 5>{"0", "0", "0", "0", "1"}}) {
        program.setGroups(groups);
        picker = program.open();
        for (int page = 0; page < 4; ++page)
            EXPECT_FALSE(picker->pageTab(page)->isVisibleTo(picker)) << page;
        // There is no tab for group 5 at all.
        EXPECT_EQ(picker->pageTab(4), nullptr);
        EXPECT_EQ(picker->currentPage(), -1); // no page selected
        // With no page shown, the recent page's button still stays.
        EXPECT_TRUE(picker->sImage1->isVisibleTo(picker));
        picker->close();
        QApplication::processEvents();
    }
}

TEST(EmoticonPicker, ACodeTypedByHandShowsThePicturePicked)
{
    Program program;
    TfrmEmoticons *picker = program.open();
    const chat::ChatPaths paths = chat::ChatPaths::fromAssetRoot();
    static const QRegularExpression src(QStringLiteral("src=\"([^\"]+)\""));
    // The samples include both sides of the page breaks (48/49, 148/149) and the last picture.
    for (int n : {1, 23, 48, 49, 80, 148, 149, 192}) {
        const QString html = chat::SmlAll(QStringLiteral("x ") + room::pickCode(n), paths);
        const QRegularExpressionMatch match = src.match(html);
        ASSERT_TRUE(match.hasMatch()) << n;
        // canonicalFilePath resolves both paths to the same form and is empty for a file that does
        // not exist, hence the isEmpty check so two missing files cannot compare equal.
        const QString shown = QFileInfo(QUrl(match.captured(1)).toLocalFile()).canonicalFilePath();
        const QString picked = QFileInfo(picker->cell(n)->property("file").toString()).canonicalFilePath();
        EXPECT_FALSE(picked.isEmpty()) << n;
        EXPECT_EQ(shown, picked) << n;
    }
    picker->close();
}

TEST(EmoticonPicker, EveryPageShowsItsFortyEightPicturesAtOnce)
{
    Program program;
    TfrmEmoticons *picker = program.open();
    for (int page = 0; page < 4; ++page) {
        picker->pageTab(page)->click();
        QApplication::processEvents();
        // The whole page in view: nothing to scroll.
        EXPECT_EQ(picker->page(page)->verticalScrollBar()->maximum(), 0) << page;
        // The page's first and last picture: page 2 gives 97 and 144.
        for (const int n : {page * 48 + 1, page * 48 + 48}) {
            QToolButton *cell = picker->cell(n);
            ASSERT_NE(cell, nullptr) << n;
            EXPECT_TRUE(cell->isVisibleTo(picker)) << n;
            EXPECT_TRUE(picker->page(page)->isAncestorOf(cell)) << n;
        }
    }
    // There is no cell past the last page's 192.
    EXPECT_EQ(picker->cell(193), nullptr);
    picker->close();
}

} // namespace
