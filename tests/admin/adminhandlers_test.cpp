// Administration replies and votes as the handlers see them, on recording surfaces.
#include "dispatch/accountreplies.h"
#include "dispatch/adminhandlers.h"
#include "dispatch/handlerkit.h"

#include "../login/fakes.h"
#include "room/userlistmodel.h"
#include "session/wire.h"

#include <gtest/gtest.h>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

// Records what the administration handlers ask of their page: each reload is counted, and each
// notification is kept in order. An empty optional is stored as it came, so a test can tell "no
// text given" apart from an empty text.
struct FakeAdmin : AdminSurface {
    int logReloads = 0, reportReloads = 0;
    // Holds the notification texts in arrival order. A std::nullopt entry means the handler passed
    // no text at all; the Turkish log-clear case checks for that.
    QList<std::optional<QString>> notifications;

    void reloadLog() override { ++logReloads; }
    void reloadReport() override { ++reportReloads; }
    void showNotification(const std::optional<QString> &text) override { notifications << text; }
};

// The answers to account changes, on a user list with Ali (an admin) and Sara.
struct FakeAccounts : AccountReplySurface {
    // Counts calls to reloadAccounts. Of the replies in these tests, only the edit of another
    // member made by us expects a reload.
    int accountReloads = 0;
    // Starting values for our own account. setOwnAccount overwrites both, and the tests compare
    // against them afterwards; deleting our own account leaves "0" and fifteen zeros.
    QString rank = QStringLiteral("2"), privileges = QStringLiteral("111111000000000");
    // The user list lives in the fake and is handed to the handlers by reference through users().
    // Rows that the handlers rewrite can then be read back with type().
    room::UserListModel list;
    // Collects every chat notice passed to addPublic, in order. Tests clear it before a case so
    // that exactly one new entry can be asserted.
    QStringList publicHtml;

    FakeAccounts()
    {
        // Seeds two rows, Ali with type "2" and Sara with type "1". Each pair holds two const
        // char* values, so fromLatin1 turns them into QStrings.
        for (const auto &[name, type] : {std::pair{"Ali", "2"}, std::pair{"Sara", "1"}}) {
            room::UserRecord row;
            row[room::UserColumn::Nickname] = QString::fromLatin1(name);
            row[room::UserColumn::Type] = QString::fromLatin1(type);
            list.addRow(row);
        }
    }
    // Finds the row for a nickname and reads its Type column. Tests use it to see whether a reply
    // rewrote that member's row; for example, Sara goes from "1" to "3" after the edit.
    QString type(const QString &nickname) const { return list.text(list.findRow(nickname), room::UserColumn::Type); }

    void reloadAccounts() override { ++accountReloads; }
    void setOwnAccount(const QString &r, const QString &p) override
    {
        rank = r;
        privileges = p;
    }
    room::UserListModel &users() override { return list; }
    void addPublic(const QString &html) override { publicHtml << html; }
};

// Turns each vote and each result shown into one string, so that a whole sequence of calls can be
// compared with a single QStringList.
struct FakeVotes : VoteSurface {
    QStringList votes, results;
    // Returned by ownVoteOpen. While it is false, no answer reaches countAnswer, as the first
    // vote(USR) line in the vote test shows.
    bool open = false;
    QStringList answers;
    void showVote(const QString &q, const std::array<QString, 3> &o, const QString &asker) override
    {
        // Only options 0 and 2 are written. Question "Q" with options a, b and "" asked by Owner
        // becomes "Q|a||Owner", and b does not appear.
        votes << q + QLatin1Char('|') + o[0] + QLatin1Char('|') + o[2] + QLatin1Char('|') + asker;
    }
    void showVoteResult(const QString &q, const std::array<QString, 3> &, const QString &asker,
                        const std::array<int, 3> &c) override
    {
        // Leaves out the options and joins the question, the asker and the three counts. Counts 3,
        // 0 and 5 for "Q" by Owner give "Q|Owner|3,0,5".
        results << QStringLiteral("%1|%2|%3,%4,%5").arg(q, asker).arg(c[0]).arg(c[1]).arg(c[2]);
    }
    bool ownVoteOpen() const override { return open; }
    void countAnswer(const QString &choice) override { answers << choice; }
};

