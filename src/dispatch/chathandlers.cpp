/*
 * Renders the room's chat-related service lines. plugChatHandlers binds each marker to a lambda
 * that checks the room, and for addressed lines the own name, from positional fields. It then
 * hands the text to the ChatSurface or to an alert window. The chatbox helpers build the HTML
 * boxes and pick headings by language code, while the surface owns sanitising, the chat style and
 * the picture checks. Names from other clients pass through escapeName before they enter HTML, and
 * message bodies pass through the surface's sanitise calls.
 */
#include "chathandlers.h"

#include "handlerkit.h"
#include "room/chatformat.h"

namespace tarnelo {

namespace chatbox {

Labels labels(Kind kind, const QString &language)
{
    const QString rtl = QStringLiteral("rtl");
    const QString ltr = QStringLiteral("ltr");
    // Language codes 1 to 4 select Arabic, English, French and Turkish. Any other code gives an
    // empty Labels, and so do French and Turkish for a kind that supplies only two entries.
    auto pick = [&language](Labels ar, Labels en, Labels fr = {}, Labels tr = {}) {
        if (language == QLatin1String("1"))
            return ar;
        if (language == QLatin1String("2"))
            return en;
        if (language == QLatin1String("3"))
            return fr;
        if (language == QLatin1String("4"))
            return tr;
        return Labels{};
    };
    switch (kind) {
    case Kind::Support:
        // Each entry lists the heading text, its direction (rtl only for Arabic) and the window
        // caption.
        return pick({QStringLiteral("الدعم الفني"), rtl, QStringLiteral("الدعم الفني")},
                    {QStringLiteral("Technical support Message From"), ltr, QStringLiteral("Technical support")});
    case Kind::Picture:
        return pick({QStringLiteral("رسالة مصورة من"), rtl, QStringLiteral("رسالة مصورة")},
                    {QStringLiteral("Picture Message From"), ltr, QStringLiteral("Picture Message")});
    case Kind::PublicBroadcast:
        return pick({QStringLiteral("رسالة عامة من"), rtl, QStringLiteral("رسالة عامة")},
                    {QStringLiteral("Public Message From"), ltr, QStringLiteral("Public Message")},
                    {QStringLiteral("Message public De"), ltr, QStringLiteral("Message public")},
                    {QStringLiteral("Gönderen Kamu Mesajı"), ltr, QStringLiteral("İleti kamu")});
    case Kind::Warning:
        return pick({QStringLiteral("رسالة تحذير من"), rtl, QStringLiteral("رسالة تحذير")},
                    {QStringLiteral("Warning Message From"), ltr, QStringLiteral("Warning Message")});
    }
    // This is reached only for a Kind value outside the switch, and callers then get empty texts.
    return {};
}

namespace {
const QString kBoxOpen =
    QStringLiteral("<table class=\"tb3\" align=\"center\"><tbody><tr><th><div align=\"center\"><div class=\"al1\">");
const QString kBoxClose = QStringLiteral("</div></div></div></th></tr></tbody></table>");
} // namespace

QString boxed(const QString &direction, const QString &from, const QString &sender, const QString &body)
{
    // Layout: the shared opening, then a header row with the heading and the sender in a table of
    // the given direction, then the body in the al3 div, then the shared closing.
    return kBoxOpen + QStringLiteral("<div class=\"al2\"><table dir=\"") + direction + QStringLiteral("\"><Tr><Td> ") +
           from + QStringLiteral(" </Td><Td> ") + sender +
           QStringLiteral(" </Td></Tr></table></div><div class=\"al3\">") + body + kBoxClose;
}

QString bubble(const QString &direction, const QString &from, const QString &sender, const QString &body)
{
    // The bubble style is the boxed layout wrapped in an AA2 div.
    return QStringLiteral("<div class=\"AA2\">") + boxed(direction, from, sender, body) + QStringLiteral("</div>");
}

QString supportBox(const QString &direction, const QString &from, const QString &body)
{
    // Same layout as boxed, except that the sender cell is left empty.
    return kBoxOpen + QStringLiteral("<div class=\"al2\"><table dir=\"") + direction + QStringLiteral("\"><Tr><Td> ") +
           from + QStringLiteral(" </Td><Td> </Td></Tr></table></div><div class=\"al3\">") + body + kBoxClose;
}

QString pictureBox(const QString &direction, const QString &from, const QString &sender, const QString &pictureUrl)
{
    // The picture address goes into the img src attribute as given, so the caller passes the
    // address that safePicture returned.
    return kBoxOpen + QStringLiteral("<table dir=\"") + direction + QStringLiteral("\"><Tr><Td> ") + from +
           QStringLiteral(" </Td><Td> ") + sender +
           QStringLiteral(" </Td></Tr></table></div><div class=\"al3\"><img src=\"") + pictureUrl +
           QStringLiteral("\"style=\"max-height: 100%; width: auto;\"/>") + kBoxClose;
}

QString clearedForAllNotice(const QString &styleFlag, const QString &language, const QString &alertPicture,
                            const QString &moderator)
{
    const QString text =
        kit::byLanguage(language, QStringLiteral(" مسح النص للجميع "), QStringLiteral(" has cleared the text chat "),
                        QStringLiteral(" a autorisé le chat texte "), QStringLiteral(" metin sohbet temizledi "));
    // When the language helper gives no text, an empty string is returned, and the Clear(Text)
    // handler then adds nothing.
    if (text.isEmpty())
        return {};
    // A style the client does not know gets the plain layout, as the chat's own lines do.
    if (chat::chatStyle(styleFlag) == chat::kPlainStyle)
        return QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th><table><tr><td><b><b>") +
               moderator + QStringLiteral("</b></td><td>") + text +
               QStringLiteral("</td></tr></table></th></tr></tbody></table>");
    // Arabic opens the moderator cell with a single bold tag, and every other language with two.
    const QString middle = language == QLatin1String("1")
                               ? QStringLiteral("\"/><div class=\"t3\"><table><tr><td><b>")
                               : QStringLiteral("\"/><div class=\"t3\"><table><tr><td><b><b>");
    return QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"") + alertPicture + middle + moderator +
           QStringLiteral("</b></td><td>") + text + QStringLiteral("</td></tr></table></div></div>");
}

QString supportBody(const QString &line, const QString &token)
{
    QString body = line;
    // QString::remove drops every case-insensitive occurrence of the marker followed by the
    // separator. For example, the marker, the separator and "hello" leave "hello".
    body.remove(token + wire::kSeparator, Qt::CaseInsensitive);
    return body;
}

QString typingPrefix(const QString &language)
{
    return kit::byLanguage(language, QStringLiteral("يكتب رسالة خاصة ... "),
                           QStringLiteral("Writes a private message ... "),
                           QStringLiteral("Écrit un message privé ... "), QStringLiteral("Özel Mesaj yazar ... "));
}

} // namespace chatbox

