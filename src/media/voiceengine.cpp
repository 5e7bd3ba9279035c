#include "voiceengine.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTcpSocket>
#include <cstring>

namespace tarnelo::media {

namespace {
constexpr int kFirstRetryMs = 250;
constexpr int kLongestRetryMs = 8000;
// What the device holds ahead of the speaker. Sound comes in 100 ms frames and waits
// for the device in the received audio; the player tops the device up to this every
// few milliseconds and at once when sound arrives, so each millisecond of it is a
// millisecond of delay and it only has to cover the player thread's pauses. A device
// that plays nothing of what it was given soon after its start is opened again with
// the longer buffer.
constexpr int kPlayerBufferMs = 15;
constexpr int kPlayerFallbackBufferMs = 80;
constexpr int kPlayerTickMs = 5;
constexpr int kPlayerSilenceFloorMs = 2 * kPlayerTickMs; // queued sound below which silence goes in
constexpr int kPlayerCheckMs = 300;
// The recorder's device hands over its sound in pieces of this length; the audio layer
// announces new sound only every 20 ms, so it is also taken every few milliseconds: the
// last piece of a 100 ms frame goes out as soon as it is recorded, not up to 20 ms later.
constexpr int kRecorderDeviceMs = 10;
constexpr int kCapturePollMs = 5;
constexpr int kDevicePollMs = 2000;
// Frames come every 100 ms and the player empties the received audio as it plays, so
// just before a frame arrives little should wait. A frame that came late (a busy
// network or program) was played late, and every frame after it would wait that much
// in the received audio; when more than a small cushion has waited before each arrival
// for a while, the excess is skipped so that the delay comes back. (Without any
// cushion, frames that come a few milliseconds late leave gaps of silence.)
constexpr int kBacklogWindowMs = 500;
constexpr qsizetype kBacklogBytes = 320;     // 20 ms that never drained
constexpr qsizetype kBacklogKeepBytes = 160; // of which 10 ms stay as a cushion

SampleKind kindOf(const QAudioFormat &format)
{
    switch (format.sampleFormat()) {
    case QAudioFormat::Int32:
        return SampleKind::Int32;
    case QAudioFormat::Float:
        return SampleKind::Float;
    default:
        return SampleKind::Int16;
    }
}

// The wire format when the device takes it, else the device's own format with samples
// the streams can convert.
QAudioFormat formatFor(const QAudioDevice &device)
{
    QAudioFormat wire;
    wire.setSampleRate(kWireRate);
    wire.setChannelCount(1);
    wire.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || device.isFormatSupported(wire))
        return wire;
    QAudioFormat format = device.preferredFormat();
    if (format.sampleFormat() == QAudioFormat::UInt8 || format.sampleFormat() == QAudioFormat::Unknown)
        format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

QList<QByteArray> idsOf(const QList<QAudioDevice> &devices)
{
    QList<QByteArray> ids;
    for (const QAudioDevice &d : devices)
        ids << d.id();
    return ids;
}

QAudioDevice deviceAt(const QList<QAudioDevice> &devices, int number, const QAudioDevice &fallback)
{
    return number >= 0 && number < devices.size() ? devices.at(number) : fallback;
}
} // namespace

// Plays the received audio. The device is written to directly (no pulling in fixed
// periods on a timer of the audio layer's own): whatever sound waits goes in as soon as
// it arrives and there is room; with nothing waiting, silence keeps the device running,
// so that new speech is heard behind at most the device's short buffer.
class PlayerWorker : public QObject {
public:
    explicit PlayerWorker(ReceivedAudio &received) : m_received(received)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(kPlayerTickMs);
        connect(&m_tick, &QTimer::timeout, this, &PlayerWorker::pump);
    }
    ~PlayerWorker() override { stop(); }

