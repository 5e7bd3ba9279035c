#pragma once
// The voice streams of a room: the voice switch and direction, the send connection fed
// by the microphone and the receive connection that feeds the speakers. Both are raw
// 8 kHz 16-bit mono PCM over TCP to the chat host on port room number + 2500.
//
// Devices come from Qt Multimedia. A device that cannot record or play the wire format
// is opened at a format it offers and the samples are resampled. The device lists
// follow hot-plugging; when the chosen device goes away the stream goes on with the
// system's default device.

#include <QAudioDevice>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "audiodevices.h"
#include "receivedaudio.h"
#include "voicedsp.h"

class QAudioSink;
class QAudioSource;
class QIODevice;
class QMediaDevices;
class QTcpSocket;

namespace tarnelo::media {

class PlayerWorker;

// Room number + 2500; none for a room whose voice port would not be a port.
std::optional<quint16> voicePort(const QString &room);

class VoiceEngine : public QObject {
    Q_OBJECT
public:
    enum class Direction { None, Send, Receive }; // `sen`, `red`, or neither

    explicit VoiceEngine(QObject *parent = nullptr);
    // Where the devices come from; the system's unless a test says otherwise. Taking
    // another source restarts a running recorder or player on its devices.
    void setDevices(std::shared_ptr<const AudioDevices> devices);
    const AudioDevices &devices() const { return *m_catalog; }
    ~VoiceEngine() override;

    void setEndpoint(const QString &host, const QString &room);

    // The voice direction: selecting one clears the other.
    void setDirection(Direction direction);
    Direction direction() const { return m_direction; }
    // The voice switch `SrtStp`: on runs `act_cln_start`, off `act_cln_stop`; setting the
    // value it has runs nothing.
    void setSwitch(bool on);
    bool isOn() const { return m_on; }

    // Devices by number: -1 the system's default, else the index in the system's list.
    void setInputDevice(int number);
    void setOutputDevice(int number);
    QStringList inputNames() const { return m_catalog->inputNames(); }
    QStringList outputNames() const { return m_catalog->outputNames(); }

    // Noise suppression, automatic gain and a high-pass filter on the microphone; off
    // unless the user asks for it, so that the room hears what was recorded.
    void setSpeechProcessing(bool on) { m_micFrames.setProcessing(on); }
    bool speechProcessing() const { return m_micFrames.processing(); }
    void setVolume(int percent); // the player's volume, 0 … 100
    // The microphone's level, 0 … 100 % of what it records (100: as recorded).
    void setMicrophoneLevel(int percent);
    int microphoneLevel() const { return m_micLevel; }
    // What the room says, made louder or quieter before it plays: per mille, 100 … 8000
    // (1000: as received). Loud speech clips.
    void setPlaybackBoost(int permille);
    int playbackBoost() const { return m_boost; }

    // While the speakers are muted a receive start switches the voice off again.
    void setSpeakerMutedSource(std::function<bool()> muted) { m_speakerMuted = std::move(muted); }

    bool isSendConnected() const;
    bool isReceiveConnected() const;
    bool isRecording() const { return m_source != nullptr; }
    bool isPlaying() const { return m_playing; }
    ReceivedAudio &received() { return m_received; }
    qint64 sentBytes() const { return m_sentBytes; }

    // Where the samples of the voice path pass, for measuring its delay: what the
    // microphone handed over, each frame as it was sent, what the receive connection
    // read, what the player gave the device and the silence it gave in place of sound
    // that had not come (the last two on the player's thread). Set it before the
    // streams start.
    enum class Stage { Recorded, Sent, Received, Played, Silence };
    using StageProbe = std::function<void(Stage, const QByteArray &)>;
    void setStageProbe(StageProbe probe) { m_probe = std::move(probe); }
    int retryPauseMs() const { return m_retryMs; }

signals:
    void levelChanged(int level); // 0 … 100, of every 100 ms as it is sent
    void devicesChanged();        // a device came or went
    void sendConnected();
    void receiveConnected();

private:
    void AudioTrue(bool on);
    void act_cln_start();
    void act_cln_stop();
    void openSend();
    void openReceive();
    void scheduleRetry();
    void startRecorder();
    void stopRecorder();
    void startPlayer();
    void stopPlayer();
    void captured();
    void receivedBytes();
    void inputsChanged();
    void outputsChanged();
    QAudioDevice inputDevice() const;
    QAudioDevice outputDevice() const;

    QString m_host;
    std::optional<quint16> m_port;
    Direction m_direction = Direction::None;
    bool m_on = false;
    int m_inputNumber = -1, m_outputNumber = -1;
    float m_volume = 1.0f;
    int m_micLevel = 100;
    int m_boost = 1000;
    std::function<bool()> m_speakerMuted;
    StageProbe m_probe;

    QPointer<QTcpSocket> m_send;    // `CSend`
    QPointer<QTcpSocket> m_receive; // `CRead`
    QTimer m_retry;
    int m_retryMs = 0;

    std::shared_ptr<const AudioDevices> m_catalog = systemAudioDevices();
    QMediaDevices *m_devices = nullptr;
    // Not every audio backend reports devices that come and go: the lists are compared
    // every few seconds as well.
    QTimer m_devicePoll;
    QTimer m_capturePoll; // takes recorded sound between the audio layer's announcements
    QList<QByteArray> m_knownInputs, m_knownOutputs;
    QAudioSource *m_source = nullptr;
    QIODevice *m_sourceIo = nullptr;
    QAudioDevice m_sourceDevice;
    QAudioFormat m_sourceFormat;
    std::unique_ptr<Resampler> m_captureResampler;
    MicFrames m_micFrames;
    qint64 m_sentBytes = 0;

    // The player runs on a thread of its own, so that a busy window never starves the
    // device; it pulls from the received audio, which has its own lock.
    QThread m_playerThread;
    PlayerWorker *m_player = nullptr;
    bool m_playing = false;
    QAudioDevice m_sinkDevice;
    ReceivedAudio m_received;
    QElapsedTimer m_backlogClock;
    qsizetype m_leastWaiting = 0; // the least audio waiting in the current window
};

} // namespace tarnelo::media
