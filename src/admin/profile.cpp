/*
 * Turns the text of a profile page into numbered fields and converts them for the own profile
 * window (TfrmProfile) and the viewer (TfrmUserProfile). It builds the outbound lines those
 * windows send for icon, status, account and password changes. It also maps rank codes to name
 * styles and window heights, maps status items to codes, checks the password dialog's input and
 * fits a picture into a square box. Each function depends only on its arguments and constant
 * tables, so calls may come in any order.
 */
#include "profile.h"

#include "nameconversion.h"

#include <QHash>

#include "room/chatformat.h"
#include "room/roomsettings.h"
#include "session/wire.h"

namespace tarnelo::admin {

namespace {
// Zero-pads n to two digits, so 3 gives "*En(03)*"; every marker is eight characters long.
QString enMarker(int n)
{
    return QStringLiteral("*En(%1)*").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

QStringList parseProfilePage(const QString &bodyText)
{
    const QString text = bodyText.trimmed();
    QStringList fields;
    fields << QString();
    for (int n = 1; n <= kProfileFields; ++n) {
        const QString open = enMarker(n);
        const qsizetype a = text.indexOf(open);
        const qsizetype b = text.indexOf(enMarker(n + 1));
        // When the opening marker is missing, a is -1 and start becomes 7, so the a >= 0 test
        // rejects it. The next marker must lie after the opening marker's end, otherwise the field
        // stays empty. Field 15 therefore needs a "*En(16)*" after it.
        const qsizetype start = a + open.size();
        fields << (a >= 0 && b > start ? text.mid(start, b - start) : QString());
    }
    return fields;
}

QString aboutMeForWindow(const QString &field)
{
    // The angle brackets come back too, so that saving again does not escape them twice.
    QString text = field;
    // Line-break markers are turned back first, then the two entities; no other escaped character
    // is undone.
    text.replace(wire::kLineBreakMarker, QStringLiteral("\r\n"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text;
}

QString viewerField(const QString &field)
{
    return chat::UrlToName(field);
}

QString aboutMeForViewer(const QString &field)
{
    // Unlike aboutMeForWindow, the viewer's text first goes through chat::UrlToName and only then
    // gets its line breaks and angle brackets back.
    QString text = chat::UrlToName(field);
    text.replace(wire::kLineBreakMarker, QStringLiteral("\r\n"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return text;
}

QString encodeAboutMe(const QString &text)
{
    return room::encodeWelcome(text);
}

NameStyle nameStyle(const QString &rank)
{
    // Built on the first call; each value is colour, bold, permissions shown, so rank "2" gives a
    // bold name with the permission boxes visible.
    static const QHash<QString, NameStyle> styles = {
        {QStringLiteral("0"), {QStringLiteral("#000000"), false, false}},
        {QStringLiteral("1"), {QStringLiteral("#B4499E"), false, true}},
        {QStringLiteral("2"), {QStringLiteral("#1B0EBE"), true, true}},
        {QStringLiteral("3"), {QStringLiteral("#509003"), true, true}},
        {QStringLiteral("4"), {QStringLiteral("#CA0404"), true, true}},
        {QStringLiteral("5"), {QStringLiteral("#FF33EB"), true, true}},
        {QStringLiteral("6"), {QStringLiteral("#CA0404"), true, true}},
        {QStringLiteral("7"), {QStringLiteral("#FF8000"), true, true}},
        {QStringLiteral("8"), {QStringLiteral("#000000"), false, true}},
        {QStringLiteral("9"), {QStringLiteral("#000000"), true, true}},
    };
    // A rank not in the table, such as "10" or an empty string, gets the same plain black style as
    // rank "0".
    return styles.value(rank, NameStyle{QStringLiteral("#000000"), false, false});
}

int profileWindowHeight(const QString &badge, const QString &rank)
{
    // Any badge other than "0", even an empty one, gives 485 whatever the rank; with badge "0",
    // rank "0" gives 200 and rank "3" gives 460.
    if (badge != QLatin1String("0"))
        return 485;
    return rank == QLatin1String("0") ? 200 : 460;
}

int nextIcon(int icon)
{
    // Wraps, so 44 and any value above kLastIcon give 0.
    return icon >= kLastIcon ? 0 : icon + 1;
}

int previousIcon(int icon)
{
    // Wraps the other way, so 0 and any negative value give 44.
    return icon <= 0 ? kLastIcon : icon - 1;
}

namespace {
// Window order Available, Away, Eating, Busy, Phone, Sleeping.
constexpr int kItemCodes[kStatusItems] = {0, 1, 4, 2, 3, 5};
} // namespace

int statusCodeOfItem(int item)
{
    // Item 2 (Eating) gives code 4; an out-of-range item such as 9 gives 0, the same code as item
    // 0.
    return item >= 0 && item < kStatusItems ? kItemCodes[item] : 0;
}

int itemOfStatusCode(int code)
{
    // Code 4 gives item 2; a code no item stands for, such as 6, gives -1.
    for (int i = 0; i < kStatusItems; ++i)
        if (kItemCodes[i] == code)
            return i;
    return -1;
}

QString iconLine(const QString &own, const QString &room, int icon)
{
    return wire::LineBuilder(QStringLiteral("**Change(Icons)**"), wire::sfile).add(own).add(room).add(icon).build();
}

QString stateLine(const QString &own, const QString &room, int status)
{
    return wire::LineBuilder(QStringLiteral("**Change(State)**"), wire::sfile).add(own).add(room).add(status).build();
}

QString accountLine(const ProfileTexts &t, const QString &picture, const QString &own)
{
    // The receiver relies on this order: the seven texts, the picture address, the encoded
    // about-me, the own name, then the mood. Only the about-me is encoded.
    return wire::LineBuilder(QStringLiteral("**change(account)**"), wire::sfile2)
        .add(t.realName)
        .add(t.gender)
        .add(t.birthdate)
        .add(t.nationality)
        .add(t.livesIn)
        .add(t.relationship)
        .add(t.work)
        .add(picture)
        .add(encodeAboutMe(t.aboutMe))
        .add(own)
        .add(t.mood)
        .build();
}

QString passwordAccountLine(const QString &current, const QString &accountCode, const QString &newPassword,
                            const QString &confirmation, const QString &own)
{
    // Both the new password and its confirmation are sent, after the current password and the
    // account code.
    return wire::LineBuilder(QStringLiteral("**password(account)**"), wire::sfile2)
        .add(current)
        .add(accountCode)
        .add(newPassword)
        .add(confirmation)
        .add(own)
        .build();
}

bool showsRoomCode(const QString &ownName)
{
    // Case-insensitive, so "master" or "MASTER" also shows the room code row.
    return ownName.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0;
}

PasswordKind passwordKind(bool roomCodeShown, const QString &ownRank)
{
    // The room code row decides first, whatever the rank; otherwise rank "7" is Root and every
    // other rank, empty included, is Admin.
    if (roomCodeShown)
        return PasswordKind::Master;
    return ownRank == QLatin1String("7") ? PasswordKind::Root : PasswordKind::Admin;
}

QString changePasswordLine(PasswordKind kind, const QString &current, const QString &newPassword,
                           const QString &roomCode, const QString &room, const QString &own, const QString &machineId)
{
    const QString token = kind == PasswordKind::Master ? QStringLiteral("**change(Password)master**")
                          : kind == PasswordKind::Root ? QStringLiteral("**change(Password)root**")
                                                       : QStringLiteral("**change(Password)admin**");
    // The room code slot is always sent, empty for Root and Admin, so room, own name and machine
    // id keep their positions under all three tokens.
    return wire::LineBuilder(token, wire::sfile2)
        .add(current)
        .add(newPassword)
        .add(kind == PasswordKind::Master ? roomCode : QString())
        .add(room)
        .add(own)
        .add(machineId)
        .build();
}

PasswordCheck checkPasswordDialog(const QString &current, const QString &newPassword, const QString &confirmation,
                                  bool roomCodeShown, const QString &roomCode)
{
    // Length is checked before equality, so "abc" against "abd" is Incomplete, not Mismatch; the
    // room code counts only when its row is shown.
    if (current.size() < 4 || newPassword.size() < 4 || confirmation.size() < 4 ||
        (roomCodeShown && roomCode.size() < 4))
        return PasswordCheck::Incomplete;
    if (newPassword != confirmation)
        return PasswordCheck::Mismatch;
    return PasswordCheck::Ok;
}

QString passwordCheckMessage(PasswordCheck check, const QString &language)
{
    // Language "1" gives Arabic and "2" English; any other code, and PasswordCheck::Ok, give an
    // empty string.
    const bool arabic = language == QLatin1String("1");
    const bool english = language == QLatin1String("2");
    if (check == PasswordCheck::Incomplete)
        return arabic ? QStringLiteral("يرجى اكمال المعلومات")
                      : (english ? QStringLiteral("Please complete the information") : QString());
    if (check == PasswordCheck::Mismatch)
        return arabic ? QStringLiteral("الباسورد الجديد غير متطابق")
                      : (english ? QStringLiteral("The new password does not match") : QString());
    return {};
}

QString uploadedPicture(const QString &replyBody)
{
    const qsizetype a = replyBody.indexOf(QLatin1String("SFILE00"));
    const qsizetype b = replyBody.indexOf(QLatin1String("SFILE01"));
    // 7 is the length of "SFILE00". For "xSFILE00pic.jpgSFILE01", a is 1 and b is 15, so mid(8, 7)
    // gives "pic.jpg". A missing marker, or a first "SFILE01" before the end of "SFILE00", gives
    // an empty string.
    if (a < 0 || b < 0 || b < a + 7)
        return {};
    return replyBody.mid(a + 7, b - a - 7);
}

QString durationForViewer(const QString &text, const QString &language)
{
    if (language != QLatin1String("1"))
        return text;
    if (text == QLatin1String("Forever"))
        return QStringLiteral("دائم");
    // Each unit includes its leading space, and the first matching suffix decides. The part before
    // it must parse as an integer, so "12 Hours" gets the Arabic unit after "12", while "many
    // Hours" is returned unchanged.
    static const std::pair<const char *, const char *> units[] = {
        {" Days", " يوم"}, {" Hours", " ساعة"}, {" Mins", " دقيقة"}, {" Secs", " ثانية"}};
    for (const auto &[english, arabic] : units) {
        const QLatin1String unit(english);
        if (!text.endsWith(unit))
            continue;
        bool number = false;
        text.chopped(unit.size()).toLongLong(&number);
        return number ? text.chopped(unit.size()) + QString::fromUtf8(arabic) : text;
    }
    return text;
}

QString uploadDoneText(const QString &language)
{
    // Only "1" gets kUploadDone; every other language code gets the English text.
    return language == QLatin1String("1") ? kUploadDone : QStringLiteral("The picture has been uploaded");
}

QRect fitPicture(QSize picture, int box)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    // Landscape pictures fill the width and are centred vertically: 400 × 200 in 160 gives (0, 40,
    // 160, 80).
    if (h < w) {
        const int scaled = box * h / w;
        return {0, box / 2 - scaled / 2, box, scaled};
    }
    // Portrait and square pictures fill the height: 100 × 200 gives (40, 0, 80, 160), and a square
    // gives the whole box. Integer division truncates.
    const int scaled = w * box / h;
    return {box / 2 - scaled / 2, 0, scaled, box};
}

QString profileAddress(const QString &webBase, const QString &addressName, const QString &stamp, bool firstView)
{
    return webBase +
           (firstView ? QStringLiteral("get-setting-color.php?name=")
                      : QStringLiteral("get-setting-colorNo.php?name=")) +
           addressName + QStringLiteral("&time=") + stamp;
}

QString defaultAddressName(const QString &nickname)
{
    // NameToUrl runs first and MySqlUtfToCh on its result; TfrmProfile::open falls back to this
    // when the context has no addressName function.
    return MySqlUtfToCh(chat::NameToUrl(nickname));
}

} // namespace tarnelo::admin