    void start(const QAudioDevice &device, float volume, const VoiceEngine::StageProbe &probe,
               int bufferMs = kPlayerBufferMs)
    {
        stop();
        m_format = formatFor(device);
        m_resampler = std::make_unique<Resampler>(kWireRate, m_format.sampleRate());
        m_deviceBytesPerWireByte = double(m_format.bytesForDuration(1000000)) / ReceivedAudio::kBytesPerSecond;
        m_probe = probe;
        m_pending.clear();
        m_sink = new QAudioSink(device, m_format, this);
        m_sink->setBufferSize(m_format.bytesForDuration(bufferMs * 1000));
        m_sink->setVolume(volume);
        m_io = m_sink->start();
        if (!m_io) {
            stop();
            return;
        }
        pump();
        m_tick.start();
        const int started = ++m_starts;
        if (bufferMs < kPlayerFallbackBufferMs) {
            QTimer::singleShot(kPlayerCheckMs, this, [this, started, device, probe] {
                // (Not on a device that went away meanwhile: the engine picks another one.)
                if (started == m_starts && m_sink && m_sink->processedUSecs() == 0 &&
                    QMediaDevices::audioOutputs().contains(device))
                    start(device, float(m_sink->volume()), probe, kPlayerFallbackBufferMs);
            });
        }
    }

    void stop()
    {
        m_tick.stop();
        if (m_sink) {
            m_sink->stop();
            delete m_sink;
            m_sink = nullptr;
        }
        m_io = nullptr;
        m_pending.clear();
    }
    void setVolume(float volume)
    {
        if (m_sink)
            m_sink->setVolume(volume);
    }
    void setBoost(double factor) { m_boost = factor; }

    // Tops the device up: received sound first, else silence.
    void pump()
    {
        if (!m_sink || !m_io)
            return;
        const qint64 frame = m_format.bytesPerFrame();
        qint64 room = m_sink->bytesFree() / frame * frame;
        while (room > 0) {
            if (m_pending.size() < room) {
                const QByteArray chunk =
                    m_received.take(qsizetype(double(room - m_pending.size()) / m_deviceBytesPerWireByte) + 2);
                if (m_probe && !chunk.isEmpty())
                    m_probe(VoiceEngine::Stage::Played, chunk);
                if (!chunk.isEmpty()) {
                    QByteArray mono = m_resampler->process(chunk);
                    scale16(mono, m_boost);
                    m_pending += fromMono16(mono, kindOf(m_format), m_format.channelCount());
                }
            }
            const qint64 n = std::min<qint64>(room, m_pending.size()) / frame * frame;
            if (n <= 0)
                break;
            const qint64 written = m_io->write(m_pending.constData(), n);
            if (written <= 0)
                return;
            m_pending.remove(0, written);
            room -= written;
        }
        if (room > 0 && m_pending.isEmpty()) {
            // Nothing to play: silence, but only as much as keeps the device from running
            // dry before the next top-up. Sound still queued in the device plays on, and
            // sound that arrives a moment late waits behind little or no silence.
            const qint64 queued = m_sink->bufferSize() - m_sink->bytesFree();
            const qint64 floor = m_format.bytesForDuration(kPlayerSilenceFloorMs * 1000) / frame * frame;
            const qint64 silence = std::min(room, floor - queued) / frame * frame;
            if (silence <= 0)
                return;
            const qint64 written = m_io->write(QByteArray(silence, '\0'));
            if (m_probe && written > 0)
                m_probe(VoiceEngine::Stage::Silence,
                        QByteArray(qsizetype(double(written) / m_deviceBytesPerWireByte) / 2 * 2, '\0'));
        }
    }

private:
    ReceivedAudio &m_received;
    QAudioFormat m_format;
    std::unique_ptr<Resampler> m_resampler;
    double m_deviceBytesPerWireByte = 1;
    double m_boost = 1.0; // the engine's playback boost, as a factor
    QByteArray m_pending; // converted for the device, not yet taken by it
    VoiceEngine::StageProbe m_probe;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    QTimer m_tick{this}; // a child, so that it moves to the player's thread with it
    int m_starts = 0;
};

std::optional<quint16> voicePort(const QString &room)
{
    bool ok = false;
    const qint64 number = room.toLongLong(&ok);
    if (!ok || number < 0 || number + 2500 > 65535)
        return std::nullopt;
    return quint16(number + 2500);
}

