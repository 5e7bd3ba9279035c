// The administration windows in both languages, filled as they are in use: every
// text in the chosen language, nothing cut off or lying on another text.
#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/logpagewidget.h"
#include "admin/profilewindow.h"
#include "admin/profileviewer.h"
#include "admin/votewindows.h"

#include "languagecheck.h"
#include "session/assets.h"
#include "session/windowrows.h"
#include "session/windowtexts.h"

#include <QCheckBox>
#include <QImage>
#include <QTableWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

// Builds a context whose callbacks all return fixed values, so that only the language differs
// between runs. send reports success without going anywhere, and webBase points at a local port.
AdminContext context(const QString &language)
{
    AdminContext ctx;
    ctx.ownName = [] { return QStringLiteral("Owner"); };
    ctx.room = [] { return QStringLiteral("7"); };
    ctx.ownRank = [] { return QStringLiteral("6"); };
    ctx.ownPrivileges = [] { return QStringLiteral("111111111111111"); };
    ctx.ownBadge = [] { return QStringLiteral("1"); };
    ctx.machineId = [] { return QStringLiteral("M"); };
    ctx.roomPassword = [] { return QString(); };
    // The language is captured by value, so the callback still works after the argument is gone.
    ctx.language = [language] { return language; };
    ctx.send = [](const QString &) { return true; };
    ctx.usersInRoom = [] { return 5; };
    ctx.webBase = QStringLiteral("http://127.0.0.1:9/");
    return ctx;
}

// The windows' texts, as the client gives them: each window registered with its
// language rows, the language applied, then the texts the rows do not give.
struct Texts {
    // Created with nullptr; each window is added through add() together with its language rows.
    WindowTexts texts{nullptr};
    // The language is chosen once, here, for every window added to this object later.
    explicit Texts(const QString &language) { lang::Lang(texts, language); }
    void add(QWidget *window, const lang::WindowRows &rows) { texts.addWindow(window, rows); }
};

// Names, numbers and dates from the room and its users.
const test::LanguageOptions kOptions{{QStringLiteral("Owner"), QStringLiteral("Boss"), QStringLiteral("IP"),
                                      QStringLiteral("MID"), QStringLiteral("HDD"), QStringLiteral("CPU"),
                                      QStringLiteral("id_contry"), QStringLiteral("act")},
                                     // vote options are the asker's words
                                     {QStringLiteral("lvLogs"), QStringLiteral("lblIcon"), QStringLiteral("opt1"),
                                      QStringLiteral("opt2"), QStringLiteral("opt3")},
                                     true,
                                     true,
                                     {}};

} // namespace

