#pragma once
// Which sound devices this machine has. The room window's device lists and the voice
// streams ask this one object instead of Qt Multimedia directly, so that a machine
// without a microphone looks the same to both, and a test can be such a machine.

#include <QAudioDevice>
#include <QList>
#include <QStringList>
#include <memory>

namespace tarnelo::media {

class AudioDevices {
public:
    virtual ~AudioDevices() = default;

    virtual QList<QAudioDevice> inputs() const = 0;
    virtual QList<QAudioDevice> outputs() const = 0;
    // The system's choice; a null device when there is none.
    virtual QAudioDevice defaultInput() const = 0;
    virtual QAudioDevice defaultOutput() const = 0;

    // Something to record from.
    bool hasInput() const;
    QStringList inputNames() const;
    QStringList outputNames() const;
};

// What Qt Multimedia reports (PulseAudio, ALSA, …), asked afresh on every call so that
// devices plugged in or out are seen at once.
class SystemAudioDevices : public AudioDevices {
public:
    QList<QAudioDevice> inputs() const override;
    QList<QAudioDevice> outputs() const override;
    QAudioDevice defaultInput() const override;
    QAudioDevice defaultOutput() const override;
};

// The system's devices without any way to record: what a machine with speakers but no
// microphone reports.
class WithoutInputDevices : public SystemAudioDevices {
public:
    QList<QAudioDevice> inputs() const override { return {}; }
    QAudioDevice defaultInput() const override { return {}; }
};

std::shared_ptr<const AudioDevices> systemAudioDevices();

} // namespace tarnelo::media
