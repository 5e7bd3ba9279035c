/*
 * Login rules that need no window: which UTF-16 units a name may carry, and how a name is trimmed,
 * checked and filtered. It also holds the layout and stored code of each rank, icon stepping, and
 * the error and account texts. Each text is chosen by pick, so a language code other than "1" or
 * "2" gives empty strings, and connectFailed and pageFailed then leave their bodies empty too.
 * Checking a name takes two steps: normaliseName must leave the box text unchanged, then the name
 * needs at least two units. filterName is separate and maps each unit outside kAllowed to "?".
 */
#include "loginrules.h"

#include <QList>
#include <algorithm>
#include <iterator>

namespace tarnelo::login {

namespace {

// An inclusive range of units. kAllowed must stay sorted by first with no overlaps, because
// isAllowedUnit searches it by bisection.
struct UnitRange {
    char16_t first;
    char16_t last;
};

// The characters a name may carry; anything else is sent as "?".
constexpr UnitRange kAllowed[] = {
    {0x0020, 0x0021}, {0x0023, 0x0024}, {0x0026, 0x0026}, {0x0028, 0x003A}, {0x003C, 0x007E}, {0x00A1, 0x00A9},
    {0x00AB, 0x00AB}, {0x00AE, 0x00B0}, {0x00B2, 0x00B7}, {0x00B9, 0x00B9}, {0x00BB, 0x00BE}, {0x00C2, 0x00C2},
    {0x00C4, 0x00C5}, {0x00CF, 0x00D0}, {0x00D7, 0x00D8}, {0x00DF, 0x00DF}, {0x00E1, 0x00E1}, {0x00F0, 0x00F0},
    {0x00F3, 0x00F3}, {0x00F5, 0x00F6}, {0x00FD, 0x00FD}, {0x0104, 0x0104}, {0x0108, 0x0108}, {0x0110, 0x0110},
    {0x0122, 0x0122}, {0x0127, 0x0127}, {0x0129, 0x012A}, {0x013A, 0x013A}, {0x013F, 0x013F}, {0x0142, 0x0143},
    {0x014B, 0x014B}, {0x0159, 0x0159}, {0x015C, 0x015C}, {0x017E, 0x017E}, {0x01A6, 0x01A7}, {0x01AC, 0x01AC},
    {0x01B4, 0x01B4}, {0x01B8, 0x01B8}, {0x01BD, 0x01BD}, {0x01D7, 0x01D7}, {0x01E4, 0x01E4}, {0x01E6, 0x01E6},
    {0x01FA, 0x01FA}, {0x027E, 0x027E}, {0x0280, 0x0280}, {0x029D, 0x029D}, {0x02DD, 0x02DD}, {0x03A3, 0x03A3},
    {0x03AC, 0x03AC}, {0x03AF, 0x03B1}, {0x03BD, 0x03BD}, {0x03C2, 0x03C2}, {0x03C4, 0x03C4}, {0x0404, 0x0404},
    {0x0418, 0x0418}, {0x0497, 0x0497}, {0x049A, 0x049A}, {0x04B2, 0x04B2}, {0x04C7, 0x04C7}, {0x053C, 0x053C},
    {0x0562, 0x0562}, {0x0570, 0x0570}, {0x0580, 0x0580}, {0x0585, 0x0585}, {0x05BF, 0x05BF}, {0x060C, 0x060C},
    {0x061B, 0x061B}, {0x061F, 0x061F}, {0x0621, 0x063A}, {0x0640, 0x0653}, {0x0670, 0x0671}, {0x067A, 0x067A},
    {0x0689, 0x0689}, {0x0699, 0x0699}, {0x069B, 0x069D}, {0x06A3, 0x06A3}, {0x06AA, 0x06AA}, {0x06AF, 0x06AF},
    {0x06B3, 0x06B3}, {0x06B5, 0x06B5}, {0x06B7, 0x06B7}, {0x06BC, 0x06BC}, {0x06BF, 0x06BF}, {0x06C1, 0x06C1},
    {0x06C5, 0x06C5}, {0x06C8, 0x06C9}, {0x06CE, 0x06CE}, {0x06D1, 0x06D2}, {0x06D8, 0x06D8}, {0x06DE, 0x06DE},
    {0x06E1, 0x06E1}, {0x06E7, 0x06E7}, {0x06FE, 0x06FE}, {0x0714, 0x0714}, {0x075F, 0x075F}, {0x0763, 0x0763},
    {0x0B90, 0x0B90}, {0x0F3B, 0x0F3B}, {0x10E6, 0x10E6}, {0x1E06, 0x1E06}, {0x1E0B, 0x1E0B}, {0x1E24, 0x1E24},
    {0x1E2D, 0x1E2D}, {0x1E40, 0x1E40}, {0x1E42, 0x1E42}, {0x1E52, 0x1E52}, {0x1E65, 0x1E65}, {0x1E68, 0x1E68},
    {0x1EAA, 0x1EAA}, {0x1EB6, 0x1EB6}, {0x1EBC, 0x1EBC}, {0x1EDF, 0x1EDF}, {0x1EEC, 0x1EEC}, {0x1EF6, 0x1EF6},
    {0x1EF8, 0x1EF8}, {0x1F44, 0x1F44}, {0x2018, 0x2019}, {0x201D, 0x201D}, {0x2020, 0x2020}, {0x2022, 0x2022},
    {0x203B, 0x203B}, {0x2044, 0x2044}, {0x2074, 0x2074}, {0x20A4, 0x20A4}, {0x20AA, 0x20AA}, {0x20AC, 0x20AC},
    {0x20B1, 0x20B1}, {0x2118, 0x2118}, {0x2122, 0x2122}, {0x215D, 0x215E}, {0x221A, 0x221A}, {0x22B0, 0x22B1},
    {0x24D4, 0x24D4}, {0x24DB, 0x24DB}, {0x24DE, 0x24DE}, {0x24E5, 0x24E5}, {0x256D, 0x256E}, {0x2570, 0x2570},
    {0x2580, 0x2580}, {0x2582, 0x2582}, {0x2584, 0x2584}, {0x25BA, 0x25BA}, {0x25C4, 0x25C4}, {0x25CA, 0x25CB},
    {0x25CF, 0x25CF}, {0x25D8, 0x25D9}, {0x25DE, 0x25DF}, {0x2605, 0x2608}, {0x2615, 0x2615}, {0x261C, 0x261C},
    {0x261E, 0x261E}, {0x2620, 0x2620}, {0x263B, 0x263C}, {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2655, 0x2661},
    {0x2663, 0x2666}, {0x2669, 0x266F}, {0x2698, 0x2698}, {0x2713, 0x2718}, {0x2725, 0x2740}, {0x2743, 0x2743},
    {0x274D, 0x274D}, {0x274F, 0x2751}, {0x2757, 0x2757}, {0x275E, 0x275E}, {0x2761, 0x2767}, {0x27B9, 0x27BE},
    {0x2B50, 0x2B50}, {0x2C62, 0x2C62}, {0x2C6B, 0x2C6C}, {0x2C72, 0x2C73}, {0x300C, 0x300F}, {0x3079, 0x3079},
    {0x30B7, 0x30B7}, {0x30C3, 0x30C5}, {0xFB97, 0xFB97}, {0xFBE5, 0xFBE5}, {0xFD3E, 0xFD3F}, {0xFE82, 0xFE82},
    {0xFE84, 0xFE84}, {0xFED2, 0xFED2}, {0xFFE5, 0xFFE5},
};

// Symbols made of two units that stay whole only when both stand together.
constexpr char16_t kPairs[][2] = {
    {0xD83C, 0xDFBB}, // U+1F3BB
    {0xD83C, 0xDFA7}, // U+1F3A7
    {0xD83C, 0xDFA4}, // U+1F3A4
    {0xD83D, 0xDCAF}, // U+1F4AF
    {0xD834, 0xDD22}, // U+1D122
    {0x270C, 0xFE0F}, {0x2694, 0xFE0F}, {0x2668, 0xFE0F}, {0x2666, 0xFE0F},
};

// Indexed by the int value of a Rank, through layoutFor.
constexpr RankLayout kLayouts[] = {
    // height, room pw, top, name pw, top, buy, error panel, grid top, grid height
    {240, false, 161, false, 161, false, 143, 195, 123},
    {248, true, 161, false, 161, false, 151, 203, 115},
    {277, true, 191, true, 161, true, 180, 233, 90},
};

} // namespace

const RankLayout &layoutFor(Rank rank)
{
    // There is no bounds check, so the rank's int value must be 0, 1 or 2, the three rows of
    // kLayouts.
    return kLayouts[int(rank)];
}

QString rankCode(Rank rank)
{
    // The stored account type: the rank's int value plus one, so a value of 0 gives "1".
    return QString::number(int(rank) + 1);
}

// Accepts only "1", "2" or "3"; any other code, empty included, gives nullopt, and applyAccount
// then leaves the rank unchanged.
std::optional<Rank> rankFromCode(const QString &code)
{
    if (code == QLatin1String("1"))
        return Rank::Guest;
    if (code == QLatin1String("2"))
        return Rank::Member;
    if (code == QLatin1String("3"))
        return Rank::Registered;
    return std::nullopt;
}

QString normaliseName(const QString &name)
{
    // Trimming takes every control character and space off both ends, as the
    // login button always has.
    qsizetype begin = 0, end = name.size();
    // Every unit at or below 0x20 counts, so tabs and line breaks at either end are cut along with
    // spaces.
    while (begin < end && name.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && name.at(end - 1).unicode() <= 0x20)
        --end;
    QString result = name.mid(begin, end - begin);
    // Each pass replaces each double space with one, roughly halving runs. A run of eight goes
    // 8→4→2→1, but a run of nine goes 9→5→3→2 and keeps two spaces.
    for (int pass = 0; pass < 3; ++pass)
        result.replace(QLatin1String("  "), QLatin1String(" "));
    return result;
}

// Code "1" picks Arabic and "2" picks English; any other code gives an empty string.
QString pick(const QString &lang, const QString &arabic, const QString &english)
{
    if (lang == QLatin1String("1"))
        return arabic;
    if (lang == QLatin1String("2"))
        return english;
    return {};
}

// Returns nullopt when the name is acceptable.
std::optional<Message> checkName(const QString &boxText, const QString &lang)
{
    const QString name = normaliseName(boxText);
    // Any change by normaliseName counts as a forbidden character. So "  ab" or "a  b" gets this
    // message, not the length message.
    if (name != boxText)
        return Message{pick(lang, QStringLiteral("خطأ"), QStringLiteral("Error")),
                       pick(lang, QStringLiteral("توجد احرف غير مسموحة"),
                            QStringLiteral("There are characters that are not allowed"))};
    // Counts UTF-16 units, so a single symbol made of two units already passes. "a" fails.
    if (name.size() < 2)
        return Message{pick(lang, QStringLiteral("خطأ"), QStringLiteral("Error")),
                       pick(lang, QStringLiteral("اسم المستخدم يجب ان يكون حرفين او اكثر"),
                            QStringLiteral("The username must be two characters or more"))};
    return std::nullopt;
}

bool isAllowedUnit(char16_t unit)
{
    // Finds the first range that starts above the unit, then steps back to the last range starting
    // at or below it. For 0x0022 this lands on {0x0020, 0x0021}, and 0x0022 lies past its end, so
    // the unit is refused.
    const auto *it = std::upper_bound(std::begin(kAllowed), std::end(kAllowed), unit,
                                      [](char16_t u, const UnitRange &r) { return u < r.first; });
    // The unit lies below the first range, for example 0x0009.
    if (it == std::begin(kAllowed))
        return false;
    --it;
    return unit >= it->first && unit <= it->last;
}

// Sums the inclusive size of each range; {0x0028, 0x003A}, for example, adds 19.
int allowedUnitCount()
{
    int count = 0;
    for (const UnitRange &r : kAllowed)
        count += r.last - r.first + 1;
    return count;
}

// The output always has as many units as the input, since each unit is kept or becomes one "?".
QString filterName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = name.at(i).unicode();
        // A pair is tested before its units are judged alone, so both units are kept even when
        // neither is allowed by itself. A lone first or second half of a pair is judged by
        // kAllowed on its own.
        if (i + 1 < n) {
            const char16_t after = name.at(i + 1).unicode();
            const bool pair = std::any_of(std::begin(kPairs), std::end(kPairs),
                                          [&](const char16_t(&p)[2]) { return p[0] == unit && p[1] == after; });
            if (pair) {
                out += QChar(unit);
                out += QChar(after);
                ++i;
                continue;
            }
        }
        // For example, 0xFE0F after 0x2666 is kept as part of a pair, but 0xFE0F alone becomes
        // "?".
        out += isAllowedUnit(unit) ? QChar(unit) : QChar(u'?');
    }
    return out;
}