// Builds one wire line from a token and its fields, marked with the given family. sfile is the
// default, and the Turkish log-clear case passes sfile2 instead.
QString line(const QString &token, const QStringList &values, tarnelo::wire::MarkerFn family = tarnelo::wire::sfile)
{
    tarnelo::wire::LineBuilder b(token, family);
    for (const QString &v : values)
        b.add(v);
    return b.build();
}

// ctx is declared before dispatcher, so it is already constructed when dispatcher{ctx} is
// initialised; members are built in declaration order.
struct AdminHandlers : ::testing::Test {
    RecordingContext ctx;
    FakeAdmin admin;
    FakeAccounts accounts;
    FakeVotes votes;
    Dispatcher dispatcher{ctx};

    // Puts us in room "7" as Ali, with menu "2" (English in these tests) and rank "2". It then
    // connects the three handler sets, each to its recording fake. Replies that name a room other
    // than "7" are expected to be ignored.
    void SetUp() override
    {
        ctx.loginWindow.room = QStringLiteral("7");
        ctx.loginWindow.name = QStringLiteral("Ali");
        ctx.roomWindow.menu = QStringLiteral("2");
        ctx.roomWindow.rank = QStringLiteral("2");
        plugAdminHandlers(dispatcher, admin);
        plugAccountReplies(dispatcher, accounts);
        plugVoteHandlers(dispatcher, votes);
    }
};

} // namespace

// Each password reply must raise exactly one alert, in the menu's language, with a fixed title and
// caption. The alert is not modal and goes to admins only.
TEST_F(AdminHandlers, PasswordRepliesInBothLanguages)
{
    struct Case {
        const char *token;
        const char *arabic;
        const char *english;
        int icon;
    };
    // Success replies use icon 5 and failures use icon 3. Some tokens share the same English text,
    // so only the Arabic column tells those tokens apart.
    const Case cases[] = {
        {"*OK_CHANGE_NAME*", "تم تعديل باسورد الاسم بنجاح", "Rank password successfully changed", 5},
        {"*OK_CHANGE_ADMIN*", "تم تعديل باسورد الرتبة بنجاح", "Rank password successfully changed", 5},
        {"*OK_CHANGE_MASTER*", "تم تعديل باسورد الماستر العام بنجاح",
         "Your master password has been successfully changed", 5},
        {"*NOT_CHANGE_MASTER*", "فشل تعديل باسورد الماستر العام", "Failed to change master password", 3},
        {"*NOT_CHANGE_NAME*", "فشل تعديل باسورد الاسم", "Failed to change the rank column", 3},
        {"*NOT_CHANGE_ADMIN*", "فشل تعديل باسورد الرتبة", "Failed to change the rank column", 3},
    };
    for (const Case &c : cases) {
        for (const bool arabic : {true, false}) {
            // Menu "1" selects the Arabic texts and menu "2" the English ones.
            ctx.roomWindow.menu = arabic ? QStringLiteral("1") : QStringLiteral("2");
            // Cleared for every reply and language, so the single alert checked below is the one
            // this line produced.
            ctx.alertWindows.shown.clear();
            // A bare token ending in the separator, with no fields: these replies carry nothing
            // but their token.
            dispatcher.handle(QString::fromLatin1(c.token) + tarnelo::wire::kSeparator);
            // If no alert was shown, ASSERT stops this case before front() is called on an empty
            // list.
            ASSERT_EQ(ctx.alertWindows.shown.size(), 1) << c.token;
            const ShownAlert &a = ctx.alertWindows.shown.front();
            EXPECT_EQ(a.message, QString::fromUtf8(arabic ? c.arabic : c.english)) << c.token;
            EXPECT_EQ(a.title, arabic ? QStringLiteral("طلب تعديل كلمة المرور")
                                      : QStringLiteral("Request password modification"));
            EXPECT_EQ(a.caption, arabic ? QStringLiteral("تعديل كلمة المرور") : QStringLiteral("Change Password"));
            EXPECT_EQ(a.icon, c.icon);
            EXPECT_FALSE(a.modal);
            EXPECT_TRUE(a.adminsOnly);
        }
    }
    // Menu "3" still raises one alert, but with an empty message.
    ctx.roomWindow.menu = QStringLiteral("3");
    ctx.alertWindows.shown.clear();
    dispatcher.handle(QStringLiteral("*OK_CHANGE_NAME*") + tarnelo::wire::kSeparator);
    ASSERT_EQ(ctx.alertWindows.shown.size(), 1);
    EXPECT_TRUE(ctx.alertWindows.shown.front().message.isEmpty());
}