VoiceEngine::VoiceEngine(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        if (!m_on)
            return;
        if (m_direction == Direction::Send)
            openSend();
        else if (m_direction == Direction::Receive)
            openReceive();
    });
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &VoiceEngine::inputsChanged);
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &VoiceEngine::outputsChanged);
    m_knownInputs = idsOf(m_catalog->inputs());
    m_knownOutputs = idsOf(m_catalog->outputs());
    m_devicePoll.setInterval(kDevicePollMs);
    m_capturePoll.setInterval(kCapturePollMs);
    m_capturePoll.setTimerType(Qt::PreciseTimer);
    connect(&m_capturePoll, &QTimer::timeout, this, &VoiceEngine::captured);
    connect(&m_devicePoll, &QTimer::timeout, this, [this] {
        if (idsOf(m_catalog->inputs()) != m_knownInputs)
            inputsChanged();
        if (idsOf(m_catalog->outputs()) != m_knownOutputs)
            outputsChanged();
    });
    m_devicePoll.start();
}

VoiceEngine::~VoiceEngine()
{
    m_on = false;
    AudioTrue(false);
    if (m_player) {
        m_playerThread.quit();
        m_playerThread.wait();
        delete m_player;
    }
}

void VoiceEngine::setEndpoint(const QString &host, const QString &room)
{
    m_host = host;
    m_port = voicePort(room);
}

void VoiceEngine::setDirection(Direction direction)
{
    m_direction = direction;
}

void VoiceEngine::setSwitch(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    if (on)
        act_cln_start();
    else
        act_cln_stop();
}

bool VoiceEngine::isSendConnected() const
{
    return m_send && m_send->state() == QAbstractSocket::ConnectedState;
}

bool VoiceEngine::isReceiveConnected() const
{
    return m_receive && m_receive->state() == QAbstractSocket::ConnectedState;
}

void VoiceEngine::setDevices(std::shared_ptr<const AudioDevices> devices)
{
    m_catalog = devices ? std::move(devices) : systemAudioDevices();
    m_knownInputs = idsOf(m_catalog->inputs());
    m_knownOutputs = idsOf(m_catalog->outputs());
    if (m_source)
        startRecorder();
    if (m_playing)
        startPlayer();
    emit devicesChanged();
}

void VoiceEngine::setMicrophoneLevel(int percent)
{
    m_micLevel = qBound(0, percent, 100);
}

void VoiceEngine::setPlaybackBoost(int permille)
{
    m_boost = qBound(100, permille, 8000);
    if (m_player) {
        const double factor = m_boost / 1000.0;
        QMetaObject::invokeMethod(m_player, [this, factor] { m_player->setBoost(factor); });
    }
}

void VoiceEngine::setVolume(int percent)
{
    m_volume = float(qBound(0, percent, 100)) / 100.0f;
    if (m_player) {
        const float volume = m_volume;
        QMetaObject::invokeMethod(m_player, [this, volume] { m_player->setVolume(volume); });
    }
}

// ---- Switch ----------------------------------------------------------------------

void VoiceEngine::AudioTrue(bool on)
{
    if (on) {
        if (!m_send) {
            m_send = new QTcpSocket(this);
            // (Socket options take effect only on a connected socket: Qt drops them before.)
            connect(m_send, &QTcpSocket::connected, this, [this] {
                m_send->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                m_retryMs = 0;
                startRecorder();
                emit sendConnected();
            });
            connect(m_send, &QTcpSocket::disconnected, this, [this] {
                stopRecorder();
                scheduleRetry();
            });
            // Errors show nothing; a failed connect is tried again after a pause.
            connect(m_send, &QTcpSocket::errorOccurred, this, [this] {
                if (m_send && m_send->state() != QAbstractSocket::ConnectedState)
                    scheduleRetry();
            });
        }
        if (!m_receive) {
            m_receive = new QTcpSocket(this);
            connect(m_receive, &QTcpSocket::connected, this, [this] {
                m_receive->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                m_retryMs = 0;
                startPlayer();
                emit receiveConnected();
            });
            connect(m_receive, &QTcpSocket::readyRead, this, &VoiceEngine::receivedBytes);
            connect(m_receive, &QTcpSocket::disconnected, this, [this] {
                stopPlayer();
                scheduleRetry();
            });
            connect(m_receive, &QTcpSocket::errorOccurred, this, [this] {
                if (m_receive && m_receive->state() != QAbstractSocket::ConnectedState)
                    scheduleRetry();
            });
        }
        return;
    }
    m_retry.stop();
    for (QPointer<QTcpSocket> *socket : {&m_send, &m_receive}) {
        if (!*socket)
            continue;
        (*socket)->disconnect(this);
        (*socket)->abort();
        (*socket)->deleteLater();
        *socket = nullptr;
    }
    stopRecorder();
    stopPlayer();
}

