/*
 * Reduces a fetched page to the text a reader would see. pageBodyText decodes the bytes by the
 * Content-Type charset and returns plain text as it is; anything else goes to htmlBodyText. That
 * function is a single forward scan that skips comments, declarations, and hidden and raw-text
 * elements, splits the visible text into words and feeds them to TextWriter. TextWriter collapses
 * whitespace, turns block tags into pending line breaks and table cells into tabs, and builds the
 * result.
 */
#include "pagetext.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace tarnelo {

namespace {

// Only HTML whitespace: a no-break space (0xA0) is not among it, so "a&nbsp;b" stays one word.
bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f';
}

// Elements whose content a reader never sees.
const QSet<QString> &hiddenElements()
{
    // Only head, template and noscript ever change the hidden depth: script, style and title are
    // consumed whole by the raw-text branch before this set is asked.
    static const QSet<QString> set{QStringLiteral("head"),  QStringLiteral("title"),    QStringLiteral("script"),
                                   QStringLiteral("style"), QStringLiteral("template"), QStringLiteral("noscript")};
    return set;
}

// Elements whose content is raw text up to their end tag.
bool isRawText(const QString &name)
{
    // Of these, only textarea's content is written out; the rest is dropped.
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("textarea") ||
           name == QLatin1String("title");
}

int blockBreaks(const QString &name)
{
    static const QSet<QString> blocks{
        QStringLiteral("address"),    QStringLiteral("article"),    QStringLiteral("aside"),
        QStringLiteral("blockquote"), QStringLiteral("center"),     QStringLiteral("dd"),
        QStringLiteral("details"),    QStringLiteral("dialog"),     QStringLiteral("dir"),
        QStringLiteral("div"),        QStringLiteral("dl"),         QStringLiteral("dt"),
        QStringLiteral("fieldset"),   QStringLiteral("figcaption"), QStringLiteral("figure"),
        QStringLiteral("footer"),     QStringLiteral("form"),       QStringLiteral("h1"),
        QStringLiteral("h2"),         QStringLiteral("h3"),         QStringLiteral("h4"),
        QStringLiteral("h5"),         QStringLiteral("h6"),         QStringLiteral("header"),
        QStringLiteral("hgroup"),     QStringLiteral("hr"),         QStringLiteral("li"),
        QStringLiteral("main"),       QStringLiteral("menu"),       QStringLiteral("nav"),
        QStringLiteral("ol"),         QStringLiteral("pre"),        QStringLiteral("section"),
        QStringLiteral("summary"),    QStringLiteral("table"),      QStringLiteral("caption"),
        QStringLiteral("tr"),         QStringLiteral("ul"),         QStringLiteral("body"),
        QStringLiteral("html"),       QStringLiteral("listing"),    QStringLiteral("xmp"),
        QStringLiteral("legend"),     QStringLiteral("option")};
    // A paragraph asks for two breaks, a blank line; other blocks ask for one.
    if (name == QLatin1String("p"))
        return 2;
    return blocks.contains(name) ? 1 : 0;
}