// Covers replies that concern our own account, replies about other members, replies for other
// rooms, and names that contain markup.
TEST_F(AdminHandlers, OwnAccountChangesTakeEffectAtOnce)
{
    // Raised to a staff rank: rank and privileges change, nothing is shown.
    dispatcher.handle(line(QStringLiteral("**Adm(edt)**"),
                           {QStringLiteral("Ali"), QStringLiteral("8"), QStringLiteral("111111111111111"),
                            QStringLiteral("7"), QStringLiteral("Owner")}));
    // The second and third fields of our own edit become the rank and privileges passed to
    // setOwnAccount.
    EXPECT_EQ(accounts.rank, QStringLiteral("8"));
    EXPECT_EQ(accounts.privileges, QStringLiteral("111111111111111"));
    // An edit of our own account grants no rank, shows no notification and no public notice, and
    // leaves Ali's row type at "2".
    EXPECT_TRUE(ctx.grantedRank.isEmpty());
    EXPECT_TRUE(ctx.alertWindows.notifications.isEmpty());
    EXPECT_TRUE(accounts.publicHtml.isEmpty());
    EXPECT_EQ(accounts.type(QStringLiteral("Ali")), QStringLiteral("2"));

    // Another member edited by us: the row, the notice and our account list.
    ctx.loginWindow.name = QStringLiteral("Owner");
    // We act as Owner and edit Sara. The accounts are reloaded once, Sara's row type becomes the
    // new rank "3", and one public notice names Owner as the one who acted.
    dispatcher.handle(line(QStringLiteral("**Adm(edt)**"),
                           {QStringLiteral("Sara"), QStringLiteral("3"), QStringLiteral("111111110000000"),
                            QStringLiteral("7"), QStringLiteral("Owner")}));
    EXPECT_EQ(accounts.accountReloads, 1);
    EXPECT_EQ(accounts.type(QStringLiteral("Sara")), QStringLiteral("3"));
    ASSERT_EQ(accounts.publicHtml.size(), 1);
    EXPECT_TRUE(accounts.publicHtml.front().contains(QStringLiteral("Owner</strong> has edit member <strong>Sara")));

    // Our own account deleted by somebody else.
    ctx.loginWindow.name = QStringLiteral("Ali");
    // A Del line has four fields (member, rank, room, administrator), one fewer than edt, so its
    // room is the third field.
    dispatcher.handle(line(QStringLiteral("**Adm(Del)**"),
                           {QStringLiteral("Ali"), QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("Owner")}));
    // Deleting our own account resets the rank to "0" and all fifteen privileges to zero. It also
    // grants rank "0", shows the "has deleted member" notification and sets Ali's row type to "0".
    EXPECT_EQ(accounts.rank, QStringLiteral("0"));
    EXPECT_EQ(accounts.privileges, QStringLiteral("000000000000000"));
    EXPECT_EQ(ctx.grantedRank, QStringLiteral("0"));
    ASSERT_EQ(ctx.alertWindows.notifications.size(), 1);
    EXPECT_EQ(ctx.alertWindows.notifications.front(), QStringLiteral("has deleted member"));
    EXPECT_EQ(accounts.type(QStringLiteral("Ali")), QStringLiteral("0"));

    // Another room: nothing.
    dispatcher.handle(
        line(QStringLiteral("**Adm(edt)**"), {QStringLiteral("Ali"), QStringLiteral("5"), QStringLiteral("1"),
                                              QStringLiteral("8"), QStringLiteral("Owner")}));
    // The room field of this edt line is "8", not "7", so the reply is dropped and the rank stays
    // "0".
    EXPECT_EQ(accounts.rank, QStringLiteral("0"));
    // Names from other clients are shown as text.
    dispatcher.handle(line(QStringLiteral("**Adm(Pri)**"), {QStringLiteral("<b>x"), QString(), QString(),
                                                            QStringLiteral("7"), QStringLiteral("Owner")}));
    // A member name such as "<b>x" is HTML-escaped in the notice, so the markup shows as text.
    EXPECT_TRUE(accounts.publicHtml.last().contains(QStringLiteral("&lt;b&gt;x")));
}

