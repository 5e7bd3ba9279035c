/*
 * Tests the dispatcher that routes each incoming line by its leading token, the catalogue of
 * tokens it knows, the helper kit that handlers use, and the session-reply handlers that drive the
 * login window. Each test builds its own RecordingContext, wraps it in a Dispatcher, and plugs
 * handlers, either lambdas or the set added by plugSessionReplies. It then feeds raw lines through
 * handle and inspects what the context recorded. A line is a token, then the separator kSep, then
 * an optional payload that handlers read with wire::field.
 */
#include "dispatch/dispatcher.h"
#include "dispatch/handlerkit.h"
#include "dispatch/sessionreplies.h"

#include "fakes.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tarnelo;
using tarnelo::test::RecordingContext;

namespace {

// Marks the end of the token; handle ignores a line that lacks it.
const QString kSep = QStringLiteral("<Mv(@)Mv>");

// Checks that no token appears twice and fixes the number of entries in each family, 79 in all.
// Adding or removing a catalogue entry means updating the matching count here.
TEST(Catalogue, ListsEveryTokenOnce)
{
    QSet<QString> seen;
    QHash<MessageFamily, int> perFamily;
    for (const CatalogueEntry &entry : messageCatalogue()) {
        EXPECT_FALSE(seen.contains(entry.token)) << entry.token.toStdString();
        seen.insert(entry.token);
        // QHash operator[] inserts zero the first time a family is seen, so each count starts at
        // 0. A family with no entries also reads as 0 below and fails its check.
        ++perFamily[entry.family];
    }
    EXPECT_EQ(perFamily[MessageFamily::Session], 15);
    EXPECT_EQ(perFamily[MessageFamily::Presence], 4);
    EXPECT_EQ(perFamily[MessageFamily::Chat], 13);
    EXPECT_EQ(perFamily[MessageFamily::Microphone], 9);
    EXPECT_EQ(perFamily[MessageFamily::Moderation], 8);
    EXPECT_EQ(perFamily[MessageFamily::RoomSettings], 12);
    EXPECT_EQ(perFamily[MessageFamily::Administration], 12);
    EXPECT_EQ(perFamily[MessageFamily::Votes], 3);
    EXPECT_EQ(perFamily[MessageFamily::Webcam], 3);
    // These tokens share prefixes with other tokens or carry brackets and stars, so looking them
    // up exactly catches entries that were trimmed or merged.
    for (const char *token : {"**Block(ID)**OF", "**LowerHand**(ALL_BUT_ME)", "*Mr(Kick)RR*", "**Pupmsg(pri)**"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(token))) << token;
}

// A token must equal the whole text before the separator. "**Block(ID)**OF" runs only its own
// handler, not the one for its prefix "**Block(ID)**", and a trailing space makes a different
// token that no handler takes.
TEST(Dispatcher, PicksByWholeTokenOnly)
{
    RecordingContext ctx;
    Dispatcher d(ctx);
    QStringList ran;
    for (const char *token : {"**Block(ID)**", "**Block(ID)**OF", "*Mr1*", "*Mr1RR*"}) {
        const QString t = QString::fromUtf8(token);
        // plug succeeds only for tokens in the catalogue. Each lambda captures its own copy of t,
        // so the recorded order shows which handler ran.
        ASSERT_TRUE(d.plug(t, [&ran, t](RoomContext &, const QString &) { ran << t; }));
    }
    // The payload after the separator goes to the handler and plays no part in choosing it.
    d.handle(QStringLiteral("**Block(ID)**OF") + kSep + QStringLiteral("*Sfile*0x*Sfile*1"));
    d.handle(QStringLiteral("*Mr1RR*") + kSep);
    d.handle(QStringLiteral("**Block(ID)**")); // no separator: ignored
    // An empty line runs no handler.
    d.handle(QString());
    d.handle(QStringLiteral("**Block(ID)** ") + kSep); // a different token
    d.handle(QStringLiteral("*Mr1*") + kSep);
    // Only the first, second and last handled lines ran a handler, in that order.
    EXPECT_EQ(ran,
              (QStringList{QStringLiteral("**Block(ID)**OF"), QStringLiteral("*Mr1RR*"), QStringLiteral("*Mr1*")}));
    EXPECT_FALSE(d.plug(QStringLiteral("**Unknown**"), [](RoomContext &, const QString &) {}));
    EXPECT_FALSE(d.knows(QStringLiteral("**Unknown**")));
    // Tokens of later families are known and consumed quietly until their handlers plug in.
    EXPECT_TRUE(d.knows(QStringLiteral("**Msg(All)**")));
    EXPECT_FALSE(d.hasHandler(QStringLiteral("**Msg(All)**")));
    // A known token with no handler is consumed without throwing, so the test passes as long as
    // nothing escapes handle.
    d.handle(QStringLiteral("**Msg(All)**") + kSep + QStringLiteral("text"));
}

// A handler that throws ends only its own line. Its later steps are skipped and nothing is sent,
// the dispatcher goes on with the next line, and each caught error adds one to droppedErrors.
TEST(Dispatcher, AnErrorEndsOnlyThatLine)
{
    RecordingContext ctx;
    Dispatcher d(ctx);
    QStringList steps;
    d.plug(QStringLiteral("**Ma(0)**"), [&](RoomContext &c, const QString &line) {
        steps << QStringLiteral("before");
        // The field between the Sfile markers is "abc", which is not a number, so kit::number
        // throws HandlerError before "after" is recorded.
        kit::number(wire::field(line, wire::sfile, 0)); // not a number: raises
        steps << QStringLiteral("after");
        c.send(QStringLiteral("never"));
    });
    // A plain std::runtime_error is caught as well, so both failures count and droppedErrors
    // reaches 2.
    d.plug(QStringLiteral("**Ma(1)**"), [&](RoomContext &, const QString &) { throw std::runtime_error("boom"); });
    d.plug(QStringLiteral("**GiveMic**"), [&](RoomContext &, const QString &) { steps << QStringLiteral("next"); });
    d.handle(QStringLiteral("**Ma(0)**") + kSep + QStringLiteral("*Sfile*0abc*Sfile*1"));
    d.handle(QStringLiteral("**Ma(1)**") + kSep);
    d.handle(QStringLiteral("**GiveMic**") + kSep);
    EXPECT_EQ(steps, (QStringList{QStringLiteral("before"), QStringLiteral("next")}));
    EXPECT_TRUE(ctx.sent.isEmpty());
    EXPECT_EQ(d.droppedErrors(), 2);
}

// inRoom compares text with the current room "7", so "07" and an empty string fail. Name checks
// are case-sensitive, and the machine is compared with machineId "HDD-1".
TEST(HandlerKit, RoomFilterIdentityAndLanguage)
{
    RecordingContext ctx;
    EXPECT_TRUE(kit::inRoom(ctx, QStringLiteral("7")));
    EXPECT_FALSE(kit::inRoom(ctx, QStringLiteral("07"))); // text, never numbers
    EXPECT_FALSE(kit::inRoom(ctx, QString()));
    EXPECT_TRUE(kit::isOwnName(ctx, QStringLiteral("Ali")));
    EXPECT_FALSE(kit::isOwnName(ctx, QStringLiteral("ali")));
    EXPECT_TRUE(kit::isOwnMachine(ctx, QStringLiteral("HDD-1")));
    // Privileges are read by 1-based position. "100000000000001" has '1' at positions 1 and 15 and
    // '0' at 2, and position 16 of the one-character "1" lies past the end, so it gives false.
    EXPECT_TRUE(kit::hasPrivilege(QStringLiteral("100000000000001"), 1));
    EXPECT_TRUE(kit::hasPrivilege(QStringLiteral("100000000000001"), 15));
    EXPECT_FALSE(kit::hasPrivilege(QStringLiteral("100000000000001"), 2));
    EXPECT_FALSE(kit::hasPrivilege(QStringLiteral("1"), 16));
    // Only whole digit strings convert; "4x" and an empty string throw HandlerError.
    EXPECT_EQ(kit::number(QStringLiteral("45")), 45);
    EXPECT_THROW(kit::number(QStringLiteral("4x")), HandlerError);
    EXPECT_THROW(kit::number(QString()), HandlerError);

    const QStringList texts{QStringLiteral("ar"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("tr")};
    // roomText picks its argument by the room window's menu code: 1 gives the first text, 2 the
    // second, 3 the third and 4 the fourth.
    for (int code = 1; code <= 4; ++code) {
        ctx.roomWindow.menu = QString::number(code);
        EXPECT_EQ(kit::roomText(ctx, texts[0], texts[1], texts[2], texts[3]), texts[code - 1]);
    }
    ctx.roomWindow.menu = QStringLiteral("3");
    // With menu "3" and only two texts given, the result is empty rather than another language.
    EXPECT_TRUE(kit::roomText(ctx, texts[0], texts[1]).isEmpty()); // no French text given
    // loginText returns an optional. Code "1" picks the first text, while "3" with only two texts
    // gives no value at all, unlike the empty string from roomText.
    EXPECT_EQ(kit::loginText(QStringLiteral("1"), texts[0], texts[1]), texts[0]);
    EXPECT_FALSE(kit::loginText(QStringLiteral("3"), texts[0], texts[1]).has_value());
}

// chatNotice opens a centred "tx2" table and puts the first name in strong. A third argument goes
// into its own strong, and the row and table are closed after it. With only two arguments the
// middle fragment must close the markup itself, as the settings notice does.
TEST(HandlerKit, ChatNoticeAndEscaping)
{
    EXPECT_EQ(kit::chatNotice(QStringLiteral("Ali"), QStringLiteral("</strong> has been kicked out by <strong>"),
                              QStringLiteral("Sara")),
              QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>Ali</strong> has been "
                             "kicked out by <strong>Sara</strong></th></tr></tbody></table>"));
    EXPECT_EQ(kit::chatNotice(QStringLiteral("Ali"),
                              QStringLiteral("</strong> has update the room settings </th></tr></tbody></table>")),
              QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>Ali</strong> has update "
                             "the room settings </th></tr></tbody></table>"));
    // Every < and > becomes an entity whatever the letters between them.
    EXPECT_EQ(kit::escapeName(QStringLiteral("<b>A</B>>")), QStringLiteral("&lt;b&gt;A&lt;/B&gt;&gt;"));
}

