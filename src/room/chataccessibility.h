#pragma once
// What screen readers get from the chat views: the texts the chat documents speak
// in the interface's language, and the switch that lets the web engine build its
// accessibility tree at all.

#include <QString>

namespace tarnelo::chat {

// The web engine on Linux keeps its pages out of the accessibility tree unless told
// otherwise, even while a screen reader runs: the chat would be a blank box to it.
// With this the tree is built as soon as an assistive technology is active (and only
// then). QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY=0 keeps them out. Must run before the
// application object is made.
void enableWebAccessibility();

struct ChatReaderTexts {
    QString view; // the accessible name of a chat view
    QString many; // read once for many new messages at once; "%1" is their number
};

// The document is right to left exactly when the interface is Arabic.
ChatReaderTexts chatReaderTexts(bool arabic);

} // namespace tarnelo::chat
