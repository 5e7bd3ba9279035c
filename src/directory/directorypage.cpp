/*
 * Turns the directory's downloaded pages into rows and builds the addresses those pages are
 * fetched from. pageLines reduces a response body to text lines, first cutting HTML down to the
 * text of its body. rowField then cuts a line into fields by the numbered markers between them.
 * parseNetworkRow and parseRoomRow keep only the rows whose required fields are present.
 * networkListUrl and roomListUrl share pageUrl, which adds a time stamp as the first query item.
 */
#include "directorypage.h"

#include "session/roomaddress.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace tarnelo::directory {

namespace {

QString marker(int index)
{
    // Index 3 gives "<3>", the marker that opens field 3 and closes field 2.
    return QLatin1Char('<') + QString::number(index) + QLatin1Char('>');
}

QString decodeEntities(const QString &text)
{
    // Text without an ampersand holds no entity, so it is returned unchanged without building a
    // copy.
    if (!text.contains(QLatin1Char('&')))
        return text;
    // Matches decimal references of up to 7 digits, hex references of up to 6 digits and names of
    // 2 to 6 letters; a reference without its semicolon stays as text.
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,6});"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        QString replacement;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            // Only a valid code point becomes a character: "&#65;" gives "A", while zero, values
            // above U+10FFFF and surrogates such as "&#xD800;" leave replacement null.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (name == QLatin1String("lt")) {
            replacement = QStringLiteral("<");
        } else if (name == QLatin1String("gt")) {
            replacement = QStringLiteral(">");
        } else if (name == QLatin1String("amp")) {
            replacement = QStringLiteral("&");
        } else if (name == QLatin1String("quot")) {
            replacement = QStringLiteral("\"");
        } else if (name == QLatin1String("apos")) {
            replacement = QStringLiteral("'");
        } else if (name == QLatin1String("nbsp")) {
            replacement = QStringLiteral(" ");
        }
        // A null replacement (an unknown name such as "copy", or a rejected number) keeps the
        // whole match as written.
        out += replacement.isNull() ? m.captured(0) : replacement;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// What a browser shows of an HTML page's body, as far as these pages need it:
// source line breaks are spaces, <br> and block ends are line breaks, tags vanish
// (a "<" not followed by a letter, such as the row markers, is text).
QString htmlBodyText(QString html)
{
    static const QRegularExpression bodyOpen(QStringLiteral("<body[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyClose(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head|title)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression comment(QStringLiteral("<!--.*?-->"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</(p|div|tr|li|h[1-6]|table)\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z!?][^>]*>"));

    // A page without a body tag is used whole; the closing tag is looked for only after the
    // opening one.
    const auto open = bodyOpen.match(html);
    if (open.hasMatch())
        html = html.mid(open.capturedEnd());
    const auto close = bodyClose.match(html);
    if (close.hasMatch())
        html.truncate(close.capturedStart());
    // Comments go first, so that a "<script" inside a comment cannot pair with a later "</script>"
    // and swallow the text between them.
    html.remove(comment);
    html.remove(hidden);
    // Inside <pre> the source's line breaks are the text's; elsewhere any run of
    // white space is one space.
    static const QRegularExpression pre(QStringLiteral("<pre\\b[^>]*>\\n?(.*?)</pre\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption |
                                            QRegularExpression::DotMatchesEverythingOption);
    auto flow = [](QString part) { return part.replace(space, QStringLiteral(" ")); };
    QString text;
    qsizetype last = 0;
    auto it = pre.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        text += flow(html.mid(last, m.capturedStart() - last));
        // The pattern drops the line break right after "<pre>"; the added breaks set the block on
        // lines of its own.
        text += QLatin1Char('\n') + m.captured(1) + QLatin1Char('\n');
        last = m.capturedEnd();
    }
    text += flow(html.mid(last));
    // Breaks are put in after white space has been collapsed, so the line breaks they add are
    // kept.
    text.replace(breaks, QStringLiteral("\n"));
    // Tags are removed only after the break tags have become line breaks.
    text.remove(tag);
    // Entities are decoded last, so that "&lt;b&gt;" ends as the text "<b>" instead of being
    // removed as a tag.
    return decodeEntities(text);
}

} // namespace

