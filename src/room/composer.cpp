/*
 * Turns what the user typed in the composer into outbound chat lines. cleanComposerText escapes
 * and squeezes the text, ComposerState::decide judges it against the length limit, blankness and
 * the last text sent, and wrapStyles adds the style tags. ComposerState also holds the font size,
 * the colour and the typing-key counter. Its sent must follow decide only once the line has really
 * gone out, because the repeat check compares with Mas1. The *Line functions assemble public,
 * private, typing, refusal and picture lines from the wire markers, and uploadPicture posts an
 * image whose reply pictureReference reads. composerModeFor and mutedComposerHint settle how the
 * composer looks on a tab.
 */
#include "composer.h"

#include "dispatch/michandlers.h"
#include "session/replylimit.h"
#include "session/wire.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace tarnelo::chat {

namespace {

// Runs QString::replace `times` times over, matching case-insensitively. One pass already replaces
// every occurrence, so extra passes only matter where a replacement leaves new matches, as when
// runs collapse.
void replaceAll(QString &text, const QString &from, const QString &to, int times = 1)
{
    for (int i = 0; i < times; ++i)
        text.replace(from, to, Qt::CaseInsensitive);
}

} // namespace

QString cleanComposerText(const QString &typed)
{
    QString t = typed;
    // Escaping, one replacement after the other.
    replaceAll(t, QStringLiteral("&lt;"), QStringLiteral("&amp;lt;"));
    replaceAll(t, QStringLiteral("&gt;"), QStringLiteral("&amp;gt;"));
    // This must come before the "<" and ">" steps, or the "&" of the entities they produce would
    // be escaped again.
    replaceAll(t, QStringLiteral("&amp;"), QStringLiteral("&amp;amp;"));
    // Any "<" or ">" still left here is a raw typed angle bracket, so no typed tag reaches the
    // receivers as markup.
    replaceAll(t, QStringLiteral("<"), QStringLiteral("&lt;"));
    replaceAll(t, QStringLiteral(">"), QStringLiteral("&gt;"));
    // Emoticon codes that the escaping broke.
    replaceAll(t, QStringLiteral(":\"&gt;"), QStringLiteral(":\">"));
    replaceAll(t, QStringLiteral(":&gt;"), QStringLiteral(":>"));
    replaceAll(t, QStringLiteral("\"&gt;F"), QStringLiteral("\">F"));
    // Line breaks.
    for (int i = 0; i < 3; ++i) {
        t.remove(QLatin1Char('\n'));
        t.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    }
    // Each pass halves a run of breaks, rounding up. Five "<br>" in a row go 5 → 3 → 2 → 1, and 12
    // passes collapse any run up to 4096 long.
    replaceAll(t, QStringLiteral("<br><br>"), QStringLiteral("<br>"), 12);
    // Spaces.
    replaceAll(t, QStringLiteral("\u00A0"), QStringLiteral(" "), 18);
    // Each pass turns a run of n spaces into ceil(n/2), so seven spaces go 7 → 4 → 2 → 1.
    replaceAll(t, QStringLiteral("  "), QStringLiteral(" "), 21);
    return t;
}

// Removes every "<br>" in any case and every plain space. Whatever is left, even one character,
// makes the text not blank, and an empty input counts as blank.
bool isBlankComposerText(const QString &cleaned)
{
    QString rest = cleaned;
    rest.remove(QStringLiteral("<br>"), Qt::CaseInsensitive);
    rest.remove(QLatin1Char(' '));
    return rest.isEmpty();
}

// Bold and italic on "hi" give "<B><I>hi</B></I>": the closing tags follow the opening order
// rather than reversing it.
QString wrapStyles(const QString &text, bool bold, bool underline, bool italic)
{
    QString open, close;
    if (bold) {
        open += QStringLiteral("<B>");
        close += QStringLiteral("</B>");
    }
    if (underline) {
        open += QStringLiteral("<U>");
        close += QStringLiteral("</U>");
    }
    if (italic) {
        open += QStringLiteral("<I>");
        close += QStringLiteral("</I>");
    }
    return open + text + close;
}

// The checks run in a fixed order: disabled or empty first, then the length limit on the raw text,
// then blankness and the repeat check on the cleaned text. A 301-character text of spaces is
// therefore flagged as flood, not dropped.
SendDecision ComposerState::decide(const QString &text, bool enabled) const
{
    SendDecision d;
    if (!enabled || text.isEmpty())
        return d;
    // The limit is measured before cleaning, so escaping that lengthens a 290-character text past
    // 300 does not trip it.
    if (text.size() > kComposerMaxLength) {
        d.kind = SendDecision::AntiFlood;
        return d;
    }
    d.cleaned = cleanComposerText(text);
    // Spaces and line breaks alone are not a message (an empty result included:
    // a text of nothing but line feeds loses them all).
    if (isBlankComposerText(d.cleaned)) {
        d.kind = SendDecision::Dropped;
        return d;
    }
    // The comparison uses the cleaned, unstyled text, so resending the same words in bold still
    // counts as a repeat. Mas1 starts empty, and that never matches here because an empty cleaned
    // text was already dropped.
    if (d.cleaned == Mas1) {
        d.kind = SendDecision::AntiFlood;
        return d;
    }
    d.kind = SendDecision::Send;
    d.styled = wrapStyles(d.cleaned, bold, underline, italic);
    return d;
}