TEST(AdminWindows, ReportRowsShowTheIconOfTheirAction)
{
    TLogPage page(LogKind::Report, context(QStringLiteral("2")));
    // A header followed by four rows. The action code in field <2> is 8, 0, 15 and 99.
    page.applyReply(QStringLiteral("-SFILE0-4-SFILE1-1-SFILE2-100-SFILE3-\n"
                                   "<1>Owner<2>8<3>Sara<4>d<5>\n<1>Owner<2>0<3>Sara<4>d<5>\n"
                                   "<1>Owner<2>15<3>Ali<4>d<5>\n<1>Owner<2>99<3>Ali<4>d<5>"));
    // Every row of the reply becomes a table row, including the one whose code has no picture.
    ASSERT_EQ(page.rowCount(), 4);
    // Draws the first column's icon at 16 by 16 and turns it into an image for a pixel comparison.
    const auto picture = [&](int row) { return page.lvLogs->item(row, 0)->icon().pixmap(16, 16).toImage(); };
    // Loads the picture for an action code and converts it to premultiplied ARGB. The icon side is
    // converted the same way, so the two are compared in one format.
    const auto file = [](int code) {
        return QImage(assetPath(QStringLiteral("icons/actions/%1.png").arg(code)))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    EXPECT_EQ(picture(0).convertToFormat(QImage::Format_ARGB32_Premultiplied), file(8));
    EXPECT_EQ(picture(1).convertToFormat(QImage::Format_ARGB32_Premultiplied), file(0));
    EXPECT_EQ(picture(2).convertToFormat(QImage::Format_ARGB32_Premultiplied), file(15)); // a kick
    // The pictures for 8 and 0 differ, so the checks above cannot pass just because every row got
    // one shared picture.
    EXPECT_NE(file(8), file(0));
    EXPECT_TRUE(page.lvLogs->item(3, 0)->icon().isNull()); // a code without a picture
}

TEST(AdminWindows, EveryWindowSpeaksOneLanguage)
{
    // "1" runs the checks in Arabic and "2" in English.
    for (const char *code : {"1", "2"}) {
        const QString language = QString::fromLatin1(code);
        const bool arabic = language == QLatin1String("1");
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const AdminContext ctx = context(language);

        // Both log kinds get a header with no rows, at a fixed size, so the empty page is what
        // gets checked.
        for (const LogKind kind : {LogKind::History, LogKind::Report}) {
            TLogPage page(kind, ctx);
            page.resize(760, 420);
            page.applyReply(QStringLiteral("-SFILE0-250-SFILE1-100-SFILE2-200-SFILE3-"));
            test::LanguageOptions o = kOptions;
            // Each page is given its own shot name, so the two kinds are kept apart in the check.
            o.shotName = page.objectName();
            test::expectOneLanguage(&page, arabic, o);
        }

        // One Texts object per language. Every dialog below registers its rows with it before
        // being opened.
        Texts texts(language);
        TfrmBroadCast broadcast(ctx);
        texts.add(&broadcast, lang::broadcastDialogRows());
        broadcast.openBroadcast();
        test::expectOneLanguage(&broadcast, arabic, kOptions);
        // Switching to a warning changes the title, and openBroadcast afterwards switches it back.
        // Both states are checked in the same language.
        broadcast.openWarning(QStringLiteral("Boss"));
        EXPECT_EQ(broadcast.windowTitle(), arabic ? QStringLiteral("رسالة تحذير") : QStringLiteral("Warning message"));
        test::LanguageOptions warning = kOptions;
        warning.shotName = QStringLiteral("TfrmBroadCast-warning");
        test::expectOneLanguage(&broadcast, arabic, warning);
        broadcast.openBroadcast();
        EXPECT_EQ(broadcast.windowTitle(), arabic ? QStringLiteral("رسالة عامة") : QStringLiteral("Broadcast message"));

        VoteWindows votes(ctx);
        texts.add(votes.own(), lang::voteRequestDialogRows());
        // Vote windows made later by VoteWindows are registered through this callback. The
        // received-vote dialog gets its own rows and every other window gets the request rows.
        votes.setWindowMade([&texts](QWidget *w) {
            texts.add(w, w->objectName() == lang::kReceivedVoteDialog ? lang::receivedVoteDialogRows()
                                                                      : lang::voteRequestDialogRows());
        });
        votes.openCompose();
        test::expectOneLanguage(votes.own(), arabic, kOptions);
        // The question and all three options are empty, so only the window's own texts and the
        // asker's name are checked.
        votes.showVote(QString(), {QString(), QString(), QString()}, QStringLiteral("Boss"));
        test::expectOneLanguage(votes.answerWindows().front(), arabic, kOptions);
        EXPECT_EQ(votes.answerWindows().front()->lblBy->text(),
                  arabic ? QStringLiteral("Boss السؤال من : ") : QStringLiteral(" Question by : Boss"));
        votes.showVoteResult(QString(), {QString(), QString(), QString()}, QStringLiteral("Boss"), {3, 0, 5});
        test::expectOneLanguage(votes.resultWindows().front(), arabic, kOptions);
        EXPECT_EQ(votes.resultWindows().front()->lblBy->text(),
                  arabic ? QStringLiteral(" السؤال من : Boss") : QStringLiteral(" requested by : Boss"));

        TfrmProfile profile(ctx, {});
        texts.add(&profile, lang::profileWindowRows());
        profile.open();
        // Each of the three tabs is shown and checked on its own, under its own shot name.
        for (int tab = 0; tab < 3; ++tab) {
            profile.tabs->setCurrentIndex(tab);
            test::LanguageOptions o = kOptions;
            o.shotName = QStringLiteral("TfrmProfile-%1").arg(tab);
            test::expectOneLanguage(&profile, arabic, o);
        }

        // Made on the heap and loaded from a local address with nothing behind it. The loading
        // panel is hidden by hand so that the form underneath is what gets checked.
        TfrmUserProfile *viewer = new TfrmUserProfile(ctx);
        viewer->load(QStringLiteral("Boss"), QStringLiteral("http://127.0.0.1:9/none"));
        viewer->pnlLoading->hide();
        test::expectOneLanguage(viewer, arabic, kOptions);
        viewer->close();

        TfrmChangePW password(ctx, {});
        texts.add(&password, lang::passwordDialogRows());
        password.open();
        test::expectOneLanguage(&password, arabic, kOptions);
    }
}

// The dialogs show the texts their design gives, by control name, in English; the
// Arabic ones come from the same rows.
TEST(AdminWindows, TheDialogsShowTheirDesignTexts)
{
    const AdminContext ctx = context(QStringLiteral("2"));
    Texts texts(QStringLiteral("2"));
    TfrmBroadCast broadcast(ctx);
    TfrmChangePW password(ctx, {});
    TfrmProfile profile(ctx, {});
    VoteWindows votes(ctx);
    texts.add(&broadcast, lang::broadcastDialogRows());
    texts.add(&password, lang::passwordDialogRows());
    texts.add(&profile, lang::profileWindowRows());
    texts.add(votes.own(), lang::voteRequestDialogRows());
    // Here every window made by VoteWindows is registered with the received-vote rows.
    votes.setWindowMade([&texts](QWidget *w) { texts.add(w, lang::receivedVoteDialogRows()); });
    broadcast.openBroadcast();
    password.open();
    profile.open();
    votes.openCompose();
    votes.showVote(QStringLiteral("Tea?"), {QStringLiteral("Yes"), QStringLiteral("No"), QString()},
                   QStringLiteral("Boss"));
    TfrmGotVote *answer = votes.answerWindows().front();

    // Returns a label's or a button's text by object name. A missing control yields "<no name>",
    // so the failure names the control.
    const auto shown = [](QWidget *window, const char *name) {
        QObject *o = window->findChild<QObject *>(QString::fromLatin1(name));
        if (auto *label = qobject_cast<QLabel *>(o))
            return label->text();
        // QAbstractButton covers both the check boxes and the push buttons in the cases below.
        if (auto *button = qobject_cast<QAbstractButton *>(o))
            return button->text();
        return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    };
    struct Case {
        QWidget *window;
        const char *control;
        const char *text;
    };
    // Pairs of control name and expected English text. Check boxes and buttons are read through
    // the same QAbstractButton path.
    const Case cases[] = {
        {&broadcast, "lblTitle", "Broadcast message"},
        {&broadcast, "CheckBox1", "Show message in a popup window"},
        {&broadcast, "CheckBox2", "Send only to Administrators"},
        {&broadcast, "btnOK", "Send"},
        {&broadcast, "btnCancel", "Cancel"},
        {&password, "Label1", "Current password :"},
        {&password, "Label2", "New password : "},
        {&password, "Label3", "Confirm password :"},
        {&password, "lblRCode", "Room Code :"},
        {&password, "CheckBox1", "Show passwords"},
        {&password, "btnOK", "Change"},
        {&profile, "lblTitle", "Me"},
        {&profile, "Label1", "Available"},
        {&profile, "Label3", "Eating"},
        {&profile, "Label6", "Sleeping"},
        {&profile, "Label7", "Permissions"},
        {&profile, "chknpvt", "Reject Private Messages"},
        {&profile, "c6", "Broadcast message"},
        {&profile, "Label15", "Real Name :"},
        {&profile, "Label14", "Mood :"},
        {&profile, "lbl1", "About me :"},
        {&profile, "Label13", "Picture :"},
        {&profile, "btnUpload", "Upload picture"},
        {&profile, "Label12", "Account Expiry :"},
        {&profile, "Label8", "Current Password :"},
        {&profile, "Label11", "Account Code :"},
        {&profile, "Label9", "New Password :"},
        {&profile, "Label10", "Confirm Password :"},
        {votes.own(), "lblTitle", "Request Vote"},
        {votes.own(), "Label1", "The Question :"},
        {votes.own(), "lblO3", "Option 3 :"},
        {votes.own(), "CheckBox2", "Send only to Administrators"},
        {votes.own(), "btnOK", "Send"},
        {answer, "lblTitle", "Vote"},
        {answer, "btnOK", "Vote"},
        {answer, "btnCancel", "Cancel"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(c.window, c.control), QString::fromUtf8(c.text))
            << c.window->objectName().toStdString() << "." << c.control;
    EXPECT_EQ(broadcast.windowTitle(), QStringLiteral("Broadcast message"));
    EXPECT_EQ(password.windowTitle(), QStringLiteral("Change my password"));
    EXPECT_EQ(profile.windowTitle(), QStringLiteral("Me"));
    EXPECT_EQ(votes.own()->windowTitle(), QStringLiteral("Request Vote"));
    EXPECT_EQ(answer->windowTitle(), QStringLiteral("Vote"));
    const QStringList tabs = {profile.tabs->tabText(0), profile.tabs->tabText(1), profile.tabs->tabText(2)};
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("General"), QStringLiteral("Edit Profile"),
                                 QStringLiteral("Change Password")}));
    EXPECT_EQ(profile.edtP[1]->placeholderText(), QStringLiteral("Gender")); // no English row of its own
    // The answer window made by showVote is closed at the end of the test.
    answer->close();
}
