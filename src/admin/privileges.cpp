/*
 * Reads and builds the 15-character privilege string by 1-based position, and ties each rank to
 * the positions that apply to it and to its managing privilege. Also gives each rank its display
 * name and colour, and runs the password transport chain in both directions. buildPrivileges is
 * the only function here that writes the string; normalisePrivileges reads a received one through
 * isGranted and feeds it back through buildPrivileges.
 */
#include "privileges.h"

#include <QByteArray>
#include <cctype>
#include <algorithm>

namespace tarnelo::admin {

bool isGranted(const QString &privileges, int position)
{
    // Out-of-range positions, including any beyond a short string, count as not granted; for "010"
    // only position 2 is granted.
    return position >= 1 && position <= privileges.size() && privileges.at(position - 1) == QLatin1Char('1');
}

bool isNotDenied(const QString &privileges, int position)
{
    if (position < 1 || position > privileges.size())
        return false;
    const QChar c = privileges.at(position - 1);
    // Any other character, such as "1" or an unexpected letter, counts as allowed.
    return c != QLatin1Char(' ') && c != QLatin1Char('0');
}

int applicablePrivileges(const QString &rank)
{
    if (rank == QLatin1String("2"))
        return 6;
    if (rank == QLatin1String("3"))
        return 8;
    if (rank == QLatin1String("4") || rank == QLatin1String("5"))
        return kPrivilegeCount;
    // Rank "6" and any other code get 0, so buildPrivileges writes 15 spaces for them.
    return 0;
}

bool privilegeApplies(const QString &rank, int position)
{
    return position >= 1 && position <= applicablePrivileges(rank);
}

QString buildPrivileges(const std::array<bool, kPrivilegeCount> &ticked, const QString &rank)
{
    QString out;
    out.reserve(kPrivilegeCount);
    for (int p = 1; p <= kPrivilegeCount; ++p) {
        // For rank "2" with every box ticked, this gives six "1" followed by nine spaces.
        if (!privilegeApplies(rank, p))
            out += QLatin1Char(' ');
        else
            out += ticked[size_t(p - 1)] ? QLatin1Char('1') : QLatin1Char('0');
    }
    return out;
}

QString normalisePrivileges(const QString &privileges, const QString &rank)
{
    std::array<bool, kPrivilegeCount> ticked{};
    // Characters past the fifteenth are ignored, and missing ones read as not granted.
    for (int p = 1; p <= kPrivilegeCount; ++p)
        ticked[size_t(p - 1)] = isGranted(privileges, p);
    return buildPrivileges(ticked, rank);
}

std::optional<int> managePrivilegeFor(const QString &rank)
{
    if (rank == QLatin1String("1"))
        return kManageMembers;
    if (rank == QLatin1String("2"))
        return kManageAdmins;
    if (rank == QLatin1String("3"))
        return kManageSuperAdmins;
    if (rank == QLatin1String("4") || rank == QLatin1String("5"))
        return kManageMasters;
    return std::nullopt;
}

RankLook rankLook(const QString &rank, const QString &language, bool editorList)
{
    const bool arabic = language == QLatin1String("1");
    auto look = [arabic](const char *ar, const char *en, const char *colour, bool bold) {
        // The name is Arabic only for language "1"; every other code takes the English name.
        return RankLook{arabic ? QString::fromUtf8(ar) : QString::fromUtf8(en), QString::fromLatin1(colour), bold};
    };
    if (rank == QLatin1String("1"))
        return look("ممبر", "Member", "#B4499E", false);
    if (rank == QLatin1String("2"))
        return look("ادمن", "Administrator", "#1B0EBE", true);
    if (rank == QLatin1String("3"))
        return look("سوبر ادمن", "Super Admin.", "#509003", true);
    if (rank == QLatin1String("4") || rank == QLatin1String("6"))
        return look("ماستر", "Master", "#CA0404", true);
    if (rank == QLatin1String("5"))
        return editorList ? look("ماستر (بنت)", "Master (Girl)", "#FF33EB", true)
                          : look("ماستر بنت", "Master (Girl)", "#FF33EB", true);
    return {};
}

namespace {

QByteArray reversed(QByteArray bytes)
{
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

std::optional<QByteArray> hexDecode(const QByteArray &text)
{
    // Checked first because QByteArray::fromHex skips characters it cannot read instead of
    // failing.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    return QByteArray::fromHex(text);
}

std::optional<QByteArray> base64Decode(const QByteArray &text)
{
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace

QString encodeTransportPassword(const QString &password)
{
    QByteArray bytes = password.toUtf8();
    // Each stage feeds the next, so the decoder must undo them in exactly the reverse order.
    for (int i = 0; i < 5; ++i)
        bytes = bytes.toBase64();
    bytes = bytes.toHex().toUpper();
    bytes = bytes.toBase64();
    bytes = reversed(bytes);
    bytes = bytes.toHex().toUpper();
    return QString::fromLatin1(reversed(bytes));
}

std::optional<QString> decodeTransportPassword(const QString &encoded)
{
    // Every stage of the chain is plain ASCII; anything else cannot be ours.
    for (QChar c : encoded)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    // Undoes the last reverse and hex, then the reverse and Base64, then the inner hex, then the
    // five Base64 rounds; the loop stops early once a stage fails.
    auto step = hexDecode(reversed(encoded.toLatin1()));
    if (!step)
        return std::nullopt;
    step = base64Decode(reversed(*step));
    if (!step)
        return std::nullopt;
    step = hexDecode(*step);
    for (int i = 0; step && i < 5; ++i)
        step = base64Decode(*step);
    if (!step)
        return std::nullopt;
    const QString text = QString::fromUtf8(*step);
    // A password never holds control characters or undecodable bytes.
    for (QChar c : text)
        if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control)
            return std::nullopt;
    return text;
}

} // namespace tarnelo::admin
