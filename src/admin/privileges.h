#pragma once
// The privilege string every right check reads, the rank codes of the room's own
// accounts with their names and colours, and the transport encoding of passwords in
// the account list.

#include <QString>
#include <array>
#include <optional>

namespace tarnelo::admin {

inline constexpr int kPrivilegeCount = 15;

// Positions (1-based) of the privilege string.
enum Privilege : int {
    kBlockMachine = 1,
    kMuteUsers = 2,
    kKickout = 3,
    kSortMic = 4,
    kClearText = 5,
    kBroadcast = 6,
    kUnban = 7,
    kLog = 8,
    kManageAccounts = 9,
    kManageMembers = 10,
    kManageAdmins = 11,
    kManageSuperAdmins = 12,
    kManageMasters = 13,
    kRoomSettings = 14,
    kAdminReports = 15,
};

// "1" at position p grants privilege p.
bool isGranted(const QString &privileges, int position);
// The panel's buttons are more lenient: anything but a space, "0" or a missing
// character enables them.
bool isNotDenied(const QString &privileges, int position);

// Which privilege positions apply to an account of a rank code "1" … "5" (the others
// travel as spaces): none for members, 1-6 for admins, 1-8 for super admins, all for
// masters.
int applicablePrivileges(const QString &rank);
bool privilegeApplies(const QString &rank, int position);

// The string the account editor sends: "1" for a ticked box, "0" for a cleared one,
// a space for a box that does not apply to the rank (whatever its tick).
QString buildPrivileges(const std::array<bool, kPrivilegeCount> &ticked, const QString &rank);
// A received string brought to the rules of a rank: exactly 15 characters, spaces
// where nothing applies, "1" only where "1" was.
QString normalisePrivileges(const QString &privileges, const QString &rank);

// The privilege that lets its holder edit and delete accounts of a rank code
// ("1" → 10, "2" → 11, "3" → 12, "4" and "5" → 13); none for other ranks.
std::optional<int> managePrivilegeFor(const QString &rank);

// ---- Rank names ----------------------------------------------------------------
struct RankLook {
    QString name;   // in the interface language
    QString colour; // "#RRGGBB"
    bool bold = false;
};
// Ranks "1" … "6"; the editor's list says "ماستر (بنت)" where the account list says
// "ماستر بنت" for rank "5". Unknown ranks give an empty name.
RankLook rankLook(const QString &rank, const QString &language, bool editorList = false);

// ---- Password transport encoding ----------------------------------------------
// The account list carries each password encoded: Base64 five times, hexadecimal,
// Base64, reversed, hexadecimal, reversed. Decoding runs the chain backwards and is
// strict: a value that does not decode gives nothing (the panel shows it as
// unreadable) instead of garbage.
QString encodeTransportPassword(const QString &password);
std::optional<QString> decodeTransportPassword(const QString &encoded);

} // namespace tarnelo::admin
