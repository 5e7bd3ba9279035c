/*
 * Builds the shared helpers of AudioDevices on its virtual inputs and outputs. A subclass such as
 * WithoutInputDevices changes hasInput and inputNames by overriding inputs alone.
 * SystemAudioDevices asks QMediaDevices on every call.
 */
#include "audiodevices.h"

#include <QMediaDevices>

namespace tarnelo::media {

namespace {
QStringList namesOf(const QList<QAudioDevice> &devices)
{
    QStringList names;
    for (const QAudioDevice &d : devices)
        names << d.description();
    return names;
}
} // namespace

bool AudioDevices::hasInput() const
{
    return !inputs().isEmpty();
}

QStringList AudioDevices::inputNames() const
{
    return namesOf(inputs());
}

QStringList AudioDevices::outputNames() const
{
    return namesOf(outputs());
}

QList<QAudioDevice> SystemAudioDevices::inputs() const
{
    return QMediaDevices::audioInputs();
}

QList<QAudioDevice> SystemAudioDevices::outputs() const
{
    return QMediaDevices::audioOutputs();
}

QAudioDevice SystemAudioDevices::defaultInput() const
{
    return QMediaDevices::defaultAudioInput();
}

QAudioDevice SystemAudioDevices::defaultOutput() const
{
    return QMediaDevices::defaultAudioOutput();
}

std::shared_ptr<const AudioDevices> systemAudioDevices()
{
    // One SystemAudioDevices is made on the first call and shared by every caller after it.
    static const auto system = std::make_shared<const SystemAudioDevices>();
    return system;
}

} // namespace tarnelo::media
