/*
 * Builds the audio settings frame: two tool buttons whose drop-down menus list the recording and
 * playback devices, a volume slider, and a foldable advanced part with speech processing,
 * microphone level and boost. None of these controls acts on audio itself; each change is turned
 * into a signal, with slider positions converted to percent or per mille on the way. fill() builds
 * one DeviceList per direction and keeps it. The hidden combo boxes and the button menus are both
 * drawn from that list, and a pick in either emits entryPicked with the direction and index.
 * select() then records the choice in the list, in DevWaveIn or DevWaveOu, in the combo and in the
 * button text.
 */
#include "audiodevicepanel.h"

#include "roomwidgets.h"
#include "session/textscale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSlider>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo::room {

AudioDevicePanel::AudioDevicePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlAudio"));
    // The factor is read once here; every fixed height below and in setAdvanced is scaled by this
    // stored value.
    m_scale = textScale();
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(3, 3, 3, 3);
    rows->setSpacing(1);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    auto *inLabel = named(new QLabel(QStringLiteral("Recording device"), this), "Label5");
    btnInDev = named(new QToolButton(this), "btnInDev");
    auto *outLabel = named(new QLabel(QStringLiteral("Playback device"), this), "Label6");
    btnOutDev = named(new QToolButton(this), "btnOutDev");
    // Both buttons get the same setup. InstantPopup opens the menu on a plain click. fillMenu
    // relies on the menu created here existing, and it belongs to the button.
    for (QToolButton *button : {btnInDev, btnOutDev}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFixedHeight(scaledPixels(22, m_scale));
        button->setMenu(new QMenu(button));
    }
    btnInDev->setIcon(toolbarIcon(26));
    btnOutDev->setIcon(toolbarIcon(27));
    grid->addWidget(inLabel, 0, 0);
    grid->addWidget(btnInDev, 0, 1);
    grid->addWidget(outLabel, 1, 0);
    grid->addWidget(btnOutDev, 1, 1);
    auto *volumeLabel = named(new QLabel(QStringLiteral("Volume"), this), "Label2");
    tbVolume = named(new QSlider(Qt::Horizontal, this), "tbVolume");
    tbVolume->setRange(0, 50);
    // The value is set before the connect below, so building the panel emits no volumeChosen.
    tbVolume->setValue(50);
    tbVolume->setFixedHeight(scaledPixels(20, m_scale));
    // A position of 0 to 50 is doubled into percent: 25 gives 50, 50 gives 100.
    connect(tbVolume, &QSlider::valueChanged, this, [this](int position) { emit volumeChosen(position * 2); });
    grid->addWidget(volumeLabel, 2, 0);
    grid->addWidget(tbVolume, 2, 1);
    grid->setColumnStretch(1, 1);
    rows->addLayout(grid);

    // "Advanced Audio Settings" unfolds the panel from 99 to 240 pixels; the panel sits
    // at the bottom of its column, so its bottom edge stays where it is.
    BtnADVAudio = named(new QToolButton(this), "BtnADVAudio");
    BtnADVAudio->setText(QStringLiteral("Advanced Audio Settings"));
    BtnADVAudio->setCheckable(true);
    BtnADVAudio->setAutoRaise(true);
    BtnADVAudio->setFixedHeight(scaledPixels(20, m_scale));
    BtnADVAudio->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnADVAudio->setArrowType(Qt::DownArrow);
    // A toggle from the user folds or unfolds the panel through setAdvanced, which also keeps the
    // arrow in step.
    connect(BtnADVAudio, &QToolButton::toggled, this, &AudioDevicePanel::setAdvanced);
    rows->addWidget(BtnADVAudio, 0, Qt::AlignLeading);

    pnlAdvAudio = named(new QFrame(this), "pnlAdvAudio");
    auto *advanced = new QVBoxLayout(pnlAdvAudio);
    advanced->setContentsMargins(0, 2, 0, 0);
    chkSpeech = named(new QCheckBox(QStringLiteral("Speech processing (noise suppression)"), pnlAdvAudio), "chkSpeech");
    chkSpeech->setChecked(false); // the room hears the microphone as it is unless asked otherwise
    connect(chkSpeech, &QCheckBox::toggled, this, &AudioDevicePanel::speechProcessingChosen);
    advanced->addWidget(chkSpeech);
    // The microphone's own level, and a boost for rooms whose speakers are hard to
    // hear: both act on the voice streams, not on the system's mixer.
    auto *levels = new QGridLayout;
    levels->setContentsMargins(0, 0, 0, 0);
    levels->setSpacing(1);
    auto *micLabel = named(new QLabel(QStringLiteral("Microphone level"), pnlAdvAudio), "lblMicLevel");
    tbMicLevel = named(new QSlider(Qt::Horizontal, pnlAdvAudio), "tbMicLevel");
    tbMicLevel->setRange(0, 50);
    // As with the volume, it starts at 50 (100 %) before the connect, so no signal is emitted at
    // construction.
    tbMicLevel->setValue(50);
    tbMicLevel->setFixedHeight(scaledPixels(20, m_scale));
    micLabel->setBuddy(tbMicLevel);
    connect(tbMicLevel, &QSlider::valueChanged, this,
            [this](int position) { emit microphoneLevelChosen(position * 2); });
    CheckBox1 = named(new QCheckBox(QStringLiteral("Audio Boost"), pnlAdvAudio), "CheckBox1");
    tbBoost = named(new QSlider(Qt::Horizontal, pnlAdvAudio), "tbBoost");
    // Per mille of the received sound: 100 is a tenth, 8000 eight times, 1000 unchanged. Arrow
    // steps move by 100 (0.1×) and page steps by 500.
    tbBoost->setRange(100, 8000);
    tbBoost->setSingleStep(100);
    tbBoost->setPageStep(500);
    tbBoost->setValue(1000);
    tbBoost->setFixedHeight(scaledPixels(20, m_scale));
    // The slider is disabled until "Audio Boost" is ticked, which enables it in the lambda below.
    tbBoost->setEnabled(false);
    // Unticking emits 1000 through chooseBoost while the slider keeps its position, so ticking
    // again restores the earlier boost.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        tbBoost->setEnabled(on);
        chooseBoost();
    });
    connect(tbBoost, &QSlider::valueChanged, this, &AudioDevicePanel::chooseBoost);
    levels->addWidget(micLabel, 0, 0);
    levels->addWidget(tbMicLevel, 0, 1);
    levels->addWidget(CheckBox1, 1, 0);
    levels->addWidget(tbBoost, 1, 1);
    levels->setColumnStretch(1, 1);
    advanced->addLayout(levels);
    advanced->addStretch(1);
    rows->addWidget(pnlAdvAudio, 1);
    rows->addStretch(0);
    // Both combos stay hidden. activated fires only on a user pick, so the setCurrentIndex calls
    // in fill and select emit nothing.
    cbb1 = named(new QComboBox(this), "cbb1");
    cbb2 = named(new QComboBox(this), "cbb2");
    cbb1->hide();
    cbb2->hide();
    connect(cbb1, &QComboBox::activated, this,
            [this](int index) { emit entryPicked(DeviceDirection::Recording, index); });
    connect(cbb2, &QComboBox::activated, this,
            [this](int index) { emit entryPicked(DeviceDirection::Playback, index); });
    // This runs last because it needs pnlAdvAudio and BtnADVAudio. It hides the advanced part and
    // fixes the folded height. The button is already unchecked, so no toggle fires.
    setAdvanced(false);
}

