/*
 * Tests the login window by building a Window fixture for each case and driving it with rank and
 * icon choices, clicks and key presses. The fixture points the accounts file into an isolated home
 * and replaces sound, message boxes, URL opening and ending with recorders, so tests read side
 * effects from lists and counters. Heights, tops and widths are pinned per rank in tables, so any
 * layout change in the form must be matched here. The language tests apply the tables through
 * WindowTexts and the lang functions, then check texts, accessible names and right-to-left
 * mirroring.
 */
#include "session/deployment.h"
#include "session/languagetables.h"
#include "session/loginwindow.h"
#include "session/windowtexts.h"

#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

// A login window with its outside world recorded.
struct Window {
    Window()
    {
        // The accounts file sits inside the per-test home, so saves and deletes in
        // RememberedAccounts start from no file and leave nothing behind.
        login.setAccountsPath(QDir(home.dataDir()).filePath(QStringLiteral("nicks.dat")));
        // "2" gives English texts; tests that expect Arabic set "1" themselves first.
        login.Lang = QStringLiteral("2");
        // Each hook appends to a list instead of playing, showing or opening anything, so tests
        // can compare the lists exactly.
        login.setSoundPlayer([this](const QString &file) { sounds << file; });
        login.setMessageBox([this](const QString &text) { messages << text; });
        login.setUrlOpener([this](const QString &url) { opened << url; });
        // Counted so ErrorPanelButtons can tell the end action apart from the ordinary close.
        login.setEndAction([this] { ++ends; });
        // Refused names must leave this at 0 and an accepted name must raise it to exactly 1.
        QObject::connect(&login, &TfrmLogin::loginRequested, [this] { ++logins; });
    }
    test::IsolatedHome home;
    Deployment deployment;
    // Declared after home and deployment because members are built in declaration order, so
    // deployment exists when the window takes it.
    TfrmLogin login{deployment};
    QStringList sounds, messages, opened;
    int ends = 0;
    int logins = 0;
};

TEST(LoginWindow, RankLayouts)
{
    Window w;
    w.login.show();
    // Expected window height, which password boxes show with their tops, and whether the
    // buy-nickname button shows, per rank.
    struct Case {
        TfrmLogin::Rank rank;
        int height;
        bool roomPass;
        int roomTop;
        bool namePass;
        int nameTop;
        bool buy;
    } cases[] = {
        {TfrmLogin::Rank::Guest, 240, false, 0, false, 0, false},
        {TfrmLogin::Rank::Member, 248, true, 161, false, 0, false},
        {TfrmLogin::Rank::Registered, 277, true, 191, true, 161, true},
    };
    // Width stays 358 for every rank, and the grabbed pixel at (4, 150) checks that the F4F4F4
    // background is painted behind the fields.
    for (const Case &c : cases) {
        w.login.selectRank(c.rank);
        EXPECT_EQ(w.login.height(), c.height);
        EXPECT_EQ(w.login.width(), 358);
        EXPECT_EQ(w.login.grab().toImage().pixelColor(4, 150), QColor(0xF4, 0xF4, 0xF4));
        EXPECT_EQ(w.login.edtPass->isVisible(), c.roomPass);
        EXPECT_EQ(w.login.edtPass2->isVisible(), c.namePass);
        EXPECT_EQ(w.login.btnBuyNick->isVisible(), c.buy);
        if (c.roomPass) {
            EXPECT_EQ(w.login.edtPass->y(), c.roomTop);
        }
        if (c.namePass) {
            EXPECT_EQ(w.login.edtPass2->y(), c.nameTop);
        }
        // Exactly one rank picture is checked, and it is the one at the rank's numeric value,
        // which relies on Guest, Member and Registered being 0, 1 and 2.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.login.rankPictures[i]->isChecked(), int(c.rank) == i);
    }
    // Clicking a rank label selects it too.
    QTest::mouseClick(w.login.Label2, Qt::LeftButton);
    // Label2 is the Member label, so clicking it changes the rank left by the loop from Registered
    // to Member.
    EXPECT_EQ(w.login.rank(), TfrmLogin::Rank::Member);
}

