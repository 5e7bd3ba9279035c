// What a screen reader finds in the program's windows: every interactive object
// named in the interface's language, no symbol for a name, windows with a window's role.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <iostream>

#include "accessibilitycheck.h"
#include "languagecheck.h"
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

// The tables name what shows no words of its own: the label tied to a box, the hint of
// an input, the tool hint of a picture button; in the language in force, each switch.
TEST(ReaderNames, TablesNameBoxesByTheirLabelsHintsAndToolHints)
{
    QWidget window;
    window.setObjectName(QStringLiteral("probe"));
    auto *form = new QFormLayout(&window);
    auto *reason = new QLineEdit;
    reason->setObjectName(QStringLiteral("reason"));
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("lblReason"));
    form->addRow(label, reason); // ties the label to the box
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("search"));
    auto *cross = new QPushButton(QStringLiteral("✕"));
    cross->setObjectName(QStringLiteral("cross"));
    auto *own = new QLineEdit;
    own->setObjectName(QStringLiteral("own"));
    form->addRow(search);
    form->addRow(cross);
    form->addRow(own);
    lang::WindowRows rows;
    const auto row = [](const char *control, lang::Property property, const char *text) {
        return lang::Row{QStringLiteral("probe"), QString::fromLatin1(control), property, QString::fromUtf8(text), 0};
    };
    rows.arabic = {row("", lang::Property::Caption, "تجربة"),
                   row("lblReason", lang::Property::Caption, "السبب :"),
                   row("search", lang::Property::Hint, "بحث"),
                   row("cross", lang::Property::ToolHint, "إغلاق"),
                   row("own", lang::Property::AccessibleName, "اسم خاص"),
                   row("own", lang::Property::Hint, "تلميح")};
    rows.english = {row("", lang::Property::Caption, "Probe"),
                    row("lblReason", lang::Property::Caption, "Reason :"),
                    row("search", lang::Property::Hint, "Search"),
                    row("cross", lang::Property::ToolHint, "Close"),
                    row("own", lang::Property::AccessibleName, "Own name"),
                    row("own", lang::Property::Hint, "Hint")};
    WindowTexts texts(nullptr);
    texts.addWindow(&window, rows);
    const auto name = [](QWidget *w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    lang::Lang(texts, QStringLiteral("2"));
    EXPECT_EQ(name(reason), QStringLiteral("Reason"));
    EXPECT_EQ(name(search), QStringLiteral("Search"));
    EXPECT_EQ(name(cross), QStringLiteral("Close"));
    EXPECT_EQ(name(own), QStringLiteral("Own name")); // its own name, not the hint
    lang::Lang(texts, QStringLiteral("1"));
    EXPECT_EQ(name(reason), QStringLiteral("السبب"));
    EXPECT_EQ(name(search), QStringLiteral("بحث"));
    EXPECT_EQ(name(cross), QStringLiteral("إغلاق"));
    EXPECT_EQ(name(own), QStringLiteral("اسم خاص"));
    test::expectNamed(&window, true);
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

namespace {

// The application's font for the life of a check, then the one before.
class SystemFont {
public:
    explicit SystemFont(qreal factor) : m_before(QApplication::font())
    {
        QFont larger = m_before;
        larger.setPointSizeF(9.0 * factor); // the size the windows are drawn for, grown
        QApplication::setFont(larger);
    }
    ~SystemFont() { QApplication::setFont(m_before); }

private:
    QFont m_before;
};

// The room window grows past this platform's 800-pixel screen at this size: it is
// checked, with every other window, by the runs of the window checks at 1.5x on a
// desktop-sized screen (test names ending in "/font150").
TEST(TextSize, TheLoginWindowFitsASystemFontHalfAgainAsLarge)
{
    const SystemFont font(1.5);
    for (const char *code : {"1", "2"}) {
        SCOPED_TRACE(code);
        const bool arabic = QLatin1String(code) == QLatin1String("1");
        test::ClientProgram program{QString::fromLatin1(code)};
        for (QWidget *window : {static_cast<QWidget *>(program.app->login())}) {
            window->show();
            for (int round = 0; round < 3; ++round)
                QApplication::processEvents();
            test::LanguageOptions options;
            options.skip = {QStringLiteral("LG1"), QStringLiteral("LG2"), QStringLiteral("cbb1"),
                            QStringLiteral("cbb2"), QStringLiteral("lblTitle")};
            for (const test::TextProblem &p : test::languageProblems(window, arabic, options))
                if (p.problem.startsWith(QLatin1String("needs")) || p.problem.contains(QLatin1String("overlaps")))
                    ADD_FAILURE() << window->objectName().toStdString() << " " << p.where.toStdString() << ": \""
                                  << p.text.toStdString() << "\" " << p.problem.toStdString();
            // For a look by eye, beside the language check's screenshots.
            QDir().mkpath(QStringLiteral(TARNELO_BIN_DIR "/../screenshots"));
            window->grab().save(QStringLiteral(TARNELO_BIN_DIR "/../screenshots/") + window->objectName() +
                                (arabic ? QStringLiteral("-font150-ar.png") : QStringLiteral("-font150-en.png")));
            window->hide();
        }
        // The login window grew with the font rather than cutting its captions.
        EXPECT_GE(program.app->login()->width(), 358 * 3 / 2 - 1);
    }
}

} // namespace

namespace {

TEST(TextSize, TheLoginWindowFollowsAChangeOfTheDesktopFont)
{
    test::ClientProgram program{QStringLiteral("2")};
    TfrmLogin *login = program.app->login();
    const QSize before = login->size();
    {
        const SystemFont font(1.5);
        // What a running program sends its windows when the desktop's font changes.
        QEvent changed(QEvent::ApplicationFontChange);
        QApplication::sendEvent(login, &changed);
        EXPECT_EQ(login->width(), qRound(358 * 1.5));
        login->show();
        QApplication::processEvents();
        for (const test::TextProblem &p : test::languageProblems(login, false))
            if (p.problem.startsWith(QLatin1String("needs")))
                ADD_FAILURE() << p.where.toStdString() << ": " << p.problem.toStdString();
        login->hide();
    }
    QEvent back(QEvent::ApplicationFontChange);
    QApplication::sendEvent(login, &back);
    EXPECT_EQ(login->size(), before);
}

} // namespace