// The fields of the three account answers come in different places; whatever the
// place, the notice reads "<administrator> has ... member <member>", in every room
// language, and never the other way round.
TEST_F(AdminHandlers, AccountNoticesNameTheAdministratorAsTheOneWhoActed)
{
    struct Case {
        const char *token;
        QStringList fields; // as the service sends them
        const char *verb;
    };
    const QString room = QStringLiteral("7");
    // Pri and edt carry the room at index 3 and the administrator at index 4, while Del carries
    // them at 2 and 3. Every layout must still produce the same order in the notice.
    const Case cases[] = {
        {"**Adm(Pri)**", {"Layla", "2", "", room, "Master"}, "has add member"},
        {"**Adm(edt)**", {"Layla", "3", "111111110000000", room, "Master"}, "has edit member"},
        {"**Adm(Del)**", {"Layla", "2", room, "Master"}, "has deleted member"},
    };
    ctx.loginWindow.name = QStringLiteral("Sara"); // a bystander: neither of the two
    // Menus "1" to "4" must all give the same English notice text.
    for (const char *language : {"1", "2", "3", "4"}) {
        ctx.roomWindow.menu = QString::fromLatin1(language);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.token) + " language " + language);
            // Cleared for each case so the one notice it produces is the only entry.
            accounts.publicHtml.clear();
            dispatcher.handle(line(QString::fromLatin1(c.token), c.fields));
            ASSERT_EQ(accounts.publicHtml.size(), 1);
            const QString verb = QString::fromLatin1(c.verb);
            EXPECT_TRUE(accounts.publicHtml.front().contains(
                QStringLiteral("<strong>Master</strong> %1 <strong>Layla</strong>").arg(verb)))
                << accounts.publicHtml.front().toStdString();
            // The reversed order, with the member as the one who acted, must not appear.
            EXPECT_FALSE(accounts.publicHtml.front().contains(QStringLiteral("Layla</strong> %1").arg(verb)));
        }
    }
    // The notice makers themselves take the administrator first.
    EXPECT_EQ(accountreply::addedNotice(QStringLiteral("Master"), QStringLiteral("Layla")),
              kit::chatNotice(QStringLiteral("Master"), QStringLiteral("</strong> has add member <strong>"),
                              QStringLiteral("Layla")));
    // Each middle fragment begins with "</strong>" and ends with "<strong>". That is the same
    // shape as the "<strong>Master</strong> verb <strong>Layla</strong>" checked in the notices
    // above.
    EXPECT_EQ(accountreply::editedNotice(QStringLiteral("Master"), QStringLiteral("Layla")),
              kit::chatNotice(QStringLiteral("Master"), QStringLiteral("</strong> has edit member <strong>"),
                              QStringLiteral("Layla")));
    EXPECT_EQ(accountreply::deletedNotice(QStringLiteral("Master"), QStringLiteral("Layla")),
              kit::chatNotice(QStringLiteral("Master"), QStringLiteral("</strong> has deleted member <strong>"),
                              QStringLiteral("Layla")));
}

// Clear(Log) reloads the log and Clear(ALog) reloads the report. The third line names room "8", so
// it changes nothing.
TEST_F(AdminHandlers, LogClearsReloadTheirPage)
{
    dispatcher.handle(line(QStringLiteral("**Clear(Log)**"), {QStringLiteral("7")}));
    dispatcher.handle(line(QStringLiteral("**Clear(ALog)**"), {QStringLiteral("7")}));
    dispatcher.handle(line(QStringLiteral("**Clear(Log)**"), {QStringLiteral("8")}));
    EXPECT_EQ(admin.logReloads, 1);
    EXPECT_EQ(admin.reportReloads, 1);
    // Two notifications, one for each clear in room "7"; the room "8" line adds none.
    ASSERT_EQ(admin.notifications.size(), 2);
    EXPECT_EQ(admin.notifications.front(), QStringLiteral("Room Log Cleared"));
    // Turkish keeps whatever the notification said before.
    ctx.roomWindow.menu = QStringLiteral("4");
    // Sent in the sfile2 family with menu "4". The log still reloads, but the notification passed
    // on has no value.
    dispatcher.handle(line(QStringLiteral("**Clear(Log)**"), {QStringLiteral("7")}, tarnelo::wire::sfile2));
    EXPECT_EQ(admin.logReloads, 2);
    EXPECT_FALSE(admin.notifications.last().has_value());
}

