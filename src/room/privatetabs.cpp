/*
 * Connects PrivateChats to the room window. It implements the host that PrivateChats calls back
 * into, and turns its tab signals into tab bar entries, stacked panels and web views that are made
 * only when needed. m_panels and m_views run parallel to the conversations at index tab-1, and
 * m_recent orders conversation ids by when they were last shown, so that only a few web views stay
 * alive. m_syncing is set around each tab bar change made here, so that currentChanged does not
 * feed back into selectTab. The class also handles the typing label, the composer's mute and
 * partner-away look, the chat surface calls, and message boxes that do not block.
 */
#include "privatetabs.h"

#include "chatmenu.h"
#include "chatsafety.h"
#include "chatwebview.h"
#include "roomtexts.h"
#include "roomwindow.h"
#include "session/assets.h"
#include "session/surfaces.h"
#include "userlistmodel.h"
#include "userlistview.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnelo {

namespace {
const char *kPanelIdProperty = "tabId";

QIcon avatarIcon(const QString &avatar)
{
    // An avatar that is not a number, or is negative, shows avatar 0.
    bool ok = false;
    const int number = avatar.toInt(&ok);
    return QIcon(assetPath(QStringLiteral("icons/avatars/%1.png").arg(ok && number >= 0 ? number : 0)));
}
} // namespace

PrivateTabs::PrivateTabs(TfrmMain &room, LoginSurface &login) : QObject(&room), m_room(room), m_login(login)
{
    setObjectName(QStringLiteral("PrivateTabs"));
    m_chats = new chat::PrivateChats(*this, room.chat(), &room);

    // The typing label sits between the chat and the composer.
    lblTyping = new QLabel(room.chatSide->PTab->parentWidget());
    lblTyping->setObjectName(QStringLiteral("lblTyping"));
    lblTyping->setTextFormat(Qt::PlainText);
    lblTyping->setStyleSheet(QStringLiteral("color: #606060; padding: 0 4px;"));
    if (auto *column = qobject_cast<QVBoxLayout *>(room.chatSide->PTab->parentWidget()->layout()))
        column->insertWidget(column->indexOf(room.chatSide->UserTab) + 1, lblTyping);
    connect(&room.tmrTyping, &QTimer::timeout, this, &PrivateTabs::typingTick);
    connect(&room, &TfrmMain::ownMuteShown, this, &PrivateTabs::applyComposerMode);

    // Tab 0 is the public chat: its close buttons are hidden, and a close request for it is
    // ignored below.
    room.chatSide->PTab->setTabsClosable(true);
    room.chatSide->captionCloseButtons();
    for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
        if (QWidget *button = room.chatSide->PTab->tabButton(0, side))
            button->hide();
    connect(room.chatSide->PTab, &QTabBar::tabCloseRequested, this, [this](int tab) {
        if (tab > 0)
            m_chats->closeTab(tab);
    });
    connect(room.chatSide->PTab, &QTabBar::currentChanged, this, [this](int tab) {
        // Only the user's own tab changes reach selectTab; changes made here run with m_syncing
        // set, and choosing the tab that is already active does nothing.
        if (!m_syncing && tab >= 0 && tab != m_chats->activeTab())
            m_chats->selectTab(tab);
    });

    connect(m_chats, &chat::PrivateChats::tabInserted, this, &PrivateTabs::insertTab);
    connect(m_chats, &chat::PrivateChats::tabRemoved, this, &PrivateTabs::removeTab);
    connect(m_chats, &chat::PrivateChats::captionChanged, this,
            [this](int tab, const QString &caption) { m_room.chatSide->PTab->setTabText(tab, caption); });
    connect(m_chats, &chat::PrivateChats::avatarChanged, this,
            [this](int tab, const QString &avatar) { m_room.chatSide->PTab->setTabIcon(tab, avatarIcon(avatar)); });
    connect(m_chats, &chat::PrivateChats::tagChanged, this,
            [this](int tab, int tag) { m_room.chatSide->setTabTag(tab, tag); });
    connect(m_chats, &chat::PrivateChats::activeChanged, this, &PrivateTabs::showTab);
    connect(m_chats, &chat::PrivateChats::partnerPresenceChanged, this, [this] { applyComposerMode(); });

    chat::ChatMenu *menu = room.chatSide->chatMenu;
    connect(menu->closeConversation, &QAction::triggered, this, [this] { m_chats->PrClose(); });
    connect(menu->closeOthers, &QAction::triggered, this, [this] { m_chats->PrCloseAll(); });
    // Closes only a private tab. The conversation menu actions call PrClose even on tab 0, where
    // closeTab finds no conversation and does nothing.
    connect(room.chatSide->MenuItem13, &QAction::triggered, this, [this] {
        if (m_chats->activeTab() > 0)
            m_chats->PrClose();
    });

    // "Clear Text Chat" clears the conversation on a private tab.
    connect(room.menus->MenuItem1, &QAction::triggered, this, [this] {
        if (m_chats->activeTab() > 0)
            m_chats->PrDeleteText();
    });
}

