#pragma once
// Line framing of the control connection: one UTF-8 line per message, fields
// between fixed 8-character markers, no escaping.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace tarnelo::wire {

inline const QString kSeparator = QStringLiteral("<Mv(@)Mv>");
inline constexpr int kMarkerLength = 8;
inline constexpr qsizetype kMaxInboundLine = 16384;
// Multi-line values travel inside one field with this marker in place of CR LF.
inline const QString kLineBreakMarker = QStringLiteral("\u2195\u2195\u2195");

// Marker families. Index ranges: sfile 0..10 ("*Sfile*0".."*Sfile*A"), sfile2 0..99,
// sf 0..99 ("Sf(00)le"), se 0..99 ("Se(00)nD"), fi 0..99 ("fi(00)le"), ent 0..12
// ("<EnT(0)>".."<EnT(C)>").
QString sfile(int index);
QString sfile2(int index);
QString sf(int index);
QString se(int index);
QString fi(int index);
QString ent(int index);

// Bytes the text takes in UTF-8 (without encoding it).
qsizetype utf8Length(QStringView text);

// The outbound frame: UTF-8 bytes followed by CR LF.
QByteArray encodeLine(const QString &line);

// The characters before the first separator; empty when the line has none.
QString messageToken(const QString &line);

// True when the line carries the separator at all (lines without it are ignored).
bool hasSeparator(const QString &line);

// The value between the first opening marker and the first closing marker of the
// whole line. A missing or earlier closing marker gives an empty value; a missing
// opening marker makes the value start at the eighth character of the line.
QString field(const QString &line, const QString &openMarker, const QString &closeMarker);

// Field k of a family: between marker k and marker k + 1.
using MarkerFn = QString (*)(int);
QString field(const QString &line, MarkerFn family, int index);

// The login line's field region: every LF CR pair, then every CR LF pair, becomes one CR.
QString normaliseLoginBreaks(QString region);

// What keeps free text from splitting a line: a zero-width joiner inside every
// field marker and separator the text holds, so that it shows the same but no
// longer matches. There is no escape in the line format; free text that goes into
// a field passes through this first.
inline const QChar kMarkerBreak = QChar(0x200D);
QString neutraliseMarkers(QString text);

QString encodeLineBreaks(QString text); // CR LF, CR or LF -> marker
QString decodeLineBreaks(QString text); // marker -> CR LF

// Builds token, separator, then marker/value pairs and the closing marker of the last field.
class LineBuilder {
public:
    LineBuilder(QString token, MarkerFn family);
    LineBuilder &add(const QString &value);
    LineBuilder &add(qint64 number);
    // The field region alone (after the separator), e.g. for login-break normalisation.
    QString fields() const;
    QString build() const;

private:
    QString m_token;
    MarkerFn m_family;
    QStringList m_values;
};

// Splits an inbound byte stream into lines. Bytes are fed as they arrive; complete
// lines come out in order. A line longer than kMaxInboundLine bytes before its LF is
// dropped whole (the reader skips to its LF) and counted; the lines after it are
// unaffected. Empty lines are ignored.
class LineReader {
public:
    void feed(const QByteArray &bytes);
    std::optional<QString> next();
    bool hasLine() const { return !m_lines.empty(); }
    qsizetype droppedLines() const { return m_dropped; }
    qsizetype pendingBytes() const { return m_partial.size(); }

private:
    void finishLine(QByteArray bytes);

    QByteArray m_partial;
    bool m_skipping = false;
    qsizetype m_dropped = 0;
    std::deque<QString> m_lines;
};

} // namespace tarnelo::wire