void AudioDevicePanel::chooseBoost()
{
    // For example, ticked with the slider at 2500 this emits 2500; unticked it emits 1000 whatever
    // the slider shows.
    emit boostChosen(CheckBox1->isChecked() ? tbBoost->value() : 1000);
}

void AudioDevicePanel::setAdvanced(bool on)
{
    pnlAdvAudio->setVisible(on);
    // The frame's height is fixed rather than left to the layout, so it jumps between the two
    // design heights, both scaled by m_scale.
    setFixedHeight(scaledPixels(on ? kAdvancedHeight : kFoldedHeight, m_scale));
    BtnADVAudio->setArrowType(on ? Qt::UpArrow : Qt::DownArrow);
    // When toggled calls this, the states already match. A direct call syncs the button, which
    // fires toggled and re-enters here once; this check ends that second call.
    if (BtnADVAudio->isChecked() != on)
        BtnADVAudio->setChecked(on);
}

bool AudioDevicePanel::isAdvanced() const
{
    // The button's checked state is the only record of folding.
    return BtnADVAudio->isChecked();
}

void AudioDevicePanel::fill(const QString &language, const QStringList &recording, const QStringList &playback)
{
    // Both lists are rebuilt from the names and the remembered entries, replacing what was kept
    // before.
    m_inputs = deviceList(DeviceDirection::Recording, language, recording, DevWaveIn);
    m_outputs = deviceList(DeviceDirection::Playback, language, playback, DevWaveOu);
    // The combo is cleared before refilling; otherwise the old entries would remain ahead of the
    // new ones.
    cbb1->clear();
    cbb1->addItems(m_inputs.entries);
    cbb1->setCurrentIndex(m_inputs.selected);
    // Without a microphone the list says so and offers nothing to pick.
    cbb1->setEnabled(m_inputs.available);
    btnInDev->setEnabled(m_inputs.available);
    cbb2->clear();
    cbb2->addItems(m_outputs.entries);
    cbb2->setCurrentIndex(m_outputs.selected);
    // The menus are rebuilt after the combos, from the same lists.
    fillMenu(btnInDev, m_inputs, DeviceDirection::Recording);
    fillMenu(btnOutDev, m_outputs, DeviceDirection::Playback);
}

