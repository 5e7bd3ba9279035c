/*
 * Turns the room window's talk and speaker-mute clicks into lines sent through SendString, and
 * implements MicSurface and MicTimerTarget by forwarding each call to widgets or methods of the
 * TfrmMain it holds by reference. The handlers answer the service's lines through the setters
 * here. The MicTimer member receives each tmrMic timeout and calls back into this object as its
 * target. The room's userSide, statusBar and voice engine must already exist when the constructor
 * runs.
 */
#include "talkcontrol.h"

#include "chatcontroller.h"
#include "dispatch/michandlers.h"
#include "media/voiceengine.h"
#include "roomstatusbar.h"
#include "roomwindow.h"
#include "userlistmodel.h"
#include "userlistview.h"
#include "usersidepanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tarnelo {

TalkControl::TalkControl(TfrmMain &room, std::function<QString()> machineId, QObject *parent)
    : QObject(parent), m_room(room), m_machineId(std::move(machineId)), m_timer(*this)
{
    room::UserSidePanel *side = m_room.userSide;
    connect(side->btnTalk, &QPushButton::clicked, this, &TalkControl::btnTalkClick);
    connect(side->btnMute, &QPushButton::clicked, this, &TalkControl::btnMuteClick);
    // Each timeout of the room's tmrMic drives exactly one MicTimer tick.
    connect(&m_room.tmrMic, &QTimer::timeout, this, [this] { m_timer.tick(); });
    // The voice engine's level reaches the progress bar directly, with no step in this class.
    connect(&m_room.voice(), &media::VoiceEngine::levelChanged, side->vstprbrVoice, &QProgressBar::setValue);
}

void TalkControl::btnTalkClick()
{
    room::UserSidePanel *side = m_room.userSide;
    // Stays disabled until something calls setTalkEnabled, so repeated clicks do not send repeated
    // lines.
    side->btnTalk->setEnabled(false);
    const QString name = m_room.ownName();
    const QString roomText = m_room.currentRoomText();
    // Talk hint "0" asks for the microphone; any other hint gives it back.
    m_room.SendString(side->talkHint() == QLatin1String("0") ? mic::raiseHandLine(name, roomText)
                                                             : mic::releaseLine(name, roomText));
}

void TalkControl::btnMuteClick()
{
    QPushButton *mute = m_room.userSide->btnMute;
    // The click has already toggled the button: checked now means it was up.
    const bool wasDown = !mute->isChecked();
    if (wasDown) {
        // The service's echo brings the sound back and enables the button.
        mute->setChecked(true);
        mute->setEnabled(false);
        m_room.SendString(mic::speakerMuteLine(false, m_room.ownName(), m_room.currentRoomText()));
        return;
    }
    // Muting sends the line, then leaves the button checked and enabled whether or not the send
    // succeeded.
    mute->setEnabled(false);
    m_room.SendString(mic::speakerMuteLine(true, m_room.ownName(), m_room.currentRoomText()));
    mute->setEnabled(true);
    mute->setChecked(true);
    // Only a receiving stream is switched off; while sending, the voice stays on.
    if (m_room.voice().direction() == media::VoiceEngine::Direction::Receive)
        m_room.setVoiceOn(false);
}

// ---- MicSurface --------------------------------------------------------------------

