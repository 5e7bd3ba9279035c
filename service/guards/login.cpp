/*
 * Reads a login line into its twelve fields by position and judges user names: isWellFormedName()
 * accepts or rejects a name, and suggestName() builds a replacement by stripping what that check
 * refuses.
 */
#include "login.h"

#include <session/wire.h>

#include <QRegularExpression>

namespace tarnelo::service {

std::optional<LoginRequest> parseLoginLine(const QString &line)
{
    // A line whose token is not the login token yields no request.
    if (wire::messageToken(line) != kLoginToken)
        return std::nullopt;
    auto f = [&line](int i) { return wire::field(line, wire::ent, i); };
    LoginRequest r;
    r.name = f(0);
    r.machine = f(1);
    r.roomPassword = f(2);
    r.room = f(3);
    r.namePassword = f(4);
    r.version = f(5);
    r.uuid = f(6);
    r.build = f(7);
    r.clientTag = f(8);
    r.icon = f(9);
    r.computerName = f(10);
    r.digest = f(11);
    return r;
}

namespace {
const QRegularExpression &forbiddenParts()
{
    // Separator pieces and every marker family, so a name can never open or close a field.
    static const QRegularExpression re(QStringLiteral(
        R"(<Mv\(|\)Mv>|\*Sfile|Sf\(\d\d\)le|Se\(\d\d\)nD|fi\(\d\d\)le|<EnT\(|<\d>|\x{2195}|%|GET[12]GET)"));
    return re;
}
} // namespace

bool isWellFormedName(const QString &name)
{
    if (name.size() < 2 || name.size() > 30)
        return false;
    // Rejects leading or trailing whitespace and runs of two spaces.
    if (name.trimmed() != name || name.contains(QStringLiteral("  ")))
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            return false;
    return !forbiddenParts().match(name).hasMatch();
}

QString suggestName(const QString &name)
{
    QString s = name;
    s.remove(forbiddenParts());
    QString out;
    for (const QChar c : s)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Separator_Line &&
            c.category() != QChar::Separator_Paragraph)
            out += c;
    // simplified() collapses inner whitespace runs to one space, and trimming after the
    // 30-character cut drops a space left at the end.
    out = out.simplified().left(30).trimmed();
    // Short results are padded with underscores: "a" becomes "a_", and a name made only of "%"
    // becomes "__".
    while (out.size() < 2)
        out += QLatin1Char('_');
    return out;
}

} // namespace tarnelo::service