// Session replies: the panel texts in both languages, and what the panel does.
struct ReplyCase {
    // The raw line given to handle: token, separator and any payload.
    const char *line;
    const char *arTitle, *arDetail, *enTitle, *enDetail;
    const char *shows; // the calls on the login window, joined by ","
};

// Each reply runs once per login language code, each time with a fresh context and a hidden login
// window. Codes "1" and "2" set the first or second pair of texts. Code "3" leaves the preset
// "(old title)" and "(old detail)" in place, while the window calls stay the same in every
// language. The *Mr5* detail comes from its payload, and *Mr4* sets an empty detail.
TEST(SessionReplies, RefusalsShowTheirTextsAndPanel)
{
    const ReplyCase cases[] = {
        {"*Mrss*<Mv(@)Mv>", "لا يمكنك الدخول", "هناك خطأ في الاسم او انك  تحاول الدخول الى الغرفة من اكثر من صفحة",
         "You can not login", "There is an error in the name or you are trying to enter the room of more than one page",
         "TmrTrue"},
        {"*Mr7*<Mv(@)Mv>", "محظور", "أنت محظور من استخدام هذا البرنامج", "Blocked",
         "You are prohibited from using this program", "ErrorLogin,show"},
        {"*Mr1RR*<Mv(@)Mv>", "اتصال خاطئ", "هذا الاسم محمي ومسجل في السيرفر", "Error connection..",
         "This name is protected and registered in the server", "TmrTrue"},
        {"*Mr1*<Mv(@)Mv>", "اتصال خاطئ", "أنت موجود في هذه الغرفة", "Error connection..", "You are in this room",
         "ErrorLogin,show"},
        {"*Mr2*<Mv(@)Mv>", "اتصال خاطئ", "انت محظور في هذه الغرفة", "Error connection..",
         "You are Blocked in this room", "ErrorLogin,show"},
        {"*Mr5*<Mv(@)Mv><EnT(0)>Closed for maintenance<EnT(1)>", "الغرفة مقفلة", "Closed for maintenance",
         "Room locked", "Closed for maintenance", "ErrorLogin,show"},
        {"*Mr4*<Mv(@)Mv>", "الغرفة ممتلئة", "", "Room is full", "", "ErrorLogin,show"},
        {"*Master-Error*<Mv(@)Mv>", "كلمة مرور خطأ", "يرجى ادخال كلمة مرور صحيحة", "Password the error",
         "Please enter a password correctly", "ErrorLogin,show"},
        {"*Mr0*<Mv(@)Mv>", "اتصال خاطئ", "هذا الاسم موجود في الغرفة", "Error connection..", "This name is in the room",
         "TmrTrue"},
        {"*Mr(Kick)RR*<Mv(@)Mv>fi(00)leBadNamefi(01)le", "اتصال خاطئ",
         "لايمكن للسيرفر السماح لك بالدخول لآن الاسم خاطئ", "Error connection..",
         "Server can not allow you to enter because the Error name", "TmrTrue"},
    };
    for (const ReplyCase &c : cases) {
        for (const char *lang : {"1", "2", "3"}) {
            RecordingContext ctx;
            ctx.loginWindow.langCode = QString::fromUtf8(lang);
            // Starting hidden makes the replies that reveal the panel record "show"; those
            // expecting only "TmrTrue" leave it hidden.
            ctx.loginWindow.visible = false;
            Dispatcher d(ctx);
            plugSessionReplies(d);
            d.handle(QString::fromUtf8(c.line));
            const QString code = QString::fromUtf8(lang);
            const QString title = code == QLatin1String("1")   ? QString::fromUtf8(c.arTitle)
                                  : code == QLatin1String("2") ? QString::fromUtf8(c.enTitle)
                                                               : QStringLiteral("(old title)");
            const QString detail = code == QLatin1String("1")   ? QString::fromUtf8(c.arDetail)
                                   : code == QLatin1String("2") ? QString::fromUtf8(c.enDetail)
                                                                : QStringLiteral("(old detail)");
            EXPECT_EQ(ctx.loginWindow.errorTitle, title) << c.line << " lang " << lang;
            EXPECT_EQ(ctx.loginWindow.errorDetail, detail) << c.line << " lang " << lang;
            EXPECT_EQ(ctx.loginWindow.calls.join(QLatin1Char(',')), QString::fromUtf8(c.shows)) << c.line;
        }
    }
}

