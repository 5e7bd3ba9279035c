#pragma once
// The audio settings panel (`pnlAudio`): the recording and playback device menus and
// the hidden lists behind them. It keeps the chosen devices; the frame decides what a
// change does to a running stream.

#include <QFrame>

#include "roomrules.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QSlider;
class QToolButton;

namespace tarnelo::room {

class AudioDevicePanel : public QFrame {
    Q_OBJECT
public:
    explicit AudioDevicePanel(QWidget *parent = nullptr);

    // Fills both lists from device names; `language` picks the default entry's text. No
    // recording device at all leaves the recording list saying so, disabled.
    void fill(const QString &language, const QStringList &recording, const QStringList &playback);
    // Makes an entry the chosen one; false for an index outside the list or a list
    // without devices.
    bool select(DeviceDirection direction, int index);
    const DeviceList &inputs() const { return m_inputs; }
    // "Advanced Audio Settings": the panel unfolded (240 pixels high) or folded (99).
    static constexpr int kFoldedHeight = 99;
    static constexpr int kAdvancedHeight = 240;
    void setAdvanced(bool on);
    bool isAdvanced() const;
    const DeviceList &outputs() const { return m_outputs; }

    QString DevWaveIn = QStringLiteral("0"); // remembered entries, as stored in the settings
    QString DevWaveOu = QStringLiteral("0");

    QToolButton *btnInDev = nullptr;
    QToolButton *btnOutDev = nullptr;
    QComboBox *cbb1 = nullptr;
    QComboBox *cbb2 = nullptr;
    QSlider *tbVolume = nullptr;        // 0 … 50: the player's volume is twice the position
    QCheckBox *chkSpeech = nullptr;     // opt-in: noise suppression, gain and high-pass on the microphone
    QSlider *tbMicLevel = nullptr;      // 0 … 50: the microphone's level is twice the position (%)
    QCheckBox *CheckBox1 = nullptr;     // "Audio Boost": the boost below applies while ticked
    QSlider *tbBoost = nullptr;         // 100 … 8000 per mille of the room's sound (1000: as received)
    QToolButton *BtnADVAudio = nullptr; // folds and unfolds the advanced part
    QFrame *pnlAdvAudio = nullptr;      // the advanced part, shown unfolded

signals:
    // The user picked an entry of a menu or list.
    void entryPicked(tarnelo::room::DeviceDirection direction, int index);
    void volumeChosen(int percent);
    void speechProcessingChosen(bool on);
    void microphoneLevelChosen(int percent);
    // The boost in force: the slider's value while "Audio Boost" is ticked, else 1000.
    void boostChosen(int permille);

private:
    void chooseBoost();

    qreal m_scale = 1; // the design's heights grown with a larger desktop font
    void fillMenu(QToolButton *button, const DeviceList &list, DeviceDirection direction);

    DeviceList m_inputs;
    DeviceList m_outputs;
};

} // namespace tarnelo::room
