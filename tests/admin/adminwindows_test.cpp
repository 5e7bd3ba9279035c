// The administration windows in both languages, filled as they are in use: every
// text in the chosen language, nothing cut off or lying on another text.
#include "admin/broadcastdialog.h"
#include "admin/changepassword.h"
#include "admin/logpagewidget.h"
#include "admin/profilewindow.h"
#include "admin/profileviewer.h"
#include "admin/votewindows.h"

#include "languagecheck.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::admin;

namespace {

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
    ctx.language = [language] { return language; };
    ctx.send = [](const QString &) { return true; };
    ctx.usersInRoom = [] { return 5; };
    ctx.webBase = QStringLiteral("http://127.0.0.1:9/");
    return ctx;
}

// Names, numbers and dates from the room and its users.
const test::LanguageOptions kOptions{{QStringLiteral("Owner"), QStringLiteral("Boss"), QStringLiteral("IP"),
                                      QStringLiteral("MID"), QStringLiteral("HDD"), QStringLiteral("CPU"),
                                      QStringLiteral("id_contry"), QStringLiteral("act")},
                                     {QStringLiteral("lvLogs"), QStringLiteral("lblIcon")},
                                     true,
                                     {}};

} // namespace

TEST(AdminWindows, EveryWindowSpeaksOneLanguage)
{
    for (const char *code : {"1", "2"}) {
        const QString language = QString::fromLatin1(code);
        const bool arabic = language == QLatin1String("1");
        SCOPED_TRACE(arabic ? "Arabic" : "English");
        const AdminContext ctx = context(language);

        for (const LogKind kind : {LogKind::History, LogKind::Report}) {
            TLogPage page(kind, ctx);
            page.resize(760, 420);
            page.applyReply(QStringLiteral("-SFILE0-250-SFILE1-100-SFILE2-200-SFILE3-"));
            test::LanguageOptions o = kOptions;
            o.shotName = page.objectName();
            test::expectOneLanguage(&page, arabic, o);
        }

        TfrmBroadCast broadcast(ctx);
        broadcast.openBroadcast();
        test::expectOneLanguage(&broadcast, arabic, kOptions);
        broadcast.openWarning(QStringLiteral("Boss"));
        EXPECT_EQ(broadcast.windowTitle(), arabic ? QStringLiteral("رسالة تحذير") : QStringLiteral("Warning message"));

        VoteWindows votes(ctx);
        votes.openCompose();
        test::expectOneLanguage(votes.own(), arabic, kOptions);
        votes.showVote(QString(), {QString(), QString(), QString()}, QStringLiteral("Boss"));
        test::expectOneLanguage(votes.answerWindows().front(), arabic, kOptions);
        votes.showVoteResult(QString(), {QString(), QString(), QString()}, QStringLiteral("Boss"), {3, 0, 5});
        test::expectOneLanguage(votes.resultWindows().front(), arabic, kOptions);

        TfrmProfile profile(ctx, {});
        profile.open();
        for (int tab = 0; tab < 3; ++tab) {
            profile.tabs->setCurrentIndex(tab);
            test::LanguageOptions o = kOptions;
            o.shotName = QStringLiteral("TfrmProfile-%1").arg(tab);
            test::expectOneLanguage(&profile, arabic, o);
        }

        TfrmUserProfile *viewer = new TfrmUserProfile(ctx);
        viewer->load(QStringLiteral("Boss"), QStringLiteral("http://127.0.0.1:9/none"));
        viewer->pnlLoading->hide();
        test::expectOneLanguage(viewer, arabic, kOptions);
        viewer->close();

        TfrmChangePW password(ctx, {});
        password.open();
        test::expectOneLanguage(&password, arabic, kOptions);
    }
}
