/*
 * Converts a name to code points and runs replaceAll passes over it: entities for the angle
 * brackets first, then one pass for each entry of kCodes in table order, then the apostrophe.
 */
#include "nameconversion.h"

#include <QChar>
#include <QList>
#include <cstdio>
#include <vector>

namespace tarnelo::admin {

namespace {

struct NameCode {
    // Holds up to four code points; zero entries are padding and are dropped when MySqlUtfToCh
    // builds the key.
    char32_t key[4];
    int code;
};

constexpr NameCode kCodes[] = {
#include "namecodes.inc"
};

using Points = std::vector<char32_t>;

Points pointsOf(const QString &text)
{
    Points out;
    out.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        out.push_back(c);
    return out;
}

char32_t upper(char32_t c)
{
    return QChar::toUpper(c);
}

// Replaces every occurrence of `key`, scanning left to right without overlaps.
void replaceAll(Points &text, const Points &key, const Points &by)
{
    if (key.empty() || text.size() < key.size())
        return;
    Points out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // Matching compares upper-cased code points, but the replacement is inserted as given. A
        // match skips the whole key, so "aaa" with key "aa" gives one replacement plus a trailing
        // "a".
        bool match = i + key.size() <= text.size();
        for (size_t k = 0; match && k < key.size(); ++k)
            match = upper(text[i + k]) == upper(key[k]);
        if (match) {
            out.insert(out.end(), by.begin(), by.end());
            i += key.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    text.swap(out);
}

Points ascii(const char *text)
{
    Points out;
    for (; *text; ++text)
        out.push_back(char32_t(static_cast<unsigned char>(*text)));
    return out;
}

} // namespace

int nameCodeCount()
{
    return int(std::size(kCodes));
}

QString MySqlUtfToCh(const QString &text)
{
    Points points = pointsOf(text);
    replaceAll(points, {U'<'}, ascii("&lt;"));
    replaceAll(points, {U'>'}, ascii("&gt;"));
    for (const NameCode &entry : kCodes) {
        Points key;
        for (const char32_t c : entry.key)
            if (c != 0)
                key.push_back(c);
        char code[16];
        // Pads to at least three digits: code 7 gives "*-A007-*".
        std::snprintf(code, sizeof code, "*-A%03d-*", entry.code);
        replaceAll(points, key, ascii(code));
    }
    replaceAll(points, {U'\''}, ascii("%27"));
    return QString::fromUcs4(points.data(), qsizetype(points.size()));
}

} // namespace tarnelo::admin
