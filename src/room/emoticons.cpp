#include "emoticons.h"

namespace tarnelo::chat {

const std::vector<TextCode> &groupOneTextCodes()
{
    static const std::vector<TextCode> codes{
        {QStringLiteral(":))"), 2},     {QStringLiteral(":)"), 1},    {QStringLiteral(";)"), 4},
        {QStringLiteral(":O"), 5},      {QStringLiteral(":P"), 7},    {QStringLiteral(":>)"), 9},
        {QStringLiteral(":@"), 9},      {QStringLiteral(":\">"), 12}, {QStringLiteral(":$"), 12},
        {QStringLiteral(":(("), 14},    {QStringLiteral(":("), 13},   {QStringLiteral(":4u"), 28},
        {QStringLiteral(":-*"), 26},    {QStringLiteral(":!!"), 32},  {QStringLiteral(":!"), 33},
        {QStringLiteral(":mo"), 30},    {QStringLiteral(":XX"), 22},  {QStringLiteral(":X"), 29},
        {QStringLiteral("\u2665"), 23},
    };
    return codes;
}

EmoticonSettings EmoticonSettings::fromRoomSettings(const QString &disabled36,
                                                    const std::array<QString, 5> &groups31to35)
{
    EmoticonSettings s;
    s.disabled = disabled36 != u"0";
    for (std::size_t g = 0; g < s.groups.size(); ++g)
        s.groups[g] = groups31to35[g] == u"1";
    return s;
}

EmoticonSettings EmoticonSettings::allOn()
{
    EmoticonSettings s;
    s.disabled = false;
    s.groups.fill(true);
    return s;
}

QString emoticonTag(int number, const ChatPaths &paths)
{
    return QStringLiteral("<img border=\"0\" align=\"middle\" src=\"") + paths.emoticon(number) + QStringLiteral("\">");
}

namespace {

int groupOf(int number)
{
    for (std::size_t g = 0; g < kEmoticonGroups.size(); ++g) {
        if (number >= kEmoticonGroups[g].first && number <= kEmoticonGroups[g].second)
            return static_cast<int>(g);
    }
    return -1;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Why one pass gives the same text as the replace-all sequence:
// - every code starts with ":", ";" or "♥" and has none of them after its first
//   character, so two occurrences of codes can only overlap when they start at
//   the same place; where they do, the code that comes first in the sequence wins;
// - a numeric code and a text code never match at the same place (after ":" a
//   numeric code has digits and ".", the only text code with a digit is ":4u");
// - the picture tags we insert hold none of the starting characters except the
//   ":" of "file:/", and no code starts with ":/", so no later code can match
//   inside or across an inserted tag (ChatPaths keeps its base that way).
// So at each place the first code of the sequence that matches there is taken.
QString substitute(const QString &text, const std::array<bool, 5> &groups, bool textCodes, const ChatPaths &paths)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype copiedUpTo = 0;
    auto put = [&](qsizetype at, qsizetype length, int picture) {
        if (out.isNull())
            out.reserve(n + 64);
        out.append(QStringView(text).mid(copiedUpTo, at - copiedUpTo));
        out.append(emoticonTag(picture, paths));
        copiedUpTo = at + length;
    };
    const auto &codes = groupOneTextCodes();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u':') {
            qsizetype j = i + 1;
            while (j < n && j - i <= 4 && isAsciiDigit(text.at(j)))
                ++j;
            const qsizetype digits = j - i - 1;
            if (digits >= 1 && digits <= 3 && j < n && text.at(j) == u'.' && text.at(i + 1) != u'0') {
                const int number = QStringView(text).mid(i + 1, digits).toInt();
                const int group = groupOf(number);
                if (group >= 0 && groups[static_cast<std::size_t>(group)]) {
                    put(i, digits + 2, number);
                    i = j + 1;
                    continue;
                }
            }
        }
        if (textCodes && (c == u':' || c == u';' || c.unicode() == 0x2665)) {
            const QStringView rest = QStringView(text).mid(i);
            bool matched = false;
            for (const TextCode &code : codes) {
                if (rest.startsWith(code.code, Qt::CaseInsensitive)) {
                    put(i, code.code.size(), code.picture);
                    i += code.code.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        ++i;
    }
    if (out.isNull())
        return text;
    out.append(QStringView(text).mid(copiedUpTo));
    return out;
}

} // namespace

QString ChkSml(const QString &text, const EmoticonSettings &settings, const ChatPaths &paths)
{
    if (settings.disabled)
        return text;
    bool any = false;
    for (const bool on : settings.groups)
        any = any || on;
    if (!any)
        return text;
    return substitute(text, settings.groups, settings.groups[0], paths);
}

QString SmlAll(const QString &text, const ChatPaths &paths)
{
    std::array<bool, 5> all{};
    all.fill(true);
    return substitute(text, all, false, paths);
}

} // namespace tarnelo::chat
