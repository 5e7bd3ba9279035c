/*
 * Builds the HTML text of chat snippets and notices. ChatPaths turns the asset folder into a file
 * URL whose characters cannot close an attribute or start an emoticon code, and its accessors
 * append fixed picture paths to it. ChatType checks each received field, passes the message text
 * through sanitiseMessageHtml, and lays the result out in the bubble or plain form of the style
 * flag. The remaining functions encode and decode names for addresses, return notice texts by
 * language code, wrap them in notice boxes, and turn room colour texts into scroll-bar colours.
 */
#include "chatformat.h"

#include "chatsafety.h"
#include "roomsettings.h"
#include "session/assets.h"

#include <QDir>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace tarnelo::chat {

// ---------------------------------------------------------------- paths

ChatPaths ChatPaths::fromFolder(const QString &localFolder)
{
    // cleanPath removes "." and ".." parts and doubled separators; the trailing "/" is chopped so
    // each accessor can append "/ua/…" without producing a double slash.
    QString url = QUrl::fromLocalFile(QDir::cleanPath(localFolder)).toString(QUrl::FullyEncoded);
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    // Percent-encode what could close the attribute, start an entity, or start an
    // emoticon code; ":" stays only where it is followed by "/" (the scheme and a
    // drive letter), because no code starts with ":/".
    QString safe;
    safe.reserve(url.size() + 8);
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url.at(i);
        const bool colonOk = c == u':' && i + 1 < url.size() && url.at(i + 1) == u'/';
        if ((c == u':' && !colonOk) || c == u';' || c == u'&' || c == u'"' || c == u'\'' || c == u'<' || c == u'>' ||
            c == u'`' || c.unicode() > 0x7e || c.unicode() < 0x21) {
            // Each character to encode becomes one "%XX" per UTF-8 byte in upper-case hex, so ";"
            // gives "%3B" and a two-byte letter gives two codes. "%" itself is not in the list, so
            // escapes already made by toString survive unchanged.
            const QByteArray utf8 = QString(c).toUtf8();
            for (const char byte : utf8)
                safe += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            safe += c;
        }
    }
    return ChatPaths{safe};
}

ChatPaths ChatPaths::fromAssetRoot()
{
    return fromFolder(tarnelo::assetRoot());
}

QString ChatPaths::avatar(const QString &number) const
{
    // The number goes in as given; ChatType passes it through safeNumber first, so only one to
    // three digits reach the path there.
    return base + QStringLiteral("/ua/") + number + QStringLiteral(".png");
}
QString ChatPaths::emoticon(int number) const
{
    return base + QStringLiteral("/Smily/") + QString::number(number) + QStringLiteral(".gif");
}
QString ChatPaths::badgeCheck() const
{
    return base + QStringLiteral("/ua/r.png");
}
QString ChatPaths::badgeCrown() const
{
    return base + QStringLiteral("/ua/p.png");
}
QString ChatPaths::alertIcon() const
{
    return base + QStringLiteral("/ua/alert.png");
}
QString ChatPaths::joinIcon() const
{
    return base + QStringLiteral("/ua/in.png");
}
QString ChatPaths::leaveIcon() const
{
    return base + QStringLiteral("/ua/out.png");
}

// ---------------------------------------------------------------- message snippet