PrivateTabs::~PrivateTabs() = default;

QWidget *PrivateTabs::panel(int tab) const
{
    if (tab == 0)
        return m_room.chatSide->pnlPublic;
    if (tab < 1 || tab > static_cast<int>(m_panels.size()))
        return nullptr;
    return m_panels[static_cast<size_t>(tab - 1)];
}

chat::ChatWebView *PrivateTabs::view(int tab) const
{
    if (tab < 1 || tab > static_cast<int>(m_views.size()))
        return nullptr;
    return m_views[static_cast<size_t>(tab - 1)];
}

int PrivateTabs::liveViews() const
{
    return static_cast<int>(std::count_if(m_views.begin(), m_views.end(), [](const auto &v) { return !v.isNull(); }));
}

void PrivateTabs::insertTab(int tab, const QString &caption, const QString &avatar, int id)
{
    // A panel per conversation, but a web view (and its share of the web engine)
    // only once the tab is shown: hundreds of senders must not mean hundreds of
    // documents drawn in the web engine.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // The timestamp names the panel and later its web view, and the tab id property ties the panel
    // to its conversation.
    auto *panel = new QWidget(m_room.chatSide->UserTab);
    panel->setObjectName(QStringLiteral("pnlPrivate") + stamp);
    panel->setWindowTitle(caption);
    panel->setProperty(kPanelIdProperty, id);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_room.chatSide->UserTab->addWidget(panel);
    // Panels are added to the stack in creation order, but m_panels is kept in tab order, which is
    // how panel() finds them.
    m_panels.insert(m_panels.begin() + (tab - 1), panel);
    m_views.insert(m_views.begin() + (tab - 1), nullptr);

    // The window keeps tab marks by number. Marks are cleared from the insertion point on, the tab
    // is inserted, and then the tabs after it are marked again from each conversation's tag. The
    // new tab's own mark arrives through tagChanged.
    for (int t = tab; t < m_room.chatSide->PTab->count(); ++t)
        m_room.chatSide->setTabTag(t, 0);
    m_syncing = true;
    m_room.chatSide->PTab->insertTab(tab, avatarIcon(avatar), caption);
    m_room.chatSide->PTab->setTabData(tab, 0);
    m_syncing = false;
    m_room.chatSide->captionCloseButtons();
    for (int t = tab + 1; t < m_room.chatSide->PTab->count(); ++t)
        if (const chat::Conversation *c = m_chats->conversation(t); c && c->tag)
            m_room.chatSide->setTabTag(t, c->tag);
}

void PrivateTabs::ensureView(int tab)
{
    // Does nothing for the public tab, an unknown tab, or a tab that already has a view.
    if (tab < 1 || tab > static_cast<int>(m_panels.size()) || view(tab))
        return;
    QWidget *panel = m_panels[static_cast<size_t>(tab - 1)];
    chat::ChatDocument *document = m_chats->document(tab);
    if (!panel || !document)
        return;
    auto *web = new chat::ChatWebView(*document, m_room.chat().pictureOrigins(), panel);
    // The view shares the panel's stamp: panel pnlPrivateX gets the view WB_X.
    web->setObjectName(QStringLiteral("WB_") + panel->objectName().mid(QStringLiteral("pnlPrivate").size()));
    panel->layout()->addWidget(web);
    m_views[static_cast<size_t>(tab - 1)] = web;
    connect(web, &chat::ChatWebView::nameClicked, this, [this](const QString &name) {
        // Clicking a name in the conversation opens that user's list menu at the cursor, but only
        // when the user is in the list.
        if (m_room.lv1()->selectUser(name))
            m_room.lv1()->popupMenu(QCursor::pos());
    });
    connect(web, &chat::ChatWebView::chatMenuRequested, this, [this, web](const QPoint &at) {
        m_room.chatSide->chatMenu->popupFor(web, chat::chatMenuItems(false, m_chats->tabCount(), false), at);
    });
}

