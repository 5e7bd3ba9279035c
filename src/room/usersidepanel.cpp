/*
 * Builds the room window's user column from top to bottom: the list, which takes all spare height,
 * then an audio bar, a hidden row of mute marks and a hidden audio settings panel. The constructor
 * sets the column layout on the panel before it calls buildAudioBar and buildMuteMarks. Both
 * helpers append to layout(), so the order of those calls is the order in which the rows stack.
 * The talk button keeps its state as a string in a dynamic property, which talkHint and
 * setTalkHint read and write, and resetTalkControls sets back to "0".
 */
#include "usersidepanel.h"

#include "session/textscale.h"

#include "audiodevicepanel.h"
#include "roomwidgets.h"
#include "session/textscale.h"
#include "userlistview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tarnelo::room {

namespace {
const char *const kHintProperty = "hint";
const QString kTalkCaption = QStringLiteral("تحدث");
} // namespace

TurnSeconds::TurnSeconds(QWidget *parent) : QWidget(parent)
{
    // Hidden from the start: the value is only a counter and is never drawn.
    hide();
}

void TurnSeconds::setValue(int seconds)
{
    // Out-of-range values are pinned rather than refused: -5 stores 0, and 120000 stores kMaximum
    // (99999).
    m_value = std::clamp(seconds, 0, kMaximum);
}

UserSidePanel::UserSidePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlUsers"));
    // Wider with a larger desktop font: the audio panel's captions sit in this column.
    setMinimumWidth(scaledPixels(kMinimumWidth, textScale()));
    setMaximumWidth(scaledPixels(kMaximumWidth, textScale()));
    // Set on the panel here, so that the build helpers below reach this column through layout().
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lv1 = named(new UserListView(this), "lv1");
    // Stretch factor 1: the list takes all the height that the rows below leave over.
    column->addWidget(lv1, 1);
    buildAudioBar();
    buildMuteMarks();
    pnlAudio = new AudioDevicePanel(this);
    // Starts hidden; toggleAudioPanel shows it and hides it again.
    pnlAudio->hide();
    column->addWidget(pnlAudio);
}

void UserSidePanel::buildAudioBar()
{
    auto *audioBar = named(new QFrame(this), "pnlAudioBar");
    auto *row = new QHBoxLayout(audioBar);
    row->setContentsMargins(2, 2, 2, 2);
    btnTalk = named(new QPushButton(kTalkCaption, audioBar), "btnTalk");
    btnTalk->setIcon(toolbarIcon(22));
    // Starts idle, with the same "0" that resetTalkControls restores.
    btnTalk->setProperty(kHintProperty, QStringLiteral("0"));
    btnMute = named(new QPushButton(QStringLiteral("Mute"), audioBar), "btnMute");
    btnMute->setCheckable(true);
    btnMute->setIcon(toolbarIcon(24));
    lblTTime = named(new QLabel(audioBar), "lblTTime");
    lblTTime->setTextFormat(Qt::PlainText);
    lblTTime->hide();
    se6 = named(new TurnSeconds(audioBar), "se6");
    btnVOL = toolButton(audioBar, "btnVOL", 25, QStringLiteral("Audio Settings"));
    vstprbrVoice = named(new QProgressBar(audioBar), "vstprbrVoice");
    vstprbrVoice->setTextVisible(false);
    vstprbrVoice->setFixedWidth(60);
    vstprbrVoice->setRange(0, 100);
    vstprbrVoice->setValue(0);
    vstprbrVoice->hide();
    // Only the talk button stretches; the rest keep their size hint, and the hidden label and bar
    // take no room until shown.
    row->addWidget(btnTalk, 1);
    row->addWidget(btnMute);
    row->addWidget(lblTTime);
    row->addWidget(vstprbrVoice);
    row->addWidget(btnVOL);
    layout()->addWidget(audioBar);
}

void UserSidePanel::buildMuteMarks()
{
    // Shown from the room entry and the moderation notices.
    pnlMute = named(new QFrame(this), "pnlMute");
    auto *marks = new QHBoxLayout(pnlMute);
    marks->setContentsMargins(6, 0, 6, 0);
    // Each mark is made hidden with its tool tip already set, so only the bans that apply need to
    // be shown.
    const auto mark = [this](const char *name, const QString &text, const QString &tip) {
        auto *label = named(new QLabel(text, pnlMute), name);
        label->setToolTip(tip);
        label->hide();
        return label;
    };
    ImgxTxt = mark("ImgxTxt", QStringLiteral("Public chat"), QStringLiteral("Public text muted"));
    ImgxPVT = mark("ImgxPVT", QStringLiteral("Private chat"), QStringLiteral("Private messages muted"));
    imgxMic = mark("imgxMic", QStringLiteral("Mic"), QStringLiteral("Microphone muted"));
    imgxCam = mark("imgxCam", QStringLiteral("Webcam"), QStringLiteral("Webcam muted"));
    auto *caption = named(new QLabel(QStringLiteral("Mute Mode"), pnlMute), "lblMuteMode");
    marks->addWidget(caption);
    lblMuteSecs = named(new QLabel(pnlMute), "lblMuteSecs");
    lblMuteSecs->hide();
    lblMuteTF = named(new QLabel(pnlMute), "lblMuteTF");
    lblMuteTF->setTextFormat(Qt::PlainText);
    // The caption comes first, then the four marks and the two time labels; the trailing stretch
    // keeps them packed at the start of the row.
    for (QLabel *label : {ImgxTxt, ImgxPVT, imgxMic, imgxCam, lblMuteSecs, lblMuteTF})
        marks->addWidget(label);
    marks->addStretch(1);
    // The whole row stays hidden until a mute applies; the caption inside it has no hide of its
    // own.
    pnlMute->hide();
    layout()->addWidget(pnlMute);
}

void UserSidePanel::toggleAudioPanel()
{
    // Uses isHidden rather than isVisible, so the flip works even while the window itself is not
    // on screen: hidden becomes shown and shown becomes hidden.
    pnlAudio->setVisible(pnlAudio->isHidden());
    // Reports the state that was just set.
    emit audioPanelToggled(!pnlAudio->isHidden());
}

QString UserSidePanel::talkHint() const
{
    // Reads the property that buildAudioBar first wrote and setTalkHint replaces.
    return btnTalk->property(kHintProperty).toString();
}

void UserSidePanel::setTalkHint(const QString &hint)
{
    btnTalk->setProperty(kHintProperty, hint);
}

void UserSidePanel::resetTalkControls(const QString &idleCaption)
{
    // The speakers stay as the user set them: the reconnect tells the service again.
    btnMute->setEnabled(true);
    btnTalk->setEnabled(true);
    setTalkHint(QStringLiteral("0"));
    btnTalk->setText(idleCaption);
}

} // namespace tarnelo::room