// The text stays in a hidden box, but loginFields leaves out every password that the current rank
// does not show.
TEST(LoginWindow, PasswordsGoOutOnlyForTheirRank)
{
    Window w;
    w.login.edtName->setText(QStringLiteral("Ali"));
    w.login.edtPass->setText(QStringLiteral("room"));
    w.login.edtPass2->setText(QStringLiteral("name"));
    w.login.EDRoom->setText(QStringLiteral("7"));
    // Guest sends neither password, Member sends the room one only, and Registered sends both,
    // while the room number goes out for every rank.
    w.login.selectRank(TfrmLogin::Rank::Guest);
    EXPECT_TRUE(w.login.loginFields().roomPassword.isEmpty());
    EXPECT_TRUE(w.login.loginFields().namePassword.isEmpty());
    w.login.selectRank(TfrmLogin::Rank::Member);
    EXPECT_EQ(w.login.loginFields().roomPassword, QStringLiteral("room"));
    EXPECT_TRUE(w.login.loginFields().namePassword.isEmpty());
    w.login.selectRank(TfrmLogin::Rank::Registered);
    EXPECT_EQ(w.login.loginFields().namePassword, QStringLiteral("name"));
    EXPECT_EQ(w.login.loginFields().room, QStringLiteral("7"));
}

// Stepping wraps around: next from 44 gives 0 and previous from 0 gives 44, which fits the 45 grid
// cells checked at the end.
TEST(LoginWindow, IconsStepAndTheGridOpensBelowTheInputs)
{
    Window w;
    w.login.show();
    w.login.selectIcon(44);
    w.login.btnNextIcon->click();
    EXPECT_EQ(w.login.icon(), 0);
    w.login.btnPrevIcon->click();
    EXPECT_EQ(w.login.icon(), 44);

    // Expected grid top, grid height and window height once the grid closes again, for each rank.
    struct Case {
        TfrmLogin::Rank rank;
        int top, height, restored;
    } cases[] = {{TfrmLogin::Rank::Guest, 195, 123, 240},
                 {TfrmLogin::Rank::Member, 203, 115, 248},
                 {TfrmLogin::Rank::Registered, 233, 90, 277}};
    // The grid always opens the window to 368 and fills the space below the inputs, e.g. Guest 195
    // + 123 = 318 and Registered 233 + 90 = 323, and the restored heights match RankLayouts.
    for (const Case &c : cases) {
        w.login.selectRank(c.rank);
        QTest::mouseClick(w.login.imgIcon, Qt::LeftButton);
        EXPECT_TRUE(w.login.isIconGridShown());
        EXPECT_EQ(w.login.height(), 368);
        EXPECT_EQ(w.login.pnlIcons->y(), c.top);
        EXPECT_EQ(w.login.pnlIcons->height(), c.height);
        EXPECT_TRUE(w.login.pnlIcons->isVisible());
        EXPECT_GE(w.login.btnLogin->y(), c.top + c.height); // buttons below the grid
        // Picking a cell selects that icon and closes the grid in the same click.
        w.login.iconCells[17]->click();
        EXPECT_EQ(w.login.icon(), 17);
        EXPECT_FALSE(w.login.isIconGridShown());
        EXPECT_FALSE(w.login.pnlIcons->isVisible());
        EXPECT_EQ(w.login.height(), c.restored);
    }
    EXPECT_EQ(w.login.iconCells.size(), 45);
}