int nextIcon(int index)
{
    // Wraps from the last icon to 0. Any index out of range also gives 0.
    return index >= kIconCount - 1 || index < 0 ? 0 : index + 1;
}
int previousIcon(int index)
{
    // Wraps from 0 to the last icon. Any index out of range also gives the last icon.
    return index <= 0 || index >= kIconCount ? kIconCount - 1 : index - 1;
}

Message serverClosed(const QString &lang)
{
    return {pick(lang, QStringLiteral("الخادم مغلق"), QStringLiteral("SERVER CLOSED")),
            pick(lang, QStringLiteral("لا يوجد اتصال بالخادم يرجى المحاولة لاحقاً"),
                 QStringLiteral("No connection to the server, please try again later"))};
}

// The room and the host:port are put into the second line of the body with arg.
Message connectFailed(const QString &lang, const RoomEndpoint &where)
{
    // The general advice first, then which room and which address did not answer:
    // a wrong port in the room address or a wrong chat_host reads at once.
    const QString endpoint = where.host + QLatin1Char(':') + where.port;
    const QString general =
        pick(lang, QStringLiteral("لم يرد الخادم على طلب الاتصال، تأكد من اتصالك بالشبكة وحاول مرة أخرى"),
             QStringLiteral("The server did not answer the connection request. Check your network and try again"));
    const QString specific = pick(lang, QStringLiteral("لم ترد الغرفة %1 على العنوان %2").arg(where.room, endpoint),
                                  QStringLiteral("Room %1 did not answer at %2.").arg(where.room, endpoint));
    // When no language applies, the body stays empty rather than holding a lone line break with
    // the room line.
    return {pick(lang, QStringLiteral("تعذر الاتصال"), QStringLiteral("Connection failed")),
            general.isEmpty() ? QString() : general + QLatin1Char('\n') + specific};
}