QString escapeNickname(const QString &name)
{
    // Each replace works on the output of the ones before it, so the order of these five steps
    // decides the result; a bare "a<b" ends as "a&lt;b".
    QString out = name;
    out.replace(QStringLiteral("&lt;"), QStringLiteral("&amp;lt;"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("&gt;"), QStringLiteral("&amp;gt;"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&amp;amp;"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    out.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    return out;
}

QString badgeTag(const QString &badge, const ChatPaths &paths)
{
    static const QString check = QStringLiteral("1367");
    static const QString crown = QStringLiteral("245");
    // Only single characters count: "1", "3", "6" and "7" give the check picture, "2", "4" and "5"
    // the crown, and "0", "" or "12" give nothing.
    if (badge.size() != 1)
        return {};
    if (check.contains(badge.at(0)))
        return QStringLiteral("<img src=\"") + paths.badgeCheck() + QStringLiteral("\" alt=\"\" />");
    if (crown.contains(badge.at(0)))
        return QStringLiteral("<img src=\"") + paths.badgeCrown() + QStringLiteral("\" alt=\"\" />");
    return {};
}

QString chatStyle(const QString &flag)
{
    // Returns the flag itself for "1" and the plain flag for anything else, such as "" or "2".
    return flag == kBubbleStyle ? kBubbleStyle : kPlainStyle;
}

QString nameForClickHandler(const QString &rawName)
{
    // The JavaScript string literal first, then the attribute around it, which the
    // browser decodes before the script runs.
    QString literal;
    literal.reserve(rawName.size() + 8);
    // Each character is handled once, so a backslash added here is never doubled again: "O'Neil"
    // becomes "O\'Neil". U+2028 and U+2029 end a JavaScript string literal just like a newline
    // does.
    for (const QChar c : rawName) {
        switch (c.unicode()) {
        case u'\\':
            literal += QStringLiteral("\\\\");
            break;
        case u'\'':
            literal += QStringLiteral("\\'");
            break;
        case u'\n':
            literal += QStringLiteral("\\n");
            break;
        case u'\r':
            literal += QStringLiteral("\\r");
            break;
        case 0x2028:
            literal += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            literal += QStringLiteral("\\u2029");
            break;
        default:
            literal += c;
        }
    }
    // This second pass turns "&", double quotes, "<" and ">" into references, which the browser
    // decodes back before running the script.
    return escapeAttribute(literal);
}

QString ChatType(const QString &escapedName, const QString &colour, const QString &rawName, const QString &text,
                 const QString &badge, const QString &rank, const QString &avatar, const SnippetStyle &style)
{
    // A rank that is not one digit becomes "0", an avatar that is not one to three digits becomes
    // "0", and a colour that isSafeColour rejects is replaced by the fallback of safeColour.
    const QString rankDigit = safeRank(rank);
    const QString colourValue = safeColour(colour);
    const QString avatarPath = style.paths.avatar(safeNumber(avatar, QStringLiteral("0"), 3));
    const QString badgeHtml = badgeTag(badge, style.paths);
    const QString click = nameForClickHandler(rawName);
    // The escaped name never holds "<"; a caller that forgot to escape must not
    // open a tag either.
    QString name = escapedName;
    name.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    const QString body = sanitiseMessageHtml(text, style.paths, style.pictureOrigins);
    // The size is clamped into 9 to 20: a setting of 30 gives 20, one of 4 gives 9.
    const QString size = QString::number(std::clamp(style.fontSize, 9, 20));

    // Bubble layout: avatar, time and the name with its badge in a box of class Q plus the rank
    // digit, then the message in its own box carrying colour and size.
    if (style.styleFlag == kBubbleStyle) {
        // The time is placed as text with only "<" escaped, as done for the name.
        QString time = style.time;
        time.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        return QStringLiteral("<div class=\"Q") + rankDigit + QStringLiteral("\"><img class=\"p\" src=\"") +
               avatarPath + QStringLiteral("\"/><div class=\"ti\">") + time +
               QStringLiteral("</div><div class=\"n2\"><span onclick=\"document.title=('") + click +
               QStringLiteral("');\">") + name + QStringLiteral(" ") + badgeHtml +
               QStringLiteral("</span></div><div class=\"t2\" style=\"color: ") + colourValue +
               QStringLiteral("; font-size: ") + size + QStringLiteral("pt;\">") + body +
               QStringLiteral("</div></div>");
    }
    // The plain layout also stands for an empty or unknown style (a settings page that
    // never came, a value from a newer server): a message is never dropped for its look.
    return QStringLiteral("<div class=\"e") + rankDigit + QStringLiteral("\" style=\"color: ") + colourValue +
           QStringLiteral("; font-size: ") + size + QStringLiteral("pt;\"><span onclick=\"document.title=('") + click +
           QStringLiteral("');\"><img class=\"pe\" src=\"") + avatarPath + QStringLiteral("\"/> ") + name +
           QStringLiteral(" ") + badgeHtml +
           QStringLiteral("</span><a style=\"font-size: 1pt; color: #ffffff;\">i</a><p>") + body +
           QStringLiteral("</p></div>");
}

// ---------------------------------------------------------------- name codecs

QString NameToUrl(const QString &name)
{
    // Every step replaces one character by "%" and hex digits, and "%" itself goes
    // first, so one pass over the characters gives the same as the step sequence.
    QString out;
    // Example: "a b.c" becomes "a%20b%2Ec" and "%" becomes "%25"; letters, digits and characters
    // outside the list, such as "'", are kept.
    out.reserve(name.size() + 8);
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'%':
        case u' ':
        case u'!':
        case u'"':
        case u'#':
        case u'$':
        case u'&':
        case u'(':
        case u')':
        case u'*':
        case u'+':
        case u',':
        case u'-':
        case u'.':
        case u'/':
        case u':':
        case u';':
        case u'<':
        case u'=':
        case u'>':
        case u'?':
        case u'@':
        case u'[':
        case u'\\':
        case u']':
        case u'^':
        case u'_':
        case u'`':
            // The code is two upper-case hex digits of the UTF-16 unit; every listed character is
            // below 0x80, so two digits always suffice.
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString UrlToName(const QString &text)
{
    // Applied one code after another on purpose: "%25" is decoded in the middle,
    // so "%2526" ends as "&". Stored names depend on exactly this.
    static const std::pair<const char16_t *, const char16_t *> steps[] = {
        {u"%20", u" "},  {u"%27", u"'"}, {u"%21", u"!"}, {u"%22", u"\""}, {u"%23", u"#"}, {u"%24", u"$"},
        {u"%25", u"%"},  {u"%26", u"&"}, {u"%28", u"("}, {u"%29", u")"},  {u"%2A", u"*"}, {u"%2B", u"+"},
        {u"%2C", u","},  {u"%2D", u"-"}, {u"%2E", u"."}, {u"%2F", u"/"},  {u"%3A", u":"}, {u"%3B", u";"},
        {u"%3C", u"<"},  {u"%3D", u"="}, {u"%3E", u">"}, {u"%3F", u"?"},  {u"%40", u"@"}, {u"%5B", u"["},
        {u"%5C", u"\\"}, {u"%5D", u"]"}, {u"%5E", u"^"}, {u"%5F", u"_"},  {u"%60", u"`"},
    };
    QString out = text;
    // Names without "%" come back unchanged without running the table.
    if (!out.contains(QLatin1Char('%')))
        return out;
    // Case-insensitive, so "%2a" decodes the same as "%2A".
    for (const auto &[from, to] : steps)
        out.replace(QString::fromUtf16(from), QString::fromUtf16(to), Qt::CaseInsensitive);
    return out;
}

// ---------------------------------------------------------------- notices

QString clearedText(const QString &language)
{
    if (language == u"1")
        return QStringLiteral(" تم مسح النص ");
    if (language == u"2")
        return QStringLiteral(" Text chat cleared ");
    if (language == u"3")
        return QStringLiteral(" chat texte effacé ");
    if (language == u"4")
        return QStringLiteral(" Metin sohbet temizlendi ");
    // An unknown language code gives an empty text; clearedNotice then wraps that empty text in
    // its box.
    return {};
}

QString unansweredClosedText(const QString &language, const QString &escapedName)
{
    // Arabic for Arabic, English for every other language.
    if (language == u"1")
        return QStringLiteral(" أُغلقت المحادثة الخاصة مع %1: محادثات كثيرة لم تردّ عليها ").arg(escapedName);
    // escapedName goes into the text as is, so callers pass a name that is already escaped.
    return QStringLiteral(" Private chat with %1 closed: too many unanswered conversations ").arg(escapedName);
}

QString unansweredClosedCountText(const QString &language, int count)
{
    if (language == u"1")
        return QStringLiteral(" أُغلقت %1 من المحادثات الخاصة: محادثات كثيرة لم تردّ عليها ").arg(count);
    return QStringLiteral(" %1 private chats closed: too many unanswered conversations ").arg(count);
}

QString clearedNotice(const QString &styleFlag, const QString &language, const ChatPaths &paths)
{
    // The box is chosen by the style flag alone; the language only picks the text inside.
    return noticeBox(styleFlag, clearedText(language), paths);
}

QString noticeBox(const QString &styleFlag, const QString &text, const ChatPaths &paths)
{
    // text goes in as markup without escaping; a flag other than "0" or "1" gives an empty string,
    // unlike ChatType, which falls back to the plain layout.
    if (styleFlag == kPlainStyle)
        return QStringLiteral("<table class=\"tx1\" align=\"center\"><tbody><tr><th>") + text +
               QStringLiteral("</th></tr></tbody></table>");
    if (styleFlag == kBubbleStyle)
        return QStringLiteral("<div class=\"AA2\"><img class=\"p\" src=\"") + paths.alertIcon() +
               QStringLiteral("\"/><div class=\"t3\">") + text + QStringLiteral("</div></div>");
    return {};
}

// ---------------------------------------------------------------- colours

std::optional<QString> colourTextToHtml(const QString &colourText)
{
    // nullopt whenever room::parseColourText yields no colour.
    if (const auto colour = room::parseColourText(colourText))
        return room::htmlColour(*colour);
    return std::nullopt;
}

ScrollColours scrollColours(const QString &titleColour, const QString &frameColour, const QString &borderColour)
{
    ScrollColours c;
    // A colour text that fails to parse leaves its member empty, which keeps the style sheet's
    // colour; shadow always copies face, and darkShadow, highlight and track are fixed.
    c.arrow = colourTextToHtml(titleColour).value_or(QString());
    c.light3d = colourTextToHtml(borderColour).value_or(QString());
    c.darkShadow = QStringLiteral("#FFFFFF");
    c.face = colourTextToHtml(frameColour).value_or(QString());
    c.highlight = QStringLiteral("#FFFFFF");
    c.shadow = c.face;
    c.track = QStringLiteral("#E7E7E7");
    return c;
}

} // namespace tarnelo::chat
