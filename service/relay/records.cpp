/*
 * Turns a UserState into the record lines clients read, and builds the service's small text pages.
 * joinRecordLine and pageRecord each take a copy of the user and end an expired timed mute on it.
 * They then lay out the 22 shared fields from commonFields, append their own tail fields and
 * number every value with an sf marker, passing free-text fields through encodeRecordField. The
 * other helpers escape lines into an HTML pre block, normalise a welcome text, convert an HTML
 * colour and give a rank its default privileges.
 */
#include "records.h"

#include <session/wire.h>

#include <algorithm>

namespace tarnelo::service {

using wire::sf;

qint64 UserState::muteSecondsLeft(qint64 nowMs) const
{
    if (!anyMute() || muteUntilMs <= 0)
        return 0;
    // Rounds up to whole seconds, so a mute ending 500 ms from now shows 1, not 0; an end already
    // past gives a negative quotient that is clamped to 0.
    return std::max<qint64>(0, (muteUntilMs - nowMs + 999) / 1000);
}

qint64 UserState::turnSecondsLeft(qint64 nowMs) const
{
    if (mic != 1 || turnSeconds <= 0)
        return 0;
    // Elapsed time is truncated to whole seconds: a 30 s turn started 12.5 s ago leaves 30 - 12 =
    // 18.
    const qint64 left = turnSeconds - (nowMs - turnStartMs) / 1000;
    return std::max<qint64>(0, left);
}

QString countryArabic(int id)
{
    if (id == kCountryHidden)
        return QStringLiteral("مخفي");
    return QStringLiteral("غير معروف");
}

QString countryEnglish(int id)
{
    if (id == kCountryHidden)
        return QStringLiteral("Hidden");
    return QStringLiteral("Unknown");
}

QString encodeRecordField(const QString &text)
{
    // The search below stops one short of the end, so the array's terminating NUL is never
    // matched.
    static const char kEncoded[] = " !\"#$&()*+,-./:;<=>?@[\\]^_`";
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // A line break is sent as an encoded space, so the record stays on one line.
        if (c == u'\r' || c == u'\n') {
            out += QLatin1String("%20");
        } else if (c == u'%') {
            out += QLatin1String("%25");
        } else if (c.unicode() < 128 && std::find(std::begin(kEncoded), std::end(kEncoded) - 1, char(c.unicode())) !=
                                            std::end(kEncoded) - 1) {
            // Two zero-padded hex digits, uppercased: '?' (0x3F) becomes "%3F" and '#' becomes
            // "%23".
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            // Letters, digits and all non-ASCII characters pass unchanged.
            out += c;
        }
    }
    return out;
}

namespace {

// The privilege string travels as it is: clients read it character by character, so
// the spaces of positions that do not apply must stay spaces. Anything but "0", "1"
// and a space cannot be a privilege and goes out as "0".
QString privilegeField(QString privileges)
{
    for (QChar &c : privileges)
        if (c != u'0' && c != u'1' && c != u' ')
            c = u'0';
    return privileges;
}
// Fields 0..21, shared by the join record and the page record.
QStringList commonFields(const UserState &u, qint64 nowMs)
{
    // The nickname goes as it is: the client matches its own record on the text as
    // received, and names the service accepts contain nothing that needs encoding.
    return {u.name,
            encodeRecordField(u.address),
            encodeRecordField(u.machine),
            encodeRecordField(u.uuid),
            encodeRecordField(u.loginDate),
            QString::number(std::max<qint64>(0, (nowMs - u.loginAtMs) / 1000)),
            encodeRecordField(u.icon),
            u.imageUrl,
            encodeRecordField(u.statusText),
            encodeRecordField(u.status),
            QString::number(u.badge),
            QString::number(u.rank),
            privilegeField(u.privileges),
            QString::number(u.mic),
            u.cam ? QStringLiteral("1") : QStringLiteral("0"),
            u.speakerMuted ? QStringLiteral("1") : QStringLiteral("0"),
            u.muteText ? QStringLiteral("1") : QStringLiteral("0"),
            u.mutePrivate ? QStringLiteral("1") : QStringLiteral("0"),
            u.muteMic ? QStringLiteral("1") : QStringLiteral("0"),
            u.muteCam ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(u.muteSecondsLeft(nowMs)),
            QString::number(u.country)};
}

QString withMarkers(const QStringList &values)
{
    QString out;
    for (int i = 0; i < values.size(); ++i)
        out += sf(i) + values[i];
    out += sf(int(values.size()));
    return out;
}
} // namespace

