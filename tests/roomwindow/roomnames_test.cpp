// What a screen reader finds in the program's windows: every interactive object
// named in the interface's language, no symbol for a name, windows with a window's role.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <iostream>

#include "accessibilitycheck.h"
#include "app/clientapp.h"
#include "clientprogram.h"
#include "room/roommenus.h"
#include "room/roomwindow.h"
#include "session/loginwindow.h"
#include "session/windowtexts.h"

using namespace tarnelo;

namespace {

TEST(ReaderNames, TheCheckFindsUnnamedControlsSymbolsAndTheOtherLanguage)
{
    QWidget window;
    window.setObjectName(QStringLiteral("probe"));
    window.setWindowTitle(QStringLiteral("Probe"));
    auto *layout = new QVBoxLayout(&window);
    auto *cross = new QPushButton(QStringLiteral("✕"));
    cross->setObjectName(QStringLiteral("cross"));
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("edit"));
    auto *arabic = new QPushButton(QStringLiteral("إغلاق"));
    arabic->setObjectName(QStringLiteral("arabic"));
    auto *named = new QPushButton(QStringLiteral("Send"));
    named->setObjectName(QStringLiteral("named"));
    for (QWidget *w : {static_cast<QWidget *>(cross), static_cast<QWidget *>(edit), static_cast<QWidget *>(arabic),
                       static_cast<QWidget *>(named)})
        layout->addWidget(w);
    window.show();
    QApplication::processEvents();
    // A plain top-level widget is a frame to readers, not a client area.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Window);

    QStringList found;
    for (const test::NameProblem &p : test::nameProblems(&window, false))
        found << p.where.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('/'), -1) + QLatin1Char(':') + p.problem;
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("arabic:a name in the other language"),
                                  QStringLiteral("cross:a name without a word"), QStringLiteral("edit:no name")}));
    cross->setAccessibleName(QStringLiteral("Close"));
    edit->setAccessibleName(QStringLiteral("Message"));
    arabic->setText(QStringLiteral("Close"));
    EXPECT_TRUE(test::nameProblems(&window, false).isEmpty());
    EXPECT_EQ(test::interactiveCount(&window), 4);
}

// The login and room windows of a program in each language: the figures for every
// window are printed for the record.
TEST(ReaderNames, LoginAndRoomWindowsNameEveryControlInBothLanguages)
{
    for (const char *code : {"1", "2"}) {
        const bool arabic = QLatin1String(code) == QLatin1String("1");
        SCOPED_TRACE(code);
        test::ClientProgram program{QString::fromLatin1(code)};
        TfrmMain &room = program.room();
        TfrmLogin *login = program.app->login();
        ASSERT_TRUE(login);
        for (QWidget *window : {static_cast<QWidget *>(login), static_cast<QWidget *>(&room)}) {
            window->show();
            QApplication::processEvents();
            const int interactive = test::interactiveCount(window);
            const QList<test::NameProblem> problems = test::nameProblems(
                window, arabic,
                {{QStringLiteral("LG1"), QStringLiteral("LG2"), QStringLiteral("cbb1"), QStringLiteral("cbb2"),
                  QStringLiteral("btnInDev"), QStringLiteral("btnOutDev"), QStringLiteral("lblTitle")},
                 {}});
            std::cout << "[names] " << (arabic ? "ar " : "en ") << window->objectName().toStdString() << ": "
                      << interactive << " interactive, " << problems.size() << " unnamed or misnamed\n";
            for (const test::NameProblem &p : problems)
                ADD_FAILURE() << window->objectName().toStdString() << " " << p.where.toStdString() << ": \""
                              << p.name.toStdString() << "\" " << p.problem.toStdString();
            EXPECT_GT(interactive, 10); // the walk reaches the controls
            window->hide();
        }
    }
}

} // namespace