namespace {

using wire::field;

// This is the Arabic tail of the attempted-private notice, and refusal uses it whatever the room
// language.
const QString kTriedPrivateTail = QStringLiteral("</strong> ... حاول ارسال رسالة خاصة لك </th></tr></tbody></table>");
const QString kNoticeOpen = QStringLiteral("<table class=\"tx2\" align=\"center\"><tbody><tr><th><strong>");

void refusal(RoomContext &ctx, ChatSurface &chat, const QString &line, bool ignored)
{
    // Refusal lines use the se separator, with the sender at field 0 and the user who refused at
    // field 1.
    const QString sender = field(line, wire::se, 0);
    const QString refuser = field(line, wire::se, 1);
    // The refuser sees who tried to write. For an ignore, the name is wrapped in extra <B> tags
    // and no flash follows.
    if (kit::isOwnName(ctx, refuser)) {
        const QString name = kit::escapeName(sender);
        chat.addPublic(ignored ? kNoticeOpen + QStringLiteral("<B>") + name + QStringLiteral("<B>") + kTriedPrivateTail
                               : kNoticeOpen + name + kTriedPrivateTail);
        if (!ignored)
            chat.flash();
    }
    // This check is independent of the first one, so a line where both names are the own name runs
    // both blocks.
    if (kit::isOwnName(ctx, sender)) {
        chat.messageBox(ignored ? chatbox::kIgnoredYou : chatbox::kNoPrivateMessages);
        if (!ignored)
            chat.flash();
    }
}

void supportMessage(RoomContext &ctx, ChatSurface &chat, const QString &line, const QString &token, bool alert)
{
    const QString body = chatbox::supportBody(line, token);
    const auto l = chatbox::labels(chatbox::Kind::Support, ctx.roomLanguage());
    // The chat line gets the body through sanitiseSupport, while the alert window below gets the
    // body as supportBody cut it.
    chat.addPublic(chatbox::supportBox(l.direction, l.from, chat.sanitiseSupport(body)));
    if (alert)
        ctx.alerts().FormClone(l.from + QLatin1Char(' '), body, l.caption, 1, false, false);
}

} // namespace