void VoiceEngine::act_cln_start()
{
    m_retryMs = 0;
    if (m_direction == Direction::Send) {
        AudioTrue(true);
        openSend();
    } else if (m_direction == Direction::Receive) {
        AudioTrue(true);
        if (m_speakerMuted && m_speakerMuted()) {
            setSwitch(false);
            return;
        }
        openReceive();
    }
}

void VoiceEngine::act_cln_stop()
{
    AudioTrue(false);
    emit levelChanged(0);
}

void VoiceEngine::openSend()
{
    if (!m_send || !m_port || m_send->state() != QAbstractSocket::UnconnectedState)
        return;
    m_send->connectToHost(m_host, *m_port);
}

void VoiceEngine::openReceive()
{
    if (!m_receive || !m_port || m_receive->state() != QAbstractSocket::UnconnectedState)
        return;
    m_receive->connectToHost(m_host, *m_port);
}

void VoiceEngine::scheduleRetry()
{
    // A service that is not there is asked again after a pause that doubles each time,
    // never in a tight loop.
    if (!m_on || m_retry.isActive() || m_direction == Direction::None)
        return;
    m_retryMs = m_retryMs == 0 ? kFirstRetryMs : qMin(m_retryMs * 2, kLongestRetryMs);
    m_retry.start(m_retryMs);
}

// ---- Recorder --------------------------------------------------------------------

QAudioDevice VoiceEngine::inputDevice() const
{
    return deviceAt(m_catalog->inputs(), m_inputNumber, m_catalog->defaultInput());
}

QAudioDevice VoiceEngine::outputDevice() const
{
    return deviceAt(m_catalog->outputs(), m_outputNumber, m_catalog->defaultOutput());
}

void VoiceEngine::setInputDevice(int number)
{
    m_inputNumber = number;
    if (m_source) {
        stopRecorder();
        startRecorder();
    }
}

void VoiceEngine::setOutputDevice(int number)
{
    m_outputNumber = number;
    if (m_playing)
        startPlayer();
}

void VoiceEngine::startRecorder()
{
    stopRecorder();
    m_sourceDevice = inputDevice();
    if (m_sourceDevice.isNull())
        return;
    m_sourceFormat = formatFor(m_sourceDevice);
    m_captureResampler = std::make_unique<Resampler>(m_sourceFormat.sampleRate(), kWireRate);
    m_micFrames.reset();
    m_source = new QAudioSource(m_sourceDevice, m_sourceFormat, this);
    // The device hands over what it recorded in short pieces, taken as they come; the
    // wire still gets whole 100 ms buffers, but none waits in the device on top of that.
    m_source->setBufferSize(m_sourceFormat.bytesForDuration(kRecorderDeviceMs * 1000));
    m_sourceIo = m_source->start();
    if (!m_sourceIo) {
        stopRecorder();
        return;
    }
    connect(m_sourceIo, &QIODevice::readyRead, this, &VoiceEngine::captured);
    m_capturePoll.start();
}

void VoiceEngine::stopRecorder()
{
    m_capturePoll.stop();
    if (!m_source)
        return;
    m_source->disconnect(this);
    if (m_sourceIo)
        m_sourceIo->disconnect(this);
    m_source->stop();
    delete m_source;
    m_source = nullptr;
    m_sourceIo = nullptr;
}