// A leading space is refused with the not-allowed message, no loginRequested signal, one error
// sound and a panel 143 tall at x 7 with its Ok button.
TEST(LoginWindow, RefusedNamesShowTheErrorPanelAndShake)
{
    Window w;
    w.login.show();
    w.login.edtName->setText(QStringLiteral(" Ali"));
    const int left = w.login.x();
    w.login.btnLogin->click();
    EXPECT_EQ(w.logins, 0);
    EXPECT_TRUE(w.login.PnlError->isVisible());
    EXPECT_EQ(w.login.lblError->text(), QStringLiteral("Error"));
    EXPECT_EQ(w.login.lblError2->text(), QStringLiteral("There are characters that are not allowed"));
    EXPECT_EQ(w.sounds, QStringList{QStringLiteral("error.wav")});
    EXPECT_EQ(w.login.PnlError->x(), 7);
    EXPECT_EQ(w.login.PnlError->height(), 143);
    EXPECT_TRUE(w.login.btnOk->isVisibleTo(w.login.PnlError));
    // FL keeps the window's left edge from before the shake so it can return there.
    EXPECT_EQ(w.login.FL, left);
    QList<int> positions;
    // Samples x on every poll until the shake timer stops, to prove it moved 4 pixels each way and
    // came back to the start.
    ASSERT_TRUE(test::waitUntil([&] {
        positions << w.login.x();
        return !w.login.tmrShake.isActive();
    }));
    EXPECT_TRUE(positions.contains(left + 4));
    EXPECT_TRUE(positions.contains(left - 4));
    EXPECT_EQ(w.login.x(), left);
    // IntTmr is back at 20 after the shake, and the login button is usable again.
    EXPECT_EQ(w.login.IntTmr, 20);
    EXPECT_TRUE(w.login.btnLogin->isEnabled());
    w.login.btnOk->click();
    EXPECT_FALSE(w.login.PnlError->isVisible());

    // A one-letter name in Arabic gives the too-short message, calling the click handler directly.
    w.login.Lang = QStringLiteral("1");
    w.login.edtName->setText(QStringLiteral("A"));
    w.login.btnLoginClick();
    EXPECT_EQ(w.login.lblError2->text(), QStringLiteral("اسم المستخدم يجب ان يكون حرفين او اكثر"));
}

// The quote and the semicolon each become '?', the signal goes out once, and the window locks with
// a read-only name and a marquee progress bar.
TEST(LoginWindow, AcceptedNamesAreFilteredAndLockTheWindow)
{
    Window w;
    w.login.show();
    w.login.edtName->setText(QStringLiteral("Al\"i;"));
    QTest::keyClick(w.login.edtName, Qt::Key_Return); // Enter logs in
    EXPECT_EQ(w.logins, 1);
    EXPECT_EQ(w.login.edtName->text(), QStringLiteral("Al?i?"));
    EXPECT_TRUE(w.login.isWaiting());
    EXPECT_TRUE(w.login.edtName->isReadOnly());
    EXPECT_EQ(w.login.ProgressBar1->maximum(), 0); // marquee
    // A second Enter while waiting must not log in again.
    QTest::keyClick(w.login.edtName, Qt::Key_Return);
    EXPECT_EQ(w.logins, 1); // not while waiting

    // A retryable refusal gives the window back after the shake.
    w.login.setErrorTexts(QStringLiteral("t"), QStringLiteral("d"));
    // Called directly once the error texts are set, then the test waits for the shake to end
    // before checking the unlock.
    w.login.TmrTrue();
    ASSERT_TRUE(test::waitUntil([&] { return !w.login.tmrShake.isActive(); }));
    EXPECT_FALSE(w.login.isWaiting());
    EXPECT_FALSE(w.login.edtName->isReadOnly());
    EXPECT_EQ(w.login.ProgressBar1->maximum(), 1);
}

