/*
 * Keeps the private conversations in a vector behind the public tab, so tab n is
 * m_conversations[n-1] and m_active counts the public tab as 0. Prv1 turns a received line into a
 * refusal, a message in an existing tab, or a new tab. insertConversation, removeConversation,
 * closeTab and PrCloseAll keep m_active on the same conversation as entries shift, and every
 * change goes out through signals that the window mirrors. A caption carries a trailing space
 * while its partner is away; PrvOut sets it and PrvIn removes it.
 */
#include "privatechats.h"

#include "composer.h"
#include "session/wire.h"

namespace tarnelo::chat {

PrivateChats::PrivateChats(PrivateHost &host, ChatController &chat, QObject *parent)
    : QObject(parent), m_host(host), m_chat(chat)
{
    setObjectName(QStringLiteral("PrivateChats"));
}

Conversation *PrivateChats::at(int tab)
{
    // Tab 0 and any number past the last conversation give null; tabCount includes the public tab,
    // so with 3 conversations tabs 1 to 3 are valid.
    if (tab < 1 || tab >= tabCount())
        return nullptr;
    return &m_conversations[static_cast<size_t>(tab - 1)];
}

const Conversation *PrivateChats::conversation(int tab) const
{
    return const_cast<PrivateChats *>(this)->at(tab);
}

ChatDocument *PrivateChats::document(int tab) const
{
    if (tab == 0)
        return &m_chat.publicDocument();
    const Conversation *c = conversation(tab);
    return c ? c->document.get() : nullptr;
}

QString PrivateChats::caption(int tab) const
{
    if (tab == 0)
        return kPublicTabCaption;
    const Conversation *c = conversation(tab);
    return c ? c->caption : QString();
}

QString PrivateChats::PRVT() const
{
    return m_active == 0 ? QString() : caption(m_active);
}

int PrivateChats::findTab(const QString &caption) const
{
    for (size_t i = 0; i < m_conversations.size(); ++i)
        if (m_conversations[i].caption == caption)
            return static_cast<int>(i) + 1;
    return -1;
}

int PrivateChats::insertConversation(int tab, const QString &partner, const QString &avatar, int tag)
{
    // Clamped to 1..tabCount, where tabCount itself means appending: with 2 conversations, a
    // request for tab 9 becomes tab 3.
    tab = qBound(1, tab, tabCount());
    Conversation c;
    c.id = m_nextId++;
    c.caption = partner;
    c.avatar = avatar;
    c.tag = tag;
    c.document = m_chat.newDocument();
    m_conversations.insert(m_conversations.begin() + (tab - 1), std::move(c));
    // The active conversation keeps its focus: with tab 2 active, an insertion at tab 1 makes tab
    // 3 active.
    if (m_active >= tab)
        ++m_active;
    emit tabInserted(tab, partner, avatar, m_conversations[static_cast<size_t>(tab - 1)].id);
    // tagChanged comes after tabInserted, so the window already has the tab it marks.
    if (tag)
        emit tagChanged(tab, tag);
    return tab;
}

void PrivateChats::Prv1(const QString &line)
{
    using wire::fi;
    using wire::field;
    // Fields 0 to 6 of the line, split on wire::fi: sender, colour, text, avatar, rank, badge and
    // addressee.
    const QString sender = field(line, fi, 0);
    const QString colour = field(line, fi, 1);
    const QString text = field(line, fi, 2);
    const QString avatar = field(line, fi, 3);
    const QString rank = field(line, fi, 4);
    const QString badge = field(line, fi, 5);
    const QString addressee = field(line, fi, 6);
    const QString own = m_host.ownName();
    // Lines that are neither from nor for us never get an answer or a tab.
    if (own.isEmpty() || (sender != own && addressee != own))
        return;
    if (sender != own) {
        // While private messages are rejected, a sender not in ListNoPr gets a refusal. An ignored
        // sender is refused in every case. Each case sends its own refusal line and opens no tab.
        if (m_host.rejectsPrivate()) {
            if (!m_host.ListNoPr().contains(sender)) {
                m_host.sendLine(refusalLine(true, sender, addressee, m_host.currentRoom()));
                return;
            }
        }
        if (m_host.isIgnored(sender)) {
            m_host.sendLine(refusalLine(false, sender, addressee, m_host.currentRoom()));
            return;
        }
    }
    const QString snippet =
        m_chat.ChatType(escapeNickname(sender), colour, sender, m_chat.ChkSml(text), badge, rank, avatar);

    int tab = -1;
    // Takes the first conversation whose caption equals the sender or the addressee exactly; a
    // caption that ends in the away space does not match.
    for (int t = 1; t < tabCount(); ++t) {
        const QString c = caption(t);
        if (c == sender || c == addressee) {
            tab = t;
            break;
        }
    }
    if (tab > 0) {
        if (sender == own)
            at(tab)->answered = true;
        m_chat.addWeb(snippet, *document(tab));
        if (tab != m_active) {
            // A tab is marked unread only when it is not the shown one. The sound also depends on
            // room notices, but the window flashes in every case.
            at(tab)->tag = 1;
            emit tagChanged(tab, 1);
            if (!m_host.noRoomNotices())
                m_host.playSound(kImSound);
        }
        m_host.flash();
        return;
    }
    if (addressee == own && sender != own) {
        tab = insertConversation(tabCount(), sender, avatar, 1);
        m_chat.addWeb(snippet, *document(tab));
        // The new tab counts as unanswered: with the limit at 20, the 21st such tab closes the one
        // with the lowest id, and never the new tab or the active one.
        if (unansweredCount() > m_unansweredLimit)
            closeOldestUnanswered(tab);
        if (!m_host.noRoomNotices())
            m_host.playSound(kImSound);
        m_host.flash();
    } else if (sender == own && addressee != own) {
        // The echo of a line to a conversation that was closed meanwhile.
        tab = insertConversation(1, addressee, m_host.avatarOf(addressee), 0);
        // The user's own line makes the conversation answered, and the tab is shown before the
        // line is added.
        at(tab)->answered = true;
        selectTab(tab);
        m_chat.addWeb(snippet, *document(tab));
    }
}

void PrivateChats::PrvOut(const QString &nickname, const QString &notice)
{
    const int tab = findTab(nickname);
    if (tab < 1)
        return;
    // The trailing space marks the partner as away; PrvIn looks the tab up by this same caption to
    // remove it.
    at(tab)->caption = nickname + QLatin1Char(' ');
    emit captionChanged(tab, caption(tab));
    if (tab == m_active)
        emit partnerPresenceChanged(tab);
    m_chat.addWeb(notice, *document(tab));
}

void PrivateChats::PrvIn(const QString &nickname, const QString &notice)
{
    const int tab = findTab(nickname + QLatin1Char(' '));
    if (tab < 1)
        return;
    at(tab)->caption = nickname;
    emit captionChanged(tab, nickname);
    if (tab == m_active)
        emit partnerPresenceChanged(tab);
    m_chat.addWeb(notice, *document(tab));
}

void PrivateChats::setPartnerAvatar(const QString &nickname, const QString &avatar)
{
    for (int tab = 1; tab < tabCount(); ++tab) {
        Conversation *c = at(tab);
        if (c->caption == nickname || c->caption == nickname + QLatin1Char(' ')) {
            c->avatar = avatar;
            emit avatarChanged(tab, avatar);
        }
    }
}

int PrivateChats::PrOpen(const QString &nickname)
{
    if (nickname.isEmpty())
        return -1;
    int tab = findTab(nickname);
    if (tab < 1)
        tab = insertConversation(tabCount(), nickname, m_host.avatarOf(nickname), 0);
    at(tab)->answered = true; // the user chose to talk to them
    selectTab(tab);
    return tab;
}

int PrivateChats::unansweredCount() const
{
    return static_cast<int>(std::count_if(m_conversations.begin(), m_conversations.end(),
                                          [](const Conversation &c) { return !c.answered; }));
}

void PrivateChats::closeOldestUnanswered(int keepTab)
{
    int oldest = -1;
    for (int t = 1; t < tabCount(); ++t) {
        const Conversation *c = at(t);
        if (c->answered || t == keepTab || t == m_active)
            continue;
        // Ids grow with each insertion, so the lowest id belongs to the conversation opened first.
        if (oldest < 0 || c->id < at(oldest)->id)
            oldest = t;
    }
    if (oldest < 0)
        return;
    const QString partner = at(oldest)->partner();
    removeConversation(oldest);
    m_chat.unansweredClosed(partner);
}

void PrivateChats::removeConversation(int tab)
{
    Conversation *c = at(tab);
    if (!c)
        return;
    const QString partner = c->partner();
    m_conversations.erase(m_conversations.begin() + (tab - 1));
    // Unlike closeTab, this keeps the active conversation active; only its number drops by one
    // when it sat after the removed tab.
    if (m_active > tab)
        --m_active;
    emit tabRemoved(tab);
    // The partner's entries in ListNoPr are removed along with the tab.
    m_host.ListNoPr().removeAll(partner);
    emit activeChanged(m_active);
}

void PrivateChats::selectTab(int tab)
{
    if (tab < 0 || tab >= tabCount())
        return;
    m_active = tab;
    if (Conversation *c = at(tab); c && c->tag) {
        c->tag = 0;
        emit tagChanged(tab, 0);
    }
    emit activeChanged(tab);
}

void PrivateChats::closeTab(int tab)
{
    Conversation *c = at(tab);
    if (!c)
        return;
    const QString partner = c->partner();
    m_conversations.erase(m_conversations.begin() + (tab - 1));
    if (m_active == tab)
        m_active = 0;
    else if (m_active > tab)
        --m_active;
    emit tabRemoved(tab);
    m_host.ListNoPr().removeAll(partner);
    // Whichever tab was closed, this ends on the public tab and announces it through
    // activeChanged.
    selectTab(0);
}

void PrivateChats::PrCloseAll()
{
    // Runs backwards so that lower tab numbers stay valid while entries are erased. m_active drops
    // by one for each removed tab before it, so it stays on the same conversation, and selectTab
    // then announces it again.
    for (int tab = tabCount() - 1; tab >= 1; --tab) {
        if (tab == m_active)
            continue;
        m_host.ListNoPr().removeAll(at(tab)->partner());
        m_conversations.erase(m_conversations.begin() + (tab - 1));
        if (m_active > tab)
            --m_active;
        emit tabRemoved(tab);
    }
    selectTab(m_active);
}

void PrivateChats::PrDeleteText()
{
    if (m_active < 1)
        return;
    m_chat.clearConversation(*document(m_active));
}

} // namespace tarnelo::chat