// Only a Send decision is recorded. Resetting TextLen restarts the six-key count for typing
// notices after each message.
void ComposerState::sent(const SendDecision &decision)
{
    if (decision.kind != SendDecision::Send)
        return;
    Mas1 = decision.cleaned;
    TextLen = 0;
}

// Keys one to five raise TextLen from 0 to 5 and return false; the sixth returns true and resets
// it. While offline the count stays at 5, so the first key after reconnecting sends the notice.
bool ComposerState::keyPressed(bool connected, bool writable)
{
    if (!writable)
        return false;
    if (TextLen < kTypingEveryKeys - 1) {
        ++TextLen;
        return false;
    }
    if (!connected)
        return false;
    TextLen = 0;
    return true;
}

void ComposerState::enlarge()
{
    // Sizes stay within 9 to 20 points: enlarging at 20 or shrinking at 9 changes nothing.
    if (FontSize < kFontSizeMax)
        ++FontSize;
}
void ComposerState::shrink()
{
    if (FontSize > kFontSizeMin)
        --FontSize;
}
void ComposerState::resetSize()
{
    FontSize = kFontSizeDefault;
}

QString colourHtml(int red, int green, int blue)
{
    // Each channel is clamped to 0..255 and printed as two zero-padded upper-case hex digits.
    // (255, 128, 0) gives "#FF8000", and 300 is treated as 255.
    auto hex = [](int v) { return QStringLiteral("%1").arg(qBound(0, v, 255), 2, 16, QLatin1Char('0')).toUpper(); };
    return QLatin1Char('#') + hex(red) + hex(green) + hex(blue);
}

void ComposerState::setColour(int red, int green, int blue)
{
    // Both forms are set together from the same clamped channels. ColorStr puts blue in the high
    // byte and red in the low one, so (255, 128, 0) gives 128×256 + 255 = "33023".
    ColorHtml = colourHtml(red, green, blue);
    // The toolkit's colour number: 00BBGGRR as decimal text.
    ColorStr = QString::number((qBound(0, blue, 255) << 16) | (qBound(0, green, 255) << 8) | qBound(0, red, 255));
}

namespace {

// Fields follow a fixed order: name, colour, text, avatar, rank and badge. Each is closed by the
// next wire::fi marker from 0 to 6, after the opening wire::se(0).
QString messageBody(const SenderFields &from, const QString &styledText)
{
    // Typed text may hold anything, markers included; every receiver would split
    // the line at them.
    return wire::se(0) + wire::fi(0) + from.name + wire::fi(1) + from.colour + wire::fi(2) +
           wire::neutraliseMarkers(styledText) + wire::fi(3) + from.avatar + wire::fi(4) + from.rank + wire::fi(5) +
           from.badge + wire::fi(6);
}

} // namespace

// After the shared body, the room follows between wire::se(1) and wire::se(2).
QString publicMessageLine(const SenderFields &from, const QString &styledText)
{
    return QStringLiteral("**Msg(All)**") + wire::kSeparator + messageBody(from, styledText) + wire::se(1) + from.room +
           wire::se(2);
}

// This differs from the public line only in its tag and in the partner's name. The name comes
// after the body, closed by wire::fi(7), before the room.
QString privateMessageLine(const SenderFields &from, const QString &styledText, const QString &partner)
{
    return QStringLiteral("**Msg(Pri)**") + wire::kSeparator + messageBody(from, styledText) + partner + wire::fi(7) +
           wire::se(1) + from.room + wire::se(2);
}

QString publicTypingLine(const QString &ownName, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Writing(Pub)**"), wire::sfile).add(ownName).add(room).build();
}

// Uses the same builder and wire::sfile markers as the public notice, with the partner placed
// between own name and room.
QString privateTypingLine(const QString &ownName, const QString &partner, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Writing(Pri)**"), wire::sfile)
        .add(ownName)
        .add(partner)
        .add(room)
        .build();
}

// refuseMode only picks the tag; the three fields and the wire::se markers are the same either
// way.
QString refusalLine(bool refuseMode, const QString &sender, const QString &addressee, const QString &room)
{
    return wire::LineBuilder(refuseMode ? QStringLiteral("*CancelPrv(XX)*") : QStringLiteral("*IgorPrv(XX)*"), wire::se)
        .add(sender)
        .add(addressee)
        .add(room)
        .build();
}

