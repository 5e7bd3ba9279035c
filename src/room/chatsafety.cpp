/*
 * Turns chat text from other clients into markup the document can show. sanitiseMessageHtml keeps
 * only simple formatting, font colours and pictures, turning any other "<" into "&lt;";
 * sanitiseSupportHtml accepts a wider tag list, drops scripts and similar elements with their
 * content, strips unknown tags while keeping their text, and closes everything it opens. Both read
 * tags with readTag, which decodes attribute values through decodeAttribute so that checks see
 * what the browser would see, and both pass pictures through renderImage, which admits emoticon
 * files under ChatPaths or addresses whose origin is on the allowed list. The public helpers
 * validate single values before they go into attributes.
 */
#include "chatsafety.h"

#include "chatformat.h"
#include "emoticons.h"
#include "session/deployment.h"

#include <algorithm>

#include <QUrl>
#include <vector>

namespace tarnelo::chat {

namespace {

// ASCII-only checks: Arabic-Indic digits and non-Latin letters do not count as digits or letters
// here.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isHexDigit(QChar c)
{
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// True for 1 to maxDigits ASCII digits: with maxDigits 3, "42" passes while "", "1234" and "4a"
// fail.
bool allDigits(const QString &value, int maxDigits)
{
    if (value.isEmpty() || value.size() > maxDigits)
        return false;
    for (const QChar c : value) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

// What the browser would see in an attribute value: the character references
// that matter decoded. Anything else stays as written and is escaped again on the
// way out, so the value we check is the value the browser gets.
QString decodeAttribute(const QString &value)
{
    if (!value.contains(QLatin1Char('&')))
        return value;
    QString out;
    qsizetype i = 0;
    while (i < value.size()) {
        if (value.at(i) != u'&') {
            out += value.at(i++);
            continue;
        }
        // An "&" with no later ";" or with an unknown name leaves decoded null and is copied as a
        // plain character: "a&b" stays "a&b" while "&#x3C;" becomes "<".
        const qsizetype semi = value.indexOf(QLatin1Char(';'), i);
        const QString entity = semi > i ? value.mid(i + 1, semi - i - 1) : QString();
        QString decoded;
        if (entity == u"amp")
            decoded = QStringLiteral("&");
        else if (entity == u"quot")
            decoded = QStringLiteral("\"");
        else if (entity == u"apos")
            decoded = QStringLiteral("'");
        else if (entity == u"lt")
            decoded = QStringLiteral("<");
        else if (entity == u"gt")
            decoded = QStringLiteral(">");
        else if (entity.startsWith(QLatin1Char('#')) && entity.size() > 1) {
            bool ok = false;
            const uint code = (entity.at(1) == u'x' || entity.at(1) == u'X') ? entity.mid(2).toUInt(&ok, 16)
                                                                             : entity.mid(1).toUInt(&ok, 10);
            // Zero and code points past U+10FFFF are not decoded, so "&#0;" stays as written.
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        }
        if (decoded.isNull()) {
            out += value.at(i++);
            continue;
        }
        out += decoded;
        i = semi + 1;
    }
    return out;
}

struct Attribute {
    QString name;  // lower case
    QString value; // decoded
};

struct Tag {
    bool closing = false;
    QString name; // as written
    std::vector<Attribute> attributes;
    qsizetype end = 0; // index after ">"
};

// A tag starting at `at` ("<"), read strictly: a name of letters and digits,
// attributes separated by white space, values quoted or plain. Anything the
// reader does not understand makes the "<" plain text.
std::optional<Tag> readTag(const QString &text, qsizetype at)
{
    // Example: at "<b>" the name is "b" and end is at+3; "<br/>" ends at at+5 through the "/>"
    // branch; "<b x>" gives one attribute "x" with an empty value.
    const qsizetype n = text.size();
    Tag tag;
    qsizetype i = at + 1;
    if (i < n && text.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    // A name must start with a letter, so "< b", "<1" and "</" followed by a non-letter give no
    // tag.
    if (i >= n || !isAsciiLetter(text.at(i)))
        return std::nullopt;
    while (i < n && (isAsciiLetter(text.at(i)) || isAsciiDigit(text.at(i))))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart);
    while (true) {
        const qsizetype before = i;
        while (i < n && isHtmlSpace(text.at(i)))
            ++i;
        // Running out of text before ">" means the "<" was not a tag.
        if (i >= n)
            return std::nullopt;
        if (text.at(i) == u'>') {
            tag.end = i + 1;
            return tag;
        }
        if (text.at(i) == u'/' && i + 1 < n && text.at(i + 1) == u'>') {
            tag.end = i + 2;
            return tag;
        }
        if (i == before) // attributes must be separated by white space
            return std::nullopt;
        const qsizetype attrStart = i;
        while (i < n) {
            const QChar c = text.at(i);
            // An attribute name stops at space, "/", ">", "=", quotes, "<" or "`"; an empty name,
            // as in "<b =x>", rejects the tag.
            if (isHtmlSpace(c) || c == u'/' || c == u'>' || c == u'=' || c == u'"' || c == u'\'' || c == u'<' ||
                c == u'`')
                break;
            ++i;
        }
        if (i == attrStart)
            return std::nullopt;
        // Names are lower-cased so checks such as a.name == "src" also match SRC; an attribute
        // without "=" keeps an empty value, and i stays before any spaces, which the next round
        // skips.
        Attribute attribute{text.mid(attrStart, i - attrStart).toLower(), QString()};
        qsizetype j = i;
        while (j < n && isHtmlSpace(text.at(j)))
            ++j;
        if (j < n && text.at(j) == u'=') {
            ++j;
            while (j < n && isHtmlSpace(text.at(j)))
                ++j;
            if (j >= n)
                return std::nullopt;
            const QChar quote = text.at(j);
            if (quote == u'"' || quote == u'\'') {
                // A quoted value runs to the next identical quote; one that never closes rejects
                // the whole tag.
                const qsizetype close = text.indexOf(quote, j + 1);
                if (close < 0)
                    return std::nullopt;
                attribute.value = decodeAttribute(text.mid(j + 1, close - j - 1));
                i = close + 1;
            } else {
                const qsizetype valueStart = j;
                while (j < n) {
                    const QChar c = text.at(j);
                    if (isHtmlSpace(c) || c == u'"' || c == u'\'' || c == u'=' || c == u'<' || c == u'>' || c == u'`')
                        break;
                    ++j;
                }
                // An unquoted value needs at least one character, so "x= >" rejects the tag.
                if (j == valueStart)
                    return std::nullopt;
                attribute.value = decodeAttribute(text.mid(valueStart, j - valueStart));
                i = j;
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

// Accepts only the exact URL ChatPaths::emoticon builds: base, "/Smily/", a number from 1 to
// kEmoticonCount in at most three digits without a leading zero, then ".gif"; "07.gif" and "0.gif"
// fail.
bool isEmoticonPath(const QString &src, const ChatPaths &paths)
{
    const QString prefix = paths.base + QStringLiteral("/Smily/");
    if (!src.startsWith(prefix) || !src.endsWith(QStringLiteral(".gif")))
        return false;
    const QString number = src.mid(prefix.size(), src.size() - prefix.size() - 4);
    if (!allDigits(number, 3) || number.startsWith(QLatin1Char('0')))
        return false;
    const int value = number.toInt();
    return value >= 1 && value <= kEmoticonCount;
}

// Rebuilds an img tag from scratch: exactly one src that is an emoticon path or an allowed
// picture, plus border (two digits), width and height (four digits), align from the list, and
// escaped alt and title. A second src, or a src that fails both checks, rejects the whole tag,
// which the caller then shows as text.
std::optional<QString> renderImage(const Tag &tag, const ChatPaths &paths, const QStringList &hosts)
{
    static const QStringList alignments{QStringLiteral("middle"),  QStringLiteral("absmiddle"), QStringLiteral("top"),
                                        QStringLiteral("bottom"),  QStringLiteral("left"),      QStringLiteral("right"),
                                        QStringLiteral("baseline")};
    QString out = QStringLiteral("<img");
    bool haveSource = false;
    for (const Attribute &a : tag.attributes) {
        if (a.name == u"src") {
            if (haveSource)
                return std::nullopt;
            // The emoticon value goes in unescaped: it matched base, which fromFolder
            // percent-encoded, followed by digits and fixed text.
            if (isEmoticonPath(a.value, paths)) {
                out += QStringLiteral(" src=\"") + a.value + QLatin1Char('"');
            } else if (const auto url = safePictureUrl(a.value, hosts)) {
                out += QStringLiteral(" src=\"") + *url + QLatin1Char('"');
            } else {
                return std::nullopt;
            }
            haveSource = true;
        } else if ((a.name == u"border" && allDigits(a.value, 2)) ||
                   ((a.name == u"width" || a.name == u"height") && allDigits(a.value, 4)) ||
                   (a.name == u"align" && alignments.contains(a.value, Qt::CaseInsensitive))) {
            // These values are digits or listed words, so they go in without escaping.
            out += QLatin1Char(' ') + a.name + QStringLiteral("=\"") + a.value + QLatin1Char('"');
        } else if (a.name == u"alt" || a.name == u"title") {
            out += QLatin1Char(' ') + a.name + QStringLiteral("=\"") + escapeAttribute(a.value) + QLatin1Char('"');
        }
        // Every other attribute (event handlers, style, …) is left out.
    }
    if (!haveSource)
        return std::nullopt;
    return out + QLatin1Char('>');
}

// The tag as it goes into the document, or nothing when it has to stay text.
std::optional<QString> renderTag(const QString &text, qsizetype at, const Tag &tag, const ChatPaths &paths,
                                 const QStringList &hosts)
{
    // Bare simple tags are copied as written; any attributes make them rebuilt as a bare tag, so
    // "<b onclick=x>" becomes "<b>".
    static const QStringList simple{QStringLiteral("b"), QStringLiteral("u"),      QStringLiteral("i"),
                                    QStringLiteral("s"), QStringLiteral("strong"), QStringLiteral("em"),
                                    QStringLiteral("br")};
    const QString name = tag.name.toLower();
    if (simple.contains(name)) {
        if (tag.attributes.empty())
            return text.mid(at, tag.end - at); // as written: only the name, spaces and "/"
        return QStringLiteral("<") + (tag.closing ? QStringLiteral("/") : QString()) + tag.name + QStringLiteral(">");
    }
    if (name == u"font") {
        // A closing font tag drops any attributes it carried.
        if (tag.closing)
            return QStringLiteral("</") + tag.name + QStringLiteral(">");
        QString out = QStringLiteral("<") + tag.name;
        for (const Attribute &a : tag.attributes) {
            // Only color survives, and only if isSafeColour accepts it; "<font size=7>" becomes
            // "<font>".
            if (a.name == u"color" && isSafeColour(a.value))
                out += QStringLiteral(" color=\"") + a.value + QLatin1Char('"');
        }
        return out + QLatin1Char('>');
    }
    // "</img>" and every other name give nothing, so the caller prints the "<" as "&lt;".
    if (name == u"img" && !tag.closing)
        return renderImage(tag, paths, hosts);
    return std::nullopt;
}

// ---- Support messages: richer markup -----------------------------------------

// Elements whose content is never text for the reader: dropped with everything
// inside them.
bool isDroppedWithContent(const QString &name)
{
    static const QStringList names{QStringLiteral("script"),   QStringLiteral("style"),   QStringLiteral("iframe"),
                                   QStringLiteral("object"),   QStringLiteral("embed"),   QStringLiteral("noscript"),
                                   QStringLiteral("template"), QStringLiteral("textarea"), QStringLiteral("title"),
                                   QStringLiteral("xmp"),      QStringLiteral("noembed"), QStringLiteral("noframes"),
                                   QStringLiteral("select"),   QStringLiteral("frameset"), QStringLiteral("applet")};
    // Names must already be lower case; the caller passes tag->name.toLower().
    return names.contains(name);
}

bool isRichTag(const QString &name)
{
    // The tags sanitiseSupportHtml keeps, with filtered attributes; img is handled apart in
    // renderRichTag.
    static const QStringList names{
        QStringLiteral("b"),     QStringLiteral("u"),      QStringLiteral("i"),      QStringLiteral("s"),
        QStringLiteral("strong"), QStringLiteral("em"),    QStringLiteral("br"),     QStringLiteral("font"),
        QStringLiteral("p"),     QStringLiteral("div"),    QStringLiteral("span"),   QStringLiteral("center"),
        QStringLiteral("h1"),    QStringLiteral("h2"),     QStringLiteral("h3"),     QStringLiteral("h4"),
        QStringLiteral("h5"),    QStringLiteral("h6"),     QStringLiteral("ul"),     QStringLiteral("ol"),
        QStringLiteral("li"),    QStringLiteral("table"),  QStringLiteral("thead"),  QStringLiteral("tbody"),
        QStringLiteral("tfoot"), QStringLiteral("tr"),     QStringLiteral("td"),     QStringLiteral("th"),
        QStringLiteral("hr"),    QStringLiteral("blockquote"), QStringLiteral("pre"), QStringLiteral("small"),
        QStringLiteral("big"),   QStringLiteral("sub"),    QStringLiteral("sup"),    QStringLiteral("mark"),
        QStringLiteral("ins"),   QStringLiteral("del"),    QStringLiteral("strike"), QStringLiteral("code"),
        QStringLiteral("caption")};
    return names.contains(name);
}

// True for 1 to maxLength characters that are ASCII letters, digits or in extra:
// isWordValue("12%", 5, "%") holds, while "1;2" fails.
bool isWordValue(const QString &value, int maxLength, const QString &extra)
{
    if (value.isEmpty() || value.size() > maxLength)
        return false;
    for (const QChar c : value)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && !extra.contains(c))
            return false;
    return true;
}

// One declaration of a style attribute, kept when its property changes only how the
// text and boxes look and its value can load nothing and run nothing.
bool isSafeDeclaration(const QString &property, const QString &value)
{
    static const QStringList prefixes{QStringLiteral("color"),      QStringLiteral("background-color"),
                                      QStringLiteral("font"),       QStringLiteral("text-"),
                                      QStringLiteral("direction"),  QStringLiteral("margin"),
                                      QStringLiteral("padding"),    QStringLiteral("border"),
                                      QStringLiteral("width"),      QStringLiteral("height"),
                                      QStringLiteral("max-width"),  QStringLiteral("max-height"),
                                      QStringLiteral("min-width"),  QStringLiteral("min-height"),
                                      QStringLiteral("line-height"), QStringLiteral("letter-spacing"),
                                      QStringLiteral("word-spacing"), QStringLiteral("vertical-align"),
                                      QStringLiteral("white-space"), QStringLiteral("list-style-type")};
    // Properties are letters, digits and "-", at most 40 characters, and may not start with "-",
    // which excludes vendor-prefixed ones.
    if (!isWordValue(property, 40, QStringLiteral("-")) || property.startsWith(QLatin1Char('-')))
        return false;
    // A property passes when it equals a listed prefix, extends it after a "-", or starts with a
    // prefix that itself ends in "-": "border-top-color" passes through "border", "text-align"
    // through "text-", while "colorful" and "position" fail.
    if (!std::any_of(prefixes.begin(), prefixes.end(),
                     [&property](const QString &p) { return property == p || property.startsWith(p + u'-') ||
                                                             (p.endsWith(u'-') && property.startsWith(p)); }))
        return false;
    // Values must be 1 to 200 characters long.
    if (value.isEmpty() || value.size() > 200)
        return false;
    // Letters, digits, spaces and the punctuation of lengths, colours and font lists;
    // a function only when it is a colour.
    static const QString punctuation = QStringLiteral(" #%.,-!'\"()");
    for (const QChar c : value)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && !punctuation.contains(c))
            return false;
    // Each "(" must follow rgb, rgba, hsl or hsla in any case: "rgb(0,0,0)" passes, while "url(x)"
    // and a bare "(" fail.
    qsizetype open = value.indexOf(QLatin1Char('('));
    while (open >= 0) {
        qsizetype start = open;
        while (start > 0 && (isAsciiLetter(value.at(start - 1)) || value.at(start - 1) == u'-'))
            --start;
        const QString function = value.mid(start, open - start).toLower();
        if (function != u"rgb" && function != u"rgba" && function != u"hsl" && function != u"hsla")
            return false;
        open = value.indexOf(QLatin1Char('('), open + 1);
    }
    return true;
}

// Keeps the accepted declarations, rewritten as "property: value" and joined by "; ":
// "COLOR:red;position:fixed" becomes "color: red". A declaration without ":" is skipped, and an
// empty result means the caller adds no style attribute.
QString safeStyle(const QString &style)
{
    QStringList kept;
    for (const QString &declaration : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString property = declaration.left(colon).trimmed().toLower();
        const QString value = declaration.mid(colon + 1).trimmed();
        if (isSafeDeclaration(property, value))
            kept << property + QStringLiteral(": ") + value;
    }
    return kept.join(QStringLiteral("; "));
}

// Rebuilds an allowed tag with its name in lower case and only the attributes that pass their
// checks, each escaped; a closing tag comes back bare, while "</img>" and unknown names give
// nothing.
std::optional<QString> renderRichTag(const Tag &tag, const ChatPaths &paths, const QStringList &hosts)
{
    const QString name = tag.name.toLower();
    if (name == u"img")
        return tag.closing ? std::nullopt : renderImage(tag, paths, hosts);
    if (!isRichTag(name))
        return std::nullopt;
    if (tag.closing)
        return QStringLiteral("</") + name + QLatin1Char('>');
    static const QStringList alignments{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"),
                                        QStringLiteral("justify"), QStringLiteral("top"), QStringLiteral("middle"),
                                        QStringLiteral("bottom")};
    QString out = QStringLiteral("<") + name;
    auto add = [&out](const QString &attribute, const QString &value) {
        out += QLatin1Char(' ') + attribute + QStringLiteral("=\"") + escapeAttribute(value) + QLatin1Char('"');
    };
    for (const Attribute &a : tag.attributes) {
        if (a.name == u"style") {
            const QString style = safeStyle(a.value);
            if (!style.isEmpty())
                add(a.name, style);
        } else if ((a.name == u"color" || a.name == u"bgcolor") && isSafeColour(a.value)) {
            add(a.name, a.value);
        } else if ((a.name == u"align" || a.name == u"valign") && alignments.contains(a.value, Qt::CaseInsensitive)) {
            // Alignments are written in lower case: "CENTER" becomes "center".
            add(a.name, a.value.toLower());
        } else if (a.name == u"dir" && (a.value == u"rtl" || a.value == u"ltr" || a.value == u"auto")) {
            add(a.name, a.value);
        } else if ((a.name == u"width" || a.name == u"height") && isWordValue(a.value, 5, QStringLiteral("%")) &&
                   allDigits(QString(a.value).remove(QLatin1Char('%')), 4)) {
            // Width and height take up to five characters of digits and "%", with at most four
            // digits: "100%" passes, while "50px" and a lone "%" fail.
            add(a.name, a.value);
        } else if ((a.name == u"border" || a.name == u"size" || a.name == u"colspan" || a.name == u"rowspan" ||
                    a.name == u"cellpadding" || a.name == u"cellspacing") &&
                   allDigits(a.value, 3)) {
            add(a.name, a.value);
        } else if (a.name == u"face" && isWordValue(a.value, 60, QStringLiteral(" ,-"))) {
            // Font faces take letters, digits, spaces, commas and hyphens up to 60 characters,
            // enough for a list such as "Arial, sans-serif".
            add(a.name, a.value);
        } else if (a.name == u"class" && isWordValue(a.value, 60, QStringLiteral(" _-"))) {
            // Classes take letters, digits, spaces, underscores and hyphens, so several class
            // names can be listed.
            add(a.name, a.value);
        }
        // Event handlers, links, sources and everything else are left out.
    }
    return out + QLatin1Char('>');
}

// The end of the element opened by a tag that is dropped with its content: after
// its closing tag, or the end of the text when it is never closed.
qsizetype endOfDroppedElement(const QString &text, qsizetype from, const QString &name)
{
    // Searches case-insensitively for "</name" followed by ">", space or "/", so "</scripts>" does
    // not end a script; the result lies just past the next ">", or at the end of the text when
    // none follows.
    const QString closing = QStringLiteral("</") + name;
    qsizetype at = text.indexOf(closing, from, Qt::CaseInsensitive);
    while (at >= 0) {
        const qsizetype after = at + closing.size();
        if (after >= text.size())
            return text.size();
        const QChar c = text.at(after);
        if (c == u'>' || isHtmlSpace(c) || c == u'/') {
            const qsizetype close = text.indexOf(QLatin1Char('>'), after);
            return close < 0 ? text.size() : close + 1;
        }
        at = text.indexOf(closing, after, Qt::CaseInsensitive);
    }
    return text.size();
}

} // namespace

// Callers put the result between double quotes, so these four characters are the ones replaced:
// Tom & "Jo" becomes Tom &amp; &quot;Jo&quot;.
QString escapeAttribute(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isSafeColour(const QString &colour)
{
    // Either "#" with 3, 4, 6 or 8 hex digits ("#fff", "#11223344"), or 1 to 30 ASCII letters as a
    // colour name; "#ggg", "rgb(0,0,0)" and "" fail.
    if (colour.startsWith(QLatin1Char('#'))) {
        const qsizetype digits = colour.size() - 1;
        if (digits != 3 && digits != 4 && digits != 6 && digits != 8)
            return false;
        for (qsizetype i = 1; i < colour.size(); ++i) {
            if (!isHexDigit(colour.at(i)))
                return false;
        }
        return true;
    }
    if (colour.isEmpty() || colour.size() > 30)
        return false;
    for (const QChar c : colour) {
        if (!isAsciiLetter(c))
            return false;
    }
    return true;
}

QString safeColour(const QString &colour, const QString &fallback)
{
    return isSafeColour(colour) ? colour : fallback;
}

// The value when it is 1 to maxDigits ASCII digits, otherwise fallback.
QString safeNumber(const QString &value, const QString &fallback, int maxDigits)
{
    return allDigits(value, maxDigits) ? value : fallback;
}

QString safeRank(const QString &rank)
{
    // One digit, otherwise "0": "12" becomes "0".
    return allDigits(rank, 1) ? rank : QStringLiteral("0");
}

QString safeBadge(const QString &badge)
{
    // One character from "0" to "7", otherwise "0".
    return (badge.size() == 1 && badge.at(0) >= u'0' && badge.at(0) <= u'7') ? badge : QStringLiteral("0");
}

QString pictureOrigin(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if ((scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return {};
    const int port = url.port(scheme == u"https" ? 443 : 80);
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') + QString::number(port);
}

QStringList servicePictureOrigins(const Deployment &deployment)
{
    QStringList origins;
    // Origins of the deployment's web, upload and site bases, in that order, skipping empty
    // results and repeats.
    for (const QString &base : {deployment.webBase, deployment.uploadBase, deployment.site}) {
        const QString origin = pictureOrigin(QUrl(base));
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

bool isAllowedPicture(const QUrl &url, const QStringList &origins)
{
    // Invalid or relative addresses, and any that carry user info, are refused before the origin
    // is compared.
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty())
        return false;
    const QString origin = pictureOrigin(url);
    return !origin.isEmpty() && origins.contains(origin);
}

std::optional<QString> safePictureUrl(const QString &url, const QStringList &origins)
{
    // Parsed strictly and written back fully encoded, so src gets the parser's form of the address
    // rather than the sender's text, then escaped for the attribute.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isAllowedPicture(parsed, origins))
        return std::nullopt;
    return escapeAttribute(parsed.toString(QUrl::FullyEncoded));
}

QString sanitiseMessageHtml(const QString &text, const ChatPaths &paths, const QStringList &pictureOrigins)
{
    // Text with no "<" is returned untouched; otherwise everything before the first "<" is copied
    // in one step.
    const qsizetype firstTag = text.indexOf(QLatin1Char('<'));
    if (firstTag < 0)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    out.append(QStringView(text).left(firstTag));
    qsizetype i = firstTag;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        // A "<" that does not read as a tag, or whose tag is not allowed, becomes "&lt;" and
        // scanning resumes at the next character, so text inside an unknown tag still shows:
        // "<x>hi" gives "&lt;x>hi".
        if (const auto tag = readTag(text, i)) {
            if (const auto rendered = renderTag(text, i, *tag, paths, pictureOrigins)) {
                out += *rendered;
                i = tag->end;
                continue;
            }
        }
        out += QStringLiteral("&lt;");
        ++i;
    }
    return out;
}

QString sanitiseSupportHtml(const QString &text, const ChatPaths &paths, const QStringList &pictureOrigins)
{
    std::vector<QString> open; // elements the message opened, innermost last
    QString out;
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        // Comments and declarations say nothing to the reader.
        if (text.mid(i, 4) == u"<!--") {
            // An unclosed comment swallows the rest of the text.
            const qsizetype end = text.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? text.size() : end + 3;
            continue;
        }
        // Declarations such as a doctype, and processing instructions, are dropped up to the next
        // ">".
        if (text.mid(i, 2) == u"<!" || text.mid(i, 2) == u"<?") {
            const qsizetype end = text.indexOf(QLatin1Char('>'), i);
            i = end < 0 ? text.size() : end + 1;
            continue;
        }
        const auto tag = readTag(text, i);
        if (!tag) {
            out += QStringLiteral("&lt;");
            ++i;
            continue;
        }
        const QString name = tag->name.toLower();
        if (isDroppedWithContent(name)) {
            // A stray closing tag of such an element is dropped alone; an opening one drops
            // everything up to and including its closing tag.
            i = tag->closing ? tag->end : endOfDroppedElement(text, tag->end, name);
            continue;
        }
        // The tag is consumed whether or not it renders, so an unknown tag vanishes while its text
        // stays.
        i = tag->end;
        const auto rendered = renderRichTag(*tag, paths, pictureOrigins);
        if (!rendered)
            continue; // any other tag goes; the text inside it stays
        // Void tags never go on the stack, and their closing forms, such as "</br>", are dropped.
        const bool isVoid = name == u"br" || name == u"hr" || name == u"img";
        if (isVoid) {
            if (!tag->closing)
                out += *rendered;
        } else if (!tag->closing) {
            // A new item, paragraph, row or cell ends the one before it, as in a page.
            static const QStringList implied{QStringLiteral("li"), QStringLiteral("p"), QStringLiteral("tr"),
                                             QStringLiteral("td"), QStringLiteral("th")};
            const auto cell = [](const QString &n) { return n == u"td" || n == u"th"; };
            // Example: "<li>a<li>b" gives "<li>a</li><li>b", and "<td>x<th>y" closes the td before
            // opening the th.
            if (!open.empty() && implied.contains(name) &&
                (open.back() == name || (cell(name) && cell(open.back())))) {
                out += QStringLiteral("</") + open.back() + QLatin1Char('>');
                open.pop_back();
            }
            out += *rendered;
            open.push_back(name);
        } else if (const auto it = std::find(open.rbegin(), open.rend(), name); it != open.rend()) {
            // A closing tag closes what the message opened, never the box around it.
            const auto count = std::distance(open.rbegin(), it) + 1;
            // Example: "<b><i>x</b>" closes i and then b; a "</b>" with no open b is dropped.
            for (qsizetype n = 0; n < count; ++n) {
                out += QStringLiteral("</") + open.back() + QLatin1Char('>');
                open.pop_back();
            }
        }
    }
    // Whatever is still open at the end is closed innermost first, so no element opened by the
    // message stays open in the chat.
    while (!open.empty()) {
        out += QStringLiteral("</") + open.back() + QLatin1Char('>');
        open.pop_back();
    }
    return out;
}

} // namespace tarnelo::chat
