// The login window from the keyboard and through the accessibility interfaces a
// screen reader uses: the rank choice (arrows, Space and a reader's "press"), the
// labels that name their boxes, and a Tab order that reads like the window, in both
// languages.

#include "session/deployment.h"
#include "session/languagetables.h"
#include "session/loginwindow.h"
#include "session/windowtexts.h"

#include "testenv.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace tarnelo;

namespace {

struct KeyLogin {
    KeyLogin()
    {
        login.setAccountsPath(QDir(home.dataDir()).filePath(QStringLiteral("nicks.dat")));
        login.setSoundPlayer([](const QString &) {});
        login.setMessageBox([](const QString &) {});
    }
    test::IsolatedHome home;
    Deployment deployment;
    TfrmLogin login{deployment};
    WindowTexts texts{&login};
};

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList out;
    for (const QWidget *w : widgets)
        out << (w ? w->objectName() : QStringLiteral("(none)"));
    return out;
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

TEST(LoginKeys, TheRankChoiceWorksByArrowsSpaceAndAReadersPress)
{
    struct Case {
        const char *language;
        const char *names[3]; // the rank choices as a reader names them
        Qt::Key next;         // the arrow towards the next rank on the screen
    } cases[] = {
        {"2", {"Guest", "Member", "Registered"}, Qt::Key_Right},
        {"1", {"زائر", "عضو", "مسجل"}, Qt::Key_Left},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        KeyLogin w;
        lang::Lang(w.texts, QString::fromLatin1(c.language));
        w.login.show();
        w.login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.login));
        QRadioButton *const *ranks = w.login.rankPictures;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(accessibleName(ranks[i]), QString::fromUtf8(c.names[i]));
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(ranks[i]);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::RadioButton);
            EXPECT_EQ(bool(face->state().checked), i == 0);
        }

        // Tab from the name box lands on the chosen rank; the arrow takes the next one.
        w.login.edtName->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.login.edtName, Qt::Key_Tab);
        ASSERT_TRUE(ranks[0]->hasFocus());
        QTest::keyClick(ranks[0], c.next);
        EXPECT_TRUE(ranks[1]->hasFocus());
        EXPECT_EQ(w.login.rank(), login::Rank::Member);
        EXPECT_TRUE(w.login.edtPass->isVisible());
        EXPECT_FALSE(w.login.edtPass2->isVisible());

        // A reader's press on "Registered" chooses it, password boxes and all.
        QAccessibleActionInterface *registered = QAccessible::queryAccessibleInterface(ranks[2])->actionInterface();
        ASSERT_NE(registered, nullptr);
        const QStringList actions = registered->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()) ||
                    actions.contains(QAccessibleActionInterface::pressAction()));
        registered->doAction(actions.constFirst());
        EXPECT_TRUE(test::waitUntil([&] { return w.login.rank() == login::Rank::Registered; }));
        EXPECT_TRUE(w.login.edtPass2->isVisible());
        EXPECT_TRUE(ranks[2]->isChecked());
        EXPECT_FALSE(ranks[1]->isChecked());

        // Space on a focused choice takes it.
        ranks[0]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(ranks[0], Qt::Key_Space);
        EXPECT_EQ(w.login.rank(), login::Rank::Guest);
        EXPECT_FALSE(w.login.edtPass->isVisible());
        // Choosing from code keeps the buttons in step, and so does the login line.
        w.login.selectRank(login::Rank::Member);
        EXPECT_TRUE(ranks[1]->isChecked());
        EXPECT_FALSE(ranks[0]->isChecked());
        w.login.edtPass->setText(QStringLiteral("secret"));
        EXPECT_EQ(w.login.loginFields().roomPassword, QStringLiteral("secret"));
    }
}

TEST(LoginKeys, LabelsNameTheirBoxesInTheInterfaceLanguage)
{
    struct Case {
        const char *language;
        const char *name, *roomPassword, *namePassword;
    } cases[] = {
        {"2", "Username :", "Room password :", "Name password :"},
        {"1", "اسم المستخدم :", "كلمة مرور الغرفة :", "كلمة مرور الاسم :"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        KeyLogin w;
        lang::Lang(w.texts, QString::fromLatin1(c.language));
        EXPECT_EQ(w.login.lblname->buddy(), w.login.edtName);
        EXPECT_EQ(w.login.lblpass->buddy(), w.login.edtPass);
        EXPECT_EQ(w.login.lblpass2->buddy(), w.login.edtPass2);
        // The reader's name is the label's text without its trailing colon, whatever
        // the table put there.
        const auto spoken = [](const QLabel *label) { return label->text().chopped(2); };
        EXPECT_EQ(accessibleName(w.login.edtName), spoken(w.login.lblname));
        EXPECT_EQ(accessibleName(w.login.edtPass), spoken(w.login.lblpass));
        EXPECT_EQ(accessibleName(w.login.edtPass2), spoken(w.login.lblpass2));
        EXPECT_EQ(w.login.lblname->text(), QString::fromUtf8(c.name));
        EXPECT_EQ(w.login.lblpass->text(), QString::fromUtf8(c.roomPassword));
        EXPECT_EQ(w.login.lblpass2->text(), QString::fromUtf8(c.namePassword));
    }
}

TEST(LoginKeys, TabFollowsTheWindowFromTheNameToCancelInBothDirections)
{
    for (const char *language : {"2", "1"}) {
        SCOPED_TRACE(language);
        KeyLogin w;
        lang::Lang(w.texts, QString::fromLatin1(language));
        w.login.selectRank(login::Rank::Registered); // every box shows
        w.login.show();
        w.login.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.login));
        const QList<QWidget *> expected = {w.login.edtName,          w.login.rankPictures[2], w.login.btnPrevIcon,
                                           w.login.btnNextIcon,      w.login.btnAccounts,     w.login.btnSaveAccount,
                                           w.login.btnDeleteAccount, w.login.edtPass2,        w.login.edtPass,
                                           w.login.btnBuyNick,       w.login.btnLogin,        w.login.btnCancel};
        w.login.edtName->setFocus(Qt::TabFocusReason);
        QList<QWidget *> forward{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << QApplication::focusWidget();
        }
        EXPECT_EQ(names(forward), names(expected));
        QList<QWidget *> backward{QApplication::focusWidget()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            backward << QApplication::focusWidget();
        }
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(names(backward), names(expected));
        // The chain runs down the screen: each stop is on the same line as the one before
        // or below it; on a line, along the reading direction.
        const bool rtl = QString::fromLatin1(language) == QLatin1String("1");
        for (int i = 1; i < expected.size(); ++i) {
            const QRect before = expected[i - 1]->geometry(), now = expected[i]->geometry();
            SCOPED_TRACE(expected[i]->objectName().toStdString());
            const bool sameLine = now.top() < before.bottom() && before.top() < now.bottom();
            if (sameLine)
                EXPECT_TRUE(rtl ? now.right() < before.left() + 1 : now.left() > before.right() - 1);
            else
                EXPECT_GE(now.top(), before.bottom());
        }
    }
}

} // namespace
