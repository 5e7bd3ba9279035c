/*
 * Connects the room entry and the presence handlers to the room window, the login window and the
 * connection form. The constructor plugs the presence handlers into the session's dispatcher and
 * makes `pageArrived` the session's receiver for the user list page; the destructor unplugs the
 * four presence tokens and clears that receiver, so no handler is left calling this object.
 * `pageArrived` runs the entry and then either completes it or undoes the login's hiding and
 * reports the error. Every other method forwards one surface call to a window widget, or to a hook
 * when one is set.
 */
#include "roomentrywindow.h"

#include "clientsession.h"
#include "room/roomwindow.h"
#include "room/userlistmodel.h"
#include "room/userlistview.h"
#include "session/connectionform.h"
#include "session/loginwindow.h"
#include "session/messagebox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace tarnelo {

namespace {

// The destructor unplugs exactly these tokens, so they must match the ones `plugPresence` plugs.
const QString kPresenceTokens[] = {QStringLiteral("**MeMo()**"), QStringLiteral("**MrM**()"),
                                   QStringLiteral("**Change(Icons)**"), QStringLiteral("**Change(State)**")};

} // namespace

// The session serves as the entry's context and this object as its surface; errors go to
// `showMessage` until `setMessageBox` replaces it.
RoomEntryWindow::RoomEntryWindow(TfrmMain &room, TfrmLogin &login, TfrmSoc &soc, ClientSession &session,
                                 QObject *parent)
    : QObject(parent), m_room(room), m_login(login), m_soc(soc), m_session(session), m_entry(session, *this),
      m_message(&showMessage)
{
    plugPresence(session.dispatcher(), *this);
    session.setRoomEntry([this](const QString &text) { pageArrived(text); });
}

RoomEntryWindow::~RoomEntryWindow()
{
    // An empty handler replaces each presence handler.
    for (const QString &token : kPresenceTokens)
        m_session.dispatcher().plug(token, {});
    m_session.setRoomEntry({});
}

void RoomEntryWindow::pageArrived(const QString &pageText)
{
    if (m_entry.isLoading())
        return; // a page that arrives while the last one is still being loaded: that load shows the room
    const auto error = m_entry.enter(pageText);
    if (!error) {
        // The connection form is told first; the own status is said again before `entered` goes
        // out.
        m_soc.roomEntered();
        restoreOwnStatus();
        emit entered();
        return;
    }
    // An empty message function, set through `setMessageBox`, shows nothing.
    if (m_message)
        m_message(*error);
    // The room was not entered: no keep-alive for it, and the login window comes back
    // usable (the load hid it before the error), or a reconnect tries again.
    m_soc.tmr1.stop();
    // During a reconnect the room window is still visible, so the login window stays hidden.
    if (!m_room.isVisible())
        m_login.show();
    emit m_session.pages().usersPageFailed(*error);
    emit entryFailed(*error);
}

void RoomEntryWindow::restoreOwnStatus()
{
    // The service forgets the status with the connection it lost; a reconnect that
    // found us back as available says the chosen one again (its echo updates the row).
    if (m_ownStatus <= 0)
        return;
    const room::UserListModel &list = users();
    const int row = list.findRow(m_login.ownName());
    // The status is sent only when the own row exists and its status column differs: chosen 2 with
    // the row showing "0" sends 2; no own row sends nothing.
    if (row >= 0 && list.text(row, room::UserColumn::IcState) != QString::number(m_ownStatus))
        m_room.sendStatus(m_ownStatus);
}

// ---- PresenceSurface -----------------------------------------------------------

room::UserListModel &RoomEntryWindow::users()
{
    return *m_room.lv1()->users();
}
void RoomEntryWindow::beginListUpdates()
{
    m_room.beginListUpdates();
}
void RoomEntryWindow::endListUpdates()
{
    m_room.endListUpdates();
}
QString RoomEntryWindow::joinPicture() const
{
    return m_room.chat().paths().joinIcon();
}
QString RoomEntryWindow::leavePicture() const
{
    return m_room.chat().paths().leaveIcon();
}
void RoomEntryWindow::addPublic(const QString &html)
{
    m_room.chat().addWeb(html, m_room.chat().publicDocument());
}
void RoomEntryWindow::privateJoined(const QString &rawName, const QString &notice)
{
    // Each hook is optional; an unset one makes the call do nothing.
    if (m_private.joined)
        m_private.joined(rawName, notice);
}
void RoomEntryWindow::privateLeft(const QString &rawName, const QString &notice)
{
    if (m_private.left)
        m_private.left(rawName, notice);
}
void RoomEntryWindow::privateTabAvatar(const QString &nickname, int avatar)
{
    if (m_private.tabAvatar)
        m_private.tabAvatar(nickname, avatar);
}
bool RoomEntryWindow::noSoundAlerts() const
{
    return m_room.noSoundAlerts();
}

void RoomEntryWindow::ownAvatarChanged(int avatar)
{
    // The login window selects the avatar first, so the status button below takes the newly
    // selected icon.
    m_login.selectIcon(avatar);
    m_room.statusBar->btnStatus->setIcon(QIcon(userIcon(m_login.icon())));
    if (m_profileAvatar)
        m_profileAvatar(avatar);
}

