#pragma once
// A PulseAudio server of the test's own, with real audio devices for the client:
//   "mouth": a pipe source that the test feeds, the default microphone;
//   "ears":  a null sink, the default speaker, whose monitor the test records with parec.
// start() points this process's PulseAudio clients (Qt Multimedia among them) at it,
// so it must run before anything in the process asks for audio devices.
//
// Both devices are set up to add no more delay than a sound card would: the pipe runs
// at 48 kHz stereo (a pipe source's latency is its 4 KB pipe buffer, which would be a
// quarter of a second at 8 kHz mono, and a recorder gets its sound in pieces that
// long), and the recorder stays on the speaker from the start (a null sink that
// nobody listens to with a short latency renders two seconds ahead, and a stream that
// joins then is heard that much later).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <memory>

namespace tarnelo::test {

class PulseAudioFixture {
public:
    PulseAudioFixture();
    ~PulseAudioFixture();
    PulseAudioFixture(const PulseAudioFixture &) = delete;
    PulseAudioFixture &operator=(const PulseAudioFixture &) = delete;

    // False (with the reason) when no PulseAudio server could be started here.
    bool start(QString *why);
    void stop();
    QString server() const; // "unix:/…/native"

    // A pactl command on this server (e.g. {"load-module", "module-null-sink", "sink_name=x"}).
    bool pactl(const QStringList &args, QString *output = nullptr) const;

    // Writes 8 kHz 16-bit mono samples into the microphone; false when the pipe takes
    // nothing now.
    bool feed(const QByteArray &pcm16);
    // What the speaker played from now on (parec on its monitor, 8 kHz 16-bit mono).
    bool startRecording();
    QByteArray takeRecorded();

private:
    QProcessEnvironment environment() const;

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_recorder;
    int m_fifo = -1;
    qint16 m_lastFed = 0; // for the interpolation up to the pipe's rate
    QByteArray m_recorded;
};

// The strongest frequency of 16-bit mono samples at `rate` between `lowHz` and `highHz`
// (Goertzel in 5 Hz steps), and the signal's RMS.
struct ToneMeasure {
    double frequency = 0;
    double rms = 0;
};
ToneMeasure measureTone(const QByteArray &pcm16, int rate, double lowHz = 100, double highHz = 2000);
// A sine burst pattern: `onMs` of tone, `offMs` of silence, repeated for `totalMs`.
QByteArray toneBursts(double hz, int rate, int totalMs, int onMs, int offMs, double amplitude = 12000);

} // namespace tarnelo::test