room::UserListModel &TalkControl::users()
{
    // Relies on lv1() and its users() model both being present.
    return *m_room.lv1()->users();
}
QString TalkControl::talkHint() const
{
    return m_room.userSide->talkHint();
}
void TalkControl::setTalkHint(const QString &hint)
{
    m_room.userSide->setTalkHint(hint);
}
void TalkControl::setTalkCaption(const QString &caption)
{
    m_room.userSide->btnTalk->setText(caption);
}
void TalkControl::setTalkEnabled(bool enabled)
{
    m_room.userSide->btnTalk->setEnabled(enabled);
}
QString TalkControl::speakerLabel() const
{
    return room::RoomStatusBar::plainText(m_room.statusBar->btnTalking);
}
void TalkControl::setSpeakerLabel(const QString &text)
{
    m_room.statusBar->setPlainText(m_room.statusBar->btnTalking, text);
}
void TalkControl::showTurnTime(bool label, bool levelBar)
{
    m_room.userSide->lblTTime->setVisible(label);
    m_room.userSide->vstprbrVoice->setVisible(levelBar);
}
void TalkControl::startMicTimer()
{
    m_room.tmrMic.start();
}
void TalkControl::setTurnTime(int seconds)
{
    // se6 holds the turn length that turnTime() reads back for the countdown.
    m_room.userSide->se6->setValue(seconds);
    // A turn shows its own time from its start, not the last turn's until the first tick.
    m_room.userSide->lblTTime->setText(seconds == 0 ? room::MicTimer::kOpenTime : mic::minutesSeconds(seconds));
}
QString TalkControl::micBan() const
{
    return m_room.MU3;
}
bool TalkControl::isSpeakerMuted() const
{
    return m_room.isSpeakerMuted();
}
void TalkControl::releaseSpeakerMute()
{
    // Undoes the checked and disabled state that unmuting leaves in btnMuteClick.
    m_room.userSide->btnMute->setChecked(false);
    m_room.userSide->btnMute->setEnabled(true);
}
bool TalkControl::isSendSelected() const
{
    return m_room.voice().direction() == media::VoiceEngine::Direction::Send;
}
void TalkControl::audioSend()
{
    m_room.audioSend();
}
void TalkControl::audioSpeakerMode()
{
    // Muted speakers switch off both directions; otherwise receiving is restarted.
    if (isSpeakerMuted())
        m_room.audioOff();
    else
        m_room.audioReceive();
}
void TalkControl::audioReceiveIfIdle()
{
    m_room.audioReceiveIfIdle();
}
void TalkControl::addPublic(const QString &html)
{
    m_room.chat().addWeb(html, m_room.chat().publicDocument());
}

// ---- MicTimerTarget ----------------------------------------------------------------

bool TalkControl::isMutePanelVisible() const
{
    // isHidden reports the panel's own hidden flag, so the answer does not depend on the window
    // itself being shown.
    return !m_room.userSide->pnlMute->isHidden();
}
QString TalkControl::muteSeconds() const
{
    return m_room.userSide->lblMuteSecs->text();
}
void TalkControl::setMuteSeconds(const QString &text)
{
    m_room.userSide->lblMuteSecs->setText(text);
}
void TalkControl::setMuteTimeText(const QString &text)
{
    // Only the forever marker with menu language "1" is replaced by an Arabic text; every other
    // text passes unchanged. Every call emits ownMuteShown.
    m_room.userSide->lblMuteTF->setText(text == room::MicTimer::kForever && m_room.menuLanguage() == QLatin1String("1")
                                            ? QStringLiteral("دائم")
                                            : text);
    emit m_room.ownMuteShown();
}
void TalkControl::sendMuteOver()
{
    // Without a machine id function the line carries an empty id.
    m_room.SendString(
        mic::muteOverLine(m_room.ownName(), m_machineId ? m_machineId() : QString(), m_room.currentRoomText()));
}
bool TalkControl::isMainAreaEnabled() const
{
    return m_room.isMainAreaEnabled();
}
int TalkControl::turnTime() const
{
    return m_room.userSide->se6->value();
}
void TalkControl::setTurnTimeText(const QString &text)
{
    m_room.userSide->lblTTime->setText(text);
}
void TalkControl::stopTimer()
{
    // Stops tmrMic only; the countdown labels keep their last text.
    m_room.tmrMic.stop();
}
QString TalkControl::ownName() const
{
    return m_room.ownName();
}
void TalkControl::sendRelease()
{
    m_room.SendString(mic::releaseLine(m_room.ownName(), m_room.currentRoomText()));
}

} // namespace tarnelo
