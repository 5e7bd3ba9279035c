#include "audiodevicepanel.h"

#include "roomwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarnelo::room {

AudioDevicePanel::AudioDevicePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlAudio"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 4, 4, 4);
    auto *inLabel = named(new QLabel(QStringLiteral("Recording device"), this), "Label5");
    btnInDev = named(new QToolButton(this), "btnInDev");
    auto *outLabel = named(new QLabel(QStringLiteral("Playback device"), this), "Label6");
    btnOutDev = named(new QToolButton(this), "btnOutDev");
    for (QToolButton *button : {btnInDev, btnOutDev}) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMenu(new QMenu(button));
    }
    btnInDev->setIcon(toolbarIcon(26));
    btnOutDev->setIcon(toolbarIcon(27));
    rows->addWidget(inLabel);
    rows->addWidget(btnInDev);
    rows->addWidget(outLabel);
    rows->addWidget(btnOutDev);
    tbVolume = named(new QSlider(Qt::Horizontal, this), "tbVolume");
    tbVolume->setRange(0, 50);
    tbVolume->setValue(50);
    connect(tbVolume, &QSlider::valueChanged, this, [this](int position) { emit volumeChosen(position * 2); });
    rows->addWidget(tbVolume);
    chkSpeech = named(new QCheckBox(QStringLiteral("Speech processing (noise suppression)"), this), "chkSpeech");
    chkSpeech->setChecked(false); // the room hears the microphone as it is unless asked otherwise
    connect(chkSpeech, &QCheckBox::toggled, this, &AudioDevicePanel::speechProcessingChosen);
    rows->addWidget(chkSpeech);
    cbb1 = named(new QComboBox(this), "cbb1");
    cbb2 = named(new QComboBox(this), "cbb2");
    cbb1->hide();
    cbb2->hide();
    connect(cbb1, &QComboBox::activated, this,
            [this](int index) { emit entryPicked(DeviceDirection::Recording, index); });
    connect(cbb2, &QComboBox::activated, this,
            [this](int index) { emit entryPicked(DeviceDirection::Playback, index); });
}

void AudioDevicePanel::fill(const QString &language, const QStringList &recording, const QStringList &playback)
{
    m_inputs = deviceList(DeviceDirection::Recording, language, recording, DevWaveIn);
    m_outputs = deviceList(DeviceDirection::Playback, language, playback, DevWaveOu);
    cbb1->clear();
    cbb1->addItems(m_inputs.entries);
    cbb1->setCurrentIndex(m_inputs.selected);
    cbb2->clear();
    cbb2->addItems(m_outputs.entries);
    cbb2->setCurrentIndex(m_outputs.selected);
    fillMenu(btnInDev, m_inputs, DeviceDirection::Recording);
    fillMenu(btnOutDev, m_outputs, DeviceDirection::Playback);
}

void AudioDevicePanel::fillMenu(QToolButton *button, const DeviceList &list, DeviceDirection direction)
{
    QMenu *menu = button->menu();
    menu->clear();
    const QStringList entries = list.menuEntries();
    const QString prefix = direction == DeviceDirection::Recording ? QStringLiteral("InDev") : QStringLiteral("OutDev");
    for (int index = 0; index < entries.size(); ++index) {
        QAction *item = menu->addAction(entries[index]);
        item->setObjectName(prefix + QString::number(index));
        item->setToolTip(QString::number(index)); // the hint: the list index
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, direction, index] { emit entryPicked(direction, index); });
    }
    button->setText(list.buttonText());
}

bool AudioDevicePanel::select(DeviceDirection direction, int index)
{
    const bool recording = direction == DeviceDirection::Recording;
    DeviceList &list = recording ? m_inputs : m_outputs;
    if (index < 0 || index >= list.entries.size())
        return false;
    list.selected = index;
    (recording ? DevWaveIn : DevWaveOu) = QString::number(index);
    (recording ? cbb1 : cbb2)->setCurrentIndex(index);
    (recording ? btnInDev : btnOutDev)->setText(list.buttonText());
    return true;
}

} // namespace tarnelo::room
