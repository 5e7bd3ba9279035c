// Member accounts changed from the room: who may add, edit and delete which accounts,
// the room's account limits and the owner's "masters may add masters" option, what
// the room is told, and who may read the account list page.
#include "admin/accounteditor.h"
#include "admin/accountlist.h"
#include "admin/adminpages.h"
#include "admin/privileges.h"
#include "servicetest.h"
#include "session/pagetext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace tarnelo::test {
namespace {

class AccountsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        admin({"account", "add", service.roomText(), "Boss", "bosspw", "6"});
        // A master who manages accounts, members and admins, but not super admins or masters.
        admin({"account", "add", service.roomText(), "Mast", "mastpw", "4", "--privileges", "111111111110000"});
        LoginFields b = as("Boss");
        b.roomPassword = "bosspw";
        boss = enter(b);
        LoginFields m = as("Mast");
        m.roomPassword = "mastpw";
        mast = enter(m);
        guest = enter("Guest");
    }
    // Sends a line and tells whether the room heard an account answer for it: a probe
    // from the owner marks the point by which the answer would have come.
    bool answered(LineClient &from, const QString &line, const QString &token)
    {
        const qsizetype mark = boss->count();
        from.send(line);
        const QString probe = wire::LineBuilder("**Writing(Pub)**", wire::sfile)
                                  .add("Boss")
                                  .add(service.roomText())
                                  .add(QString::number(++m_probe))
                                  .build();
        boss->send(probe);
        EXPECT_TRUE(boss->waitForLine(probe, mark));
        for (const QString &l : boss->lines().mid(mark))
            if (wire::messageToken(l) == token)
                return true;
        return false;
    }
    QString addLine(const QString &name, int rankPosition, const QString &own, const QString &password = "secret1")
    {
        admin::EditorInput input;
        input.name = name;
        input.password = password;
        input.rankPosition = rankPosition;
        input.ticked.fill(true);
        return admin::addLine(input, service.roomText(), own);
    }
    QString accounts() const { return service.admin({"account", "list", service.roomText()}).output; }

    std::unique_ptr<LineClient> boss, mast, guest;
    int m_probe = 0;
};

