#include "admintexts.h"

namespace tarnelo::admin {

namespace {

struct TextRow {
    const QString &window;
    const char *control;
    lang::Property property;
    const char *arabic;
    const char *english;
    int index = 0;
};

using P = lang::Property;

// One entry per control: the panel, its pages and settings tabs, then the editor.
const TextRow kRows[] = {
    {kManageWindow, "", P::Caption, "لوحة التحكم", "Administration panel"},
    {kManageWindow, "lblTitle", P::Caption, "لوحة التحكم", "Administration panel"},
    {kManageWindow, "btnGeneral", P::Caption, "عام", "General"},
    {kManageWindow, "btnBackup", P::Caption, "النسخ الاحتياطي", "Backup and Restore"},
    {kManageWindow, "btnAccounts", P::Caption, "ادارة الحسابات", "Manage Accounts"},
    {kManageWindow, "btnSettings", P::Caption, "اعدادات الغرفة", "Room Settings"},
    // General page.
    {kManageWindow, "Label53", P::Caption, "اسم الغرفة بالعربي :", "Name arabic :"},
    {kManageWindow, "Label36", P::Caption, "اسم الغرفة بالانجليزي :", "Name english :"},
    {kManageWindow, "Label39", P::Caption, "صاحب الغرفة :", "Room owner :"},
    {kManageWindow, "Label40", P::Caption, "البريد الالكتروني :", "E-Mail :"},
    {kManageWindow, "Label37", P::Caption, "سعة الغرفة :", "Room capacity :"},
    {kManageWindow, "Label41", P::Caption, "رقم الغرفة :", "Room number :"},
    {kManageWindow, "Label38", P::Caption, "تاريخ البدء :", "Start date :"},
    {kManageWindow, "Label27", P::Caption, "تاريخ الانتهاء :", "Expiry date :"},
    {kManageWindow, "Label33", P::Caption, "الايام المتبقية :", "Expiry day :"},
    {kManageWindow, "Label1", P::Caption, "المتواجدون الان :", "Online now :"},
    {kManageWindow, "Label34", P::Caption, "حدود الحسابات", "Account limits"},
    {kManageWindow, "lblLimitMembers", P::Caption, "الممبر :", "Members :"},
    {kManageWindow, "lblLimitAdmins", P::Caption, "الادمن :", "Administrators :"},
    {kManageWindow, "lblLimitSuper", P::Caption, "السوبر ادمن :", "Super Admins. :"},
    {kManageWindow, "lblLimitMasters", P::Caption, "الماستر :", "Masters :"},
    // Backup page.
    {kManageWindow, "btnNewBackup", P::Caption, "نسخة جديدة", "New Backup"},
    {kManageWindow, "btnRestoreBackup", P::Caption, "استعادة", "Restore"},
    {kManageWindow, "btnOKBK", P::Caption, "نسخ", "Backup"},
    {kManageWindow, "btnCancel2", P::Caption, "الغاء", "Cancel"},
    {kManageWindow, "Label43", P::Caption, "وصف النسخة", "Backup discription"},
    // Accounts page.
    {kManageWindow, "btnAdd", P::Caption, "اضافة", "Add"},
    {kManageWindow, "btnEdit", P::Caption, "تعديل", "Edit"},
    {kManageWindow, "btnDelete", P::Caption, "حذف", "Delete"},
    {kManageWindow, "btnFind", P::Caption, "بحث", "Search"},
    {kManageWindow, "btnCancelFind", P::Caption, "الغاء", "Cancel"},
    {kManageWindow, "Label42", P::Caption, "بحث :", "Search :"},
    {kManageWindow, "btnAC1", P::Caption, "الممبر", "Members"},
    {kManageWindow, "btnAC2", P::Caption, "الادمن", "Admins"},
    {kManageWindow, "btnAC3", P::Caption, "السوبر ادمن", "Super Admins"},
    {kManageWindow, "btnAC4", P::Caption, "الماستر", "Masters"},
    {kManageWindow, "Label12", P::Caption, "المجموع :", "Total :"},
    {kManageWindow, "Addaccount1", P::Caption, "اضافة حساب", "Add account"},
    {kManageWindow, "DelAccount", P::Caption, "حذف", "Delete"},
    {kManageWindow, "EDTAccount", P::Caption, "تعديل الحساب", "Edit account"},
    // Settings tabs.
    {kManageWindow, "STab", P::TabCaption, "تصميم الغرفة", "Room Design", 0},
    {kManageWindow, "STab", P::TabCaption, "الصوت", "Voice ", 1},
    {kManageWindow, "STab", P::TabCaption, "الكاميرا", "Webcam", 2},
    {kManageWindow, "STab", P::TabCaption, "الوجوه التعبيرية", "Emoticons", 3},
    {kManageWindow, "STab", P::TabCaption, "الرسائل الخاصة", "Private Messages", 4},
    {kManageWindow, "STab", P::TabCaption, "اعدادات متقدمة", "Advanced Settings", 5},
    {kManageWindow, "btnApplyS", P::Caption, "تطبيق الاعدادات", "Apply settings"},
    {kManageWindow, "Label23", P::Caption, "لون شريط العنوان :", "Title bar color :"},
    {kManageWindow, "Label13", P::Caption, "لون الخلفية :", "Back color :"},
    {kManageWindow, "Label15", P::Caption, "لون الاطارات :", "Frame colors :"},
    {kManageWindow, "Label17", P::Caption, "لون الحدود :", "Border colors :"},
    {kManageWindow, "Label18", P::Caption, "لون الخط :", "Font Colors :"},
    {kManageWindow, "Label32", P::Caption, "شكل الغرفة :", "Room Style :"},
    {kManageWindow, "Label31", P::Caption, "شكل النص :", "Text Style :"},
    {kManageWindow, "cmbTextStyle", P::Items, "حديث\nكلاسيكي", "Modern\nClassic"},
    {kManageWindow, "chkFlat", P::Caption, "اطارات مسطحة", "Flat Frames"},
    {kManageWindow, "Label47", P::Caption, "عنوان الغرفة", "Room Title"},
    {kManageWindow, "Label46", P::Caption, "رسالة الترحيب", "Welcome message"},
    {kManageWindow, "Label2", P::Caption, "من يمكنه التحدث", "Who can talk"},
    {kManageWindow, "MF1", P::Caption, "جميع المستخدمين", "All Users"},
    {kManageWindow, "MF2", P::Caption, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
    {kManageWindow, "MF3", P::Caption, "المشرفين فقط", "Administrators only"},
    {kManageWindow, "MF4", P::Caption, "تعطيل المايك", "Disable microphone"},
    {kManageWindow, "Label3", P::Caption, "مدة التحدث", "Talking Durations"},
    {kManageWindow, "Label4", P::Caption, "الزوار :", "Guests :"},
    {kManageWindow, "Label5", P::Caption, "الاعضاء :", "Members :"},
    {kManageWindow, "Label6", P::Caption, "الادمن :", "Admins :"},
    {kManageWindow, "Label7", P::Caption, "السوبر ادمن :", "Super Admins :"},
    {kManageWindow, "Label9", P::Caption, "الماستر :", "Masters :"},
    {kManageWindow, "Label11", P::Caption, "من يمكنه نشر الكاميرا", "Who can publish webcam"},
    {kManageWindow, "CF1", P::Caption, "جميع المستخدمين", "All Users"},
    {kManageWindow, "CF2", P::Caption, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
    {kManageWindow, "CF3", P::Caption, "المشرفين فقط", "Administrators only"},
    {kManageWindow, "CF4", P::Caption, "تعطيل الكاميرا", "Disable Webcam"},
    {kManageWindow, "Label49", P::Caption, "جودة الفيديو", "Video quality"},
    {kManageWindow, "CQ1", P::Caption, "منخفضة", "Low"},
    {kManageWindow, "CQ2", P::Caption, "متوسطة", "Medium"},
    {kManageWindow, "CQ3", P::Caption, "عالية", "High"},
    {kManageWindow, "Label25", P::Caption, "اختر مجموعات الوجوه الفعالة", "Select active emoticons groups"},
    {kManageWindow, "EG1", P::Caption, "المجموعة 1", "Group 1"},
    {kManageWindow, "EG2", P::Caption, "المجموعة 2", "Group 2"},
    {kManageWindow, "EG3", P::Caption, "المجموعة 3", "Group 3"},
    {kManageWindow, "EG4", P::Caption, "المجموعة 4", "Group 4"},
    {kManageWindow, "EG5", P::Caption, "المجموعة 5", "Group 5"},
    {kManageWindow, "EGX", P::Caption, "تعطيل الوجوه التعبيرية", "Disable Emoticons"},
    {kManageWindow, "Label24", P::Caption, "من يمكنه بدء محادثة خاصة", "Who can start private chat"},
    {kManageWindow, "OPVT1", P::Caption, "جميع المستخدمين", "All Users"},
    {kManageWindow, "OPVT2", P::Caption, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
    {kManageWindow, "OPVT3", P::Caption, "المشرفين فقط", "Administrators only"},
    {kManageWindow, "OPVT4", P::Caption, "تعطيل الرسائل الخاصة", "Disable Private messages"},
    {kManageWindow, "Label48", P::Caption, "صلاحيات الماستر", "Masters privileges"},
    {kManageWindow, "chkAAM", P::Caption, "السماح باضافة ماستر", "Allow adding masters"},
    {kManageWindow, "chkACRS", P::Caption, "السماح بتغيير اعدادات الغرفة", "Allow changing room settings"},
    {kManageWindow, "Label10", P::Caption, "قفل الغرفة", "Room Lock"},
    {kManageWindow, "VQ1", P::Caption, "مفتوحة", "Open"},
    {kManageWindow, "VQ2", P::Caption, "الاعضاء والمشرفين فقط", "Members and Administrators only"},
    {kManageWindow, "VQ3", P::Caption, "بوابة", "Gate"},
    {kManageWindow, "Label55", P::Caption, "السبب :", "Reason :"},
    {kManageWindow, "Label54", P::Caption, "اعدادات خارجية", "External settings"},
    {kManageWindow, "Label56", P::Caption, "الوصف : ", "Description :"},
    {kManageWindow, "Label57", P::Caption, "الصورة :", "Image :"},
    // Account editor.
    {kAddUserWindow, "", P::Caption, "الحساب", "Account"},
    {kAddUserWindow, "lblTitle", P::Caption, "الحساب", "Account"},
    {kAddUserWindow, "Label1", P::Caption, "اسم المستخدم :", "Username :"},
    {kAddUserWindow, "Label2", P::Caption, "كلمة المرور : ", "Password : "},
    {kAddUserWindow, "Label3", P::Caption, "النوع :", "Type :"},
    {kAddUserWindow, "chkLK", P::Caption, "قفل الجهاز", "Machine Lock"},
    {kAddUserWindow, "btnReveal", P::ToolHint, "اظهار كلمة المرور", "Show the password"},
    {kAddUserWindow, "CheckBox1", P::Caption, "حظر جهاز", "Block Machine"},
    {kAddUserWindow, "CheckBox2", P::Caption, "كتم المستخدمين", "Mute Users"},
    {kAddUserWindow, "CheckBox3", P::Caption, "طرد", "Kickout"},
    {kAddUserWindow, "CheckBox4", P::Caption, "ترتيب قائمة المايك", "Sort mic list"},
    {kAddUserWindow, "CheckBox5", P::Caption, "مسح النص للمستخدمين", "Clear Text for users"},
    {kAddUserWindow, "CheckBox6", P::Caption, "رسالة عامة", "Broadcast message"},
    {kAddUserWindow, "CheckBox7", P::Caption, "فك الحظر", "Unban user"},
    {kAddUserWindow, "CheckBox8", P::Caption, "السجل", "Log"},
    {kAddUserWindow, "CheckBox9", P::Caption, "ادارة الحسابات", "Manage Accounts"},
    {kAddUserWindow, "CheckBox10", P::Caption, "ادارة الممبر", "Manage Members"},
    {kAddUserWindow, "CheckBox11", P::Caption, "ادارة الادمن", "Manage Admins"},
    {kAddUserWindow, "CheckBox12", P::Caption, "ادارة السوبر ادمن", "Manage Super Admins"},
    {kAddUserWindow, "CheckBox13", P::Caption, "ادارة الماستر", "Manage Masters"},
    {kAddUserWindow, "CheckBox14", P::Caption, "اعدادات الغرفة", "Room Settings"},
    {kAddUserWindow, "CheckBox15", P::Caption, "تقارير الادارة", "Admin Reports"},
    {kAddUserWindow, "btnCancel", P::Caption, "الغاء", "Cancel"},
};

lang::WindowRows rowsOf(const QString &window)
{
    lang::WindowRows rows;
    for (const TextRow &r : kRows) {
        if (r.window != window)
            continue;
        const QString control = QString::fromLatin1(r.control);
        rows.arabic.append({window, control, r.property, QString::fromUtf8(r.arabic), r.index});
        rows.english.append({window, control, r.property, QString::fromUtf8(r.english), r.index});
    }
    return rows;
}

} // namespace

lang::WindowRows manageWindowRows()
{
    return rowsOf(kManageWindow);
}

lang::WindowRows addUserWindowRows()
{
    return rowsOf(kAddUserWindow);
}

QString controlText(const QString &window, const QString &control, const QString &language, int index)
{
    for (const TextRow &r : kRows)
        if (r.window == window && control == QLatin1String(r.control) && r.index == index)
            return QString::fromUtf8(language == QLatin1String("1") ? r.arabic : r.english);
    return {};
}

QString panelText(PanelText text, const QString &language)
{
    const bool ar = language == QLatin1String("1");
    switch (text) {
    case PanelText::Loading:
        return ar ? QStringLiteral("جاري التحميل ...") : QStringLiteral("Loading ...");
    case PanelText::LoadFailed:
        return ar ? QStringLiteral("تعذر تحميل القائمة، تبقى القائمة السابقة")
                  : QStringLiteral("The list could not be loaded; the previous list stays");
    case PanelText::NotAvailable:
        return QStringLiteral("N/A");
    case PanelText::Days:
        return ar ? QStringLiteral(" يوم") : QStringLiteral(" days");
    case PanelText::Unreadable:
        return ar ? QStringLiteral("(غير مقروءة)") : QStringLiteral("(unreadable)");
    case PanelText::SettingsSaved:
        return ar ? QStringLiteral("تم حفظ الاعدادات") : QStringLiteral("Settings saved");
    case PanelText::Confirm:
        return ar ? QStringLiteral("تأكيد") : QStringLiteral("Confirm");
    case PanelText::BackupNote:
        return ar ? QStringLiteral("النسخ الاحتياطي غير متاح في هذه الغرفة بعد")
                  : QStringLiteral("Backups are not available in this room yet");
    }
    return {};
}

} // namespace tarnelo::admin
