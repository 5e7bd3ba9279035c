/*
 * Builds the table of every token the client knows and routes each received line to the handler
 * plugged in for its token. The catalogue is built once; the constructor then gives each of its
 * tokens an empty handler, and the handler families replace those entries through plug(). A line
 * whose token is unknown, or known but still without a handler, is consumed with no effect. Any
 * exception a handler throws is caught and counted, so one bad line never stops the lines after
 * it.
 */
#include "dispatcher.h"

#include "session/wire.h"

#include <exception>

namespace tarnelo {

const QList<CatalogueEntry> &messageCatalogue()
{
    // A function-local static: the lambda runs on the first call only, and every later call
    // returns the same list.
    static const QList<CatalogueEntry> catalogue = [] {
        QList<CatalogueEntry> list;
        // Appends each token of one family in the order given, so the catalogue keeps both family
        // order and token order.
        auto add = [&list](MessageFamily family, std::initializer_list<const char *> tokens) {
            for (const char *token : tokens)
                list.append({QString::fromUtf8(token), family});
        };
        add(MessageFamily::Session,
            {"**ChAck**", "**new(version)**", "*SocClose*", "*Mrss*", "*Mr(Kick)RR*", "*Mr7*", "*Mr1RR*", "*Mr1*",
             "*Mr2*", "*Mr5*", "*Mr4*", "*Master-Error*", "*Mr0*", "*MRoom*", "*MrROpE3*"});
        add(MessageFamily::Presence, {"**MeMo()**", "**MrM**()", "**Change(Icons)**", "**Change(State)**"});
        add(MessageFamily::Chat,
            {"**Msg(All)**", "**Msg(Pri)**", "*CancelPrv(XX)*", "*IgorPrv(XX)*", "**Writing(Pub)**", "**Writing(Pri)**",
             "**Clear(Text)**", "**Pupmsg(Sr1)**", "**Pupmsg(Sr0)**", "**Pupmsg(Pho)**", "**Pupmsg(Pub)**",
             "**Pupmsg(pri)**", "**ViewdProfile**"});
        add(MessageFamily::Microphone,
            {"**Ma(0)**", "**Ma(1)**", "**GiveMic**", "**LowerHand**(ONLY)", "**LowerHand**(ALL_BUT_SELECTED)",
             "**LowerHand**(ALL_BUT_ME)", "**NewTimMic**(1)", "**NewTimMic**(2)", "**Mute(Btn)**"});
        add(MessageFamily::Moderation, {"**kickout(00)**", "**Block(ID)**", "**Block(IP)**", "**Block(ID)**OF",
                                        "**Block(IP)**OF", "**Mute(01)**", "**Mute(00)**", "**Mute(Auto)**"});
        add(MessageFamily::RoomSettings,
            {"**Style(MOB)**", "**Voice(MOB)**", "**WebCam(MOB)**", "**Private(MOB)**", "**advanced(MOB)**",
             "**Design(Setting)**", "**Voice(Setting)**", "**WebCam(Setting)**", "**Emoticons(Setting)**",
             "**Private(Setting)**", "**advanced(Setting)**", "**Cam(Btn)**"});
        add(MessageFamily::Administration,
            {"*OK_CHANGE_NAME*", "*OK_CHANGE_ADMIN*", "*OK_CHANGE_MASTER*", "*NOT_CHANGE_NAME*", "*NOT_CHANGE_ADMIN*",
             "*NOT_CHANGE_MASTER*", "**Adm(Del)**", "**Adm(Pri)**", "**Adm(edt)**", "**Clear(Log)**", "**Clear(ALog)**",
             "**BL(Srv22)**"});
        add(MessageFamily::Votes, {"**vote(SEND)**", "**vote(USR)**", "**vote(END)**"});
        add(MessageFamily::Webcam, {"*ChkCam(XX)*", "*ShoCam(XX)*", "*SendVideo*"});
        return list;
    }();
    return catalogue;
}

Dispatcher::Dispatcher(RoomContext &context) : m_context(context)
{
    // Every catalogue token starts with an empty std::function. Such a token is consumed silently
    // by handle(), and plug() can only replace keys inserted here.
    for (const CatalogueEntry &entry : messageCatalogue())
        m_table.insert(entry.token, Handler());
}

bool Dispatcher::plug(const QString &token, Handler handler)
{
    auto it = m_table.find(token);
    // An unknown token is neither added nor stored, so a misspelt token in a plug call only shows
    // as a false return.
    if (it == m_table.end())
        return false;
    *it = std::move(handler);
    return true;
}

bool Dispatcher::hasHandler(const QString &token) const
{
    const auto it = m_table.constFind(token);
    // A known token whose handler is still empty counts as having none.
    return it != m_table.constEnd() && bool(*it);
}

void Dispatcher::handle(const QString &line)
{
    // Empty lines and lines without a separator are skipped before lookup and counted nowhere.
    if (line.isEmpty() || !wire::hasSeparator(line))
        return;
    try {
        const auto it = m_table.constFind(wire::messageToken(line));
        if (it == m_table.constEnd() || !*it)
            return;
        // The count rises before the call, so a line whose handler throws counts as both handled
        // and dropped.
        ++m_handled;
        (*it)(m_context, line);
    } catch (...) {
        // catch(...) also takes HandlerError from kit::number(). Changes the handler made before
        // throwing are not undone.
        ++m_dropped;
    }
}

} // namespace tarnelo
