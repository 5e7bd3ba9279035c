/*
 * Builds the Arabic and English text tables of the program's windows. Each row function lists one
 * window's controls with a text for each language, and rowsOf turns that list into two Row lists.
 * Some windows have generated rows spliced between a head list and a tail list: the fifteen
 * privilege captions, the duration list of the mute and ban dialogs, and the 48 emoticon cells.
 * This keeps the rows in the window's design order. tableWindowOrder fixes the order of the table
 * windows, and rowText looks up one text in a finished table.
 */
#include "windowrows.h"

#include <initializer_list>

namespace tarnelo::lang {

namespace {

// One control's text in both tables; a null text: that table has no row for it (the
// control keeps the text it last had).
struct Text {
    const char *control; // empty: the window itself
    Property property;
    // The tab's position for TabCaption rows (PTab and BanTab use 0 to 2). Every other row uses 0.
    int index;
    // A null here or in english drops only that language's row. An example is edtP2's hint, which
    // exists only in Arabic.
    const char *arabic;
    const char *english;
};

// Short aliases keep each table entry on one line. C, the caption, is the property nearly every
// entry uses.
constexpr Property C = Property::Caption;
constexpr Property H = Property::Hint;
constexpr Property T = Property::TabCaption;
constexpr Property L = Property::Items;
constexpr Property TH = Property::ToolHint;

// Templated so that the same loop takes a static array or a std::initializer_list. Each entry
// gives at most one row per table, in list order. Because a null side drops a row, the two lists
// can differ in length, and a position in one list need not match the same position in the other.
template <typename Texts> WindowRows rowsOf(const QString &window, const Texts &texts)
{
    WindowRows rows;
    for (const Text &t : texts) {
        // Control names are plain ASCII. The empty name "" becomes an empty QString, which stands
        // for the window itself.
        const QString control = QString::fromLatin1(t.control);
        // Row takes the index last, after the text, while Text has it before the texts. The texts
        // are decoded as UTF-8 because the Arabic ones are written in that form.
        if (t.arabic)
            rows.arabic.append({window, control, t.property, QString::fromUtf8(t.arabic), t.index});
        if (t.english)
            rows.english.append({window, control, t.property, QString::fromUtf8(t.english), t.index});
    }
    return rows;
}

// Both lists have eight entries in the same order, so position i names the same duration in either
// language.
const char *const kArabicDurations[] = {"15دقيقة", "ساعة", "6ساعات", "يوم", "اسبوع", "شهر", "سنة", "دائم"};
const char *const kEnglishDurations[] = {"15 minutes", "1 hour",  "6 hours", "1 day",
                                         "1 week",     "1 month", "1 year",  "Forever"};

// One Items row carries the whole list as newline-separated text. For example, the English list
// becomes "15 minutes\n1 hour\n…\nForever".
QString joined(bool arabic)
{
    return durationItems(arabic).join(QLatin1Char('\n'));
}

// The privilege captions, positions 1 … 15: the account editor's `CheckBox1` … and the
// profile window's `c1` … show the same.
const char *const kPrivilegesArabic[] = {"حظر الجهاز",          "كتم المستخدمين", "طرد",           "ترتيب قائمة المايك",
                                         "مسح النص للمستخدمين", "رسالة عامة",     "فك الحظر",      "السجل",
                                         "ادارة الحسابات",      "ادارة الاعضاء",  "ادارة الادمن",  "ادارة السوبر ادمن",
                                         "ادارة الماستر",       "اعدادات الغرفة", "تقارير الادارة"};
// The fifteen English captions in the same order as the Arabic ones, so the same index gives the
// same privilege.
const char *const kPrivilegesEnglish[] = {
    "Block Machine",        "Mute Users",        "Kickout",       "Sort mic list",
    "Clear Text for users", "Broadcast message", "Unban user",    "Log",
    "Manage Accounts",      "Manage Members",    "Manage Admins", "Manage Super Admins",
    "Manage Masters",       "Room Settings",     "Admin Reports"};

// Gives control names prefix + 1 … 15. For example, "CheckBox" yields CheckBox1 … CheckBox15, and
// "c" yields c1 … c15. Each gets a Caption row in both tables with index 0. The loop bound of 15
// matches the length of both privilege arrays.
void addPrivileges(WindowRows &rows, const QString &window, const char *prefix)
{
    for (int p = 0; p < 15; ++p) {
        const QString control = QString::fromLatin1(prefix) + QString::number(p + 1);
        rows.arabic.append({window, control, C, QString::fromUtf8(kPrivilegesArabic[p]), 0});
        rows.english.append({window, control, C, QString::fromUtf8(kPrivilegesEnglish[p]), 0});
    }
}

} // namespace

// The static list is built on the first call and lives until the program ends, so the returned
// reference stays valid. It names twelve windows; the about window and the emoticon picker have
// row functions but are not in it.
const QStringList &tableWindowOrder()
{
    static const QStringList order = {QStringLiteral("TfrmLogin"),
                                      kAccountEditor,
                                      kBroadcastDialog,
                                      kPasswordDialog,
                                      QStringLiteral("TfrmMain"),
                                      kProfileWindow,
                                      kAdminPanel,
                                      kMuteDialog,
                                      kBanDialog,
                                      kReceivedVoteDialog,
                                      kVoteRequestDialog,
                                      kOwnWebcamWindow};
    return order;
}

// A linear search in which the first row with the same control and property wins. The index is not
// compared, so for a control with several TabCaption rows, such as PTab, it returns tab 0's text.
// An empty string comes back when nothing matches.
QString rowText(const WindowRows &rows, const QString &control, bool arabic, Property property)
{
    for (const Row &row : arabic ? rows.arabic : rows.english)
        if (row.control == control && row.property == property)
            return row.text;
    return {};
}

// The ternary picks between two arrays of the same type (eight const char pointers each), so one
// range-for reads either one. Each call builds a fresh list.
QStringList durationItems(bool arabic)
{
    QStringList items;
    for (const char *text : arabic ? kArabicDurations : kEnglishDurations)
        items.append(QString::fromUtf8(text));
    return items;
}

WindowRows accountEditorRows()
{
    // Head rows in design order: the captions first, then the accessible names of the boxes beside
    // them.
    static const Text head[] = {
        {"lblTitle", C, 0, "اضافة حساب", "Add Account"},
        {"Label1", C, 0, "اسم المستخدم :", "Username :"},
        {"Label2", C, 0, "كلمة المرور : ", "Password : "},
        {"Label3", C, 0, "النوع :", "Type :"},
        {"chkLK", C, 0, "قفل على الجهاز", "Machine Lock"},
        // Names for screen readers of the boxes beside the captions above.
        {"edtName", Property::AccessibleName, 0, "اسم المستخدم", "Username"},
        {"edtPass", Property::AccessibleName, 0, "كلمة المرور", "Password"},
        {"edtType", Property::AccessibleName, 0, "النوع", "Type"},
        {"btnType", Property::AccessibleName, 0, "اختيار النوع", "Choose the type"},
    };
    static const Text tail[] = {
        {"btnOK", C, 0, "موافق", "Ok"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
    };
    // The order is: head, then CheckBox1 … CheckBox15, then OK and Cancel. The tail goes last so
    // the buttons follow the privilege boxes in both tables.
    WindowRows rows = rowsOf(kAccountEditor, head);
    addPrivileges(rows, kAccountEditor, "CheckBox");
    const WindowRows end = rowsOf(kAccountEditor, tail);
    // Each language is appended on its own, since the two lists are separate and need not be the
    // same length.
    rows.arabic += end.arabic;
    rows.english += end.english;
    return rows;
}

WindowRows broadcastDialogRows()
{
    // Every entry has both texts, so the two tables of this dialog have the same seven rows.
    static const Text texts[] = {
        {"lblTitle", C, 0, "رسالة عامة", "Broadcast message"},
        {"Label1", C, 0, "نص الرسالة :", "Message :"},
        {"CheckBox1", C, 0, "عرض الرسالة في نافذة منبثقة", "Show message in a popup window"},
        {"CheckBox2", C, 0, "ارسال للمشرفين فقط", "Send only to Administrators"},
        {"btnOK", C, 0, "ارسال", "Send"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
        {"mmoMsg", Property::AccessibleName, 0, "نص الرسالة", "Message"},
    };
    return rowsOf(kBroadcastDialog, texts);
}

WindowRows passwordDialogRows()
{
    // The first entry, with the empty control name, sets the dialog's own caption.
    static const Text texts[] = {
        {"", C, 0, "تغيير كلمة المرور", "Change my password"},
        {"Label1", C, 0, "كلمة المرور الحالية :", "Current password :"},
        {"Label2", C, 0, "كلمة المرور الجديدة :", "New password : "},
        {"Label3", C, 0, "تأكيد كلمة المرور :", "Confirm password :"},
        {"lblRCode", C, 0, "كود الغرفة :", "Room Code :"},
        {"CheckBox1", C, 0, "عرض كلمات المرور", "Show passwords"},
        {"btnOK", C, 0, "تغيير", "Change"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
        {"txtcPass", Property::AccessibleName, 0, "كلمة المرور الحالية", "Current password"},
        {"txtnPass", Property::AccessibleName, 0, "كلمة المرور الجديدة", "New password"},
        {"txtnPass2", Property::AccessibleName, 0, "تأكيد كلمة المرور", "Confirm password"},
    };
    return rowsOf(kPasswordDialog, texts);
}

// The profile window: the Edit Profile captions (`Label15` … `Label21`, `lbl1`, `Label14`
// the mood, `Label13` the picture, `Label12` the account expiry), the General page's six
// status captions (`Label1` … `Label6`, beside the items `Op1` … `Op6`) and
// permissions caption (`Label7`), the Change Password captions.
WindowRows profileWindowRows()
{
    // The tables differ in two hints. edtP2 has no English hint and SetEdtP9 no Arabic one, so
    // each language lacks one Hint row. Both controls still get accessible names in both languages
    // further down.
    static const Text head[] = {
        {"lblTitle", C, 0, "ملفي", "Me"},
        {"PTab", T, 0, "عام", "General"},
        {"PTab", T, 1, "تعديل الملف", "Edit Profile"},
        {"PTab", T, 2, "تغيير كلمة المرور", "Change Password"},
        {"Label15", C, 0, "الاسم :", "Real Name :"},
        {"Label16", C, 0, "الجنس :", "Gender :"},
        {"Label17", C, 0, "الميلاد :", "Birthdate :"},
        {"Label18", C, 0, "الجنسية :", "Nationality :"},
        {"Label19", C, 0, "مقيم في :", "Lives in :"},
        {"Label20", C, 0, "الحالة :", "Relationship :"},
        {"Label21", C, 0, "العمل :", "Work :"},
        {"lbl1", C, 0, "نبذة عني :", "About me :"},
        {"edtP1", H, 0, "الاسم الحقيقي", "Real name"},
        {"edtP2", H, 0, "الجنس", nullptr},
        {"edtP3", H, 0, "تاريخ الميلاد", "Birthdate"},
        {"edtP4", H, 0, "الجنسية", "Nationality"},
        {"edtP5", H, 0, "مكان الاقامة", "Lives in"},
        {"edtP6", H, 0, "الحالة الاجتماعية", "Relationship"},
        {"edtP7", H, 0, "العمل", "Work"},
        {"SetEdtP9", H, 0, nullptr, "Mood"},
        {"Label13", C, 0, "الصورة :", "Picture :"},
        {"btnUpload", C, 0, "رفع صورة", "Upload picture"},
        {"Label12", C, 0, "انتهاء الحساب :", "Account Expiry :"},
        {"Label14", C, 0, "المزاج :", "Mood :"},
        {"lblNoAVT", C, 0, "لا توجد صورة", "No picture"},
        {"chknpvt", C, 0, "رفض الرسائل الخاصة", "Reject Private Messages"},
        {"Label1", C, 0, "متواجد", "Available"},
        {"Label2", C, 0, "مشغول قليلا", "Away"},
        {"Label3", C, 0, "اتناول الطعام", "Eating"},
        {"Label4", C, 0, "مشغول", "Busy"},
        {"Label5", C, 0, "على الهاتف", "Phone"},
        {"Label6", C, 0, "نائم", "Sleeping"},
        {"Label7", C, 0, "الصلاحيات", "Permissions"},
        // Names for screen readers: the status items beside their captions, the icon
        // arrows, the boxes one table gives no hint.
        {"Op1", Property::AccessibleName, 0, "متواجد", "Available"},
        {"Op2", Property::AccessibleName, 0, "مشغول قليلا", "Away"},
        {"Op3", Property::AccessibleName, 0, "اتناول الطعام", "Eating"},
        {"Op4", Property::AccessibleName, 0, "مشغول", "Busy"},
        {"Op5", Property::AccessibleName, 0, "على الهاتف", "Phone"},
        {"Op6", Property::AccessibleName, 0, "نائم", "Sleeping"},
        {"btnPrevIcon", Property::AccessibleName, 0, "الأيقونة السابقة", "Previous icon"},
        {"btnNextIcon", Property::AccessibleName, 0, "الأيقونة التالية", "Next icon"},
        {"edtP2", Property::AccessibleName, 0, "الجنس", "Gender"},
        {"SetEdtP9", Property::AccessibleName, 0, "المزاج", "Mood"},
        {"mmoABT", Property::AccessibleName, 0, "نبذة عني", "About me"},
    };
    // The Change Password page's captions, hints and buttons. They come after the fifteen
    // privilege captions, matching the window's design order.
    static const Text tail[] = {
        {"Label8", C, 0, "كلمة المرور الحالية :", "Current Password :"},
        {"Label11", C, 0, "كود الحساب :", "Account Code :"},
        {"Label9", C, 0, "كلمة المرور الجديدة :", "New Password :"},
        {"Label10", C, 0, "تأكيد كلمة المرور :", "Confirm Password :"},
        {"edtCPW", H, 0, "كلمة المرور الحالية", "Current password"},
        {"edtACD", H, 0, "كود الحساب", "Account code"},
        {"edtNPW1", H, 0, "كلمة المرور الجديدة", "New password"},
        {"edtNPW2", H, 0, "تأكيد كلمة المرور", "Confirm password"},
        {"btnOK", C, 0, "موافق", "Ok"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
    };
    // The order is: head rows, then c1 … c15 from addPrivileges, then the password tail.
    WindowRows rows = rowsOf(kProfileWindow, head);
    addPrivileges(rows, kProfileWindow, "c");
    const WindowRows end = rowsOf(kProfileWindow, tail);
    rows.arabic += end.arabic;
    rows.english += end.english;
    return rows;
}

// The admin panel: page buttons, the general page, backups, accounts, the settings
// tabs' pages (their tab captions come with the settings editor's own texts), the ban
// lists and the two logs, in the order of the window's design.
WindowRows adminPanelRows()
{
    // A single list in design order. A few entries have one side null: Label35, Label8 and BtnTL7
    // lack English, while btnBK2, CF4 and BanMachine1 lack Arabic. Those controls keep their
    // previous text when switched to the missing language.
    static const Text texts[] = {
        {"lblTitle", C, 0, "لوحة التحكم", "Control Panel"},
        {"btnGeneral", C, 0, "عام", "General"},
        {"btnBackup", C, 0, "النسخ الاحتياطي", "Backup and Restore"},
        {"btnAccounts", C, 0, "ادارة الحسابات", "Manage Accounts"},
        {"btnSettings", C, 0, "اعدادات الغرفة", "Room Settings"},
        {"btnBanned", C, 0, "المحظورين", "Banned Users"},
        {"btnlog", C, 0, "سجل الدخول", "Log history"},
        {"btnALog", C, 0, "تقارير الادارة", "Administration reports"},
        {"Label53", C, 0, "معلومات الغرفة", "Room details"},
        {"Label36", C, 0, "الاسم بالعربية :", "Name arabic :"},
        {"CS2", C, 0, "الاسم بالانجليزية :", "Name english :"},
        {"Label39", C, 0, "مالك الغرفة :", "Room owner :"},
        {"Label40", C, 0, "البريد الالكتروني :", "E-Mail :"},
        {"Label37", C, 0, "سعة الغرفة :", "Room capacity :"},
        {"Label41", C, 0, "رقم الغرفة :", "Room number :"},
        {"lbl2", C, 0, "تاريخ البدء :", "Start date :"},
        {"CS5", C, 0, "تاريخ الانتهاء :", "Expiry date :"},
        {"Label38", C, 0, "الايام المتبقية :", "Expiry day :"},
        {"lbl3", C, 0, "المتواجدون الان :", "Online now :"},
        {"Label27", C, 0, "حدود الحسابات", "Account limits"},
        {"Label33", C, 0, "الاعضاء :", "Members :"},
        {"Label1", C, 0, "الادمن :", "Administrators :"},
        {"Label34", C, 0, "السوبر ادمن :", "Super Admins. :"},
        {"Label35", C, 0, "الماستر :", nullptr},
        {"BtnBK1", C, 0, "نسخ احتياطي", "Backup"},
        {"btnBK2", C, 0, nullptr, "Restore"},
        {"btnBK3", C, 0, "حذف", "Delete"},
        {"Label43", C, 0, "وصف النسخة", "Backup discription"},
        {"btnCancel2", C, 0, "الغاء", "Cancel"},
        {"btnOKBK", C, 0, "نسخ", "Backup"},
        {"btnNewBackup", C, 0, "نسخة جديدة", "New Backup"},
        {"btnRestoreBackup", C, 0, "استعادة", "Restore"},
        {"btnAC1", C, 0, "الاسم", "Name"},
        {"btnAC2", C, 0, "الرتبة", "Rank"},
        {"btnAC3", C, 0, "القفل", "Lock"},
        {"btnAC4", C, 0, "الصلاحيات", "Privileges"},
        {"Label42", C, 0, "بحث :", "Search :"},
        {"btnCancelFind", C, 0, "الغاء", "Cancel"},
        {"btnFind", C, 0, "بحث", "Search"},
        {"Label19", C, 0, "الاعضاء", "Members"},
        {"Label20", C, 0, "الادمن", "Admins"},
        {"Label21", C, 0, "السوبر ادمن", "Super Admins"},
        {"Label22", C, 0, "الماستر", "Masters"},
        {"Label12", C, 0, "المجموع", "Total"},
        {"btnAdd", C, 0, "اضافة", "Add"},
        {"btnEdit", C, 0, "تعديل", "Edit"},
        {"btnDelete", C, 0, "حذف", "Delete"},
        {"Addaccount1", C, 0, "اضافة حساب", "Add account"},
        {"DelAccount", C, 0, "حذف", "Delete"},
        {"EDTAccount", C, 0, "تعديل الحساب", "Edit account"},
        {"Label23", C, 0, "عنوان الغرفة", "Room Title"},
        {"Label13", C, 0, "رسالة الترحيب", "Welcome message"},
        {"Label15", C, 0, "لون شريط العنوان :", "Title bar color :"},
        {"Label17", C, 0, "لون الخلفية :", "Back color :"},
        {"Label18", C, 0, "لون الاطارات :", "Frame colors :"},
        {"Label32", C, 0, "لون الحدود :", "Border colors :"},
        {"Label31", C, 0, "لون الخط :", "Font Colors :"},
        {"chkFlat", C, 0, "اطارات مسطحة", "Flat Frames"},
        {"Label47", C, 0, "نمط الغرفة :", "Room Style :"},
        {"Label46", C, 0, "نمط النص :", "Text Style :"},
        {"btnApplyS", C, 0, "تطبيق الاعدادات", "Apply settings"},
        {"Label2", C, 0, "من يمكنه التحدث", "Who can talk"},
        {"Label3", C, 0, "الزوار :", "Guests :"},
        {"Label4", C, 0, "الاعضاء :", "Members :"},
        {"Label5", C, 0, "الادمن :", "Admins :"},
        {"Label6", C, 0, "السوبر ادمن :", "Super Admins :"},
        {"Label7", C, 0, "الماستر :", "Masters :"},
        {"Label8", C, 0, "بالثواني", nullptr},
        {"Label9", C, 0, "من يمكنه نشر الكاميرا", "Who can publish webcam"},
        {"Label11", C, 0, "جودة الفيديو", "Video quality"},
        {"MF1", C, 0, "جميع المستخدمين", "All Users"},
        {"MF2", C, 0, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
        {"MF3", C, 0, "المشرفين فقط", "Administrators only"},
        {"MF4", C, 0, "تعطيل المايك", "Disable microphone"},
        {"CF1", C, 0, "جميع المستخدمين", "All Users"},
        {"CF2", C, 0, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
        {"CF3", C, 0, "المشرفين فقط", "Administrators only"},
        {"CF4", C, 0, nullptr, "Disable Webcam"},
        {"CQ1", C, 0, "منخفضة", "Low"},
        {"CQ2", C, 0, "متوسطة", "Medium"},
        {"CQ3", C, 0, "عالية", "High"},
        {"Label25", C, 0, "اختر مجموعات الوجوه الفعالة", "Select active emoticons groups"},
        {"EG1", C, 0, "المجموعة 1", "Group 1"},
        {"EG2", C, 0, "المجموعة 2", "Group 2"},
        {"EG3", C, 0, "المجموعة 3", "Group 3"},
        {"EG4", C, 0, "المجموعة 4", "Group 4"},
        {"EG5", C, 0, "المجموعة 5", "Group 5"},
        {"EGX", C, 0, "تعطيل الوجوه", "Disable Emoticons"},
        {"Label24", C, 0, "من يمكنه بدء محادثة خاصة", "Who can start private chat"},
        {"OPVT1", C, 0, "جميع المستخدمين", "All Users"},
        {"OPVT2", C, 0, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
        {"OPVT3", C, 0, "المشرفين فقط", "Administrators only"},
        {"OPVT4", C, 0, "تعطيل الرسائل الخاصة", "Disable Private messages"},
        {"Label48", C, 0, "صلاحيات الماستر", "Masters privileges"},
        {"Label10", C, 0, "قفل الغرفة", "Room Lock"},
        {"chkAAM", C, 0, "السماح باضافة ماستر", "Allow adding masters"},
        {"chkACRS", C, 0, "السماح بتغيير اعدادات الغرفة", "Allow changing room settings"},
        {"Label55", C, 0, "قفل الغرفة :", "Room lock :"},
        {"Label54", C, 0, "السبب :", "Reason :"},
        {"Label56", C, 0, "الوصف : ", "Description : "},
        {"VQ1", C, 0, "مفتوحة", "Open"},
        {"VQ2", C, 0, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
        {"VQ3", C, 0, "بوابة", "Gate"},
        {"Label49", C, 0, "الصورة :", "Image :"},
        {"BanTab", T, 0, "الاجهزة المحظورة", "Banned PCs"},
        {"BanTab", T, 1, "العناوين المحظورة", "Banned IPs"},
        {"BanTab", T, 2, "الدول", "Countries"},
        {"BtnHBN1", C, 0, "الاسم", "Name"},
        {"BtnHBN2", C, 0, "الجهاز", "Machine"},
        {"BtnHBN3", C, 0, "العنوان", "Address"},
        {"BtnHBN4", C, 0, "بواسطة", "By"},
        {"BtnHBN5", C, 0, "التاريخ", "Date"},
        {"BtnHBN6", C, 0, "المدة", "Duration"},
        {"btnUnban", C, 0, "فك الحظر", "Unban"},
        {"btnAddLC", C, 0, "اضافة دولة", "Add country"},
        {"btnDelLC", C, 0, "حذف دولة", "Remove country"},
        {"OPTDeny", C, 0, "منع الدول المختارة", "Deny the listed countries"},
        {"OPTAllow", C, 0, "السماح للدول المختارة فقط", "Allow the listed countries only"},
        {"btnCNTH", C, 0, "حفظ", "Save"},
        {"btnCDH", C, 0, "الغاء", "Cancel"},
        {"Label26", C, 0, "الدولة :", "Country :"},
        {"btnAddNLC", C, 0, "اضافة", "Add"},
        {"btnCancelLC", C, 0, "الغاء", "Cancel"},
        {"UnbanIP", C, 0, "فك حظر العنوان", "Unban IP"},
        {"MenuItem4", C, 0, "نسخ", "Copy"},
        {"mnuUbnanID", C, 0, "فك حظر الجهاز", "Unban Machine"},
        {"mnuBlockIP", C, 0, "حظر العنوان", "Block IP"},
        {"BanMachine1", C, 0, nullptr, "Ban Machine"},
        {"BtnTL1", C, 0, "الاسم", "Name"},
        {"BtnTL2", C, 0, "العنوان", "Address"},
        {"BtnTL3", C, 0, "الجهاز", "Machine"},
        {"BtnTL4", C, 0, "الدولة", "Country"},
        {"BtnTL5", C, 0, "الدخول", "Login"},
        {"BtnTL7", C, 0, "الخروج", nullptr},
        {"Label50", C, 0, "من :", "From :"},
        {"Label51", C, 0, "الى :", "To :"},
        {"btnLogNext", C, 0, "التالي", "Next"},
        {"btnLogPerv", C, 0, "السابق", "Previous"},
        {"mnuCopyLog", C, 0, "نسخ", "Copy"},
        {"BlockIPAddress1", C, 0, "حظر العنوان", "Block IP Address"},
        {"Clear1", C, 0, "مسح السجل", "Clear Log"},
        {"Clear2", C, 0, "مسح السجل", "Clear Log"},
        {"N5", C, 0, "حظر الجهاز", "Block Machine"},
        {"btnT1", C, 0, "المشرف", "Admin"},
        {"btnT2", C, 0, "الاجراء", "Action"},
        {"btnT3", C, 0, "المستخدم", "User"},
        {"btnT4", C, 0, "الوقت", "Time"},
        {"Label16", C, 0, "من :", "From :"},
        {"Label14", C, 0, "الى :", "To :"},
        {"btnALogNext", C, 0, "التالي", "Next"},
        {"btnALogPerv", C, 0, "السابق", "Previous"},
        {"mnuACopy", C, 0, "نسخ", "Copy"},
        // Names for screen readers of the lists and boxes without a caption beside them.
        {"lvAccounts", Property::AccessibleName, 0, "الحسابات", "Accounts"},
        {"lvBackup", Property::AccessibleName, 0, "النسخ الاحتياطية", "Backups"},
        {"edtBackup", Property::AccessibleName, 0, "وصف النسخة", "Backup description"},
    };
    // The admin panel needs no splice, so rowsOf's result is returned as is.
    return rowsOf(kAdminPanel, texts);
}

WindowRows muteDialogRows()
{
    // A braced list cannot deduce the template's Texts type, so the list is spelled as
    // std::initializer_list<Text>.
    WindowRows rows = rowsOf(kMuteDialog, std::initializer_list<Text>{
                                              {"", C, 0, "كتم المستخدم", "Mute User"},
                                              {"Label1", C, 0, "المستخدم :", "User :"},
                                              {"Label5", C, 0, "المدة :", "Duration :"},
                                              {"lblUN", C, 0, "اسم المستخدم", "Username"},
                                          });
    // The duration list goes between the head and the tail as one Items row per table, however
    // many durations there are.
    rows.arabic.append({kMuteDialog, QStringLiteral("cmbTime"), L, joined(true), 0});
    rows.english.append({kMuteDialog, QStringLiteral("cmbTime"), L, joined(false), 0});
    // The tail includes lblTitle, so the dialog gets both a window caption from "" and a
    // title-strip caption.
    const WindowRows tail = rowsOf(kMuteDialog, std::initializer_list<Text>{
                                                    {"chkText", C, 0, "الكتابة", "Text"},
                                                    {"chkVoice", C, 0, "المايك", "Voice"},
                                                    {"chkPrivate", C, 0, "الرسائل الخاصة", "Private messages"},
                                                    {"chkWebcam", C, 0, "الكاميرا", "Webcam"},
                                                    {"lblTitle", C, 0, "كتم المستخدم", "Mute User"},
                                                    {"btnBan", C, 0, "كتم", "Mute"},
                                                    {"btnCancel", C, 0, "الغاء", "Cancel"},
                                                });
    rows.arabic += tail.arabic;
    rows.english += tail.english;
    return rows;
}

WindowRows banDialogRows()
{
    // Same shape as the mute dialog: head rows, then the cmbTime duration row, then the tail.
    WindowRows rows = rowsOf(kBanDialog, std::initializer_list<Text>{
                                             {"", C, 0, "حظر المستخدم", "Ban User"},
                                             {"Label1", C, 0, "المستخدم :", "User :"},
                                             {"Label2", C, 0, "المدة :", "Duration :"},
                                             {"Label3", C, 0, "حظر كمبيوتر", "Machine ID"},
                                             {"Label4", C, 0, "IP حظر", "IP Address"},
                                             {"Label5", C, 0, "الحظر حسب :", "Ban by :"},
                                             {"lblUN", C, 0, "اسم المستخدم", "Username"},
                                             {"btnMachine", Property::AccessibleName, 0, "حظر الجهاز", "Machine ID"},
                                             {"btnAddress", Property::AccessibleName, 0, "حظر العنوان", "IP Address"},
                                         });
    // The same joined duration list as the mute dialog, so both dialogs offer identical choices.
    rows.arabic.append({kBanDialog, QStringLiteral("cmbTime"), L, joined(true), 0});
    rows.english.append({kBanDialog, QStringLiteral("cmbTime"), L, joined(false), 0});
    // The ban dialog's tail adds the server-ban box before the title and buttons.
    const WindowRows tail = rowsOf(kBanDialog, std::initializer_list<Text>{
                                                   {"chkSvrBan", C, 0, "حظر من الخادم", "Server ban"},
                                                   {"lblTitle", C, 0, "حظر المستخدم", "Ban User"},
                                                   {"btnBan", C, 0, "حظر", "Ban"},
                                                   {"btnCancel", C, 0, "الغاء", "Cancel"},
                                               });
    rows.arabic += tail.arabic;
    rows.english += tail.english;
    return rows;
}

// The "Question by" and "requested by" lines show the asker with these words; the
// windows put the name in (an answer window in Arabic before the words, else after).
WindowRows receivedVoteDialogRows()
{
    // lblBy's texts start and end with a space, so a name placed on either side stays apart from
    // the words.
    static const Text texts[] = {
        {"", C, 0, "تصويت", "Vote"},
        {"lblTitle", C, 0, "تصويت", "Vote"},
        {"lblBy", C, 0, " السؤال من : ", " Question by : "},
        {"btnOK", C, 0, "تصويت", "Vote"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
    };
    return rowsOf(kReceivedVoteDialog, texts);
}

WindowRows voteRequestDialogRows()
{
    // lblBy has the same Arabic text as in the received vote dialog, but different English words.
    // txtMessage gets its text as a ToolHint rather than a Hint.
    static const Text texts[] = {
        {"", C, 0, "طلب تصويت", "Request Vote"},
        {"lblTitle", C, 0, "طلب تصويت", "Request Vote"},
        {"Label1", C, 0, "السؤال :", "The Question :"},
        {"Label2", C, 0, "الخيار 1 :", "Option 1 :"},
        {"Label3", C, 0, "الخيار 2 :", "Option 2 :"},
        {"lblO3", C, 0, "الخيار 3 :", "Option 3 :"},
        {"txtMessage", TH, 0, "السؤال، 200 حرف على الاكثر", "The question, at most 200 characters"},
        {"CheckBox2", C, 0, "ارسال للمشرفين فقط", "Send only to Administrators"},
        {"lblBy", C, 0, " السؤال من : ", " requested by : "},
        {"btnOK", C, 0, "ارسال", "Send"},
        {"btnCancel", C, 0, "الغاء", "Cancel"},
        {"edtO1", Property::AccessibleName, 0, "الخيار 1", "Option 1"},
        {"edtO2", Property::AccessibleName, 0, "الخيار 2", "Option 2"},
        {"edtO3", Property::AccessibleName, 0, "الخيار 3", "Option 3"},
    };
    return rowsOf(kVoteRequestDialog, texts);
}

WindowRows ownWebcamWindowRows()
{
    // Both chkAALL entries are appended in list order, so the Arabic table holds two rows for that
    // box.
    static const Text texts[] = {
        // The Arabic table has the English word here; an Arabic window gets an Arabic title.
        {"", C, 0, "كاميرتي", "My Cam"},
        {"Label7", C, 0, "كاميرتي", "My WebCam"},
        {"btnKick", C, 0, "فصل", "Kick"},
        {"btnReject", C, 0, "رفض", "Reject"},
        {"btnAccept", C, 0, "قبول", "Accept"},
        {"btnIgnore", C, 0, "تجاهل", "Ignore"},
        // The Arabic table sets this box twice; the second text is the one that stays.
        {"chkAALL", C, 0, "رفض", nullptr},
        {"chkAALL", C, 0, "قبول الجميع", "Accept All"},
        {"chkRALL", C, 0, "رفض الجميع", "Reject All"},
        // For screen readers: the title strip's "x" and the list of viewers.
        {"btnClose", Property::AccessibleName, 0, "إغلاق", "Close"},
        {"UL", Property::AccessibleName, 0, "المشاهدون", "Viewers"},
    };
    return rowsOf(kOwnWebcamWindow, texts);
}

WindowRows aboutWindowRows()
{
    // The about window's texts, including the product and build captions, with both languages for
    // every entry.
    static const Text texts[] = {
        {"", C, 0, "عن البرنامج", "About"},
        {"lblNameArabic", C, 0, "الاسم بالعربية : ", "Name Arabic : "},
        {"lblNameEnglish", C, 0, "الاسم بالانجليزية : ", "Name English : "},
        {"lblOwner", C, 0, "مالك الغرفة : ", "Room Owner : "},
        {"lblEmail", C, 0, "البريد الالكتروني :", "Email :"},
        {"lblProduct", C, 0, "TARNELO - غرف دردشة صوتية ومرئية", "TARNELO - Audio and Video Chat Rooms"},
        {"lblBuild", C, 0, "البناء : 1.0", "Build : 1.0"},
        {"btnClose", C, 0, "اغلاق", "Close"},
    };
    return rowsOf(kAboutWindow, texts);
}

WindowRows emoticonPickerRows()
{
    // Tool hints for the five group images and the recently-used image, plus the window's own
    // caption.
    static const Text texts[] = {
        {"Image38", TH, 0, "الوجوه 1", "Emoticons 1"}, {"Image39", TH, 0, "الوجوه 2", "Emoticons 2"},
        {"Image40", TH, 0, "الوجوه 3", "Emoticons 3"}, {"Image41", TH, 0, "الوجوه 4", "Emoticons 4"},
        {"Image42", TH, 0, "الوجوه 5", "Emoticons 5"}, {"sImage1", TH, 0, "المستخدمة مؤخراً", "Recently used"},
        {"", C, 0, "الوجوه التعبيرية", "Emoticons"},
    };
    // The listed rows come first, and the 48 cell rows follow them in both tables.
    WindowRows rows = rowsOf(kEmoticonPicker, texts);
    // The picture cells of the page, for screen readers.
    for (int i = 1; i <= 48; ++i) {
        // For example, i = 7 gives cell "I7", whose English accessible name is "Emoticon 7". The
        // Arabic name carries the same number.
        const QString cell = QStringLiteral("I%1").arg(i);
        rows.arabic.append(
            {kEmoticonPicker, cell, Property::AccessibleName, QStringLiteral("وجه تعبيري %1").arg(i), 0});
        // Both tables get all 48 cells, so the picker's cell rows match in count between the two
        // languages.
        rows.english.append({kEmoticonPicker, cell, Property::AccessibleName, QStringLiteral("Emoticon %1").arg(i), 0});
    }
    return rows;
}

} // namespace tarnelo::lang
