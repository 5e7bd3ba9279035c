#pragma once
// The inbound dispatcher: one received line at a time, the handler picked by the
// line's token from a table that lists every token the client knows. Handlers of a
// message family plug into the table; a token without a handler yet is consumed.

#include <QHash>
#include <QString>
#include <functional>

#include "roomcontext.h"

namespace tarnelo {

enum class MessageFamily {
    Session,      // login replies, keep-alive, close order
    Presence,     // user list updates
    Chat,         // chat, typing and popups
    Microphone,   // microphone queue and talk control
    Moderation,   // kicks, bans, mutes
    RoomSettings, // settings broadcasts
    Administration,
    Votes,
    Webcam,
};

struct CatalogueEntry {
    QString token;
    MessageFamily family;
};

// Every token of every family, in the order the families are listed.
const QList<CatalogueEntry> &messageCatalogue();

class Dispatcher {
public:
    using Handler = std::function<void(RoomContext &, const QString &line)>;

    explicit Dispatcher(RoomContext &context);

    // Puts a handler in place of the token's entry; false for a token the catalogue
    // does not list (it is not added).
    bool plug(const QString &token, Handler handler);
    bool knows(const QString &token) const { return m_table.contains(token); }
    bool hasHandler(const QString &token) const;

    // Handles one line. Never throws: an error inside a handler ends that line's
    // handling, and what it changed before stays changed.
    void handle(const QString &line);

    qint64 droppedErrors() const { return m_dropped; }
    qint64 handledLines() const { return m_handled; }

private:
    RoomContext &m_context;
    QHash<QString, Handler> m_table;
    qint64 m_dropped = 0;
    qint64 m_handled = 0;
};

// Raised by handlers (and the helpers below) when a field cannot be used; the
// dispatcher's guard drops the rest of that line.
struct HandlerError {
    QString what;
};

} // namespace tarnelo
