#include "chatsafety.h"

#include "chatformat.h"
#include "emoticons.h"
#include "session/deployment.h"

#include <algorithm>

#include <QUrl>
#include <vector>

namespace tarnelo::chat {

namespace {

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
    const qsizetype n = text.size();
    Tag tag;
    qsizetype i = at + 1;
    if (i < n && text.at(i) == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    if (i >= n || !isAsciiLetter(text.at(i)))
        return std::nullopt;
    while (i < n && (isAsciiLetter(text.at(i)) || isAsciiDigit(text.at(i))))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart);
    while (true) {
        const qsizetype before = i;
        while (i < n && isHtmlSpace(text.at(i)))
            ++i;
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
            if (isHtmlSpace(c) || c == u'/' || c == u'>' || c == u'=' || c == u'"' || c == u'\'' || c == u'<' ||
                c == u'`')
                break;
            ++i;
        }
        if (i == attrStart)
            return std::nullopt;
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
                if (j == valueStart)
                    return std::nullopt;
                attribute.value = decodeAttribute(text.mid(valueStart, j - valueStart));
                i = j;
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
}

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
        if (tag.closing)
            return QStringLiteral("</") + tag.name + QStringLiteral(">");
        QString out = QStringLiteral("<") + tag.name;
        for (const Attribute &a : tag.attributes) {
            if (a.name == u"color" && isSafeColour(a.value))
                out += QStringLiteral(" color=\"") + a.value + QLatin1Char('"');
        }
        return out + QLatin1Char('>');
    }
    if (name == u"img" && !tag.closing)
        return renderImage(tag, paths, hosts);
    return std::nullopt;
}

} // namespace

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

QString safeNumber(const QString &value, const QString &fallback, int maxDigits)
{
    return allDigits(value, maxDigits) ? value : fallback;
}

QString safeRank(const QString &rank)
{
    return allDigits(rank, 1) ? rank : QStringLiteral("0");
}

QString safeBadge(const QString &badge)
{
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

const QStringList &picturePaths()
{
    // Shared pictures of the chat and profile pictures (the uploads' answers point there).
    static const QStringList paths{QStringLiteral("/mndkasda/pics/"), QStringLiteral("/PCUPC/pics/")};
    return paths;
}

QStringList servicePictureOrigins(const Deployment &deployment)
{
    QStringList origins;
    for (const QString &base : {deployment.webBase, deployment.uploadBase, deployment.site}) {
        const QString origin = pictureOrigin(QUrl(base));
        if (!origin.isEmpty() && !origins.contains(origin))
            origins << origin;
    }
    return origins;
}

bool isAllowedPicture(const QUrl &url, const QStringList &origins)
{
    if (!url.isValid() || url.isRelative() || !url.userInfo().isEmpty())
        return false;
    const QString origin = pictureOrigin(url);
    if (origin.isEmpty() || !origins.contains(origin))
        return false;
    // The path as the server will see it: no way back out of a picture folder.
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.contains(QLatin1String("/..")) || path.contains(QLatin1Char('\\')) || path.contains(QLatin1String("//")))
        return false;
    return std::any_of(picturePaths().begin(), picturePaths().end(), [&path](const QString &prefix) {
        return path.startsWith(prefix) && path.size() > prefix.size();
    });
}

std::optional<QString> safePictureUrl(const QString &url, const QStringList &origins)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isAllowedPicture(parsed, origins))
        return std::nullopt;
    return escapeAttribute(parsed.toString(QUrl::FullyEncoded));
}

QString sanitiseMessageHtml(const QString &text, const ChatPaths &paths, const QStringList &pictureOrigins)
{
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

} // namespace tarnelo::chat