void AudioDevicePanel::fillMenu(QToolButton *button, const DeviceList &list, DeviceDirection direction)
{
    QMenu *menu = button->menu();
    // clear() deletes the actions the menu created, which also drops their connections, so
    // refilling never duplicates picks.
    menu->clear();
    const QStringList entries = list.menuEntries();
    const QString prefix = direction == DeviceDirection::Recording ? QStringLiteral("InDev") : QStringLiteral("OutDev");
    for (int index = 0; index < entries.size(); ++index) {
        QAction *item = menu->addAction(entries[index]);
        // Without devices, the entries still show but cannot be triggered.
        item->setEnabled(list.available);
        // For example, InDev0, InDev1 and so on, or OutDev0 for playback.
        item->setObjectName(prefix + QString::number(index));
        item->setToolTip(QString::number(index)); // the hint: the list index
        item->setData(index);
        // The direction and index are captured by value, so each action reports its own position
        // even after later refills.
        connect(item, &QAction::triggered, this, [this, direction, index] { emit entryPicked(direction, index); });
    }
    button->setText(list.buttonText());
    // Readers hear the chosen device after the button's name ("Recording device").
    button->setAccessibleDescription(list.buttonText());
}

bool AudioDevicePanel::select(DeviceDirection direction, int index)
{
    const bool recording = direction == DeviceDirection::Recording;
    DeviceList &list = recording ? m_inputs : m_outputs;
    // The pick is rejected on an unavailable list or an index out of range. With three entries,
    // index 3 or -1 returns false and changes nothing.
    if (!list.available || index < 0 || index >= list.entries.size())
        return false;
    // select updates state and display only and emits no entryPicked, so calling it in answer to
    // that signal does not loop.
    list.selected = index;
    (recording ? DevWaveIn : DevWaveOu) = QString::number(index);
    (recording ? cbb1 : cbb2)->setCurrentIndex(index);
    (recording ? btnInDev : btnOutDev)->setText(list.buttonText());
    (recording ? btnInDev : btnOutDev)->setAccessibleDescription(list.buttonText());
    return true;
}

} // namespace tarnelo::room