QString rowField(const QString &line, int index)
{
    // In "<0>a<1>b<2>c<3>", field 2 is "c", the text between "<2>" and "<3>".
    return textBetween(line, marker(index), marker(index + 1));
}

std::optional<NetworkRow> parseNetworkRow(const QString &line)
{
    NetworkRow row{rowField(line, 0), rowField(line, 1), rowField(line, 2), rowField(line, 3),
                   rowField(line, 4), rowField(line, 5), rowField(line, 6)};
    // Only these two fields are required; any other network field may be empty.
    if (row.nameAr.isEmpty() || row.userCount.isEmpty())
        return std::nullopt;
    return row;
}

std::optional<RoomRow> parseRoomRow(const QString &line)
{
    RoomRow row{rowField(line, 0), rowField(line, 1), rowField(line, 2), rowField(line, 3),
                rowField(line, 4), rowField(line, 5), rowField(line, 6)};
    if (row.count.isEmpty() || row.nameAr.isEmpty() || row.number.isEmpty() || row.port.isEmpty() || row.size.isEmpty())
        return std::nullopt;
    if (!isDecimal(row.count, 9))
        return std::nullopt;
    // Number and port are built into an address and parsed back. If the parser refuses the
    // address, or returns a room or port other than the fields, the row is dropped.
    const auto address = parseRoomAddress(buildRoomAddress(QStringLiteral("tarnelo"), row.number, row.port));
    if (!address || address->room != row.number || address->port != row.port)
        return std::nullopt;
    return row;
}

QStringList pageLines(const QByteArray &body, const QByteArray &contentType)
{
    QString text = QString::fromUtf8(body);
    // The body counts as HTML when the content type mentions html in any case, or when the trimmed
    // text opens with a doctype or html tag.
    const bool html = contentType.toLower().contains("html") ||
                      text.trimmed().startsWith(QLatin1String("<!doctype html"), Qt::CaseInsensitive) ||
                      text.trimmed().startsWith(QLatin1String("<html"), Qt::CaseInsensitive);
    if (html)
        text = htmlBodyText(text);
    text = text.trimmed();
    // An empty or all-blank page gives no lines rather than one empty line.
    if (text.isEmpty())
        return {};
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // CRLF is tried before a lone CR, so Windows line ends give no empty lines; blank lines inside
    // the text stay as empty entries.
    return text.split(lineEnd);
}

QString cacheStamp(const QDateTime &now, const QLocale &locale)
{
    // The date part has a fixed format, but the time part follows the locale, so the same moment
    // can give different stamps under different locales.
    return now.toString(QStringLiteral("ddMMyy")) + locale.toString(now.time(), QLocale::LongFormat);
}

namespace {
QUrl pageUrl(QString base, const QString &page, const QList<std::pair<QString, QString>> &items)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + page);
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query);
    return url;
}
} // namespace

QUrl networkListUrl(const QString &base, bool arabic, const QDateTime &now)
{
    // The language is "1" for Arabic and "2" otherwise.
    return pageUrl(base, QStringLiteral("/Rooms/getnetwork.php"),
                   {{QStringLiteral("time"), cacheStamp(now)},
                    {QStringLiteral("lang"), arabic ? QStringLiteral("1") : QStringLiteral("2")}});
}

QUrl roomListUrl(const QString &base, bool arabic, const QDateTime &now)
{
    // This page takes "AR" or "EN" as its language, not the digits the network page takes.
    return pageUrl(base, QStringLiteral("/Rooms/getAllRooms.php"),
                   {{QStringLiteral("time"), cacheStamp(now)},
                    {QStringLiteral("net"), QStringLiteral("1")},
                    {QStringLiteral("lang"), arabic ? QStringLiteral("AR") : QStringLiteral("EN")}});
}

QString withoutTatweel(QString text)
{
    // Every tatweel (U+0640, the Arabic elongation mark) is removed, not only the first.
    return text.remove(kTatweel);
}

} // namespace tarnelo::directory