void VoiceEngine::captured()
{
    if (!m_sourceIo)
        return;
    const QByteArray raw = m_sourceIo->readAll();
    if (raw.isEmpty())
        return;
    const int channels = m_sourceFormat.channelCount();
    QByteArray mono = (m_sourceFormat.sampleFormat() == QAudioFormat::Int16 && channels == 1)
                          ? raw
                          : toMono16(raw, kindOf(m_sourceFormat), channels);
    QByteArray wire = m_captureResampler->process(mono);
    if (m_probe)
        m_probe(Stage::Recorded, wire);
    // The user's microphone level, after the probe: what was recorded stays on record.
    scale16(wire, m_micLevel / 100.0);
    for (const QByteArray &frame : m_micFrames.take(wire)) {
        emit levelChanged(levelOf(frame));
        if (isSendConnected()) {
            m_send->write(frame);
            m_send->flush(); // now, not at the event loop's next turn
            m_sentBytes += frame.size();
            if (m_probe)
                m_probe(Stage::Sent, frame);
        }
    }
}

// ---- Player ----------------------------------------------------------------------

void VoiceEngine::startPlayer()
{
    stopPlayer();
    // What waited from before is stale speech: playback starts with what comes now.
    m_received.clear();
    m_sinkDevice = outputDevice();
    if (m_sinkDevice.isNull())
        return;
    if (!m_player) {
        m_player = new PlayerWorker(m_received);
        m_player->moveToThread(&m_playerThread);
        m_playerThread.setObjectName(QStringLiteral("voice player"));
        m_playerThread.start(QThread::TimeCriticalPriority);
    }
    const QAudioDevice device = m_sinkDevice;
    const float volume = m_volume;
    const double boost = m_boost / 1000.0;
    QMetaObject::invokeMethod(
        m_player,
        [this, device, volume, boost] {
            m_player->setBoost(boost);
            m_player->start(device, volume, m_probe);
        },
        Qt::BlockingQueuedConnection);
    m_playing = true;
}

void VoiceEngine::stopPlayer()
{
    if (!m_playing)
        return;
    m_playing = false;
    QMetaObject::invokeMethod(
        m_player, [this] { m_player->stop(); }, Qt::BlockingQueuedConnection);
}

void VoiceEngine::receivedBytes()
{
    if (!m_receive)
        return;
    const qsizetype waiting = m_received.size();
    const QByteArray bytes = m_receive->readAll();
    if (m_probe)
        m_probe(Stage::Received, bytes);
    m_received.append(bytes);
    if (m_player && m_playing)
        QMetaObject::invokeMethod(m_player, [player = m_player] { player->pump(); });
    // A backlog that stays (after a stall of the network or of this program) is skipped
    // rather than played late, so the room is heard live again within a moment. Sound
    // that comes in bursts empties the buffer between them and is left alone.
    if (!m_backlogClock.isValid() || waiting < m_leastWaiting)
        m_leastWaiting = waiting;
    if (!m_backlogClock.isValid())
        m_backlogClock.start();
    if (m_backlogClock.elapsed() >= kBacklogWindowMs) {
        if (m_leastWaiting > kBacklogBytes)
            m_received.trimTo(m_received.size() - m_leastWaiting + kBacklogKeepBytes);
        m_backlogClock.restart();
        m_leastWaiting = m_received.size();
    }
}

// ---- Hot-plugging ----------------------------------------------------------------

void VoiceEngine::inputsChanged()
{
    const QList<QByteArray> now = idsOf(m_catalog->inputs());
    if (now == m_knownInputs)
        return;
    m_knownInputs = now;
    emit devicesChanged();
    if (!m_source)
        return;
    const QList<QAudioDevice> inputs = m_catalog->inputs();
    if (!inputs.contains(m_sourceDevice)) {
        // The chosen microphone went away: the default one takes over, the conversation
        // goes on.
        m_inputNumber = -1;
        startRecorder();
    }
}

void VoiceEngine::outputsChanged()
{
    const QList<QByteArray> now = idsOf(m_catalog->outputs());
    if (now == m_knownOutputs)
        return;
    m_knownOutputs = now;
    emit devicesChanged();
    if (!m_playing)
        return;
    const QList<QAudioDevice> outputs = m_catalog->outputs();
    if (!outputs.contains(m_sinkDevice)) {
        m_outputNumber = -1;
        startPlayer();
    }
}

} // namespace tarnelo::media
