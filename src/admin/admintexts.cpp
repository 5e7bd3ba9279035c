/*
 * Builds the Arabic and English text rows for the two administration windows and looks texts up in
 * them. Each window's rows start with a shared table (adminPanelRows or accountEditorRows) and end
 * with this file's kRows entries for that window. Because a lookup keeps the last match, these
 * rows override the table. panelText holds the run-time messages, picked by a language code where
 * "1" means Arabic and anything else English; NotAvailable is the same in both.
 */
#include "admintexts.h"

#include "session/windowrows.h"

namespace tarnelo::admin {

namespace {

// One text of a control in both languages. index tells apart the rows of one control, such as the
// six PTab tab captions 0 to 5, and stays 0 for the rest.
struct TextRow {
    const QString &window;
    const char *control;
    lang::Property property;
    const char *arabic;
    const char *english;
    int index = 0;
};

using P = lang::Property;

// The rows the shared tables leave out: controls this panel adds, and the texts a table
// has in one language only. They come after the tables' rows, so they have the last word.
const TextRow kRows[] = {
    {kManageWindow, "", P::Caption, "لوحة التحكم", "Control Panel"},
    {kManageWindow, "Label35", P::Caption, "الماستر :", "Masters :"},
    {kManageWindow, "lblFilters", P::Caption, "عرض :", "Show :"},
    {kManageWindow, "PTab", P::TabCaption, "تصميم الغرفة", "Room Design", 0},
    {kManageWindow, "PTab", P::TabCaption, "الصوت", "Voice ", 1},
    {kManageWindow, "PTab", P::TabCaption, "الكاميرا", "Webcam", 2},
    {kManageWindow, "PTab", P::TabCaption, "الوجوه", "Emoticons", 3},
    {kManageWindow, "PTab", P::TabCaption, "الرسائل الخاصة", "Private Messages", 4},
    {kManageWindow, "PTab", P::TabCaption, "اعدادات متقدمة", "Advanced Settings", 5},
    {kManageWindow, "cmbTextStyle", P::Items, "حديث\nكلاسيكي", "Modern\nClassic"},
    {kManageWindow, "Label8", P::Caption, "بالثواني", "In seconds"},
    {kManageWindow, "CF4", P::Caption, "تعطيل الكاميرا", "Disable Webcam"},
    {kManageWindow, "lblDurations", P::Caption, "مدة التحدث بالثواني", "Talking Durations"},
    {kManageWindow, "lblExternal", P::Caption, "اعدادات خارجية", "External settings"},
    {kAddUserWindow, "btnReveal", P::ToolHint, "اظهار كلمة المرور", "Show the password"},
};

// Splits the kRows entries of one window into two parallel lists, in kRows order. The control name
// is read as Latin-1 and both texts as UTF-8. A window with no entries gives two empty lists.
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
    lang::WindowRows rows = lang::adminPanelRows();
    const lang::WindowRows own = rowsOf(kManageWindow);
    rows.arabic += own.arabic;
    rows.english += own.english;
    return rows;
}

lang::WindowRows addUserWindowRows()
{
    lang::WindowRows rows = lang::accountEditorRows();
    const lang::WindowRows own = rowsOf(kAddUserWindow);
    rows.arabic += own.arabic;
    rows.english += own.english;
    return rows;
}

// Any window other than kAddUserWindow is looked up in the panel's rows, and the rows are rebuilt
// on every call. A row matches only on control and index: for PTab, index 3 in English gives
// Emoticons. No match returns an empty string.
QString controlText(const QString &window, const QString &control, const QString &language, int index)
{
    const lang::WindowRows rows = window == kAddUserWindow ? addUserWindowRows() : manageWindowRows();
    QString text;
    for (const lang::Row &r : language == QLatin1String("1") ? rows.arabic : rows.english)
        if (r.control == control && r.index == index)
            text = r.text; // the last row for a control has the last word
    return text;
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
    // Reached only for a value outside the enum's cases; gives an empty string.
    return {};
}

} // namespace tarnelo::admin