QString joinRecordLine(const UserState &current, int room, qint64 nowMs)
{
    // Works on a copy, so expiring the mute here never changes the caller's state.
    UserState user = current;
    user.expireMute(nowMs);
    QStringList f = commonFields(user, nowMs);
    f << encodeRecordField(countryArabic(user.country)) << encodeRecordField(countryEnglish(user.country))
      << encodeRecordField(user.device) << QString::number(room);
    return QStringLiteral("**MeMo()**") + wire::kSeparator + withMarkers(f);
}

QString pageRecord(const UserState &current, qint64 nowMs)
{
    UserState user = current;
    user.expireMute(nowMs);
    QStringList f = commonFields(user, nowMs);
    f << encodeRecordField(countryArabic(user.country)) << encodeRecordField(countryEnglish(user.country))
      << QString::number(user.turnSecondsLeft(nowMs)) << encodeRecordField(user.device);
    return withMarkers(f);
}

QString htmlText(const QString &text)
{
    return text.toHtmlEscaped();
}

namespace {
QString page(const QString &title, const QString &preText)
{
    // Both values are substituted in one pass, so a "%1" inside the escaped text is not replaced
    // again.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><pre>%2</pre></body></html>\n")
        .arg(title, preText);
}
} // namespace

QString settingsPage(const QStringList &settings)
{
    QStringList lines;
    for (const QString &value : settings)
        lines << htmlText(value);
    return page(QStringLiteral("settings"),
                QStringLiteral("GET1GET") + lines.join(QLatin1Char('\n')) + QStringLiteral("GET2GET"));
}

QString usersPage(const QStringList &records)
{
    QStringList lines;
    for (const QString &record : records)
        lines << htmlText(record);
    return page(QStringLiteral("users"), lines.join(QLatin1Char('\n')));
}

QString encodeWelcome(QString text)
{
    const QString arrows = wire::kLineBreakMarker;
    // Each pass halves a run of spaces, so three passes bring runs of up to eight down to one.
    for (int i = 0; i < 3; ++i)
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text.remove(QChar(0x00A0));
    for (int i = 0; i < 3; ++i) {
        // A CR LF pair becomes one marker, and a lone LF simply disappears.
        text.remove(QLatin1Char('\n'));
        text.replace(QLatin1Char('\r'), arrows);
    }
    // As with spaces, three passes bring up to eight consecutive markers down to one.
    for (int i = 0; i < 3; ++i)
        text.replace(arrows + arrows, arrows);
    text.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    text.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return text;
}

QString colourTextFromHtml(const QString &text)
{
    // Only exactly '#' followed by six characters is converted.
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return text;
    bool ok = false;
    text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return text;
    const QString h = text.mid(1).toUpper();
    // The pairs are reversed into BGR order: "#12AB34" gives "$0034AB12".
    return QStringLiteral("$00") + h.mid(4, 2) + h.mid(2, 2) + h.mid(0, 2);
}

QString defaultPrivileges(int rank)
{
    // Negative ranks are treated as visitors, and ranks above 3 get every privilege.
    if (rank <= 0)
        return kVisitorPrivileges;
    // Members get 15 spaces: no position applies, and privilegeField keeps the spaces as they are.
    if (rank == 1)
        return QString(15, QLatin1Char(' '));
    if (rank == 2)
        return QStringLiteral("111111") + QString(9, QLatin1Char(' '));
    if (rank == 3)
        return QStringLiteral("11111111") + QString(7, QLatin1Char(' '));
    return kAllPrivileges;
}

} // namespace tarnelo::service
