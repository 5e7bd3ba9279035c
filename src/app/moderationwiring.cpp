/*
 * Binds the room window's user list to the user menu and quick bar, turns each menu entry into an
 * order line, a dialog or a signal, and implements the moderation handlers' surface by writing to
 * the room window's widgets and user list. Selection changes and menu openings rebuild one shared
 * MenuState from the window's current values and push it into both the menu and the bar. Most
 * entries pass a rank and privilege check before acting, and orders leave through the room
 * window's SendString. The ban and mute dialogs and the ban list page are built on first use and
 * then kept.
 */
#include "moderationwiring.h"

#include "admin/banlistpage.h"
#include "admin/banuserdialog.h"
#include "dispatch/clientsession.h"
#include "dispatch/moderation.h"
#include "dispatch/presence.h"
#include "room/alertwindows.h"
#include "room/privatetabs.h"
#include "room/roomwindow.h"
#include "room/usermenu.h"
#include "room/userlistview.h"
#include "session/connectionform.h"
#include "session/messagebox.h"
#include "session/windowrows.h"
#include "session/windowtexts.h"
#include "session/wire.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo {

using room::MenuItem;
using room::UserColumn;

ModerationWiring::ModerationWiring(TfrmMain &room, TfrmSoc &soc, ClientSession &session, AlertWindows &alerts,
                                   PrivateTabs &tabs, const Deployment &deployment, WindowTexts *texts,
                                   std::function<void(int row)> openPrivate, QObject *parent)
    : QObject(parent), m_room(room), m_soc(soc), m_session(session), m_alerts(alerts), m_tabs(tabs),
      m_deployment(deployment), m_texts(texts), m_openPrivate(std::move(openPrivate))
{
    // The quick bar goes to the top of the user side's column only when that layout is a
    // QVBoxLayout; otherwise it stays a child of userSide without a layout slot.
    room::UserListView *list = m_room.lv1();
    m_menu = new room::UserMenu(list->ULMenu(), this);
    m_bar = new room::QuickBar(m_room.userSide);
    if (auto *column = qobject_cast<QVBoxLayout *>(m_room.userSide->layout()))
        column->insertWidget(0, m_bar);
    // Menu and bar get the initial state at once, so their entries are set before any click.
    m_menu->apply(m_state, m_room.menuLanguage());
    m_bar->apply(m_state);

    // Both a click and a selection change run listClicked, so a click that also moves the
    // selection runs the rules twice.
    connect(list, &room::UserListView::lv1Click, this, &ModerationWiring::listClicked);
    // Every change of the selection (a click, the keys, a chat name, a user leaving)
    // runs the same rules.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ModerationWiring::listClicked);
    connect(list, &room::UserListView::ULMenuPopup, this, &ModerationWiring::menuOpening);
    connect(m_menu, &room::UserMenu::chosen, this, &ModerationWiring::choose);
    connect(m_menu, &room::UserMenu::statusChosen, &m_room, &TfrmMain::sendStatus);
    // The current status is read each time the status submenu is about to show, so a status
    // changed elsewhere is marked correctly.
    connect(m_menu->statusMenu(), &QMenu::aboutToShow, this, [this] { m_menu->markStatus(m_room.ownStatus()); });
    // Quick buttons go through choose, so they pass the same permission checks as the menu
    // entries; Q6 does nothing.
    connect(m_bar, &room::QuickBar::chosen, this, [this](room::QuickButton b) {
        switch (b) {
        case room::QuickButton::Q1:
            return choose(MenuItem::Kickout);
        case room::QuickButton::Q2:
            return choose(MenuItem::BanUser);
        case room::QuickButton::Q3:
            return choose(MenuItem::UserInfo);
        case room::QuickButton::Q4:
            return choose(MenuItem::ClearText);
        case room::QuickButton::Q5:
            return choose(MenuItem::Broadcast);
        case room::QuickButton::Q6:
            return;
        case room::QuickButton::Settings:
            return choose(MenuItem::Manage);
        }
    });
    // From here on, the dispatcher's moderation handlers call the surface methods below on this
    // object.
    plugModerationHandlers(m_session.dispatcher(), *this);
    // Open dialogs follow the language as it changes.
    connect(&m_room, &TfrmMain::languageMenuChosen, this, [this](const QString &code) {
        if (m_banList)
            m_banList->setLanguage(code);
        m_menu->apply(m_state, code);
    });
}

