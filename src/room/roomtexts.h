#pragma once
// Texts of the room window that are built at run time rather than set from the
// language tables: each in Arabic and English, picked by the language code ("1"
// Arabic, anything else English).

#include <QString>

namespace tarnelo::room {

enum class RoomText {
    AntiFlood,      // the anti-flood mark over the chat
    TextPaused,     // the same mark while the chat is paused
    PictureRefusal, // picture sharing asked by a visitor
    SavedEdit,      // the saved messages menu's last entry
    SavedTitle,     // the saved messages window
    SavedSave,
    SavedCancel,
    SavedEntry,        // a box of the saved messages window, "%1" its number (for screen readers)
    CloseConversation, // hint of a tab's close button
    Ok,                // the button of a message box
    PictureFiles,      // the picture filter of the file chooser
};

QString roomText(RoomText text, const QString &code);

} // namespace tarnelo::room
