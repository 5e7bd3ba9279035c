#pragma once
// What other people learn about a user's address and machine: an opaque value that
// stays the same for that address or machine while the service runs (so that the
// clients' masked display and their ban orders keep working), never the real one.
// The service translates a value back where it needs the real one itself (bans).
#include <QByteArray>
#include <QHash>
#include <QString>

namespace tarnelo::service {

struct UserState;

class OpaqueIds {
public:
    enum class Kind { Address, Machine, Bios };

    OpaqueIds(); // a fresh secret: values differ between runs of the service
    QString conceal(Kind kind, const QString &real);
    // The real value behind an opaque one; any other text comes back unchanged (a
    // value typed by an administrator, or one from the service's own pages).
    QString reveal(const QString &value) const;

    // The user as other clients see it.
    UserState publicView(const UserState &user);
    // A line as it goes to the others: the sender's own machine and BIOS serial in the
    // opaque form their user lists show.
    QString concealSender(QString line, const UserState &sender);
    // A line as it goes to `recipient`: its own values back in their real form, so that
    // its client recognises an order aimed at its own machine.
    QString revealRecipient(QString line, const UserState &recipient);
    // A line as it goes to the room: the sender's own values opaque, and every address,
    // machine or BIOS field of a moderation line that holds a real value the service
    // knows (or any address at all) in its opaque form.
    QString concealLine(const QString &token, QString line, const UserState &sender);
    // The opaque form of `value` when it is a real value of any kind the service has
    // handed out in opaque form; otherwise the value unchanged.
    QString concealKnown(const QString &value) const;

private:
    QByteArray m_secret;
    QHash<QString, QString> m_real;   // opaque -> real
    QHash<QString, QString> m_opaque; // kind letter + real -> opaque
};

// Whether a text is an address written out as one (a value to keep from others).
bool looksLikeAddress(const QString &text);

// Puts `value` in place of field `index` of a line (between the first opening marker
// and the first closing one, as the readers take it); a line without them is kept.
void replaceField(QString &line, QString (*family)(int), int index, const QString &value);

// The one table of this service process.
OpaqueIds &opaqueIds();

} // namespace tarnelo::service