ModerationWiring::~ModerationWiring() = default;

int ModerationWiring::selectedRow() const
{
    return m_room.lv1()->selectedRow();
}

// Rank and privileges are copied as strings from the room window; the column texts are filled only
// when the selected row is in range, so with no selection (row -1) they keep their defaults.
room::MenuInputs ModerationWiring::inputs() const
{
    room::MenuInputs in;
    in.rank = m_room.RTBA;
    in.privileges = m_room.SLAH;
    const int row = selectedRow();
    const room::UserListModel *users = m_room.lv1()->users();
    in.selected = row >= 0 && row < users->count();
    if (in.selected) {
        const auto text = [&](UserColumn c) { return users->text(row, c); };
        in.nickname = text(UserColumn::Nickname);
        // A row counts as our own when its nickname equals the window's own name.
        in.self = in.nickname == m_room.ownName();
        in.type = text(UserColumn::Type);
        in.mic = text(UserColumn::Mic);
        in.cam = text(UserColumn::Cam);
        in.clrType = text(UserColumn::ClrType);
        in.idUser = text(UserColumn::IdUser);
        in.muteTx = text(UserColumn::MuteTx);
        in.mutePr = text(UserColumn::MutePr);
        in.muteAu = text(UserColumn::MuteAu);
        in.muteCa = text(UserColumn::MuteCa);
    }
    // The talk button counts as stopping only when its caption is exactly one of these two
    // captions; any other caption counts as not stopping.
    const QString talk = m_room.userSide->btnTalk->text();
    in.talkButtonStops = talk == QStringLiteral("توقف") || talk == QLatin1String("Stop");
    in.remainingTalk = m_room.userSide->se6->value();
    return in;
}

admin::Sender ModerationWiring::sender() const
{
    return {m_room.ownName(), m_session.currentRoom(), m_session.machineId()};
}

void ModerationWiring::listClicked()
{
    // The previous state and the current inputs give the new state, which replaces m_state before
    // both menu and bar are redrawn from it.
    m_state = room::applySelectionRules(m_state, inputs());
    m_menu->apply(m_state, m_room.menuLanguage());
    m_bar->apply(m_state);
}

void ModerationWiring::menuOpening()
{
    // Same flow as listClicked, with prepareMenu's rules instead of the selection rules.
    m_state = room::prepareMenu(m_state, inputs());
    m_menu->apply(m_state, m_room.menuLanguage());
    m_bar->apply(m_state);
}

// No range check here: callers pass a row they have already checked against the list's count.
admin::ModerationTarget ModerationWiring::targetOf(int row) const
{
    const room::UserListModel *users = m_room.lv1()->users();
    const auto text = [&](UserColumn c) { return users->text(row, c); };
    return {text(UserColumn::Nickname), text(UserColumn::Icon),      text(UserColumn::Type),    text(UserColumn::Hdd),
            text(UserColumn::Cpu),      text(UserColumn::IpAddress), text(UserColumn::IdContry)};
}

bool ModerationWiring::permitted(MenuItem item)
{
    // Returns the rule's verdict from the own rank and privilege strings; on refusal a message
    // shows only for non-microphone entries whose privilegeOf is nonzero, so a refused microphone
    // entry returns false silently.
    if (room::mayRun(item, m_room.RTBA, m_room.SLAH))
        return true;
    // The microphone entries say nothing; the others name the missing right.
    if (!room::isMicrophoneItem(item) && room::privilegeOf(item) != 0)
        m_tabs.messageBox(room::permissionMessage(m_room.menuLanguage()));
    return false;
}

