/*
 * Keeps the run-time texts of the room window as Arabic and English pairs in one static table.
 * pairFor finds a text's pair by a linear search, and roomText picks one half of it by the
 * language code.
 */
#include "roomtexts.h"

#include "chatcontroller.h"
#include "composer.h"

namespace tarnelo::room {

namespace {

struct Pair {
    RoomText text;
    QString arabic;
    QString english;
};

const Pair &pairFor(RoomText text)
{
    static const Pair pairs[] = {
        {RoomText::AntiFlood, QStringLiteral("منع التكرار"), chat::kAntiFloodCaption},
        {RoomText::TextPaused, QStringLiteral("النص متوقف"), chat::kPausedCaption},
        {RoomText::PictureRefusal, chat::kPictureVisitorRefusal,
         QStringLiteral("Sharing pictures is only for registered names")},
        {RoomText::SavedEdit, QStringLiteral("تحرير"), QStringLiteral("Edit")},
        {RoomText::SavedTitle, QStringLiteral("الرسائل المحفوظة"), QStringLiteral("Saved messages")},
        {RoomText::SavedSave, QStringLiteral("حفظ"), QStringLiteral("Save")},
        {RoomText::SavedCancel, QStringLiteral("الغاء"), QStringLiteral("Cancel")},
        {RoomText::SavedEntry, QStringLiteral("الرسالة المحفوظة %1"), QStringLiteral("Saved message %1")},
        {RoomText::CloseConversation, QStringLiteral("اغلاق المحادثة"), QStringLiteral("Close conversation")},
        {RoomText::Ok, QStringLiteral("موافق"), QStringLiteral("OK")},
        {RoomText::PictureFiles, QStringLiteral("الصور"), QStringLiteral("Pictures")},
    };
    for (const Pair &pair : pairs)
        if (pair.text == text)
            return pair;
    // A text missing from the table falls back to the first pair, the anti-flood caption, rather
    // than failing.
    return pairs[0];
}

} // namespace

QString roomText(RoomText text, const QString &code)
{
    const Pair &pair = pairFor(text);
    // Only "1" selects Arabic: roomText(RoomText::Ok, "1") gives the Arabic word, while "0", "2"
    // or an empty code give "OK".
    return code == QLatin1String("1") ? pair.arabic : pair.english;
}

} // namespace tarnelo::room
