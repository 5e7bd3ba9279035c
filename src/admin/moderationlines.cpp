/*
 * Builds moderation order lines with wire::LineBuilder, keeps the fixed duration list, maps a rank
 * to a name style and parses ban list pages. Kick, unmute, ban, mute and unban lines share the six
 * leading fields of targetFields and then append their own. The server-wide ban and clear-text
 * lines use wire::sfile and their own field order.
 */
#include "moderationlines.h"

#include "session/wire.h"

namespace tarnelo::admin {

namespace {

using wire::LineBuilder;

// Token, then the target's name, hdd and cpu, then the sender's room, own name and machine, joined
// with wire::sfile2; callers append more fields before build().
LineBuilder targetFields(const QString &token, const ModerationTarget &t, const Sender &s)
{
    LineBuilder b(token, wire::sfile2);
    b.add(t.name).add(t.hdd).add(t.cpu).add(s.room).add(s.own).add(s.machine);
    return b;
}

} // namespace

const QList<Duration> &durations()
{
    static const QList<Duration> list = {{QStringLiteral("900")},      {QStringLiteral("3600")},
                                         {QStringLiteral("21600")},    {QStringLiteral("86400")},
                                         {QStringLiteral("604800")},   {QStringLiteral("2592000")},
                                         {QStringLiteral("31536000")}, {QStringLiteral("-1")}};
    return list;
}

QString durationSeconds(int position)
{
    const QList<Duration> &list = durations();
    // Position 7 gives "-1"; -1 or 8 fall back to position 0, which gives "900".
    return list.value(position >= 0 && position < list.size() ? position : 0).seconds;
}

QString kickLine(const ModerationTarget &t, const Sender &s)
{
    return targetFields(QStringLiteral("**kickout(00)**"), t, s).build();
}

QString unmuteLine(const ModerationTarget &t, const Sender &s)
{
    return targetFields(QStringLiteral("**Mute(00)**"), t, s).build();
}

QString banLine(BanKind kind, bool present, const ModerationTarget &t, const Sender &s, const QString &seconds)
{
    // An absent target takes the "OF" token, e.g. "**Block(IP)**OF", and "-1" replaces whatever
    // `seconds` holds.
    QString token = kind == BanKind::Machine ? QStringLiteral("**Block(ID)**") : QStringLiteral("**Block(IP)**");
    if (!present)
        token += QStringLiteral("OF");
    LineBuilder b = targetFields(token, t, s);
    b.add(present ? seconds : QStringLiteral("-1")).add(t.ip).add(t.country);
    return b.build();
}

QString muteLine(const ModerationTarget &t, const Sender &s, const QString &seconds, const MuteParts &parts)
{
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    LineBuilder b = targetFields(QStringLiteral("**Mute(01)**"), t, s);
    b.add(seconds).add(t.ip).add(t.country);
    // The four flags follow in the order text, private, voice, webcam, each "1" or "0".
    b.add(flag(parts.text)).add(flag(parts.priv)).add(flag(parts.voice)).add(flag(parts.webcam));
    return b.build();
}

QString unbanLine(BanKind kind, const ModerationTarget &t, const Sender &s)
{
    LineBuilder b = targetFields(QStringLiteral("**DelBlock()**"), t, s);
    // "-1" fills the slot banLine uses for seconds, and the kind travels as a trailing "ID" or
    // "IP" rather than in the token.
    b.add(QStringLiteral("-1")).add(t.ip).add(t.country);
    b.add(kind == BanKind::Machine ? QStringLiteral("ID") : QStringLiteral("IP"));
    return b.build();
}

QString serverBanLine(const ModerationTarget &t, const Sender &s)
{
    // Puts hdd before name, unlike targetFields.
    return LineBuilder(QStringLiteral("**BL(Srv22)**"), wire::sfile)
        .add(t.hdd)
        .add(t.name)
        .add(t.cpu)
        .add(s.room)
        .add(s.own)
        .add(s.machine)
        .build();
}

QString clearTextLine(const Sender &s)
{
    return LineBuilder(QStringLiteral("**Clear(Text)**"), wire::sfile).add(s.own).add(s.room).build();
}

TargetStyle targetStyle(const QString &rank)
{
    static const struct {
        const char *rank;
        quint32 rgb;
        bool bold;
    } table[] = {{"0", 0x000000, false}, {"1", 0xB4499E, false}, {"2", 0x1B0EBE, true},  {"3", 0x509003, true},
                 {"4", 0xCA0404, true},  {"5", 0xFF33EB, true},  {"6", 0xCA0404, true},  {"7", 0xFF8000, true},
                 {"8", 0x000000, false}, {"9", 0x000000, true},  {"10", 0x808080, true}, {"11", 0xFF0080, true}};
    // Exact match only: "04" falls through to the default, rgb 0 and not bold.
    for (const auto &row : table)
        if (rank == QLatin1String(row.rank))
            return {row.rgb, row.bold};
    return {};
}

QList<BanRow> parseBanList(const QString &pageText)
{
    // Returns the text between the first "<i>" and the first "<i+1>". It is empty when either tag
    // is missing or the closing tag comes first. For "<0>12<1>bob<2>", field 0 is "12" and field 1
    // is "bob".
    auto between = [](const QString &line, int i) {
        const QString open = QStringLiteral("<%1>").arg(i);
        const QString close = QStringLiteral("<%1>").arg(i + 1);
        const qsizetype a = line.indexOf(open);
        if (a < 0)
            return QString();
        const qsizetype from = a + open.size();
        const qsizetype b = line.indexOf(close);
        if (b < from)
            return QString();
        return line.mid(from, b - from);
    };
    QList<BanRow> rows;
    const QStringList lines = pageText.split(QLatin1Char('\n'));
    // Walks backwards so that the last line becomes the first row; blank lines have no id and are
    // dropped.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines.at(i).trimmed();
        BanRow r{between(line, 0), between(line, 1), between(line, 2), between(line, 3), between(line, 4),
                 between(line, 5), between(line, 6), between(line, 7), between(line, 8)};
        if (r.id.isEmpty())
            continue;
        rows.append(r);
    }
    return rows;
}

QString banListPath(const QString &room, const QString &stamp, BanKind kind)
{
    return QStringLiteral("getBlock.php?room=") + room + QStringLiteral("&time=") + stamp +
           (kind == BanKind::Machine ? QStringLiteral("&type=ID") : QStringLiteral("&type=IP"));
}

} // namespace tarnelo::admin
