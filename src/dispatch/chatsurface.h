#pragma once
// What the chat, typing and popup handlers need from the room window besides the
// room context: the public chat, the private conversations, the typing marks and
// the few window-only actions.

#include <QString>

namespace tarnelo {

class ChatSurface {
public:
    virtual ~ChatSurface() = default;

    // Public chat (`wb1`).
    virtual void MsgAll(const QString &line) = 0;
    virtual void addPublic(const QString &html) = 0;
    virtual void ReWebPublic() = 0;
    virtual bool isPublicPaused() const = 0; // `btnPause` down
    virtual QString chatStyle() const = 0;   // `ED20`
    virtual QString alertPicture() const = 0;
    // Received text made safe for the document: only the markup a composer makes.
    virtual QString sanitise(const QString &html) const = 0;
    // A technical support message made safe: its layout and harmless styles kept,
    // scripts and loads from elsewhere removed.
    virtual QString sanitiseSupport(const QString &html) const = 0;
    // A picture address from another client, made safe for an attribute; empty when
    // it may not be shown.
    virtual QString safePicture(const QString &url) const = 0;

    // Private conversations.
    virtual void Prv1(const QString &line) = 0;

    // The typing mark of a user list row (last row of the nickname); false when the
    // nickname is not listed.
    virtual bool markTyping(const QString &writer) = 0;
    virtual void setTypingLabel(const QString &text) = 0; // `lblTyping`

    virtual bool imagesDisabled() const = 0; // "Disable Img"
    virtual void flash() = 0;
    // A topmost message box with the product's caption.
    virtual void messageBox(const QString &text) = 0;
};

} // namespace tarnelo