void PrivateTabs::dropViewsBeyondLimit()
{
    // m_recent lists the most recently shown conversations first. The first kLiveViews of them
    // that still have a view keep it, the active one keeps its view regardless, and every other
    // view is deleted. Ids whose conversation is gone or has no view drop out of m_recent.
    const chat::Conversation *active = m_chats->conversation(m_chats->activeTab());
    int kept = 0;
    std::vector<int> recent;
    for (int id : m_recent) {
        for (int t = 1; t < m_chats->tabCount(); ++t) {
            const chat::Conversation *c = m_chats->conversation(t);
            if (c->id != id || !view(t))
                continue;
            if (kept < kLiveViews || c == active) {
                ++kept;
                recent.push_back(id);
            } else {
                // The document stays; its tab draws it again when shown.
                m_views[static_cast<size_t>(t - 1)]->deleteLater();
                m_views[static_cast<size_t>(t - 1)] = nullptr;
                // Each deletion asks for a trim, but giveMemoryBack folds them into one.
                giveMemoryBack();
            }
        }
    }
    m_recent = std::move(recent);
}

void PrivateTabs::removeTab(int tab)
{
    if (tab < 1 || tab > static_cast<int>(m_panels.size()))
        return;
    // Held as a QPointer, so a panel that was already destroyed is not touched below.
    QPointer<QWidget> panel = m_panels[static_cast<size_t>(tab - 1)];
    m_panels.erase(m_panels.begin() + (tab - 1));
    m_views.erase(m_views.begin() + (tab - 1));
    // The window keeps blinking marks by tab number: clear those that move, then mark
    // the unread conversations again at their new places.
    for (int t = tab; t < m_room.chatSide->PTab->count(); ++t)
        m_room.chatSide->setTabTag(t, 0);
    // Removing a tab can move the bar's current index. m_syncing keeps that change from reaching
    // selectTab, because PrivateChats announces the active tab itself.
    m_syncing = true;
    m_room.chatSide->PTab->removeTab(tab);
    m_syncing = false;
    // PrivateChats has already erased the conversation, so tab t now names the conversation that
    // moved into that place.
    for (int t = tab; t < m_room.chatSide->PTab->count(); ++t)
        if (const chat::Conversation *c = m_chats->conversation(t); c && c->tag)
            m_room.chatSide->setTabTag(t, c->tag);
    if (panel) {
        m_room.chatSide->UserTab->removeWidget(panel);
        panel->deleteLater();
    }
    giveMemoryBack();
}

void PrivateTabs::giveMemoryBack()
{
#ifdef __GLIBC__
    // A web view and a conversation leave freed memory behind that the allocator keeps
    // for itself; once the window has let them go, it goes back to the system. A
    // crowd of senders closing one after another costs one trim, a second later.
    if (m_trimQueued)
        return;
    // The flag folds every call made within the next second into a single malloc_trim.
    m_trimQueued = true;
    QTimer::singleShot(1000, this, [this] {
        m_trimQueued = false;
        malloc_trim(0);
    });
#endif
}

void PrivateTabs::showTab(int tab)
{
    m_syncing = true;
    m_room.chatSide->PTab->setCurrentIndex(tab);
    m_syncing = false;
    // Also clears the window's blink mark on the tab being shown.
    m_room.chatSide->setTabTag(tab, 0);
    if (const chat::Conversation *c = m_chats->conversation(tab)) {
        // Showing a conversation creates its view if needed, moves its id to the front of
        // m_recent, and then trims the other views.
        ensureView(tab);
        std::erase(m_recent, c->id);
        m_recent.insert(m_recent.begin(), c->id);
        dropViewsBeyondLimit();
    }
    if (QWidget *p = panel(tab))
        m_room.chatSide->UserTab->setCurrentWidget(p);
    applyComposerMode();
}

void PrivateTabs::applyComposerMode()
{
    const int tab = m_chats->activeTab();
    // composerModeFor also gets the previous mode, whether the tab is public, the caption (which
    // carries the away space), a room setting and both mute flags.
    m_mode =
        chat::composerModeFor(tab == 0, m_chats->caption(tab), m_room.roomSetting(37), m_room.MU1, m_room.MU2, m_mode);
    QLineEdit *composer = m_room.chatSide->txtMessage;
    composer->setReadOnly(m_mode.readOnly);
    // A mute says so on the composer itself: why nothing can be written, and how long.
    const bool muted = (tab == 0 ? m_room.MU1 : m_room.MU2) == QLatin1String("1");
    const QString secondsLeft = m_room.userSide->lblMuteSecs->text();
    const QString language = m_room.menuLanguage();
    composer->setPlaceholderText(muted ? chat::mutedComposerHint(language, tab == 0, secondsLeft, false) : QString());
    composer->setToolTip(muted ? chat::mutedComposerHint(language, tab == 0, secondsLeft, true) : QString());
    // Muted takes priority over the partner-away grey, and grey takes priority over white.
    const QString background = muted ? QStringLiteral("#E4E4E4")
                               : m_mode.grey ? chat::kPartnerLeftColour
                                             : QStringLiteral("#FFFFFF");
    composer->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(background));
}

