/*
 * Registers the administration markers with the dispatcher: six password-reply tokens that raise
 * an alert, two log-clear markers that reload a page of the administration panel, and the machine
 * ban that ends the session. Alert texts come from the adminreply helpers, which pick them by room
 * language. The handlers themselves only decide whether a line concerns this room or this machine,
 * and in what order the login and voice calls run.
 */
#include "adminhandlers.h"

#include "handlerkit.h"

namespace tarnelo {

namespace adminreply {

PasswordAlert passwordAlert(const QString &token, const QString &language)
{
    // Success is read from the token prefix alone: every *OK_ token gets icon 5, and every other
    // token gets icon 3.
    const bool ok = token.startsWith(QLatin1String("*OK_"));
    PasswordAlert a;
    a.icon = ok ? 5 : 3;
    QString arabic, english;
    // A token that matches none of the branches keeps both texts empty, so the alert then carries
    // only its title and caption.
    if (token == QLatin1String("*OK_CHANGE_NAME*")) {
        arabic = QStringLiteral("تم تعديل باسورد الاسم بنجاح");
        english = QStringLiteral("Rank password successfully changed");
    } else if (token == QLatin1String("*OK_CHANGE_ADMIN*")) {
        arabic = QStringLiteral("تم تعديل باسورد الرتبة بنجاح");
        english = QStringLiteral("Rank password successfully changed");
    } else if (token == QLatin1String("*OK_CHANGE_MASTER*")) {
        arabic = QStringLiteral("تم تعديل باسورد الماستر العام بنجاح");
        english = QStringLiteral("Your master password has been successfully changed");
    } else if (token == QLatin1String("*NOT_CHANGE_MASTER*")) {
        arabic = QStringLiteral("فشل تعديل باسورد الماستر العام");
        english = QStringLiteral("Failed to change master password");
    } else if (token == QLatin1String("*NOT_CHANGE_NAME*")) {
        arabic = QStringLiteral("فشل تعديل باسورد الاسم");
        english = QStringLiteral("Failed to change the rank column");
    } else if (token == QLatin1String("*NOT_CHANGE_ADMIN*")) {
        arabic = QStringLiteral("فشل تعديل باسورد الرتبة");
        english = QStringLiteral("Failed to change the rank column");
    }
    a.title = kit::byLanguage(language, QStringLiteral("طلب تعديل كلمة المرور"),
                              QStringLiteral("Request password modification"));
    a.message = kit::byLanguage(language, arabic, english);
    a.caption = kit::byLanguage(language, QStringLiteral("تعديل كلمة المرور"), QStringLiteral("Change Password"));
    return a;
}

std::optional<QString> logClearedText(const QString &language)
{
    // Only codes 1 and 2 have a text. Any other code yields nullopt, which the log-clear handlers
    // pass on to showNotification unchanged.
    if (language == QLatin1String("1"))
        return QStringLiteral("تم مسح السجل");
    if (language == QLatin1String("2"))
        return QStringLiteral("Room Log Cleared");
    return std::nullopt;
}

} // namespace adminreply

namespace {

using wire::field;
using wire::sfile;

// The room of a clear notice. The service announces it with the generic markers; a
// notice relayed as the clearing client wrote it has the two-digit ones.
QString clearedRoom(const QString &line)
{
    const QString room = field(line, sfile, 0);
    // When the generic field 0 is empty, the room is read again with sfile2, so both marker styles
    // resolve to a room.
    return room.isEmpty() ? field(line, wire::sfile2, 0) : room;
}

} // namespace

void plugAdminHandlers(Dispatcher &d, AdminSurface &admin)
{
    for (const char *token : {"*OK_CHANGE_NAME*", "*OK_CHANGE_ADMIN*", "*OK_CHANGE_MASTER*", "*NOT_CHANGE_NAME*",
                              "*NOT_CHANGE_ADMIN*", "*NOT_CHANGE_MASTER*"}) {
        const QString t = QString::fromLatin1(token);
        // Each lambda keeps its own copy of the token, which sets both the success flag passed to
        // the login and the choice of alert text.
        d.plug(t, [t](RoomContext &ctx, const QString &) {
            // The login is told the outcome before the alert window is raised.
            ctx.login().passwordChangeAnswered(t.startsWith(QLatin1String("*OK_")));
            const auto a = adminreply::passwordAlert(t, ctx.roomLanguage());
            ctx.alerts().FormClone(a.title, a.message, a.caption, a.icon, false, true);
        });
    }

    for (const bool report : {false, true}) {
        // With report false, Clear(Log) is plugged and reloads the login history. With report
        // true, Clear(ALog) is plugged and reloads the administration report.
        d.plug(report ? QStringLiteral("**Clear(ALog)**") : QStringLiteral("**Clear(Log)**"),
               [&admin, report](RoomContext &ctx, const QString &line) {
                   if (!kit::inRoom(ctx, clearedRoom(line)))
                       return;
                   if (report)
                       admin.reloadReport();
                   else
                       admin.reloadLog();
                   admin.showNotification(adminreply::logClearedText(ctx.roomLanguage()));
               });
    }

    d.plug(QStringLiteral("**BL(Srv22)**"), [](RoomContext &ctx, const QString &line) {
        // Ban lines name the machine at field 0, and any other machine ignores them.
        if (!kit::isOwnMachine(ctx, field(line, sfile, 0)))
            return;
        // The error texts are replaced only when loginText gives a title for the login language;
        // the steps below run either way.
        if (const auto title = kit::loginText(ctx.login().lang(), QStringLiteral("محظور"), QStringLiteral("Blocked")))
            ctx.login().setErrorTexts(
                *title, *kit::loginText(ctx.login().lang(), QStringLiteral("أنت محظور من استخدام هذا البرنامج"),
                                        QStringLiteral("You are prohibited from using this program")));
        // Voice stops first, then ErrorLogin runs, and the login window is shown last.
        ctx.room().stopVoice();
        ctx.login().ErrorLogin();
        ctx.login().showLogin();
    });
}

} // namespace tarnelo