// The body has three lines: which page and its address, the reason from pageFailureReason, and
// what to do next.
Message pageFailed(const QString &lang, LoginPage page, const PageFailure &failure)
{
    // Only the reason text is chosen by this flag; every other code gives it in English.
    const bool arabic = lang == QLatin1String("1");
    const QString where = pageAddress(failure.url);
    const QString why = pageFailureReason(failure, arabic);
    const QString what = page == LoginPage::Users
                             ? pick(lang, QStringLiteral("تعذر تحميل قائمة المستخدمين من %1"),
                                    QStringLiteral("The room's user list could not be loaded from %1."))
                             : pick(lang, QStringLiteral("تعذر تحميل إعدادات الغرفة من %1"),
                                    QStringLiteral("The room's settings could not be loaded from %1."));
    const QString next = pick(lang, QStringLiteral("تحقق من الشبكة أو من ملف tarnelo.ini ثم ادخل مرة أخرى"),
                              QStringLiteral("Check the network or the tarnelo.ini file, then log in again."));
    // An empty page line, which only happens when the language is neither "1" nor "2", leaves the
    // whole body empty.
    return {pick(lang, QStringLiteral("تعذر الدخول"), QStringLiteral("Could not enter the room")),
            what.isEmpty() ? QString() : what.arg(where) + QLatin1Char('\n') + why + QLatin1Char('\n') + next};
}

Message newVersion(const QString &lang)
{
    return {pick(lang, QStringLiteral("اصدار جديد"), QStringLiteral("New version")),
            pick(lang, QStringLiteral("يتوفر اصدار جديد ,, هل ترغب بتحديث الاصدار الحالي؟"),
                 QStringLiteral("New version is available ,, Do you want to update the current version?"))};
}

// These three texts feed the messages of saveAccount and deleteAccount.
QString accountChangedText(const QString &lang)
{
    return pick(lang, QStringLiteral("تم تغيير اعدادات الحساب"), QStringLiteral("Account settings have been changed"));
}

QString accountSavedText(const QString &lang)
{
    return pick(lang, QStringLiteral("تم حفظ الحساب الجديد"), QStringLiteral("The new account has been saved"));
}

QString accountDeletedText(const QString &lang)
{
    return pick(lang, QStringLiteral("تم حذف الحساب"), QStringLiteral("The account has been deleted"));
}

} // namespace tarnelo::login