// For a Registered user, ErrorLogin shows a 180-tall panel whose only button is End, and End runs
// the end action.
TEST(LoginWindow, ErrorPanelButtons)
{
    Window w;
    w.login.show();
    w.login.selectRank(TfrmLogin::Rank::Registered);
    w.login.ErrorLogin();
    EXPECT_EQ(w.login.PnlError->height(), 180);
    EXPECT_FALSE(w.login.btnOk->isVisibleTo(w.login.PnlError));
    EXPECT_FALSE(w.login.btnVir->isVisibleTo(w.login.PnlError));
    EXPECT_FALSE(w.login.btnExit2->isVisibleTo(w.login.PnlError));
    EXPECT_TRUE(w.login.btnEnd->isVisibleTo(w.login.PnlError));
    w.login.btnEnd->click();
    EXPECT_EQ(w.ends, 1);

    // A fresh Window for each part so the counters and recorded URLs start empty.
    Window v;
    v.login.show();
    // With an address, the update prompt shows Update and Cancel, and Update opens the address and
    // ends.
    v.login.NewVirs(QStringLiteral("http://site.example"));
    EXPECT_EQ(v.login.lblError->text(), QStringLiteral("New version"));
    EXPECT_EQ(v.login.lblError2->text(),
              QStringLiteral("New version is available ,, Do you want to update the current version?"));
    EXPECT_FALSE(v.login.btnOk->isVisibleTo(v.login.PnlError));
    EXPECT_TRUE(v.login.btnVir->isVisibleTo(v.login.PnlError));
    EXPECT_TRUE(v.login.btnExit2->isVisibleTo(v.login.PnlError));
    v.login.btnVir->click();
    EXPECT_EQ(v.opened, QStringList{QStringLiteral("http://site.example")});
    EXPECT_EQ(v.ends, 1);

    Window c;
    c.login.show();
    QSignalSpy closing(&c.login, &TfrmLogin::closing);
    // With no address, Cancel takes the ordinary close path: closing is emitted once and the end
    // action is not called.
    c.login.NewVirs(QString());
    c.login.btnExit2->click(); // Cancel: the ordinary end, settings written
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(c.ends, 0);
}

TEST(LoginWindow, BuyNicknameOpensTheSitePage)
{
    Window w;
    // The page address is URLSite followed by "/nicknames.html".
    w.login.URLSite = QStringLiteral("https://tarnelo.example");
    w.login.selectRank(TfrmLogin::Rank::Registered);
    w.login.btnBuyNick->click();
    EXPECT_EQ(w.opened, QStringList{QStringLiteral("https://tarnelo.example/nicknames.html")});
}

TEST(LoginWindow, RememberedAccounts)
{
    Window w;
    QSignalSpy stored(&w.login, &TfrmLogin::nicknameStored);
    // With an empty name nothing is saved: no message and no file.
    w.login.saveAccount(); // empty name: nothing
    EXPECT_TRUE(w.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(w.login.accountsPath()));

    w.login.edtName->setText(QStringLiteral("Ali"));
    w.login.selectRank(TfrmLogin::Rank::Registered);
    w.login.edtPass->setText(QStringLiteral("rp"));
    w.login.edtPass2->setText(QStringLiteral("np"));
    w.login.selectIcon(12);
    // The first save of a name reports a new account and emits nicknameStored once with that name.
    w.login.saveAccount();
    EXPECT_EQ(w.messages, QStringList{QStringLiteral("The new account has been saved")});
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.at(0).at(0).toString(), QStringLiteral("Ali"));
    EXPECT_TRUE(QFile::exists(w.login.accountsPath()));
    w.login.Lang = QStringLiteral("1");
    w.login.selectIcon(13);
    // Saving the same name again reports changed settings in Arabic and emits no second signal.
    w.login.saveAccount();
    EXPECT_EQ(w.messages.last(), QStringLiteral("تم تغيير اعدادات الحساب"));
    EXPECT_EQ(stored.count(), 1);

    // A new window with that name fills the rank, passwords and icon when shown.
    {
        // A second window on the same file fills rank, passwords and the latest icon from the
        // saved row when it is shown.
        Deployment d;
        TfrmLogin again(d);
        again.setAccountsPath(w.login.accountsPath());
        again.edtName->setText(QStringLiteral("Ali"));
        again.show();
        EXPECT_EQ(again.rank(), TfrmLogin::Rank::Registered);
        EXPECT_EQ(again.edtPass->text(), QStringLiteral("rp"));
        EXPECT_EQ(again.edtPass2->text(), QStringLiteral("np"));
        EXPECT_EQ(again.icon(), 13);
        // Choosing a row from the list does the same.
        again.edtName->setText(QStringLiteral("Other"));
        again.selectRank(TfrmLogin::Rank::Guest);
        // Toggling shows the UA list with the one saved row, and choosing it fills the fields and
        // hides the list.
        again.toggleAccountList();
        EXPECT_TRUE(again.UA->isVisible());
        ASSERT_EQ(again.UA->topLevelItemCount(), 1);
        again.chooseAccount(0);
        EXPECT_EQ(again.edtName->text(), QStringLiteral("Ali"));
        EXPECT_EQ(again.rank(), TfrmLogin::Rank::Registered);
        EXPECT_FALSE(again.UA->isVisible());
        again.hide();
    }

    w.login.Lang = QStringLiteral("2");
    w.login.edtName->setText(QStringLiteral("Nobody"));
    // Deleting an unknown name still reports deletion but keeps the one saved row.
    w.login.deleteAccount();
    EXPECT_EQ(w.messages.last(), QStringLiteral("The account has been deleted"));
    EXPECT_EQ(w.login.accounts().rows.size(), 1);
    w.login.edtName->setText(QStringLiteral("Ali"));
    // Deleting the shown name clears it, resets the rank to Guest and empties the rows both in
    // memory and on disk.
    w.login.deleteAccount();
    EXPECT_TRUE(w.login.edtName->text().isEmpty());
    EXPECT_EQ(w.login.rank(), TfrmLogin::Rank::Guest);
    EXPECT_TRUE(w.login.accounts().rows.isEmpty());
    EXPECT_EQ(loadAccounts(w.login.accountsPath())->rows.size(), 0);

    // With language "3" the delete message is empty.
    w.login.Lang = QStringLiteral("3");
    w.login.edtName->setText(QStringLiteral("Ali"));
    w.login.deleteAccount();
    EXPECT_TRUE(w.messages.last().isEmpty());
}