// The text between fi(00)le and fi(01)le is copied into the login name as it stands, "?" included.
TEST(SessionReplies, KickReplyPutsTheNameIntoTheBox)
{
    RecordingContext ctx;
    Dispatcher d(ctx);
    plugSessionReplies(d);
    d.handle(QStringLiteral("*Mr(Kick)RR*<Mv(@)Mv>fi(00)leAl?ifi(01)le"));
    EXPECT_EQ(ctx.loginWindow.name, QStringLiteral("Al?i"));
}

// With the room window visible, "*Mr1*" only turns reconnect on. The login window gets no calls,
// stays hidden and keeps its old texts, unlike the refusal case above, which calls ErrorLogin and
// shows the window.
TEST(SessionReplies, AlreadyInTheRoomDuringAReconnectOnlyRetries)
{
    RecordingContext ctx;
    ctx.roomWindow.visible = true;
    ctx.loginWindow.visible = false;
    Dispatcher d(ctx);
    plugSessionReplies(d);
    d.handle(QStringLiteral("*Mr1*<Mv(@)Mv>"));
    EXPECT_TRUE(ctx.reconnect);
    EXPECT_TRUE(ctx.loginWindow.calls.isEmpty());
    EXPECT_FALSE(ctx.loginWindow.visible);
    EXPECT_EQ(ctx.loginWindow.errorTitle, QStringLiteral("(old title)"));
}