QString sharedPictureLine(const QString &ownName, const QString &reference, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Pupmsg(Pho)**"), wire::sfile)
        .add(ownName)
        .add(reference)
        .add(room)
        .build();
}

// Exactly one character from '1' to '7' passes, so "", "0", "8" and "12" are all refused.
bool maySharePictures(const QString &badge)
{
    return badge.size() == 1 && badge.at(0) >= QLatin1Char('1') && badge.at(0) <= QLatin1Char('7');
}

std::optional<QString> pictureReference(const QString &reply)
{
    const qsizetype open = reply.indexOf(QStringLiteral("SFILE00"));
    const qsizetype close = reply.indexOf(QStringLiteral("SFILE01"));
    // Both searches take the first occurrence. close < open + 7 covers a closing marker that comes
    // before the opening one or overlaps its seven characters.
    if (open < 0 || close < 0 || close < open + 7)
        return std::nullopt;
    // In "xSFILE00 ab SFILE01", open is 1 and close is 12, so mid(8, 4) is " ab ", trimmed to
    // "ab".
    const QString reference = reply.mid(open + 7, close - open - 7).trimmed();
    if (reference.isEmpty())
        return std::nullopt;
    return reference;
}

// A public tab starts from an editable, white mode and ignores `previous`; only MU1 "1" makes it
// read-only. On a private tab, a caption ending in a space gives read-only grey, policy "0" resets
// to editable white, and any other policy keeps `previous`. MU2 "1" then forces read-only on top
// of any of these, leaving grey as it was.
ComposerMode composerModeFor(bool publicTab, const QString &caption, const QString &privatePolicy, const QString &MU1,
                             const QString &MU2, ComposerMode previous)
{
    ComposerMode mode = previous;
    if (publicTab) {
        mode = {};
        if (MU1 == QLatin1String("1"))
            mode.readOnly = true;
        return mode;
    }
    if (caption.endsWith(QLatin1Char(' '))) {
        mode = {true, true};
    } else if (privatePolicy == QLatin1String("0")) {
        mode = {};
    }
    if (MU2 == QLatin1String("1"))
        mode.readOnly = true;
    return mode;
}

void uploadPicture(QNetworkAccessManager &network, const QString &uploadBase, const QByteArray &data,
                   const QString &fileName, QObject *context, std::function<void(const QString &)> done)
{
    // Trailing slashes are stripped so the path's leading "/" is the only one between base and
    // path: "base//" becomes "base/mndkasda/up.php".
    QString base = uploadBase;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + kPictureUploadPath);
    // An invalid URL or empty data returns before any request is made, so `done` is never called.
    if (!url.isValid() || data.isEmpty())
        return;
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("file"));
    QString safeName = fileName;
    // Removing quotes and CR/LF keeps the file name from closing the quoted filename value or
    // starting a new header line.
    safeName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image1\"; filename=\"%1\"").arg(safeName));
    part.setBody(data);
    form->append(part);
    QNetworkReply *reply = network.post(QNetworkRequest(url), form);
    limitReply(reply, replycap::kUploadAnswer);
    // The multipart form must outlive the request. Parenting it to the reply frees it when the
    // reply is deleted.
    form->setParent(reply);
    // With `context` as the receiver, the lambda is dropped if that object is destroyed first.
    // deleteLater runs first so the reply is freed on every path, including the error return; it
    // stays readable until control returns to the event loop.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, done = std::move(done)] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        // A reply without a usable reference calls nothing, just as a network error does.
        if (const auto reference = pictureReference(QString::fromUtf8(reply->readAll())))
            done(*reference);
    });
}

QString mutedComposerHint(const QString &language, bool publicTab, const QString &secondsLeft, bool naming)
{
    const bool arabic = language == QLatin1String("1");
    QString hint = arabic ? QStringLiteral("تم ايقافك") : QStringLiteral("You are muted");
    if (naming)
        hint += arabic ? (publicTab ? QStringLiteral(" عن الكتابة العامة") : QStringLiteral(" عن الكتابة الخاصة"))
                       : (publicTab ? QStringLiteral(" in the public chat") : QStringLiteral(" in private chats"));
    // Text that does not parse, and zero or negative seconds, add no time at all. From 3600
    // seconds up an hours prefix comes first, so 3725 gives "1:" followed by
    // mic::minutesSeconds(3725).
    bool ok = false;
    const int seconds = secondsLeft.toInt(&ok);
    if (secondsLeft == QLatin1String("-1"))
        hint += arabic ? QStringLiteral(" حتى يلغى الايقاف") : QStringLiteral(" until it is lifted");
    else if (ok && seconds > 0)
        hint += (arabic ? QStringLiteral(": متبقي ") : QStringLiteral(": ")) +
                (seconds >= 3600 ? QString::number(seconds / 3600) + QLatin1Char(':') : QString()) +
                mic::minutesSeconds(seconds) + (arabic ? QString() : QStringLiteral(" left"));
    return hint;
}

} // namespace tarnelo::chat
