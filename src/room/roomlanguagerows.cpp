/*
 * Builds the room window's rows of the interface language tables, one list of Arabic texts and one
 * of English. Each list is a fixed run of captions followed by the client's own rows, which come
 * from a single table holding both languages. Every row is filed under the same window name and
 * carries a control's name, which property of it the text sets, the text itself and a trailing
 * zero. Two parallel functions build the two lists with the same controls in the same order, and
 * roomWindowRows hands both over together, Arabic first.
 */
#include "roomlanguagerows.h"

namespace tarnelo::lang {

namespace {

// Every row in both lists is filed under this window name. The room window's style sheet in
// roomlook.cpp selects the same name, TfrmMain.
const QString kRoom = QStringLiteral("TfrmMain");

// Shorthand for the fixed lists: a Caption row of the room window for the named control. Control
// names are ASCII literals, so reading them as UTF-8 gives the same string as the Latin-1 reading
// in ownRows. The text already arrives as a QString, so Arabic literals keep their letters.
Row caption(const char *control, const QString &text)
{
    // The trailing zero is the same in every row this file builds, fixed and own alike.
    return {kRoom, QString::fromUtf8(control), Property::Caption, text, 0};
}

// Texts of this client that the fixed tables leave out (tool hints, the marks and
// panels it adds): one entry per control, in both languages.
struct OwnRow {
    // Name of the control the row addresses, an ASCII literal that ownRows reads as Latin-1.
    const char *control;
    // Which property of the control the text goes into. One control may appear more than once with
    // different properties: chkSpeech has a Caption row and a ToolHint row, and tbVolume has a
    // ToolHint row and an AccessibleName row.
    Property property;
    // UTF-8 byte literals. ownRows converts whichever of the two texts it picks with fromUtf8, so
    // the Arabic letters survive the conversion.
    const char *arabic;
    // Picked instead of the arabic field when ownRows is asked for English.
    const char *english;
};

// ownRows walks this table in order, so the client's rows reach each language list in the order
// written here, after all the fixed rows. Both languages come from the same entry, so adding an
// entry here adds the control to the Arabic and English lists at once and keeps them matched. An
// entry with an empty string would give that language an empty text rather than drop the row.
const OwnRow kOwnRows[] = {
    {"btnSml", Property::ToolHint, "الوجوه التعبيرية", "Emoticons"},
    {"btnCam", Property::ToolHint, "الكاميرا", "Webcam"},
    {"btnPause", Property::ToolHint, "ايقاف النص مؤقتاً", "Pause text"},
    {"btnClear", Property::ToolHint, "مسح النص", "Clear text"},
    {"btnNPvt", Property::ToolHint, "رفض الرسائل الخاصة", "Reject private messages"},
    {"btnVOL", Property::ToolHint, "اعدادات الصوت", "Audio Settings"},
    {"btnSettings", Property::ToolHint, "اعدادات الغرفة", "Room Settings"},
    {"btnTalk", Property::ToolHint, "اطلب المايك", "Ask for the microphone"},
    {"btnMute", Property::ToolHint, "كتم صوت الغرفة", "Mute the room's sound"},
    {"lblTTime", Property::ToolHint, "الوقت المتبقي للمتحدث", "Time left of the talker"},
    {"vstprbrVoice", Property::ToolHint, "مستوى صوتك", "Your voice level"},
    {"lblMuteMode", Property::Caption, "وضع الكتم", "Mute Mode"},
    {"lblMuteTF", Property::ToolHint, "الوقت المتبقي للمنع", "Time left of the mute"},
    {"tbVolume", Property::ToolHint, "مستوى صوت الغرفة", "Volume of the room"},
    {"lblMicLevel", Property::Caption, "مستوى الميكروفون", "Microphone level"},
    {"tbMicLevel", Property::ToolHint, "مستوى صوت الميكروفون الذي تسمعه الغرفة",
     "How loud the room hears your microphone"},
    {"tbBoost", Property::ToolHint, "تعزيز صوت الغرفة (1000 = كما يصل)",
     "Boost of the room's sound (1000 = as received)"},
    {"chkSpeech", Property::Caption, "معالجة الكلام (إزالة الضجيج)", "Speech processing (noise suppression)"},
    {"chkSpeech", Property::ToolHint,
     "إزالة الضجيج وضبط مستوى الميكروفون تلقائياً؛ عند إيقافه يصل صوتك كما سُجّل (الموسيقى والإنشاد)",
     "Removes noise and evens out the microphone's level; off, the room hears your microphone as it "
     "is (music, singing)"},
    {"ImgxTxt", Property::Caption, "كتابة عامة", "Public chat"},
    {"ImgxPVT", Property::Caption, "كتابة خاصة", "Private chat"},
    {"imgxMic", Property::Caption, "مايك", "Mic"},
    {"imgxCam", Property::Caption, "كاميرا", "Webcam"},
    {"ImgxTxt", Property::ToolHint, "ممنوع من الكتابة", "Public text muted"},
    {"ImgxPVT", Property::ToolHint, "ممنوع من الرسائل الخاصة", "Private messages muted"},
    {"imgxMic", Property::ToolHint, "ممنوع من المايك", "Microphone muted"},
    {"imgxCam", Property::ToolHint, "ممنوع من الكاميرا", "Webcam muted"},
    {"btnPic", Property::ToolHint, "مشاركة صورة", "Share a picture"},
    {"btnSMsg", Property::ToolHint, "الرسائل المحفوظة", "Saved messages"},
    {"btn2", Property::ToolHint, "الخط", "Font"},
    {"B1", Property::ToolHint, "عريض", "Bold"},
    {"B2", Property::ToolHint, "تسطير", "Underline"},
    {"B3", Property::ToolHint, "مائل", "Italic"},
    {"B4", Property::ToolHint, "اللون", "Colour"},
    {"B5", Property::ToolHint, "تكبير", "Larger"},
    {"B6", Property::ToolHint, "الحجم العادي", "Normal size"},
    {"B7", Property::ToolHint, "تصغير", "Smaller"},
    {"btnStatus", Property::ToolHint, "ملفي الشخصي", "My profile"},
    {"pnlTPC", Property::ToolHint, "الرسائل المنتظرة", "Waiting messages"},
    {"btnQ1", Property::ToolHint, "طرد المستخدم", "Kick the user"},
    {"btnQ2", Property::ToolHint, "حظر المستخدم", "Ban the user"},
    {"btnQ3", Property::ToolHint, "معلومات المستخدم", "User information"},
    {"btnQ4", Property::ToolHint, "مسح النص للجميع", "Clear text for all"},
    {"btnQ5", Property::ToolHint, "رسالة عامة", "Broadcast message"},
    {"btnQ6", Property::ToolHint, "اضافة / تعديل حساب", "Add/Edit Account"},
    {"btnSettings", Property::ToolHint, "اعدادات الغرفة", "Room settings"},
    {"BandServer1", Property::Caption, "حظر من السيرفر", "Band Server"},
    // Names for screen readers of controls that show no words of their own.
    {"lv1", Property::AccessibleName, "قائمة المتواجدين", "Users in the room"},
    {"txtMessage", Property::AccessibleName, "رسالة للغرفة", "Message to the room"},
    {"PTab", Property::AccessibleName, "المحادثات", "Conversations"},
    // The pages behind the tabs (a "layered pane" to readers, met on the way into a chat).
    {"UserTab", Property::AccessibleName, "المحادثة", "Chat"},
    {"btnInDev", Property::AccessibleName, "جهاز التسجيل", "Recording device"},
    {"btnOutDev", Property::AccessibleName, "جهاز القراءة", "Playback device"},
    {"tbVolume", Property::AccessibleName, "مستوى صوت الغرفة", "Volume of the room"},
    {"tbMicLevel", Property::AccessibleName, "مستوى الميكروفون", "Microphone level"},
    {"tbBoost", Property::AccessibleName, "تعزيز الصوت", "Audio Boost"},
    {"vstprbrVoice", Property::AccessibleName, "مستوى صوتك", "Your voice level"},
};

// Turns the two-language table into the rows of one language, keeping the table's order and giving
// one row per entry. Example: with arabic false, the btnCam entry becomes a row under TfrmMain for
// control btnCam, property ToolHint, text Webcam and a trailing zero. With arabic true, the same
// entry yields its Arabic text instead.
QList<Row> ownRows(bool arabic)
{
    QList<Row> rows;
    // The range-for over the C array visits every entry exactly once, so the row count follows the
    // table without a separate size constant.
    for (const OwnRow &r : kOwnRows)
        rows.append(
            {kRoom, QString::fromLatin1(r.control), r.property, QString::fromUtf8(arabic ? r.arabic : r.english), 0});
    return rows;
}

} // namespace

// Menus, tab, audio panel, the computed status bar rows, then the remaining controls,
// in the order the window's design lists them; both tables name the same controls.
QList<Row> roomWindowArabic()
{
    // The braced list is built first, and QList's operator+ appends ownRows(true) behind it, so
    // the client's own rows always follow the fixed captions. The PTab row sets a TabCaption
    // rather than a Caption, so it is written out in full instead of going through caption(). The
    // Dynamic row has neither a control nor a text; it only marks a place in the sequence.
    return QList<Row>{
               caption("MenuItem1", QStringLiteral("مسح النص")),
               caption("MenuItem2", QStringLiteral("حفظ النص")),
               caption("MenuItem3", QStringLiteral("اللغة")),
               caption("MenuItem4", QStringLiteral("اعدادات الصوت")),
               caption("MenuItem14", QStringLiteral("خروج")),
               caption("MenuItem17", QStringLiteral("رفض الرسائل الخاصة")),
               caption("mnuNoSoundAlerts", QStringLiteral("تعطيل التنبيهات الصوتية")),
               caption("MnuNoSoundWTalk", QStringLiteral("تعطيل التنبيهات الصوتية أثناء التحدث")),
               caption("ShowRoomNotices1", QStringLiteral("تعطيل تنبيهات الغرفة")),
               caption("DisableImg", QStringLiteral("تعطيل الصور")),
               caption("mnuChangePW", QStringLiteral("تغيير كلمة المرور")),
               caption("Status1", QStringLiteral("الحالة")),
               caption("Available1", QStringLiteral("متواجد")),
               caption("Away1", QStringLiteral("بعيد")),
               caption("Busy1", QStringLiteral("مشغول")),
               caption("Phone2", QStringLiteral("على الهاتف")),
               caption("Eating1", QStringLiteral("أتناول الطعام")),
               caption("Sleeping2", QStringLiteral("نائم")),
               caption("Available2", QStringLiteral("متواجد")),
               caption("Away2", QStringLiteral("بعيد")),
               caption("Busy2", QStringLiteral("مشغول")),
               caption("Phone1", QStringLiteral("على الهاتف")),
               caption("Lunch1", QStringLiteral("أتناول الطعام")),
               caption("Sleeping1", QStringLiteral("نائم")),
               {kRoom, QStringLiteral("PTab"), Property::TabCaption, QStringLiteral("الجميع"), 0},
               caption("MenuItem34", QStringLiteral("ايقاف النص مؤقتاً")),
               caption("MenuItem35", QStringLiteral("حفظ في ملف")),
               caption("MenuItem8", QStringLiteral("مسح النص")),
               caption("mnuCopyChat", QStringLiteral("نسخ")),
               caption("mnuClearTAll", QStringLiteral("مسح النص للجميع")),
               caption("MenuItem13", QStringLiteral("اغلاق المحادثة النشطة")),
               caption("CloseConversation1", QStringLiteral("اغلاق المحادثة")),
               caption("Closeotherconversations1", QStringLiteral("اغلاق المحادثات الاخرى")),
               caption("Cut1", QStringLiteral("قص")),
               caption("Copy1", QStringLiteral("نسخ")),
               caption("Paste1", QStringLiteral("لصق")),
               caption("Delete1", QStringLiteral("حذف")),
               caption("MenuItem7", QStringLiteral("تحديد الكل")),
               caption("BtnADVAudio", QStringLiteral("اعدادات الصوت المتقدمة")),
               caption("Label2", QStringLiteral("مستوى الصوت")),
               caption("Label5", QStringLiteral("جهاز التسجيل")),
               caption("Label6", QStringLiteral("جهاز القراءة")),
               caption("CheckBox1", QStringLiteral("تعزيز الصوت")),
               {kRoom, QString(), Property::Dynamic, QString(), 0},
               caption("btnMute", QStringLiteral("كتم")),
               caption("MenuItem16", QStringLiteral("تحرير")),
               caption("btnSend", QStringLiteral("ارسال")),
               caption("mnuFile", QStringLiteral("ملف")),
               caption("mnuOptions", QStringLiteral("خيارات")),
               caption("menuHelp", QStringLiteral("مساعدة")),
               caption("MenuItem20", QStringLiteral("حول الغرفة")),
               caption("MenuItem31", QStringLiteral("حول البرنامج")),
               caption("F1", QStringLiteral("مساعدة على الانترنت")),
               caption("MenuItem33", QStringLiteral("فيسبوك")),
               caption("Status2", QStringLiteral("الحالة")),
               caption("PrivateChat1", QStringLiteral("محادثة خاصة")),
               caption("mnuViewWebCam", QStringLiteral("مشاهدة الكاميرا")),
               caption("ViewProfile1", QStringLiteral("عرض الملف الشخصي")),
               caption("mnuIgnore", QStringLiteral("تجاهل")),
               caption("AdminMenu1", QStringLiteral("قائمة الادارة")),
               caption("N3", QStringLiteral("حظر")),
               caption("BanMachine1", QStringLiteral("حظر الجهاز")),
               caption("Silent1", QStringLiteral("كتم المستخدم")),
               caption("UnMuteUser1", QStringLiteral("الغاء كتم المستخدم")),
               caption("mnuKick", QStringLiteral("طرد")),
               caption("UpdateMicTime1", QStringLiteral("تحديث وقت المايك")),
               caption("UnlimitedMicTime1", QStringLiteral("وقت مايك مفتوح")),
               caption("LowerHand1", QStringLiteral("انزال اليد")),
               caption("LowerAllHandsButMe1", QStringLiteral("انزال كل الايدي عداي")),
               caption("LowerAllHandsButSelected1", QStringLiteral("انزال كل الايدي عدا المحدد")),
               caption("GiveMicToSelectedUser1", QStringLiteral("اعطاء المايك للمستخدم المحدد")),
               caption("DuplexTalk1", QStringLiteral("تحدث مزدوج")),
               caption("SendWarning1", QStringLiteral("ارسال تحذير")),
               caption("ClearTheTextChat1", QStringLiteral("مسح النص للجميع")),
               caption("SendVote1", QStringLiteral("ارسال تصويت")),
               caption("GetUsersInfo1", QStringLiteral("معلومات المستخدم")),
               caption("BroadcastMessage1", QStringLiteral("رسالة عامة")),
               caption("Manage1", QStringLiteral("لوحة التحكم")),
               caption("btnStatus", QStringLiteral("انا")),
               caption("Label3", QStringLiteral("المحاولات : ")),
               caption("lblReconnect", QStringLiteral("اعادة الاتصال ...")),
           } +
           ownRows(true);
}

// The English counterpart of roomWindowArabic, with the same controls and properties in the same
// order: the n-th row of one list names the same control and property as the n-th row of the
// other. Keeping a new row at the same position in both lists keeps that pairing.
QList<Row> roomWindowEnglish()
{
    // Like the Arabic list, this ends with the client's own rows, here from ownRows(false), which
    // reads the english field of each entry.
    return QList<Row>{
               caption("MenuItem1", QStringLiteral("Clear Text Chat")),
               caption("MenuItem2", QStringLiteral("Save Text Chat")),
               caption("MenuItem3", QStringLiteral("Language")),
               caption("MenuItem4", QStringLiteral("Audio Settings")),
               caption("MenuItem14", QStringLiteral("Exit")),
               caption("MenuItem17", QStringLiteral("Reject Private Messages")),
               caption("mnuNoSoundAlerts", QStringLiteral("Disable Sound Alerts")),
               caption("MnuNoSoundWTalk", QStringLiteral("Disable Sound Alerts while talking")),
               caption("ShowRoomNotices1", QStringLiteral("Disable Room Notices")),
               caption("DisableImg", QStringLiteral("Disable Img")),
               caption("mnuChangePW", QStringLiteral("Change My Password")),
               caption("Status1", QStringLiteral("Status")),
               caption("Available1", QStringLiteral("Available")),
               caption("Away1", QStringLiteral("Away")),
               caption("Busy1", QStringLiteral("Busy")),
               caption("Phone2", QStringLiteral("Phone")),
               caption("Eating1", QStringLiteral("Eating")),
               caption("Sleeping2", QStringLiteral("Sleeping")),
               caption("Available2", QStringLiteral("Available")),
               caption("Away2", QStringLiteral("Away")),
               caption("Busy2", QStringLiteral("Busy")),
               caption("Phone1", QStringLiteral("Phone")),
               caption("Lunch1", QStringLiteral("Eating")),
               caption("Sleeping1", QStringLiteral("Sleeping")),
               {kRoom, QStringLiteral("PTab"), Property::TabCaption, QStringLiteral("All"), 0},
               caption("MenuItem34", QStringLiteral("Pause text")),
               caption("MenuItem35", QStringLiteral("Save to file")),
               caption("MenuItem8", QStringLiteral("Clear text")),
               caption("mnuCopyChat", QStringLiteral("Copy")),
               caption("mnuClearTAll", QStringLiteral("Clear text for all")),
               caption("MenuItem13", QStringLiteral("Close active conversation")),
               caption("CloseConversation1", QStringLiteral("Close conversation")),
               caption("Closeotherconversations1", QStringLiteral("Close other conversations")),
               caption("Cut1", QStringLiteral("Cut")),
               caption("Copy1", QStringLiteral("Copy")),
               caption("Paste1", QStringLiteral("Paste")),
               caption("Delete1", QStringLiteral("Delete")),
               caption("MenuItem7", QStringLiteral("Select all")),
               caption("BtnADVAudio", QStringLiteral("Advanced Audio Settings")),
               caption("Label2", QStringLiteral("Volume")),
               caption("Label5", QStringLiteral("Recording device")),
               caption("Label6", QStringLiteral("Playback device")),
               caption("CheckBox1", QStringLiteral("Audio Boost")),
               {kRoom, QString(), Property::Dynamic, QString(), 0},
               caption("btnMute", QStringLiteral("Mute")),
               caption("MenuItem16", QStringLiteral("Edit")),
               caption("btnSend", QStringLiteral("Send")),
               caption("mnuFile", QStringLiteral("File")),
               caption("mnuOptions", QStringLiteral("Options")),
               caption("menuHelp", QStringLiteral("Help")),
               caption("MenuItem20", QStringLiteral("About The Room")),
               caption("MenuItem31", QStringLiteral("About")),
               caption("F1", QStringLiteral("Online Help")),
               caption("MenuItem33", QStringLiteral("Facebook")),
               caption("Status2", QStringLiteral("Status")),
               caption("PrivateChat1", QStringLiteral("Private Chat")),
               caption("mnuViewWebCam", QStringLiteral("View WebCam")),
               caption("ViewProfile1", QStringLiteral("View Profile")),
               caption("mnuIgnore", QStringLiteral("Ignore")),
               caption("AdminMenu1", QStringLiteral("Admin Menu")),
               caption("N3", QStringLiteral("Ban")),
               caption("BanMachine1", QStringLiteral("Ban Machine")),
               caption("Silent1", QStringLiteral("Mute User")),
               caption("UnMuteUser1", QStringLiteral("UnMute User")),
               caption("mnuKick", QStringLiteral("Kick")),
               caption("UpdateMicTime1", QStringLiteral("Update Mic Time")),
               caption("UnlimitedMicTime1", QStringLiteral("Unlimited Mic Time")),
               caption("LowerHand1", QStringLiteral("Lower Hand")),
               caption("LowerAllHandsButMe1", QStringLiteral("Lower All Hands But Me")),
               caption("LowerAllHandsButSelected1", QStringLiteral("Lower All Hands But Selected")),
               caption("GiveMicToSelectedUser1", QStringLiteral("Give Mic To Selected User")),
               caption("DuplexTalk1", QStringLiteral("Duplex Talk")),
               caption("SendWarning1", QStringLiteral("Send Warning")),
               caption("ClearTheTextChat1", QStringLiteral("Clear The Text Chat")),
               caption("SendVote1", QStringLiteral("Send Vote")),
               caption("GetUsersInfo1", QStringLiteral("Get User Info")),
               caption("BroadcastMessage1", QStringLiteral("Broadcast Message")),
               caption("Manage1", QStringLiteral("Manage")),
               caption("btnStatus", QStringLiteral("Me")),
               caption("Label3", QStringLiteral("Attempts : ")),
               caption("lblReconnect", QStringLiteral("Reconnecting ...")),
           } +
           ownRows(false);
}

// Hands over both room window lists in one value.
WindowRows roomWindowRows()
{
    // The brace order decides which list fills which member of WindowRows: the Arabic list goes
    // first and the English list second.
    return {roomWindowArabic(), roomWindowEnglish()};
}

} // namespace tarnelo::lang