// A BL(Srv22) line acts only when its first field equals our machine id.
TEST_F(AdminHandlers, MachineBanOnlyForThisMachine)
{
    // The machine id here differs from ours, so the login window receives no calls at all.
    dispatcher.handle(line(QStringLiteral("**BL(Srv22)**"), {QStringLiteral("OTHER"), QStringLiteral("x")}));
    EXPECT_TRUE(ctx.loginWindow.calls.isEmpty());
    dispatcher.handle(line(QStringLiteral("**BL(Srv22)**"), {ctx.machine, QStringLiteral("Ali")}));
    EXPECT_EQ(ctx.loginWindow.errorTitle, QStringLiteral("Blocked"));
    EXPECT_EQ(ctx.loginWindow.errorDetail, QStringLiteral("You are prohibited from using this program"));
    EXPECT_TRUE(ctx.loginWindow.calls.contains(QStringLiteral("ErrorLogin")));
    // Besides the login error, the ban also turns the room's voice off.
    EXPECT_TRUE(ctx.roomWindow.calls.contains(QStringLiteral("voiceOff")));
}

TEST_F(AdminHandlers, VotesFollowAudienceAskerAndRoom)
{
    // Fields in order: question, three options (the third empty), "1", the asker Owner, and room
    // "7".
    const QStringList question = {QStringLiteral("Q"), QStringLiteral("a"),     QStringLiteral("b"), QString(),
                                  QStringLiteral("1"), QStringLiteral("Owner"), QStringLiteral("7")};
    // With rank "1" the vote is not shown; with rank "2" it is.
    ctx.roomWindow.rank = QStringLiteral("1");
    dispatcher.handle(line(QStringLiteral("**vote(SEND)**"), question));
    EXPECT_TRUE(votes.votes.isEmpty());
    ctx.roomWindow.rank = QStringLiteral("2");
    dispatcher.handle(line(QStringLiteral("**vote(SEND)**"), question));
    // The same question sent twice is shown twice, because the handlers do not remove repeats.
    dispatcher.handle(line(QStringLiteral("**vote(SEND)**"), question));
    EXPECT_EQ(votes.votes, QStringList(2, QStringLiteral("Q|a||Owner")));

    // The fields of an answer are the choice, the voter and the room.
    const QString answer =
        line(QStringLiteral("**vote(USR)**"), {QStringLiteral("2"), QStringLiteral("Ali"), QStringLiteral("7")});
    dispatcher.handle(answer); // our vote is not open
    votes.open = true;
    // With our vote open, Ali's choice "2" is counted.
    dispatcher.handle(answer);
    dispatcher.handle(
        line(QStringLiteral("**vote(USR)**"), {QStringLiteral("1"), QStringLiteral("Sara"), QStringLiteral("7")}));
    dispatcher.handle(
        line(QStringLiteral("**vote(USR)**"), {QStringLiteral("4"), QStringLiteral("Ali"), QStringLiteral("7")}));
    EXPECT_EQ(votes.answers, (QStringList{QStringLiteral("2"), QStringLiteral("4")}));

    QStringList end = question;
    // The three counts follow the seven question fields, at indexes 7, 8 and 9.
    end << QStringLiteral("3") << QStringLiteral("0") << QStringLiteral("5");
    dispatcher.handle(line(QStringLiteral("**vote(END)**"), end));
    EXPECT_EQ(votes.results, QStringList{QStringLiteral("Q|Owner|3,0,5")});
    // A count that is not a number drops the whole result, and the dispatcher records one dropped
    // error.
    end[7] = QStringLiteral("x");
    dispatcher.handle(line(QStringLiteral("**vote(END)**"), end));
    EXPECT_EQ(votes.results.size(), 1);
    EXPECT_EQ(dispatcher.droppedErrors(), 1);
}