void RoomEntryWindow::ownStatusChanged(int status)
{
    // Kept so that `restoreOwnStatus` can say it again after a reconnect.
    m_ownStatus = status;
    if (m_profileStatus)
        m_profileStatus(status);
}

// ---- RoomEntrySurface ----------------------------------------------------------

void RoomEntryWindow::processEvents()
{
    QCoreApplication::processEvents();
}
void RoomEntryWindow::holdLines()
{
    // Holding and releasing are left to the connection form, which receives the lines.
    m_soc.holdLines();
}
void RoomEntryWindow::releaseLines()
{
    m_soc.releaseLines();
}
void RoomEntryWindow::resetPictureDownloads()
{
    m_room.lv1()->pictureQueue()->resetDownload();
}

void RoomEntryWindow::setOwnState(const OwnState &state)
{
    // Stored as received text; nothing here parses or checks them.
    m_room.CLRA = state.badge;
    m_room.RTBA = state.rank;
    m_room.SLAH = state.privileges;
    m_room.MU1 = state.mu1;
    m_room.MU2 = state.mu2;
    m_room.MU3 = state.mu3;
    m_room.MU4 = state.mu4;
}

void RoomEntryWindow::showBanMarks(bool text, bool privateChat, bool mic, bool cam)
{
    m_room.userSide->ImgxTxt->setVisible(text);
    m_room.userSide->ImgxPVT->setVisible(privateChat);
    m_room.userSide->imgxMic->setVisible(mic);
    m_room.userSide->imgxCam->setVisible(cam);
    // The panel is only ever shown here.
    if (text || privateChat || mic || cam)
        m_room.userSide->pnlMute->show();
}

void RoomEntryWindow::setMuteSeconds(const QString &text)
{
    m_room.userSide->lblMuteSecs->setText(text);
}
bool RoomEntryWindow::privateTabShown() const
{
    // The first tab is the public chat; any later index counts as a private conversation.
    return m_room.chatSide->PTab->currentIndex() > 0;
}
void RoomEntryWindow::setComposerReadOnly()
{
    m_room.chatSide->txtMessage->setReadOnly(true);
    emit m_room.ownMuteShown(); // the lock's hint
}
void RoomEntryWindow::disableTalk()
{
    m_room.userSide->btnTalk->setEnabled(false);
}
void RoomEntryWindow::disableCam()
{
    m_room.chatSide->btnCam->setEnabled(false);
}
QString RoomEntryWindow::SmlAll(const QString &text) const
{
    return m_room.chat().SmlAll(text);
}
void RoomEntryWindow::setWelcome(const QString &snippet)
{
    m_room.WELCOM = snippet;
}

void RoomEntryWindow::shareAvatars()
{
    // The profile window and the mute and ban dialogs take theirs when they open.
    m_room.statusBar->btnStatus->setIcon(QIcon(userIcon(m_login.icon())));
}

void RoomEntryWindow::setStatusBar(const QString &userName, const QString &count, const QString &roomName)
{
    m_room.statusBar->setPlainText(m_room.statusBar->btnUserName, userName);
    m_room.statusBar->btnCount->setText(count);
    m_room.statusBar->setPlainText(m_room.statusBar->btnRoomName, roomName);
}

void RoomEntryWindow::startKeepAlive()
{
    m_soc.tmr1.start();
}
void RoomEntryWindow::hideLogin()
{
    m_login.hide();
}
void RoomEntryWindow::hideReconnectPanel()
{
    m_room.hideReconnectPanel();
}
void RoomEntryWindow::setMainAreaEnabled(bool enabled)
{
    m_room.setRoomAreaEnabled(enabled);
}
void RoomEntryWindow::lv1Click()
{
    // The quick buttons and the user menu take the new rank and privileges at once,
    // not at the first click on the list.
    emit m_room.lv1()->lv1Click();
}
void RoomEntryWindow::setPasswordChangeEnabled(bool enabled)
{
    m_room.menus->mnuChangePW->setEnabled(enabled);
}
void RoomEntryWindow::ChangeSetting(int group)
{
    m_room.ChangeSetting(group);
}
void RoomEntryWindow::setTurnTime(int seconds)
{
    m_room.userSide->se6->setValue(seconds);
}
void RoomEntryWindow::audioReceive()
{
    m_room.audioReceive();
}
void RoomEntryWindow::audioReceiveOff()
{
    // Only the voice is turned off here; the receive step of `audioReceive` is left out.
    m_room.setVoiceOn(false);
}
void RoomEntryWindow::showTurnTime(bool label, bool bar)
{
    m_room.userSide->lblTTime->setVisible(label);
    m_room.userSide->vstprbrVoice->setVisible(bar);
}
void RoomEntryWindow::startMicTimer()
{
    m_room.tmrMic.start();
}
void RoomEntryWindow::setSpeakerLabel(const QString &text)
{
    m_room.statusBar->setPlainText(m_room.statusBar->btnTalking, text);
}
bool RoomEntryWindow::isSpeakerMuted() const
{
    return m_room.isSpeakerMuted();
}
void RoomEntryWindow::showRoom()
{
    m_room.show();
}

} // namespace tarnelo
