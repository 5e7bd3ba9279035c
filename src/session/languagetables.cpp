/*
 * Holds the login window's Arabic and English text tables and the functions that apply a language
 * to a LanguageTarget. Each Row names a window, a control, a property and a text; loginWindowRows
 * returns both tables. Lang1 and Lang2 set the language code and then feed the target's own table
 * to it row by row; a row marked Dynamic calls the target's dynamic update instead of applyRow.
 * The remaining helpers rewrite texts already on screen (the talking line, the talk button, the
 * version label) into the chosen language.
 */
#include "languagetables.h"

namespace tarnelo::lang {

namespace {

const QString kLogin = QStringLiteral("TfrmLogin");

// The four row builders differ only in the Property they set.
Row caption(const QString &window, const char *control, const QString &text)
{
    return {window, QString::fromUtf8(control), Property::Caption, text, 0};
}

Row hint(const QString &window, const char *control, const QString &text)
{
    return {window, QString::fromUtf8(control), Property::Hint, text, 0};
}

Row toolHint(const QString &window, const char *control, const QString &text)
{
    return {window, QString::fromUtf8(control), Property::ToolHint, text, 0};
}

Row accessibleName(const QString &window, const char *control, const QString &text)
{
    return {window, QString::fromUtf8(control), Property::AccessibleName, text, 0};
}

// Names for screen readers of the login window's controls that show no words of their
// own: the close mark, the icon arrows and grid, the rank boxes, the input boxes.
QList<Row> loginNames(bool arabic)
{
    // Picks the Arabic or the English literal and decodes it as UTF-8.
    const auto t = [arabic](const char *ar, const char *en) { return QString::fromUtf8(arabic ? ar : en); };
    QList<Row> rows = {
        accessibleName(kLogin, "imgClose", t("إغلاق", "Close")),
        accessibleName(kLogin, "btnPrevIcon", t("الأيقونة السابقة", "Previous icon")),
        accessibleName(kLogin, "btnNextIcon", t("الأيقونة التالية", "Next icon")),
        accessibleName(kLogin, "chkGuest", t("زائر", "Guest")),
        accessibleName(kLogin, "chkMember", t("عضو", "Member")),
        accessibleName(kLogin, "chkRegistered", t("مسجل", "Registered")),
        accessibleName(kLogin, "edtName", t("اسم المستخدم", "Username")),
        accessibleName(kLogin, "edtPass", t("كلمة مرور الغرفة", "Room password")),
        accessibleName(kLogin, "edtPass2", t("كلمة مرور الاسم", "Name password")),
        accessibleName(kLogin, "UA", t("الحسابات المحفوظة", "Saved accounts")),
    };
    // Adds rows for icon0 to icon44, numbered from 1 for the listener: icon0 is named "Icon 1".
    for (int i = 0; i < 45; ++i)
        rows.append({kLogin, QStringLiteral("icon%1").arg(i), Property::AccessibleName,
                     t("الأيقونة %1", "Icon %1").arg(i + 1), 0});
    return rows;
}

QList<Row> loginArabic()
{
    // Captions and hints come first, then the tool hints, with the screen-reader names appended at
    // the end.
    return QList<Row>{
               caption(kLogin, "lblname", QStringLiteral("اسم المستخدم :")),
               caption(kLogin, "lblpass", QStringLiteral("كلمة مرور الغرفة :")),
               caption(kLogin, "lblpass2", QStringLiteral("كلمة مرور الاسم :")),
               caption(kLogin, "Label1", QStringLiteral("زائر")),
               caption(kLogin, "Label2", QStringLiteral("عضو")),
               caption(kLogin, "Label8", QStringLiteral("مسجل")),
               hint(kLogin, "edtName", QStringLiteral("اسم المستخدم")),
               hint(kLogin, "edtPass", QStringLiteral("كلمة مرور الغرفة")),
               hint(kLogin, "edtPass2", QStringLiteral("كلمة مرور الاسم")),
               caption(kLogin, "lblStat", QStringLiteral(".جاهز للاتصال")),
               caption(kLogin, "btnLogin", QStringLiteral("دخول")),
               caption(kLogin, "btnExit", QStringLiteral("الغاء")),
               caption(kLogin, "btnExit2", QStringLiteral("الغاء")),
               caption(kLogin, "btnOk", QStringLiteral("موافق")),
               caption(kLogin, "btnVir", QStringLiteral("موافق")),
               caption(kLogin, "btnBuyNick", QStringLiteral("احجز اسمك")),
               caption(kLogin, "lblTitle", QStringLiteral("Tarnelo - Login")),
               // The remembered accounts' buttons show pictures only.
               toolHint(kLogin, "btnAccounts", QStringLiteral("الحسابات المحفوظة")),
               toolHint(kLogin, "btnSaveAccount", QStringLiteral("حفظ الحساب")),
               toolHint(kLogin, "btnDeleteAccount", QStringLiteral("حذف الحساب")),
           } +
           loginNames(true);
}

QList<Row> loginEnglish()
{
    return QList<Row>{
               caption(kLogin, "lblname", QStringLiteral("Username :")),
               caption(kLogin, "lblpass", QStringLiteral("Room password :")),
               caption(kLogin, "lblpass2", QStringLiteral("Name password :")),
               caption(kLogin, "Label1", QStringLiteral("Guest")),
               caption(kLogin, "Label2", QStringLiteral("Member")),
               caption(kLogin, "Label8", QStringLiteral("Registered")),
               hint(kLogin, "edtName", QStringLiteral("Username")),
               hint(kLogin, "edtPass", QStringLiteral("Room password")),
               hint(kLogin, "edtPass2", QStringLiteral("Name password")),
               caption(kLogin, "lblStat", QStringLiteral("Ready.")),
               caption(kLogin, "btnLogin", QStringLiteral("Login")),
               caption(kLogin, "btnExit", QStringLiteral("Cancel")),
               caption(kLogin, "btnExit2", QStringLiteral("Cancel")),
               caption(kLogin, "btnOk", QStringLiteral("Ok")),
               caption(kLogin, "btnVir", QStringLiteral("Ok")),
               caption(kLogin, "btnBuyNick", QStringLiteral("BuyNick")),
               // The product name stays in the English title as in the Arabic one; without it
               // the strip read " - Login".
               caption(kLogin, "lblTitle", QStringLiteral("Tarnelo - Login")),
               toolHint(kLogin, "btnAccounts", QStringLiteral("Accounts")),
               toolHint(kLogin, "btnSaveAccount", QStringLiteral("Save account")),
               toolHint(kLogin, "btnDeleteAccount", QStringLiteral("Delete account")),
           } +
           loginNames(false);
}

// Rows are applied in table order; each Dynamic row calls applyDynamicRows once with the language
// code.
void applyTable(LanguageTarget &target, const QList<Row> &rows, const QString &code)
{
    for (const Row &row : rows) {
        if (row.property == Property::Dynamic)
            target.applyDynamicRows(code);
        else
            target.applyRow(row);
    }
}

} // namespace

WindowRows loginWindowRows()
{
    return {loginArabic(), loginEnglish()};
}

void Lang1(LanguageTarget &target)
{
    // Sets the code before applying the Arabic table, which is table(true).
    target.setLanguageCode(QStringLiteral("1"));
    applyTable(target, target.table(true), QStringLiteral("1"));
}

void Lang2(LanguageTarget &target)
{
    target.setLanguageCode(QStringLiteral("2"));
    applyTable(target, target.table(false), QStringLiteral("2"));
}

// Codes 3 and 4 only record the code; no texts change.
void Lang3(LanguageTarget &target)
{
    target.setLanguageCode(QStringLiteral("3"));
}
void Lang4(LanguageTarget &target)
{
    target.setLanguageCode(QStringLiteral("4"));
}

// Codes 2, 3 and 4 all run Lang2, which sets the code to "2": after Lang(target, "3") the target's
// code is "2". Any other code does nothing.
void Lang(LanguageTarget &target, const QString &code)
{
    if (code == QLatin1String("1"))
        Lang1(target);
    else if (code == QLatin1String("2") || code == QLatin1String("3") || code == QLatin1String("4"))
        Lang2(target);
}

QString talkingLineFor(const QString &current, const QString &code)
{
    // If the current text is one of the mic-free texts, the result is the first entry for code 1
    // and the second for any other code.
    for (const QString &free : kMicFreeTexts)
        if (current == free)
            return code == QLatin1String("1") ? kMicFreeTexts[0] : kMicFreeTexts[1];
    QString text = current;
    const QString arabic = QStringLiteral("المتحدث الان : ");
    const QString english = QStringLiteral("Talking User : ");
    const QString french = QStringLiteral("Parler Utilisateur : ");
    const QString turkish = QStringLiteral("Konuşan Kullanıcı : ");
    // Code 1 turns the English, French or Turkish prefix into the Arabic one. Every other code
    // turns the Arabic, French or Turkish prefix into English, so a French or Turkish result never
    // comes out.
    if (code == QLatin1String("1")) {
        text.replace(english, arabic);
        text.replace(french, arabic);
        text.replace(turkish, arabic);
    } else {
        text.replace(arabic, english);
        text.replace(french, english);
        text.replace(turkish, english);
    }
    return text;
}

QString talkButtonFor(const QString &hint, const QString &code, const QString &current)
{
    static const QString idle[] = {QStringLiteral("تحدث"), QStringLiteral("Talk"), QStringLiteral("Parler"),
                                   QStringLiteral("konuşma")};
    static const QString talking[] = {QStringLiteral("توقف"), QStringLiteral("Stop"), QStringLiteral("Arrêtez"),
                                      QStringLiteral("Dur")};
    // Codes "1" to "4" map to indexes 0 to 3; "3" gives "Parler" or "Arrêtez". A non-numeric code
    // converts to 0, giving -1, and the current text comes back unchanged.
    const int i = code.toInt() - 1;
    if (i < 0 || i > 3)
        return current;
    // A hint of "0" gives the idle word and "1" the talking word; any other hint keeps the current
    // text.
    if (hint == QLatin1String("0"))
        return idle[i];
    if (hint == QLatin1String("1"))
        return talking[i];
    return current;
}

QString versionTextFor(const QString &current, const QString &code)
{
    QString text = current;
    const QString arabic = QStringLiteral("الاصدار");
    const QString english = QStringLiteral("Version");
    const QString turkish = QStringLiteral("Sürüm");
    // Same scheme as the talking line: code 1 turns English or Turkish into Arabic, and every
    // other code turns Arabic or Turkish into English.
    if (code == QLatin1String("1")) {
        text.replace(english, arabic);
        text.replace(turkish, arabic);
    } else {
        text.replace(arabic, english);
        text.replace(turkish, english);
    }
    return text;
}

} // namespace tarnelo::lang