void ModerationWiring::choose(MenuItem item)
{
    // The first switch handles entries that need no selected row; everything after it needs a row
    // inside the list.
    const int row = selectedRow();
    const room::UserListModel *users = m_room.lv1()->users();
    const bool hasRow = row >= 0 && row < users->count();
    const admin::Sender me = sender();
    const QString language = m_room.menuLanguage();
    switch (item) {
    case MenuItem::ClearText:
        if (permitted(item))
            m_room.SendString(admin::clearTextLine(me));
        return;
    case MenuItem::Broadcast:
        if (permitted(item))
            emit broadcastRequested();
        return;
    case MenuItem::SendVote:
        if (permitted(item))
            emit voteRequested();
        return;
    case MenuItem::Manage:
        // RTBA is read as a number here; a non-numeric rank converts to 0 and so never opens
        // Manage, and neither does a missing handler.
        if (m_room.RTBA.toInt() >= 2 && m_manage)
            openManage();
        return;
    default:
        break;
    }
    // With no valid row, every row-based entry returns without a message.
    if (!hasRow)
        return;
    const admin::ModerationTarget target = targetOf(row);
    switch (item) {
    case MenuItem::PrivateChat:
        m_openPrivate(row);
        return;
    case MenuItem::ViewWebcam:
        // The webcam side asks the publisher (one request line) and opens the viewer.
        emit webcamViewRequested(target.name);
        return;
    case MenuItem::ViewProfile:
        viewProfile(row);
        return;
    case MenuItem::Mention: {
        QLineEdit *composer = m_room.chatSide->txtMessage;
        // The mention caption comes from the state the rules last produced and is appended to
        // whatever is already typed.
        composer->setText(composer->text() + m_state.mentionCaption);
        return;
    }
    case MenuItem::Ignore:
        // The ignore mark lives in the model, so the viewport is repainted to show it.
        m_room.lv1()->users()->toggleIgnore(row);
        m_room.lv1()->viewport()->update();
        return;
    case MenuItem::BanUser:
        if (permitted(item)) {
            banDialog()->setTarget(target, me);
            // The whole server: as "Band Server", for ranks 8 and 9 only.
            banDialog()->setServerBanOffered(room::minimumRankOf(MenuItem::BandServer) <= m_room.RTBA.toInt());
            banDialog()->show();
        }
        return;
    case MenuItem::MuteUser:
        if (permitted(item)) {
            muteDialog()->setTarget(target, me);
            muteDialog()->show();
        }
        return;
    case MenuItem::UnMuteUser:
        if (permitted(item))
            m_room.SendString(admin::unmuteLine(target, me));
        return;
    case MenuItem::Kickout:
        if (permitted(item))
            m_room.SendString(admin::kickLine(target, me));
        return;
    case MenuItem::BandServer:
        if (permitted(item))
            m_room.SendString(admin::serverBanLine(target, me));
        return;
    case MenuItem::SendWarning:
        emit warningRequested(target.name);
        return;
    case MenuItem::UserInfo:
        if (permitted(item))
            showUserInfo(row);
        return;
    default:
        break;
    }
    // Microphone entries are not named in either switch and fall through to here.
    if (room::isMicrophoneItem(item) && permitted(item)) {
        // For GiveMic with a non-empty list, the last argument is the nickname in the list's first
        // row (row 0); for every other microphone entry, or an empty list, it is the target's rank
        // field.
        const QString last =
            item == MenuItem::GiveMic && users->count() > 0 ? users->text(0, UserColumn::Nickname) : target.rank;
        m_room.SendString(room::microphoneLine(item, target.name, me.own, me.room, last));
    }
}

bool ModerationWiring::banFromHistory(admin::BanKind kind, const admin::ModerationTarget &row)
{
    // The history's menu offers these entries by rank alone (a row of a lower rank than
    // our own): what it offers, it does; the service judges the order.
    return m_room.SendString(admin::banLine(kind, false, row, sender(), QStringLiteral("-1")));
}

bool ModerationWiring::serverBanRow(const admin::ModerationTarget &row)
{
    // The rank must be exactly the string "8" or "9"; any other text, such as "08", returns false
    // without a message.
    if (m_room.RTBA != QLatin1String("8") && m_room.RTBA != QLatin1String("9"))
        return false;
    // The third character of the privilege string must be "1"; a string shorter than three
    // characters yields an empty mid and takes the refusal path.
    if (m_room.SLAH.mid(2, 1) != QLatin1String("1")) {
        // The message is built with language code "1" whatever the menu language is.
        showMessage(room::permissionMessage(QStringLiteral("1")));
        return false;
    }
    return m_room.SendString(admin::serverBanLine(row, sender()));
}

