/*
 * Turns what an admin types into the text of broadcasts, warnings and votes, and builds their
 * outgoing lines with wire::LineBuilder: a token, then fields in a fixed order. questionFields
 * builds the question part once, so a vote's send line and end line share one layout, and the end
 * line adds three counts. VoteTally keeps the counts of the own vote from open to close.
 */
#include "votes.h"

#include "session/wire.h"

namespace tarnelo::admin {

namespace {

// This is a single left-to-right pass and replaced pairs are not looked at again, so three spaces
// become two and four spaces also become two.
QString cleanSpaces(QString text)
{
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    text.remove(QChar(0x00A0));
    return text;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

BroadcastText broadcastText(const QString &typed)
{
    BroadcastText t;
    t.cleaned = cleanSpaces(typed);
    QString s = t.cleaned.trimmed();
    s.replace(QStringLiteral("&lt;"), QStringLiteral("&amp;lt;"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral("&amp;gt;"));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&amp;amp;"));
    // The ampersand steps run before the "<" and ">" steps, so the "&lt;" and "&gt;" made here are
    // not escaped again.
    s.replace(QStringLiteral("<"), QStringLiteral("&lt;"));
    s.replace(QStringLiteral(">"), QStringLiteral("&gt;"));
    // A text box may end its lines with CR LF, LF alone or a paragraph separator.
    s.replace(QChar(0x2029), QLatin1Char('\r'));
    // Every break is a lone CR before the loop, which then turns each CR into "<br>". For example,
    // "a\r\nb" becomes "a<br>b".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    s.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    for (int i = 0; i < 3; ++i) {
        s.remove(QLatin1Char('\n'));
        s.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    }
    t.escaped = s;
    return t;
}

QString broadcastLine(const QString &message, bool popup, bool adminsOnly, const QString &own, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Pupmsg(Pub)**"), wire::sfile)
        .add(message)
        .add(flag(popup))
        .add(flag(adminsOnly))
        .add(own)
        .add(room)
        .build();
}

QString warningLine(const QString &message, const QString &addressee, const QString &own, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**Pupmsg(pri)**"), wire::sfile)
        .add(message)
        .add(addressee)
        .add(QStringLiteral("1"))
        .add(own)
        .add(room)
        .build();
}

QString voteText(const QString &typed)
{
    return cleanSpaces(typed).trimmed();
}

namespace {
// The builder is returned by value so a caller can append more fields before build.
wire::LineBuilder questionFields(const QString &token, const VoteQuestion &v)
{
    wire::LineBuilder b(token, wire::sfile);
    b.add(v.question)
        .add(v.options[0])
        .add(v.options[1])
        .add(v.options[2])
        .add(flag(v.adminsOnly))
        .add(v.asker)
        .add(v.room);
    return b;
}
} // namespace

QString voteSendLine(const VoteQuestion &v)
{
    return questionFields(QStringLiteral("**vote(SEND)**"), v).build();
}

QString voteAnswerLine(int choice, const QString &asker, const QString &room)
{
    return wire::LineBuilder(QStringLiteral("**vote(USR)**"), wire::sfile)
        .add(QString::number(choice))
        .add(asker)
        .add(room)
        .build();
}

QString voteEndLine(const VoteQuestion &v, const std::array<int, 3> &counts)
{
    // The end line repeats the seven question fields and then the three counts. Counts {2, 0, 1}
    // append "2", "0", "1".
    auto b = questionFields(QStringLiteral("**vote(END)**"), v);
    for (int c : counts)
        b.add(QString::number(c));
    return b.build();
}

// Any flag other than "0" restricts the audience. With flag "1", rank "1" gives false and rank "2"
// gives true.
bool voteReaches(const QString &audienceFlag, const QString &ownRank)
{
    if (audienceFlag == QLatin1String("0"))
        return true;
    return ownRank != QLatin1String("0") && ownRank != QLatin1String("1");
}

void VoteTally::open(int maximum)
{
    m_open = true;
    m_maximum = maximum;
    // Opening again throws away the previous counts.
    m_counts = {};
}

bool VoteTally::answer(const QString &choice)
{
    if (!m_open)
        return false;
    if (choice == QLatin1String("1"))
        ++m_counts[0];
    else if (choice == QLatin1String("2"))
        ++m_counts[1];
    else if (choice == QLatin1String("3"))
        ++m_counts[2];
    // An unrecognised choice still returns true while the vote is open, so the caller redraws its
    // counts even though nothing changed.
    return true;
}

} // namespace tarnelo::admin
