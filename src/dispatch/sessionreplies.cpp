/*
 * Plugs the handlers for the server's replies to a login into the dispatcher. Each refusal goes
 * through `refuse`, which sets the login window's two error texts in its language, then either
 * takes the retry path or ends the login, and can show the login window. A grant reply stores the
 * rank and privileges and asks for the settings page; a later reply asks for the users page. The
 * remaining replies are ignored, announce a new version with the site address, or end the process.
 */
#include "sessionreplies.h"

#include "dispatcher.h"
#include "handlerkit.h"

namespace tarnelo {

namespace {

// `Retry` calls the login window's `TmrTrue`; `End` calls its `ErrorLogin`.
enum class Show { Retry, End };

// Sets the two error labels when the login language has texts, then shows the panel.
void refuse(RoomContext &ctx, const QString &titleAr, const QString &detailAr, const QString &titleEn,
            const QString &detailEn, Show show, bool showWindow)
{
    LoginSurface &login = ctx.login();
    const QString lang = login.lang();
    const auto title = kit::loginText(lang, titleAr, titleEn);
    const auto detail = kit::loginText(lang, detailAr, detailEn);
    // The texts are set only when both the title and the detail have a value for the login
    // language; otherwise the labels keep their earlier texts, but the panel and window steps
    // still run.
    if (title && detail)
        login.setErrorTexts(*title, *detail);
    if (show == Show::End)
        login.ErrorLogin();
    else
        login.TmrTrue();
    if (showWindow)
        login.showLogin();
}

const QString kErrorConnection = QStringLiteral("اتصال خاطئ");
const QString kErrorConnectionEn = QStringLiteral("Error connection..");

} // namespace

void plugSessionReplies(Dispatcher &d)
{
    // The acknowledgement needs no action, but is plugged so that it has a handler.
    d.plug(QStringLiteral("**ChAck**"), [](RoomContext &, const QString &) {});

    d.plug(QStringLiteral("**new(version)**"),
           [](RoomContext &ctx, const QString &) { ctx.login().NewVirs(ctx.siteAddress()); });

    d.plug(QStringLiteral("*SocClose*"), [](RoomContext &ctx, const QString &) { ctx.endProcess(); });

    d.plug(QStringLiteral("*Mrss*"), [](RoomContext &ctx, const QString &) {
        refuse(
            ctx, QStringLiteral("لا يمكنك الدخول"),
            QStringLiteral("هناك خطأ في الاسم او انك  تحاول الدخول الى الغرفة من اكثر من صفحة"),
            QStringLiteral("You can not login"),
            QStringLiteral("There is an error in the name or you are trying to enter the room of more than one page"),
            Show::Retry, false);
    });

    d.plug(QStringLiteral("*Mr(Kick)RR*"), [](RoomContext &ctx, const QString &line) {
        // The name the server sends back, field 0 of the fields split by `wire::fi`, replaces the
        // own name before the refusal shows.
        ctx.login().setOwnName(wire::field(line, wire::fi, 0));
        refuse(ctx, kErrorConnection, QStringLiteral("لايمكن للسيرفر السماح لك بالدخول لآن الاسم خاطئ"),
               kErrorConnectionEn, QStringLiteral("Server can not allow you to enter because the Error name"),
               Show::Retry, false);
    });

    d.plug(QStringLiteral("*Mr7*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, QStringLiteral("محظور"), QStringLiteral("أنت محظور من استخدام هذا البرنامج"),
               QStringLiteral("Blocked"), QStringLiteral("You are prohibited from using this program"), Show::End,
               true);
    });

    d.plug(QStringLiteral("*Mr1RR*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, kErrorConnection, QStringLiteral("هذا الاسم محمي ومسجل في السيرفر"), kErrorConnectionEn,
               QStringLiteral("This name is protected and registered in the server"), Show::Retry, false);
    });

    d.plug(QStringLiteral("*Mr1*"), [](RoomContext &ctx, const QString &) {
        // While the room window shows, this is a reconnect that came too early: the
        // server still holds the old session, so the next tick tries again.
        if (ctx.room().isRoomVisible()) {
            // No refusal shows in this case.
            ctx.setReconnect(true);
            return;
        }
        refuse(ctx, kErrorConnection, QStringLiteral("أنت موجود في هذه الغرفة"), kErrorConnectionEn,
               QStringLiteral("You are in this room"), Show::End, true);
    });

    d.plug(QStringLiteral("*Mr2*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, kErrorConnection, QStringLiteral("انت محظور في هذه الغرفة"), kErrorConnectionEn,
               QStringLiteral("You are Blocked in this room"), Show::End, true);
    });

    d.plug(QStringLiteral("*Mr5*"), [](RoomContext &ctx, const QString &line) {
        // The reason sent by the server is the detail in both languages.
        const QString reason = wire::field(line, wire::ent, 0);
        refuse(ctx, QStringLiteral("الغرفة مقفلة"), reason, QStringLiteral("Room locked"), reason, Show::End, true);
    });

    d.plug(QStringLiteral("*Mr4*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, QStringLiteral("الغرفة ممتلئة"), QString(), QStringLiteral("Room is full"), QString(), Show::End,
               true);
    });

    d.plug(QStringLiteral("*Master-Error*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, QStringLiteral("كلمة مرور خطأ"), QStringLiteral("يرجى ادخال كلمة مرور صحيحة"),
               QStringLiteral("Password the error"), QStringLiteral("Please enter a password correctly"), Show::End,
               true);
    });

    d.plug(QStringLiteral("*Mr0*"), [](RoomContext &ctx, const QString &) {
        refuse(ctx, kErrorConnection, QStringLiteral("هذا الاسم موجود في الغرفة"), kErrorConnectionEn,
               QStringLiteral("This name is in the room"), Show::Retry, false);
    });

    d.plug(QStringLiteral("*MRoom*"), [](RoomContext &ctx, const QString &line) {
        // Field 1 is the rank and field 0 the privileges; they are stored before the settings page
        // is asked for.
        ctx.setGrant(wire::field(line, wire::ent, 1), wire::field(line, wire::ent, 0));
        ctx.requestSettingsPage();
    });

    // The users page is asked for only on this reply.
    d.plug(QStringLiteral("*MrROpE3*"), [](RoomContext &ctx, const QString &) { ctx.requestUsersPage(); });
}

} // namespace tarnelo