void ModerationWiring::showUserInfo(int row)
{
    const room::UserListModel *users = m_room.lv1()->users();
    const auto text = [&](UserColumn c) { return users->text(row, c); };
    // The time since the user came in, as it is now.
    const QString duration = room::durationText(users->loginSeconds(row), m_room.menuLanguage());
    // Menu language "1" selects the Arabic labels and the ArContry column; any other code selects
    // the English labels and the EnContry column.
    const bool ar = m_room.menuLanguage() == QLatin1String("1");
    const QString crlf = QStringLiteral("\r\n");
    const QString body =
        ar ? QStringLiteral("اسم المستخدم : ") + text(UserColumn::Nickname) + crlf + QStringLiteral("الدولة : ") +
                 text(UserColumn::ArContry) + crlf + QStringLiteral("عنوان البروتوكول : ") +
                 text(UserColumn::IpAddress) + crlf + QStringLiteral("المدة : ") + duration + crlf +
                 QStringLiteral("نوع الجهاز : ") + text(UserColumn::DeviceType)
           : QStringLiteral("Username : ") + text(UserColumn::Nickname) + crlf + QStringLiteral("Country : ") +
                 text(UserColumn::EnContry) + crlf + QStringLiteral("IP Address : ") + text(UserColumn::IpAddress) +
                 crlf + QStringLiteral("Duration : ") + duration + crlf + QStringLiteral("Device type : ") +
                 text(UserColumn::DeviceType);
    m_alerts.FormClone(text(UserColumn::Nickname), body,
                       ar ? QStringLiteral("معلومات المستخدم") : QStringLiteral("User Information"), 2, false, false);
}

void ModerationWiring::viewProfile(int row)
{
    // The viewer keeps its own list of first views and tells the user who looked.
    if (m_profileViewer)
        m_profileViewer(m_room.lv1()->users()->text(row, UserColumn::Nickname));
}

void ModerationWiring::openManage()
{
    // Called only from choose after it has checked that m_manage is set.
    m_manage();
}

admin::TfrmBanUser *ModerationWiring::banDialog()
{
    // Built once and kept for the life of this object, with the room window as the parent widget;
    // the send function hands back SendString's result to the dialog.
    if (!m_ban) {
        m_ban = std::make_unique<admin::TfrmBanUser>([this](const QString &line) { return m_room.SendString(line); },
                                                     &m_room);
        // The permission is checked when the server ban is actually requested, so it reflects the
        // rank and privileges at that moment.
        m_ban->serverBan = [this](const admin::ModerationTarget &target) {
            if (permitted(MenuItem::BandServer))
                m_room.SendString(admin::serverBanLine(target, sender()));
        };
        if (m_texts)
            m_texts->addWindow(m_ban.get(), lang::banDialogRows()); // takes the language in force
    }
    return m_ban.get();
}

admin::TfrmMuteUser *ModerationWiring::muteDialog()
{
    // Same lazy construction as the ban dialog, without a server-ban hook.
    if (!m_mute) {
        m_mute = std::make_unique<admin::TfrmMuteUser>([this](const QString &line) { return m_room.SendString(line); },
                                                       &m_room);
        if (m_texts)
            m_texts->addWindow(m_mute.get(), lang::muteDialogRows());
    }
    return m_mute.get();
}

