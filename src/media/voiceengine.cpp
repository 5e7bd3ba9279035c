#include "voiceengine.h"

#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTcpSocket>

namespace tarnelo::media {

namespace {
constexpr int kFirstRetryMs = 250;
constexpr int kLongestRetryMs = 8000;
constexpr int kFeedMs = 10;
constexpr int kPlayerBufferMs = 60;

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

QAudioDevice deviceAt(const QList<QAudioDevice> &devices, int number, const QAudioDevice &fallback)
{
    return number >= 0 && number < devices.size() ? devices.at(number) : fallback;
}
} // namespace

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
    m_feed.setInterval(kFeedMs);
    connect(&m_feed, &QTimer::timeout, this, &VoiceEngine::feedPlayer);
    m_devices = new QMediaDevices(this);
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &VoiceEngine::inputsChanged);
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &VoiceEngine::outputsChanged);
}

VoiceEngine::~VoiceEngine()
{
    m_on = false;
    AudioTrue(false);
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

QStringList VoiceEngine::inputNames()
{
    QStringList names;
    for (const QAudioDevice &d : QMediaDevices::audioInputs())
        names << d.description();
    return names;
}

QStringList VoiceEngine::outputNames()
{
    QStringList names;
    for (const QAudioDevice &d : QMediaDevices::audioOutputs())
        names << d.description();
    return names;
}

void VoiceEngine::setVolume(int percent)
{
    m_volume = float(qBound(0, percent, 100)) / 100.0f;
    if (m_sink)
        m_sink->setVolume(m_volume);
}

// ---- Switch ----------------------------------------------------------------------

void VoiceEngine::AudioTrue(bool on)
{
    if (on) {
        if (!m_send) {
            m_send = new QTcpSocket(this);
            m_send->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(m_send, &QTcpSocket::connected, this, [this] {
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
            m_receive->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            connect(m_receive, &QTcpSocket::connected, this, [this] {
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
    return deviceAt(QMediaDevices::audioInputs(), m_inputNumber, QMediaDevices::defaultAudioInput());
}

QAudioDevice VoiceEngine::outputDevice() const
{
    return deviceAt(QMediaDevices::audioOutputs(), m_outputNumber, QMediaDevices::defaultAudioOutput());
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
    if (m_sink) {
        stopPlayer();
        startPlayer();
    }
}

void VoiceEngine::startRecorder()
{
    stopRecorder();
    m_sourceDevice = inputDevice();
    if (m_sourceDevice.isNull())
        return;
    m_sourceFormat = formatFor(m_sourceDevice);
    m_captureResampler = std::make_unique<Resampler>(m_sourceFormat.sampleRate(), kWireRate);
    m_processor = std::make_unique<SpeechProcessor>();
    m_pendingCapture.clear();
    m_source = new QAudioSource(m_sourceDevice, m_sourceFormat, this);
    m_source->setBufferSize(m_sourceFormat.bytesForDuration(100000));
    m_sourceIo = m_source->start();
    if (!m_sourceIo) {
        stopRecorder();
        return;
    }
    connect(m_sourceIo, &QIODevice::readyRead, this, &VoiceEngine::captured);
}

void VoiceEngine::stopRecorder()
{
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
    const int channels = m_sourceFormat.channelCount();
    QByteArray mono = (m_sourceFormat.sampleFormat() == QAudioFormat::Int16 && channels == 1)
                          ? raw
                          : toMono16(raw, kindOf(m_sourceFormat), channels);
    m_pendingCapture += m_captureResampler->process(mono);
    while (m_pendingCapture.size() >= kWireFrameBytes) {
        QByteArray frame = m_pendingCapture.left(kWireFrameBytes);
        m_pendingCapture.remove(0, kWireFrameBytes);
        if (m_processing)
            m_processor->process(frame);
        emit levelChanged(levelOf(frame));
        if (isSendConnected()) {
            m_send->write(frame);
            m_sentBytes += frame.size();
        }
    }
}

// ---- Player ----------------------------------------------------------------------

void VoiceEngine::startPlayer()
{
    stopPlayer();
    // What waited from before is stale speech: playback starts with what comes now.
    m_received.clear();
    m_pendingPlay.clear();
    m_sinkDevice = outputDevice();
    if (m_sinkDevice.isNull())
        return;
    m_sinkFormat = formatFor(m_sinkDevice);
    m_playResampler = std::make_unique<Resampler>(kWireRate, m_sinkFormat.sampleRate());
    m_sink = new QAudioSink(m_sinkDevice, m_sinkFormat, this);
    m_sink->setBufferSize(m_sinkFormat.bytesForDuration(kPlayerBufferMs * 1000));
    m_sink->setVolume(m_volume);
    m_sinkIo = m_sink->start();
    if (!m_sinkIo) {
        stopPlayer();
        return;
    }
    m_feed.start();
}

void VoiceEngine::stopPlayer()
{
    m_feed.stop();
    if (!m_sink)
        return;
    m_sink->disconnect(this);
    m_sink->stop();
    delete m_sink;
    m_sink = nullptr;
    m_sinkIo = nullptr;
}

void VoiceEngine::receivedBytes()
{
    if (!m_receive)
        return;
    m_received.append(m_receive->readAll());
    feedPlayer();
}

void VoiceEngine::feedPlayer()
{
    if (!m_sink || !m_sinkIo)
        return;
    const qsizetype free = m_sink->bytesFree();
    if (free <= 0)
        return;
    if (m_pendingPlay.size() < free) {
        // Device bytes per wire byte, to take no more than the device can queue.
        const double ratio = double(m_sinkFormat.bytesForDuration(1000000)) / ReceivedAudio::kBytesPerSecond;
        const qsizetype wanted = qsizetype(double(free - m_pendingPlay.size()) / ratio);
        const QByteArray chunk = m_received.take(wanted);
        if (!chunk.isEmpty()) {
            const QByteArray resampled = m_playResampler->process(chunk);
            m_pendingPlay += fromMono16(resampled, kindOf(m_sinkFormat), m_sinkFormat.channelCount());
        }
    }
    if (m_pendingPlay.isEmpty())
        return;
    const qsizetype frame = m_sinkFormat.bytesPerFrame();
    const qsizetype n = qMin(free, m_pendingPlay.size()) / frame * frame;
    if (n <= 0)
        return;
    const qint64 written = m_sinkIo->write(m_pendingPlay.constData(), n);
    if (written > 0)
        m_pendingPlay.remove(0, written);
}

// ---- Hot-plugging ----------------------------------------------------------------

void VoiceEngine::inputsChanged()
{
    emit devicesChanged();
    if (!m_source)
        return;
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (!inputs.contains(m_sourceDevice)) {
        // The chosen microphone went away: the default one takes over, the conversation
        // goes on.
        m_inputNumber = -1;
        startRecorder();
    }
}

void VoiceEngine::outputsChanged()
{
    emit devicesChanged();
    if (!m_sink)
        return;
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (!outputs.contains(m_sinkDevice)) {
        m_outputNumber = -1;
        startPlayer();
    }
}

} // namespace tarnelo::media