TEST_F(AccountsTest, AddingFollowsTheSendersRightsTheNameAndTheLimits)
{
    struct Case {
        const char *who;
        const char *name;
        int rankPosition;
        const char *password;
        bool added;
    };
    const Case cases[] = {
        {"Mast", "Newbie", 0, "secret1", true},   // a member: position 10
        {"Mast", "Admin1", 1, "secret1", true},   // an administrator: position 11
        {"Mast", "Super1", 2, "secret1", false},  // no position 12
        {"Mast", "Master1", 3, "secret1", false}, // no position 13
        {"Guest", "Sneaky", 0, "secret1", false}, // no account right at all
        {"Boss", "X", 0, "secret1", false},       // too short a name
        {"Boss", "Shortpw", 0, "pw", false},      // too short a password
        {"Boss", "master", 0, "secret1", false},  // the owner row's name
        {"Boss", "NEWBIE", 0, "secret1", false},  // exists, ignoring case
        {"Boss", " Spaced", 0, "secret1", false}, // spaces at the ends
        {"Boss", "Super1", 2, "secret1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.who) + " adds " + c.name);
        LineClient &from = QString(c.who) == "Boss" ? *boss : QString(c.who) == "Mast" ? *mast : *guest;
        EXPECT_EQ(answered(from, addLine(c.name, c.rankPosition, c.who, c.password), "**Adm(Pri)**"), c.added);
        EXPECT_EQ(accounts().contains(QStringLiteral(" %1 rank ").arg(c.name)), c.added);
    }
    // An administrator's account keeps only the positions that apply to its rank.
    EXPECT_TRUE(accounts().contains("Admin1 rank 2 privileges \"111111         \"")) << accounts().toStdString();

    // The owner's option and the limits hold the master back, never the owner.
    admin({"room", "set", service.roomText(), "38", "0"});
    EXPECT_FALSE(answered(*mast, addLine("Later", 0, "Mast"), "**Adm(Pri)**"));
    EXPECT_TRUE(answered(*boss, addLine("Later", 0, "Boss"), "**Adm(Pri)**"));
    admin({"room", "set", service.roomText(), "10", "1"}); // one super admin at most
    EXPECT_FALSE(answered(*boss, addLine("Super2", 2, "Boss"), "**Adm(Pri)**"));
    // The answer names the member and the administrator, and never carries the password.
    const auto replies = boss->linesWithToken("**Adm(Pri)**");
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_EQ(wire::field(replies.last(), wire::sfile, 0), QStringLiteral("Later"));
    EXPECT_EQ(wire::field(replies.last(), wire::sfile, 4), QStringLiteral("Boss"));
    for (const QString &l : replies)
        EXPECT_FALSE(l.contains("secret1"));
}

TEST_F(AccountsTest, EditAndDeleteGiveAPresentMemberTheNewRankAtOnce)
{
    ASSERT_TRUE(answered(*mast, addLine("Lina", 0, "Mast"), "**Adm(Pri)**"));
    LoginFields l = as("Lina");
    l.roomPassword = "secret1";
    auto lina = enter(l);
    ASSERT_NE(lina->lines().filter("*MRoom*").size(), 0);

    // The id comes from the account list page, as the panel reads it.
    QNetworkAccessManager network;
    QNetworkReply *reply =
        network.get(QNetworkRequest(QUrl(service.webBase() + "getadmin.php?room=" + service.roomText() + "&time=1")));
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
    const QString page = pageBodyText(reply->readAll(), "text/html; charset=utf-8");
    reply->deleteLater();
    QString id;
    for (const QString &line : admin::pageLines(page))
        if (admin::parseAccountLine(line).name == "Lina")
            id = admin::parseAccountLine(line).id;
    ASSERT_FALSE(id.isEmpty()) << page.toStdString();

    admin::EditorInput edit;
    edit.mode = admin::EditorMode::Edit;
    edit.name = "Lina";
    edit.password = "secret2";
    edit.rankPosition = 1;
    edit.ticked.fill(true);
    edit.accountId = id;
    // Nobody edits his own account, and a master may not make her a super admin.
    admin::EditorInput own = edit;
    own.name = "Mast";
    EXPECT_FALSE(answered(*mast, admin::editLine(own, service.roomText(), "Mast"), "**Adm(edt)**"));
    admin::EditorInput tooHigh = edit;
    tooHigh.rankPosition = 2;
    EXPECT_FALSE(answered(*mast, admin::editLine(tooHigh, service.roomText(), "Mast"), "**Adm(edt)**"));
    const qsizetype mark = lina->count();
    EXPECT_TRUE(answered(*mast, admin::editLine(edit, service.roomText(), "Mast"), "**Adm(edt)**"));
    ASSERT_TRUE(lina->waitFor("**Adm(edt)**", mark));
    // Lina may now do what an administrator with those rights may: clear the chat.
    const QString clear = wire::LineBuilder("**Clear(Text)**", wire::sfile).add("Lina").add(service.roomText()).build();
    const qsizetype before = boss->count();
    lina->send(clear);
    EXPECT_TRUE(boss->waitForLine(clear, before));

    // Deleted: she is a visitor again and her orders no longer count.
    const QString del = admin::deleteLine("Lina", "2", service.roomText(), "Mast");
    EXPECT_TRUE(answered(*mast, del, "**Adm(Del)**"));
    EXPECT_FALSE(accounts().contains(" Lina rank "));
    const qsizetype after = boss->count();
    lina->send(clear);
    EXPECT_FALSE(answered(*lina, clear, "**Clear(Text)**"));
    EXPECT_EQ(boss->lines().mid(after).filter("Clear(Text)").size(), 0);

    // The administration report has each stored change once, and no refused one.
    QNetworkReply *log = network.get(
        QNetworkRequest(QUrl(service.webBase() + "getAlogs.php?room=" + service.roomText() + "&in=1&time=1")));
    ASSERT_TRUE(waitUntil([&] { return log->isFinished(); }, 10000));
    const QString report = pageBodyText(log->readAll(), "text/html; charset=utf-8");
    log->deleteLater();
    for (const char *code : {"1", "2", "3"}) // added, edited, deleted
        EXPECT_EQ(report.count(QStringLiteral("<1>Mast<2>%1<3>Lina<4>").arg(code)), 1) << code << report.toStdString();
    EXPECT_FALSE(report.contains("<3>Mast<4>")) << report.toStdString();
}

TEST_F(AccountsTest, AnAnsweredAccountSurvivesACrash)
{
    ASSERT_TRUE(answered(*boss, addLine("Kept", 1, "Boss"), "**Adm(Pri)**"));
    boss.reset();
    mast.reset();
    guest.reset();
    service.kill();
    ASSERT_TRUE(service.restart()) << service.output().toStdString();
    LoginFields k = as("Kept");
    k.roomPassword = "secret1";
    LineClient again;
    ASSERT_TRUE(again.connectTo(service.controlPort()));
    EXPECT_EQ(again.login(k), "*MRoom*");
}

TEST_F(AccountsTest, TheAccountPageIsForThoseWhoManageAccounts)
{
    QNetworkAccessManager network;
    auto status = [&] {
        QNetworkReply *reply = network.get(
            QNetworkRequest(QUrl(service.webBase() + "getadmin.php?room=" + service.roomText() + "&time=1")));
        waitUntil([&] { return reply->isFinished(); }, 10000);
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QString body = pageBodyText(reply->readAll(), "text/html; charset=utf-8");
        reply->deleteLater();
        return std::make_pair(code, body);
    };
    auto [code, body] = status();
    EXPECT_EQ(code, 200);
    // Passwords travel encoded; the owner's own account is not listed (the panel adds it).
    EXPECT_FALSE(body.contains("mastpw"));
    EXPECT_TRUE(body.contains(admin::encodeTransportPassword("mastpw")));
    EXPECT_FALSE(body.contains("<1>Boss<2>"));
    boss.reset();
    mast.reset();
    ASSERT_TRUE(waitUntil([&] { return status().first == 403; }, 10000));
}

} // namespace
} // namespace tarnelo::test