void plugChatHandlers(Dispatcher &d, ChatSurface &chat)
{
    using wire::se;
    using wire::sfile;
    using wire::sfile2;

    d.plug(QStringLiteral("**Msg(All)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Public messages check the room at se field 1, and the whole line goes to MsgAll for
        // parsing.
        if (kit::inRoom(ctx, field(line, se, 1)))
            chat.MsgAll(line);
    });
    // Private lines are passed on without any room or name check here.
    d.plug(QStringLiteral("**Msg(Pri)**"), [&chat](RoomContext &, const QString &line) { chat.Prv1(line); });
    d.plug(QStringLiteral("*CancelPrv(XX)*"),
           [&chat](RoomContext &ctx, const QString &line) { refusal(ctx, chat, line, false); });
    d.plug(QStringLiteral("*IgorPrv(XX)*"),
           [&chat](RoomContext &ctx, const QString &line) { refusal(ctx, chat, line, true); });

    d.plug(QStringLiteral("**Writing(Pub)**"), [&chat](RoomContext &ctx, const QString &line) {
        if (kit::inRoom(ctx, field(line, sfile, 1)))
            chat.markTyping(field(line, sfile, 0));
    });
    d.plug(QStringLiteral("**Writing(Pri)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Fields: the typer is at 0, the addressee at 1 and the room at 2. Only the addressee sees
        // the label.
        if (!kit::inRoom(ctx, field(line, sfile, 2)) || !kit::isOwnName(ctx, field(line, sfile, 1)))
            return;
        chat.setTypingLabel(chatbox::typingPrefix(ctx.roomLanguage()) + field(line, sfile, 0));
    });

    d.plug(QStringLiteral("**Clear(Text)**"), [&chat](RoomContext &ctx, const QString &line) {
        // While the public chat is paused, the clear is ignored entirely, including ReWebPublic.
        if (!kit::inRoom(ctx, field(line, sfile, 1)) || chat.isPublicPaused())
            return;
        const QString notice = chatbox::clearedForAllNotice(chat.chatStyle(), ctx.roomLanguage(), chat.alertPicture(),
                                                            kit::escapeName(field(line, sfile, 0)));
        // ReWebPublic runs before the notice is added, so the notice follows whatever ReWebPublic
        // leaves in the public view.
        chat.ReWebPublic();
        if (!notice.isEmpty())
            chat.addPublic(notice);
    });

    d.plug(QStringLiteral("**Pupmsg(Sr1)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Sr1 only adds the support box, while Sr0 below also opens an alert window.
        supportMessage(ctx, chat, line, QStringLiteral("**Pupmsg(Sr1)**"), false);
    });
    d.plug(QStringLiteral("**Pupmsg(Sr0)**"), [&chat](RoomContext &ctx, const QString &line) {
        supportMessage(ctx, chat, line, QStringLiteral("**Pupmsg(Sr0)**"), true);
    });

    d.plug(QStringLiteral("**Pupmsg(Pho)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Picture lines carry the sender at 0, the address at 1 and the room at 2. Nothing is
        // shown while images are disabled.
        if (!kit::inRoom(ctx, field(line, sfile, 2)) || chat.imagesDisabled())
            return;
        // A picture address that may not be shown shows nothing at all.
        const QString url = chat.safePicture(field(line, sfile, 1));
        if (url.isEmpty())
            return;
        const auto l = chatbox::labels(chatbox::Kind::Picture, ctx.roomLanguage());
        chat.addPublic(chatbox::pictureBox(l.direction, l.from, kit::escapeName(field(line, sfile, 0)), url));
    });

    d.plug(QStringLiteral("**Pupmsg(Pub)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Broadcast fields: text at 0, popup flag at 1, admins-only flag at 2, sender at 3 and
        // room at 4.
        if (!kit::inRoom(ctx, field(line, sfile, 4)))
            return;
        const QString text = field(line, sfile, 0);
        const QString popup = field(line, sfile, 1);
        const QString adminsOnly = field(line, sfile, 2);
        const QString sender = kit::escapeName(field(line, sfile, 3));
        const auto l = chatbox::labels(chatbox::Kind::PublicBroadcast, ctx.roomLanguage());
        const QString style = chat.chatStyle();
        const QString body = chat.sanitise(text);
        QString box;
        // Style 0 gives the plain box and style 1 the bubble. Any other style leaves box empty, so
        // no chat line is added, though the popup can still appear.
        if (style == QLatin1String("0"))
            box = chatbox::boxed(l.direction, l.from, sender, body);
        else if (style == QLatin1String("1"))
            box = chatbox::bubble(l.direction, l.from, sender, body);
        const QString rank = ctx.ownRank();
        // Admins-only broadcasts stop here for own ranks 0 and 1, before both the chat line and
        // the popup. For example, rank 1 with flag 1 sees nothing, while rank 2 with the same flag
        // sees both.
        if (adminsOnly != QLatin1String("0") && (rank == QLatin1String("0") || rank == QLatin1String("1")))
            return;
        if (!box.isEmpty())
            chat.addPublic(box);
        if (popup == QLatin1String("1")) {
            QString plainSender = sender;
            // The alert shows plain text, so the escaped angle brackets in the sender name are
            // turned back into real ones.
            plainSender.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                .replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            QString message = text;
            // HTML line breaks in the raw text become CRLF for the alert window.
            message.replace(QStringLiteral("<br>"), QStringLiteral("\r\n"));
            // The last argument is true exactly when the broadcast is admins-only.
            ctx.alerts().FormClone(l.from + QLatin1Char(' ') + plainSender, message, l.caption, 1, false,
                                   adminsOnly != QLatin1String("0"));
        }
    });

    d.plug(QStringLiteral("**Pupmsg(pri)**"), [&chat](RoomContext &ctx, const QString &line) {
        // Warning fields: message at 0, addressee at 1, sender at 3 and room at 4. Only the
        // addressee gets the alert and the flash.
        if (!kit::inRoom(ctx, field(line, sfile, 4)) || !kit::isOwnName(ctx, field(line, sfile, 1)))
            return;
        const auto l = chatbox::labels(chatbox::Kind::Warning, ctx.roomLanguage());
        ctx.alerts().FormClone(l.from + QLatin1Char(' ') + field(line, sfile, 3), field(line, sfile, 0), l.caption, 1,
                               false, false);
        chat.flash();
    });

    d.plug(QStringLiteral("**ViewdProfile**"), [&chat](RoomContext &ctx, const QString &line) {
        // Profile lines use sfile2, with the viewed user at 0, the room at 1 and the viewer at 2.
        // Code 1 gets Arabic and every other code gets English.
        if (!kit::isOwnName(ctx, field(line, sfile2, 0)) || !kit::inRoom(ctx, field(line, sfile2, 1)))
            return;
        const bool arabic = ctx.roomLanguage() == QLatin1String("1");
        chat.addPublic(kNoticeOpen + kit::escapeName(field(line, sfile2, 2)) +
                       (arabic ? QStringLiteral("</strong> .. شاهد ملفك الشخصي </th></tr></tbody></table>")
                               : QStringLiteral("</strong> .. viewed your profile </th></tr></tbody></table>")));
    });
}

} // namespace tarnelo