// Numeric forms: "#x41" and "#65" both give "A". A code of 0, a surrogate or one above 0x10FFFF
// gives U+FFFD. An unknown name gives an empty string, which tells decodeEntities to keep the text
// as written.
QString decodeEntity(const QString &entity)
{
    // entity without '&' and ';'
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        uint code = 0;
        if (entity.size() > 1 && (entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X')))
            code = entity.mid(2).toUInt(&ok, 16);
        else
            code = entity.mid(1).toUInt(&ok, 10);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(0xFFFD));
        const char32_t c = code;
        return QString::fromUcs4(&c, 1);
    }
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},      {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},       {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},     {QStringLiteral("nbsp"), QString(QChar(0xA0))},
        {QStringLiteral("copy"), QString(QChar(0xA9))},    {QStringLiteral("reg"), QString(QChar(0xAE))},
        {QStringLiteral("laquo"), QString(QChar(0xAB))},   {QStringLiteral("raquo"), QString(QChar(0xBB))},
        {QStringLiteral("middot"), QString(QChar(0xB7))},  {QStringLiteral("hellip"), QString(QChar(0x2026))},
        {QStringLiteral("ndash"), QString(QChar(0x2013))}, {QStringLiteral("mdash"), QString(QChar(0x2014))},
    };
    return named.value(entity);
}

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('&')) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
            // The name must be non-empty and at most 11 characters long. In "a & b; c" the
            // candidate " b" has no entry, so the "&" stays as text.
            if (semi > i + 1 && semi - i <= 12) {
                const QString decoded = decodeEntity(text.mid(i + 1, semi - i - 1));
                if (!decoded.isEmpty()) {
                    out += decoded;
                    i = semi;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

// Holds the output and what is owed before the next content: a count of newlines, a pending space,
// the current cell in the row, and whether the last output was a <br> or ended a line.
class TextWriter {
public:
    void word(const QString &w)
    {
        if (w.isEmpty())
            return;
        resolveBreaks();
        // A space is never written at the start of a line, so the leading whitespace of a block
        // disappears.
        if (m_pendingSpace && !m_atLineStart)
            m_out += QLatin1Char(' ');
        m_pendingSpace = false;
        m_out += w;
        m_atLineStart = false;
        m_afterBr = false;
    }
    void space() { m_pendingSpace = true; }
    void preformatted(const QString &text)
    {
        if (text.isEmpty())
            return;
        resolveBreaks();
        if (m_pendingSpace && !m_atLineStart)
            m_out += QLatin1Char(' ');
        m_pendingSpace = false;
        m_out += text;
        // Only preformatted text that ends in a newline leaves the writer at a line start.
        m_atLineStart = text.endsWith(QLatin1Char('\n'));
        m_afterBr = false;
    }
    void lineBreak()
    {
        resolveBreaks();
        m_out += QLatin1Char('\n');
        m_atLineStart = true;
        m_pendingSpace = false;
        m_afterBr = true;
    }
    void requireBreaks(int count)
    {
        // The largest request wins rather than the sum: "</p><div>" owes max(2, 1) = 2 newlines,
        // not 3.
        m_pendingBreaks = std::max(m_pendingBreaks, count);
        m_pendingSpace = false;
    }
    void cellStart()
    {
        // The first cell of a row gets no tab; each later one is preceded by a tab.
        if (m_cellsInRow > 0) {
            resolveBreaks();
            m_out += QLatin1Char('\t');
            m_atLineStart = false;
            m_pendingSpace = false;
        }
        ++m_cellsInRow;
    }
    void rowStart() { m_cellsInRow = 0; }
    QString result() const { return m_out; }

private:
    void resolveBreaks()
    {
        // Breaks owed before any output are dropped, so the text never begins with newlines. After
        // "a<br></p>" the <br> already wrote one newline, so the paragraph adds only one more.
        if (m_pendingBreaks > 0 && !m_out.isEmpty()) {
            // A <br> that ends a block already ended its line.
            int count = m_pendingBreaks - (m_afterBr ? 1 : 0);
            for (int i = 0; i < count; ++i)
                m_out += QLatin1Char('\n');
            m_atLineStart = true;
            m_pendingSpace = false;
        }
        m_pendingBreaks = 0;
        m_afterBr = false;
    }

    QString m_out;
    int m_pendingBreaks = 0;
    int m_cellsInRow = 0;
    bool m_pendingSpace = false;
    bool m_atLineStart = true;
    bool m_afterBr = false;
};

} // namespace

QString htmlBodyText(const QString &html)
{
    TextWriter writer;
    int hiddenDepth = 0;
    int preDepth = 0;
    const qsizetype n = html.size();
    qsizetype i = 0;

    // Inside a pre element the run is decoded and written as it stands. Elsewhere each whitespace
    // run becomes one pending space, and words are decoded only after splitting.
    auto flushText = [&](qsizetype from, qsizetype to) {
        if (to <= from || hiddenDepth > 0)
            return;
        const QString raw = html.mid(from, to - from);
        if (preDepth > 0) {
            writer.preformatted(decodeEntities(raw));
            return;
        }
        qsizetype j = 0;
        while (j < raw.size()) {
            if (isSpace(raw.at(j))) {
                writer.space();
                while (j < raw.size() && isSpace(raw.at(j)))
                    ++j;
            } else {
                qsizetype k = j;
                while (k < raw.size() && !isSpace(raw.at(k)))
                    ++k;
                writer.word(decodeEntities(raw.mid(j, k - j)));
                j = k;
            }
        }
    };

    qsizetype textStart = 0;
    while (i < n) {
        // Ordinary characters, and a "<" in the last position, stay in the pending text run that
        // starts at textStart.
        if (html.at(i) != QLatin1Char('<') || i + 1 >= n) {
            ++i;
            continue;
        }
        const QChar next = html.at(i + 1);
        // A comment with no "-->" swallows the rest of the document.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            flushText(textStart, i);
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
            textStart = i;
            continue;
        }
        // Declarations such as <!DOCTYPE> and processing instructions end at the next ">".
        if (next == QLatin1Char('!') || next == QLatin1Char('?')) {
            flushText(textStart, i);
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            i = end < 0 ? n : end + 1;
            textStart = i;
            continue;
        }
        const bool closing = next == QLatin1Char('/');
        const qsizetype nameStart = i + (closing ? 2 : 1);
        // A "<" not followed by a letter, as in "a < b", is left in the text.
        if (nameStart >= n || !html.at(nameStart).isLetter()) {
            ++i; // a lone "<" is text
            continue;
        }
        flushText(textStart, i);
        qsizetype p = nameStart;
        while (p < n && (html.at(p).isLetterOrNumber() || html.at(p) == QLatin1Char('-')))
            ++p;
        // Lower-cased so that <DIV> and <div> match the same rules.
        const QString name = html.mid(nameStart, p - nameStart).toLower();
        // Skip attributes, minding quotes.
        QChar quote;
        // A ">" inside a quoted attribute value, as in title="x>y", does not end the tag.
        while (p < n) {
            const QChar c = html.at(p);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
            ++p;
        }
        // This is used only for hidden elements, so a self-closed <template/> does not start a
        // region that never ends.
        const bool selfClosing = p > 0 && p < n && html.at(p - 1) == QLatin1Char('/');
        i = p < n ? p + 1 : n;
        textStart = i;

        if (!closing && isRawText(name)) {
            // The end tag is searched case-insensitively. Without one, the content runs to the end
            // of the document.
            const qsizetype end = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype contentEnd = end < 0 ? n : end;
            if (name == QLatin1String("textarea") && hiddenDepth == 0)
                writer.preformatted(decodeEntities(html.mid(i, contentEnd - i)));
            const qsizetype close = end < 0 ? n : html.indexOf(QLatin1Char('>'), end);
            i = close < 0 ? n : close + 1;
            textStart = i;
            continue;
        }
        if (hiddenElements().contains(name)) {
            // Nested hidden elements count up and down. An end tag cannot take the depth below 0.
            if (!selfClosing)
                hiddenDepth = std::max(0, hiddenDepth + (closing ? -1 : 1));
            continue;
        }
        // Inside a hidden region every tag is ignored, br and block tags included.
        if (hiddenDepth > 0)
            continue;
        if (name == QLatin1String("br")) {
            // A "</br>" writes nothing.
            if (!closing)
                writer.lineBreak();
            continue;
        }
        if (name == QLatin1String("pre") || name == QLatin1String("listing") || name == QLatin1String("xmp")) {
            // listing and xmp are treated like pre here: their content goes out verbatim, with
            // entities decoded.
            preDepth = std::max(0, preDepth + (closing ? -1 : 1));
            // A line break right after the opening tag belongs to the markup.
            if (!closing && i < n && html.at(i) == QLatin1Char('\n')) {
                ++i;
                textStart = i;
            }
        }
        // Each row restarts the cell count, and tr is also a block, so "<tr><td>a<td>b<tr><td>c"
        // gives "a\tb\nc".
        if (name == QLatin1String("tr") && !closing)
            writer.rowStart();
        if ((name == QLatin1String("td") || name == QLatin1String("th")) && !closing)
            writer.cellStart();
        // Opening and closing block tags both ask for breaks: "<div>a</div>b" gives "a\nb".
        if (const int breaks = blockBreaks(name))
            writer.requireBreaks(breaks);
    }
    // Text after the last tag is flushed here.
    flushText(textStart, n);
    return writer.result();
}

QString pageBodyText(const QByteArray &body, const QByteArray &contentType)
{
    const QByteArray type = contentType.toLower();
    QByteArray charset = "utf-8";
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        // For "text/html; charset=\"ISO-8859-1\"" this yields iso-8859-1. With no charset the
        // default stays utf-8, and an unsupported name falls back to UTF-8 below.
        charset = type.mid(at + 8).trimmed();
        const qsizetype end = charset.indexOf(';');
        if (end >= 0)
            charset = charset.left(end).trimmed();
        charset.replace('"', "");
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(body);
    // Only text/plain skips HTML extraction; any other type, an empty one included, is read as
    // HTML.
    if (type.startsWith("text/plain"))
        return text;
    return htmlBodyText(text);
}

QString trimPageText(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Strips every code point up to 0x20 (spaces, tabs, newlines and control characters) at both
    // ends. The interior and any no-break space are kept.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

} // namespace tarnelo