admin::BanListPage *ModerationWiring::banList()
{
    // m_banList is a QPointer: once the page is deleted it reads null and a fresh page is built on
    // the next call.
    if (m_banList)
        return m_banList;
    admin::BanListHooks hooks;
    hooks.webBase = m_deployment.webBase;
    hooks.sender = [this] { return sender(); };
    hooks.language = [this] { return m_room.menuLanguage(); };
    hooks.rank = [this] { return m_room.RTBA; };
    hooks.privileges = [this] { return m_room.SLAH; };
    hooks.send = [this](const QString &line) { return m_room.SendString(line); };
    hooks.notify = [this](const QString &text) { m_alerts.showNotification(text); };
    // The question box is parented to the ban list page, so it opens over that page.
    hooks.confirm = [this](const QString &question) {
        return QMessageBox::question(m_banList, QStringLiteral("Tarnelo"), question,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    hooks.message = [](const QString &text) { showMessage(text); };
    // A non-numeric id or one that presence::country does not know gives an empty name.
    hooks.countryName = [](const QString &id, bool arabic) {
        bool ok = false;
        const auto c = presence::country(id.toInt(&ok));
        return ok && c ? (arabic ? c->arabic : c->english) : QString();
    };
    // Held hidden by the room window until the administration panel takes it as a page.
    m_banList = new admin::BanListPage(&m_network, std::move(hooks), &m_room);
    m_banList->hide();
    m_banList->setLanguage(m_room.menuLanguage());
    return m_banList;
}

// ---- ModerationSurface ---------------------------------------------------------------

void ModerationWiring::stopRoomVoice()
{
    m_room.stopVoice();
}
void ModerationWiring::setRemoved(RemovedBy reason)
{
    m_soc.markRemoved(reason);
}
QString ModerationWiring::alertCaption() const
{
    // The same fixed caption is used for every moderation alert.
    return QStringLiteral("Tarnelo");
}
void ModerationWiring::setOwnMutes(const MuteFlags &flags)
{
    // Flag indexes 0 to 3 go to MU1 to MU4 in order, the same order as the text, private, audio
    // and camera mute columns written in setListMutes.
    m_room.MU1 = flags[0];
    m_room.MU2 = flags[1];
    m_room.MU3 = flags[2];
    m_room.MU4 = flags[3];
}
void ModerationWiring::showMuteMarks(bool text, bool priv, bool mic, bool cam)
{
    m_room.userSide->ImgxTxt->setVisible(text);
    m_room.userSide->ImgxPVT->setVisible(priv);
    m_room.userSide->imgxMic->setVisible(mic);
    m_room.userSide->imgxCam->setVisible(cam);
}
void ModerationWiring::setMuteSeconds(const QString &seconds)
{
    m_room.userSide->lblMuteSecs->setText(seconds);
}
void ModerationWiring::setMutePanelVisible(bool visible)
{
    m_room.userSide->pnlMute->setVisible(visible);
}
bool ModerationWiring::privateConversationShown() const
{
    // Any tab after index 0 of PTab counts as a private conversation.
    return m_room.chatSide->PTab->currentIndex() > 0;
}
void ModerationWiring::setComposerLocked(bool locked)
{
    // Locking sets read-only at once; unlocking does not clear it here and leaves that to
    // applyComposerMode's decision.
    if (locked)
        m_room.chatSide->txtMessage->setReadOnly(true);
    // By the conversation shown and the own mute flags: the lock with its hint, or none.
    m_tabs.applyComposerMode();
}
void ModerationWiring::setTalkEnabled(bool enabled)
{
    m_room.userSide->btnTalk->setEnabled(enabled);
}
void ModerationWiring::applyTalkPermission()
{
    // An empty result from talkPermission leaves the talk button as it is.
    if (const auto allowed = talkPermission(m_room.MU3, m_room.roomSetting(23), m_room.RTBA))
        m_room.userSide->btnTalk->setEnabled(*allowed);
}
void ModerationWiring::setWebcamEnabled(bool enabled)
{
    if (!enabled)
        emit m_room.closeOwnWebcam(); // a webcam mute also ends what we are publishing
    m_room.chatSide->btnCam->setEnabled(enabled);
}
void ModerationWiring::setListMutes(const QString &name, const QString &machine, const MuteFlags &flags,
                                    const QString &muteDate)
{
    room::UserListModel *users = m_room.lv1()->users();
    // rowsOf may return several rows with the same name; only those whose Hdd column equals the
    // machine change, so with two same-named rows on different machines only one is updated.
    for (const int row : users->rowsOf(name)) {
        if (users->text(row, UserColumn::Hdd) != machine)
            continue;
        users->setText(row, UserColumn::MuteTx, flags[0]);
        users->setText(row, UserColumn::MutePr, flags[1]);
        users->setText(row, UserColumn::MuteAu, flags[2]);
        users->setText(row, UserColumn::MuteCa, flags[3]);
        users->setText(row, UserColumn::MuteDate, muteDate);
    }
    // The viewport is repainted once after the loop, even when no row matched.
    m_room.lv1()->viewport()->update();
}
void ModerationWiring::addPublic(const QString &html)
{
    // Public lines go to the public conversation held by the private tabs.
    m_tabs.addPublic(html);
}

} // namespace tarnelo