// "*MRoom*" stores the privilege string and rank from its two EnT fields and asks only for the
// settings page; "*MrROpE3*" then asks for the users page. "**ChAck**" leaves the login window
// alone, "**new(version)**" passes the context's siteAddress to NewVirs, and only "*SocClose*"
// calls endProcess.
TEST(SessionReplies, AcceptanceCloseOrderAndNewVersion)
{
    RecordingContext ctx;
    Dispatcher d(ctx);
    plugSessionReplies(d);
    d.handle(QStringLiteral("*MRoom*<Mv(@)Mv><EnT(0)>111000000000000<EnT(1)>2<EnT(2)>"));
    EXPECT_EQ(ctx.grantedPrivileges, QStringLiteral("111000000000000"));
    EXPECT_EQ(ctx.grantedRank, QStringLiteral("2"));
    EXPECT_EQ(ctx.settingsRequests, 1);
    EXPECT_EQ(ctx.usersRequests, 0);
    d.handle(QStringLiteral("*MrROpE3*<Mv(@)Mv>"));
    EXPECT_EQ(ctx.usersRequests, 1);
    d.handle(QStringLiteral("**ChAck**<Mv(@)Mv>"));
    EXPECT_TRUE(ctx.loginWindow.calls.isEmpty());
    d.handle(QStringLiteral("**new(version)**<Mv(@)Mv>"));
    EXPECT_EQ(ctx.loginWindow.calls, QStringList{QStringLiteral("NewVirs:http://site.example")});
    EXPECT_EQ(ctx.ends, 0);
    d.handle(QStringLiteral("*SocClose*<Mv(@)Mv>"));
    EXPECT_EQ(ctx.ends, 1);
}

} // namespace