TEST(LoginWindow, FocusMarks)
{
    Window w;
    w.login.selectRank(TfrmLogin::Rank::Registered);
    w.login.show();
    // The window is made active so the focus changes below take effect.
    QApplication::setActiveWindow(&w.login);
    // Reads a strip's window colour as a hex name: the focused box's strip is #379bff and the
    // others are #e2e2e2.
    auto colour = [](QWidget *strip) { return strip->palette().color(QPalette::Window).name(); };
    w.login.edtPass2->setFocus();
    // Waits, because the strip colours change through focus events rather than right away.
    ASSERT_TRUE(test::waitUntil([&] { return colour(w.login.shpPass2) == QLatin1String("#379bff"); }));
    EXPECT_EQ(colour(w.login.shpName), QStringLiteral("#e2e2e2"));
    EXPECT_EQ(colour(w.login.shpPass), QStringLiteral("#e2e2e2"));
    w.login.edtName->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return colour(w.login.shpName) == QLatin1String("#379bff"); }));
    EXPECT_EQ(colour(w.login.shpPass2), QStringLiteral("#e2e2e2"));
}

TEST(LanguageTables, LoginRowsInBothLanguages)
{
    Window w;
    WindowTexts texts(&w.login);
    w.login.show();
    lang::Lang(texts, QStringLiteral("1"));
    EXPECT_EQ(w.login.Lang, QStringLiteral("1"));
    // The 17 table rows, the account buttons' hints, and the names screen readers say
    // for the 10 controls without words and the 45 icons of the grid.
    EXPECT_EQ(texts.appliedRows(), 17 + 3 + 10 + 45);
    EXPECT_EQ(w.login.findChild<QWidget *>(QStringLiteral("imgClose"))->accessibleName(), QStringLiteral("إغلاق"));
    EXPECT_EQ(w.login.edtPass2->accessibleName(), QStringLiteral("كلمة مرور الاسم"));
    EXPECT_EQ(w.login.btnAccounts->accessibleName(), QStringLiteral("الحسابات المحفوظة")); // from its hint
    EXPECT_EQ(w.login.lblname->text(), QStringLiteral("اسم المستخدم :"));
    EXPECT_EQ(w.login.Label8->text(), QStringLiteral("مسجل"));
    EXPECT_EQ(w.login.edtPass->placeholderText(), QStringLiteral("كلمة مرور الغرفة"));
    EXPECT_EQ(w.login.lblStat->text(), QStringLiteral(".جاهز للاتصال"));
    EXPECT_EQ(w.login.btnBuyNick->text(), QStringLiteral("احجز اسمك"));
    EXPECT_EQ(w.login.btnVir->text(), QStringLiteral("موافق"));
    EXPECT_EQ(w.login.lblTitle->text(), QStringLiteral("Tarnelo - Login"));
    // Right to left: the boxes sit at the other side.
    EXPECT_EQ(w.login.layoutDirection(), Qt::RightToLeft);
    // Right to left mirrors the box: 358 - 110 - 240 = 8, so the 240-wide box keeps 110 pixels
    // from the leading edge.
    EXPECT_EQ(w.login.edtName->x(), 358 - 110 - 240);

    lang::Lang(texts, QStringLiteral("2"));
    EXPECT_EQ(w.login.lblpass2->text(), QStringLiteral("Name password :"));
    EXPECT_EQ(w.login.btnExit->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(w.login.btnExit2->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(w.login.btnBuyNick->text(), QStringLiteral("BuyNick"));
    EXPECT_EQ(w.login.lblTitle->text(), QStringLiteral("Tarnelo - Login")); // never a bare " - Login"
    // Back in left-to-right order, the box sits 110 from the left again.
    EXPECT_EQ(w.login.edtName->x(), 110);

    // French: the code changes, no text does; a stored "3" applies English as "2".
    lang::Lang3(texts);
    EXPECT_EQ(w.login.Lang, QStringLiteral("3"));
    EXPECT_EQ(w.login.btnLogin->text(), QStringLiteral("Login"));
    lang::Lang(texts, QStringLiteral("1"));
    // A stored "3" applies the English texts and sets Lang to "2", even straight after Arabic.
    lang::Lang(texts, QStringLiteral("3"));
    EXPECT_EQ(w.login.Lang, QStringLiteral("2"));
    EXPECT_EQ(w.login.btnLogin->text(), QStringLiteral("Login"));
    lang::Lang(texts, QString()); // nothing
    EXPECT_EQ(w.login.Lang, QStringLiteral("2"));
}

TEST(LanguageTables, DynamicRowTexts)
{
    // talkingLineFor rewrites the talking and mic-free lines into the target language, keeping the
    // user's name, and it also takes French and Turkish lines as input.
    const QString ali = QStringLiteral("Ali");
    const QString arabicLine = QStringLiteral("المتحدث الان : ") + ali;
    const QString english = lang::talkingLineFor(arabicLine, QStringLiteral("2"));
    EXPECT_EQ(english, QStringLiteral("Talking User : Ali"));
    EXPECT_EQ(lang::talkingLineFor(english, QStringLiteral("1")), arabicLine);
    EXPECT_EQ(lang::talkingLineFor(QStringLiteral("Parler Utilisateur : Ali"), QStringLiteral("2")), english);
    EXPECT_EQ(lang::talkingLineFor(QStringLiteral("Mik ücretsiz."), QStringLiteral("1")), QStringLiteral("متاح"));
    EXPECT_EQ(lang::talkingLineFor(QStringLiteral("متاح"), QStringLiteral("2")), QStringLiteral("Mic free."));
    // talkButtonFor gives the button word for a state code and language, here the French and
    // Turkish words.
    EXPECT_EQ(lang::talkButtonFor(QStringLiteral("0"), QStringLiteral("3"), QString()), QStringLiteral("Parler"));
    EXPECT_EQ(lang::talkButtonFor(QStringLiteral("1"), QStringLiteral("4"), QString()), QStringLiteral("Dur"));
    // versionTextFor swaps only the version prefix and keeps the number.
    EXPECT_EQ(lang::versionTextFor(QStringLiteral("Sürüm 1.0"), QStringLiteral("1")), QStringLiteral("الاصدار 1.0"));
    EXPECT_EQ(lang::versionTextFor(QStringLiteral("الاصدار 1.0"), QStringLiteral("2")), QStringLiteral("Version 1.0"));
}

} // namespace