void PrivateTabs::typingTick()
{
    // Every three seconds, in a quiet room too: only what shows a notice is touched
    // (clearing the flag repaints each row whose mark goes).
    if (!lblTyping->text().isEmpty())
        lblTyping->clear();
    // The typing flag is cleared for all rows at once; markTyping sets it again when the next
    // typing notice arrives.
    m_room.lv1()->users()->setTyping(false);
}

// ---- chat::PrivateHost --------------------------------------------------------------

QString PrivateTabs::ownName() const
{
    return m_room.ownName();
}
QString PrivateTabs::currentRoom() const
{
    return m_login.currentRoom();
}
bool PrivateTabs::rejectsPrivate() const
{
    return m_room.rejectsPrivateMessages();
}
bool PrivateTabs::isIgnored(const QString &nick) const
{
    return m_room.isIgnored(nick);
}
QStringList &PrivateTabs::ListNoPr()
{
    return m_room.ListNoPr;
}
bool PrivateTabs::sendLine(const QString &line)
{
    return m_room.SendString(line);
}
bool PrivateTabs::noRoomNotices() const
{
    return m_room.noRoomNotices();
}
void PrivateTabs::playSound(const QString &file)
{
    // Each sound request is announced through soundPlayed and then played by the room.
    emit soundPlayed(file);
    m_room.PlaySnd(file);
}
void PrivateTabs::flash()
{
    m_room.Flash(true);
}
QString PrivateTabs::avatarOf(const QString &nick) const
{
    const room::UserListModel *users = m_room.lv1()->users();
    const int row = users->findRow(nick);
    // A user who is not in the list gets avatar "0", the same default that avatarIcon falls back
    // to.
    return row < 0 ? QStringLiteral("0") : users->text(row, room::UserColumn::Icon);
}

// ---- ChatSurface --------------------------------------------------------------------

void PrivateTabs::MsgAll(const QString &line)
{
    m_room.chat().MsgAll(line);
}
void PrivateTabs::addPublic(const QString &html)
{
    m_room.chat().addWeb(html, m_room.chat().publicDocument());
}
void PrivateTabs::ReWebPublic()
{
    m_room.chat().ReWeb(m_room.chat().publicDocument());
}
bool PrivateTabs::isPublicPaused() const
{
    return m_room.chat().isPaused();
}
QString PrivateTabs::chatStyle() const
{
    return m_room.chat().styleFlag();
}
QString PrivateTabs::alertPicture() const
{
    return m_room.chat().paths().alertIcon();
}
QString PrivateTabs::sanitise(const QString &html) const
{
    return chat::sanitiseMessageHtml(html, m_room.chat().paths(), m_room.chat().pictureOrigins());
}

QString PrivateTabs::sanitiseSupport(const QString &html) const
{
    return chat::sanitiseSupportHtml(html, m_room.chat().paths(), m_room.chat().pictureOrigins());
}
QString PrivateTabs::safePicture(const QString &url) const
{
    // An address that safePictureUrl rejects becomes an empty string.
    return chat::safePictureUrl(url, m_room.chat().pictureOrigins()).value_or(QString());
}
void PrivateTabs::Prv1(const QString &line)
{
    m_chats->Prv1(line);
}

bool PrivateTabs::markTyping(const QString &writer)
{
    room::UserListModel *users = m_room.lv1()->users();
    const int row = users->findRow(writer);
    // A writer who is not in the user list is reported back as false, and nothing is marked.
    if (row < 0)
        return false;
    // Sets the model's typing flag, which typingTick clears, and puts "1" in the writer's typing
    // column.
    users->setTyping(true);
    users->setText(row, room::UserColumn::Typing, QStringLiteral("1"));
    return true;
}

void PrivateTabs::setTypingLabel(const QString &text)
{
    lblTyping->setText(text);
}
bool PrivateTabs::imagesDisabled() const
{
    return m_room.imagesDisabled();
}

void PrivateTabs::messageBox(const QString &text)
{
    // Shown without waiting: the next received line must not wait for the user.
    m_lastBox = text;
    // The box belongs to the room window, deletes itself when closed and stays on top; m_lastBox
    // keeps its text.
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Tarnelo"), text, QMessageBox::Ok, &m_room);
    box->setObjectName(QStringLiteral("MessageBox"));
    box->button(QMessageBox::Ok)->setText(room::roomText(room::RoomText::Ok, m_room.menuLanguage()));
    box->setLayoutDirection(m_room.layoutDirection());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Several boxes can be open at once, because each call creates its own.
    box->setModal(false);
    box->show();
}

} // namespace tarnelo
