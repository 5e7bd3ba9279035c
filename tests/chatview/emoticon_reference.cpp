/*
 * Builds the expected emoticon output the slow way, with one replace-all pass per code. ChkSml
 * walks the five groups in order. For each enabled group it replaces every ':n.' code in that
 * group's range with an image tag, and for group one it then also replaces the text codes. SmlAll
 * replaces every numeric code from 1 to 338 and ignores the settings.
 */
#include "emoticon_reference.h"

namespace tarnelo::chat::reference {

namespace {

QString tag(int n, const ChatPaths &paths)
{
    return QStringLiteral("<img border=\"0\" align=\"middle\" src=\"") + paths.base + QStringLiteral("/Smily/") +
           QString::number(n) + QStringLiteral(".gif\">");
}

void numeric(QString &text, int first, int last, const ChatPaths &paths)
{
    for (int n = first; n <= last; ++n)
        text.replace(QStringLiteral(":") + QString::number(n) + QStringLiteral("."), tag(n, paths),
                     Qt::CaseInsensitive);
}

} // namespace

QString ChkSml(const QString &text, const EmoticonSettings &settings, const ChatPaths &paths)
{
    if (settings.disabled)
        return text;
    // Inclusive code ranges per group, indexed like settings.groups; the last group covers 149 to
    // 338.
    static const int ranges[5][2] = {{1, 35}, {36, 80}, {81, 116}, {117, 148}, {149, 338}};
    QString out = text;
    for (int g = 0; g < 5; ++g) {
        if (!settings.groups[static_cast<std::size_t>(g)])
            continue;
        numeric(out, ranges[g][0], ranges[g][1], paths);
        if (g == 0) {
            // Where one code is a prefix of another, the longer code is listed first, so ':))'
            // becomes picture 2 before ':)' can take its start; ':)))' thus gives picture 2 plus
            // ')'.
            static const std::pair<const char16_t *, int> codes[] = {
                {u":))", 2},   {u":)", 1},   {u";)", 4},   {u":O", 5},  {u":P", 7},      {u":>)", 9},  {u":@", 9},
                {u":\">", 12}, {u":$", 12},  {u":((", 14}, {u":(", 13}, {u":4u", 28},    {u":-*", 26}, {u":!!", 32},
                {u":!", 33},   {u":mo", 30}, {u":XX", 22}, {u":X", 29}, {u"\u2665", 23},
            };
            for (const auto &[code, n] : codes)
                out.replace(QString::fromUtf16(code), tag(n, paths), Qt::CaseInsensitive);
        }
    }
    return out;
}

QString SmlAll(const QString &text, const ChatPaths &paths)
{
    QString out = text;
    numeric(out, 1, 338, paths);
    return out;
}

} // namespace tarnelo::chat::reference
