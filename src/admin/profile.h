#pragma once
// The own profile, the profile of another user and the password change, as data: the
// profile page's fields, the about-me encoding, the name style by rank, the window
// height, the icon and status choices, the outbound lines, the password checks, the
// picture upload reply and the fitting of a picture into the viewer's box.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tarnelo::admin {

inline constexpr int kProfileFields = 15; // "*En(01)*" … "*En(15)*"; "*En(16)*" closes the last

// Field n (1 … 15) of a profile page: the text between the first "*En(nn)*" and the
// first marker of n + 1; empty when either is missing. Index 0 is unused.
QStringList parseProfilePage(const QString &bodyText);

// The profile window's about-me: "↕↕↕" becomes CR LF, the angle brackets come back.
QString aboutMeForWindow(const QString &field);
// The viewer's fields 03 … 14 go through the name decoding; its about-me then gets
// CR LF and its angle brackets back.
QString viewerField(const QString &field);
// A duration of the profile page ("n Days", "n Hours", "n Mins", "n Secs", "Forever")
// with the units of the interface's language; any other text as it is.
QString durationForViewer(const QString &text, const QString &language);
QString aboutMeForViewer(const QString &field);
// The about-me as sent: the welcome-message encoding.
QString encodeAboutMe(const QString &text);

// The own name on the General page, by own rank code.
struct NameStyle {
    QString colour; // "#RRGGBB", black for ranks without a colour
    bool bold = false;
    bool permissionsShown = false;
};
NameStyle nameStyle(const QString &rank);
// 485 with a badge; else 200 for visitors and 460 for the others.
int profileWindowHeight(const QString &badge, const QString &rank);
// Without a badge only the General page can be reached.
inline bool profileTabsShown(const QString &badge)
{
    return badge != QLatin1String("0");
}

inline constexpr int kLastIcon = 44;
int nextIcon(int icon);
int previousIcon(int icon);

// The six status items in window order (`Op1` … `Op6`): Available, Away, Eating,
// Busy, Phone, Sleeping, and the status code each stands for.
inline constexpr int kStatusItems = 6;
int statusCodeOfItem(int item); // item 0 … 5
// The item that shows a status code, or -1 for a code without an item.
int itemOfStatusCode(int code);

// Outbound lines.
QString iconLine(const QString &own, const QString &room, int icon);
QString stateLine(const QString &own, const QString &room, int status);
struct ProfileTexts {
    QString realName, gender, birthdate, nationality, livesIn, relationship, work, mood, aboutMe;
};
QString accountLine(const ProfileTexts &t, const QString &picture, const QString &own);
QString passwordAccountLine(const QString &current, const QString &accountCode, const QString &newPassword,
                            const QString &confirmation, const QString &own);

enum class PasswordKind { Master, Root, Admin };
// The room code row of the password dialog belongs to the master account only.
bool showsRoomCode(const QString &ownName);
PasswordKind passwordKind(bool roomCodeShown, const QString &ownRank);
QString changePasswordLine(PasswordKind kind, const QString &current, const QString &newPassword,
                           const QString &roomCode, const QString &room, const QString &own, const QString &machineId);

enum class PasswordCheck { Ok, Incomplete, Mismatch };
PasswordCheck checkPasswordDialog(const QString &current, const QString &newPassword, const QString &confirmation,
                                  bool roomCodeShown, const QString &roomCode);
// By interface language; French and Turkish show nothing (empty).
QString passwordCheckMessage(PasswordCheck check, const QString &language);

// The picture address in an upload reply: between the first "SFILE00" and "SFILE01".
QString uploadedPicture(const QString &replyBody);
inline const QString kPictureUploadPath = QStringLiteral("/PCUPC/up.php");
inline const QString kUploadDone = QStringLiteral("تم رفع الصورة بنجاح");
// The message after an upload in the interface's language (the Arabic one above).
QString uploadDoneText(const QString &language);

// The viewer's 160 × 160 box: where the fitted picture goes.
QRect fitPicture(QSize picture, int box = 160);

// The profile page address of a nickname: web base + page + "?name=" + the name made
// safe for the address + "&time=" + hhmmss. `convert` turns a nickname into its
// address form; the page is "get-setting-color.php" the first time and
// "get-setting-colorNo.php" afterwards (so that only first views are counted).
QString profileAddress(const QString &webBase, const QString &addressName, const QString &stamp, bool firstView);
// A nickname's form in profile addresses, as the client sends it and the service
// matches it: the name encoding, then the character conversion of profile addresses.
QString defaultAddressName(const QString &nickname);

} // namespace tarnelo::admin
