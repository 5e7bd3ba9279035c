/*
 * Runs a PulseAudio server of the test's own, with a pipe source the test writes to and a null
 * sink whose monitor a parec process records, plus two helpers that make and measure tones.
 * start() launches the server with its three modules, waits until pactl answers, makes both
 * devices the defaults, opens the pipe for writing, points this process at the server and starts
 * the recorder before a suspend and resume of the sink. feed() raises 8 kHz mono to the pipe's
 * rate, and takeRecorded() drains what parec has printed. Every tool gets environment(), which
 * keeps its files in the fixture's temporary folder; stop() ends recorder, pipe and server in that
 * order.
 */
#include "pulsefixture.h"

#include "testenv.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tarnelo::test {

namespace {
// feed() divides this by 8000, so it must stay a whole multiple of it (here a factor of 6).
constexpr int kPipeRate = 48000;
} // namespace

PulseAudioFixture::PulseAudioFixture() = default;

PulseAudioFixture::~PulseAudioFixture()
{
    stop();
}

QString PulseAudioFixture::server() const
{
    // The native-protocol module loaded in start() makes this socket in the fixture's folder.
    return QStringLiteral("unix:") + m_dir.filePath(QStringLiteral("native"));
}

QProcessEnvironment PulseAudioFixture::environment() const
{
    // The server and its tools keep their cookie and runtime files in the fixture's
    // folder, not in the home of whoever runs the tests.
    const QString dir = m_dir.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), dir);
    // Tools reach the server through an explicit --server argument, not an inherited variable,
    // which start() also sets in this process.
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}

bool PulseAudioFixture::pactl(const QStringList &args, QString *output) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(QStringLiteral("pactl"), QStringList{QStringLiteral("--server=") + server()} + args);
    // A timeout or a crash counts as failure, and `output` is left untouched then; otherwise
    // stdout and stderr go into it together and exit code 0 means success.
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit)
        return false;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode() == 0;
}

bool PulseAudioFixture::start(QString *why)
{
    // Stores the reason when the caller wants one and returns false, so each check below is a
    // single return.
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        return fail(QStringLiteral("pulseaudio is not installed (scripts/setup installs it)"));
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString dir = m_dir.path();
    const QString fifo = m_dir.filePath(QStringLiteral("mouth.fifo"));
    m_server = std::make_unique<QProcess>();
    m_server->setProcessEnvironment(environment());
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // -n loads no default configuration, so only the three listed modules exist; the server stays
    // in the foreground for QProcess to own, never exits on idle, and accepts clients without a
    // cookie.
    m_server->start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix socket=%1/native auth-anonymous=1").arg(dir),
                     QStringLiteral("-L"), QStringLiteral("module-null-sink sink_name=ears"), QStringLiteral("-L"),
                     QStringLiteral("module-pipe-source source_name=mouth file=%1 format=s16le rate=%2 channels=2")
                         .arg(fifo)
                         .arg(kPipeRate)});
    if (!m_server->waitForStarted(5000))
        return fail(QStringLiteral("pulseaudio did not start: ") + m_server->errorString());
    // A running process does not yet mean a listening socket; only an answer to pactl info shows
    // the server is usable.
    const bool up =
        waitUntil([&] { return m_server->state() == QProcess::Running && pactl({QStringLiteral("info")}); }, 10000);
    if (!up)
        return fail(QStringLiteral("pulseaudio did not come up: ") + QString::fromUtf8(m_server->readAll()));
    if (!pactl({QStringLiteral("set-default-sink"), QStringLiteral("ears")}) ||
        !pactl({QStringLiteral("set-default-source"), QStringLiteral("mouth")}))
        return fail(QStringLiteral("pulseaudio has no test devices"));
    // Opening a FIFO for writing needs a reader, here the pipe source; O_NONBLOCK also makes
    // feed() get a short or failed write instead of waiting when the pipe is full.
    m_fifo = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
    if (m_fifo < 0)
        return fail(QStringLiteral("the microphone pipe cannot be opened"));
    qputenv("PULSE_SERVER", server().toLocal8Bit());
    // The program's own sound connection (Qt Multimedia) looks for a cookie, and makes
    // one in the user's home when there is none: here it is in the fixture's folder.
    qputenv("PULSE_COOKIE", m_dir.filePath(QStringLiteral("cookie")).toLocal8Bit());
    // The recorder listens with a short latency from now on; a suspend and resume drops
    // what the speaker rendered ahead before it came.
    if (!startRecording())
        return fail(QStringLiteral("parec did not start"));
    // parec shows up as a source output once it is attached to the monitor; the suspend below must
    // come after that.
    const bool listening = waitUntil(
        [&] {
            QString outputs;
            return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")},
                         &outputs) &&
                   !outputs.trimmed().isEmpty();
        },
        5000);
    // Suspend then resume, in this order and only once the recorder listens, so the sink restarts
    // with the recorder's short latency.
    if (!listening || !pactl({QStringLiteral("suspend-sink"), QStringLiteral("ears"), QStringLiteral("1")}) ||
        !pactl({QStringLiteral("suspend-sink"), QStringLiteral("ears"), QStringLiteral("0")}))
        return fail(QStringLiteral("the speaker's recorder did not come up"));
    return true;
}

void PulseAudioFixture::stop()
{
    // The recorder is killed outright, since its unread output is no longer wanted; the server
    // first gets terminate and only after 3 s a kill.
    if (m_recorder) {
        m_recorder->kill();
        m_recorder->waitForFinished(3000);
        m_recorder.reset();
    }
    if (m_fifo >= 0) {
        ::close(m_fifo);
        m_fifo = -1;
    }
    if (m_server) {
        m_server->terminate();
        if (!m_server->waitForFinished(3000)) {
            m_server->kill();
            m_server->waitForFinished(3000);
        }
        m_server.reset();
    }
}

bool PulseAudioFixture::feed(const QByteArray &pcm16)
{
    // No pipe before start() or after stop().
    if (m_fifo < 0)
        return false;
    // 8 kHz mono to the pipe's 48 kHz stereo, interpolated linearly.
    constexpr int factor = kPipeRate / 8000;
    // A trailing odd byte is dropped.
    const qsizetype samples = pcm16.size() / 2;
    // Each input sample becomes `factor` stereo frames of 4 bytes: 80 samples (10 ms) give 80 × 6
    // × 4 = 1920 bytes.
    QByteArray out(samples * factor * 4, Qt::Uninitialized);
    char *to = out.data();
    for (qsizetype i = 0; i < samples; ++i) {
        qint16 v;
        std::memcpy(&v, pcm16.constData() + 2 * i, 2);
        for (int k = 1; k <= factor; ++k) {
            // Steps from the previous sample to this one, ending on it at k = factor: from 0 to
            // 600 it writes 100, 200, … 600. m_lastFed carries over between calls, so chunk edges
            // do not jump.
            const auto s = qint16(m_lastFed + (int(v) - int(m_lastFed)) * k / factor);
            std::memcpy(to, &s, 2);
            std::memcpy(to + 2, &s, 2);
            to += 4;
        }
        m_lastFed = v;
    }
    // A short write or -1 (pipe full) gives false.
    const ssize_t n = ::write(m_fifo, out.constData(), size_t(out.size()));
    return n == out.size();
}

bool PulseAudioFixture::startRecording()
{
    // Cleared so takeRecorded() returns only what the speaker plays from here on.
    m_recorded.clear();
    if (m_recorder && m_recorder->state() == QProcess::Running) {
        // A running parec is kept and only drained, so it stays attached as start() set it up.
        m_recorder->readAllStandardOutput(); // played before now
        return true;
    }
    m_recorder = std::make_unique<QProcess>();
    m_recorder->setProcessEnvironment(environment());
    // parec turns the monitor into 8 kHz mono 16-bit raw samples, the format measureTone() reads.
    m_recorder->start(QStringLiteral("parec"),
                      {QStringLiteral("--server=") + server(), QStringLiteral("-d"), QStringLiteral("ears.monitor"),
                       QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                       QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")});
    return m_recorder->waitForStarted(5000);
}

QByteArray PulseAudioFixture::takeRecorded()
{
    // Samples gathered so far plus what is waiting; the swap hands them out and leaves m_recorded
    // empty.
    if (m_recorder)
        m_recorded += m_recorder->readAllStandardOutput();
    QByteArray out;
    out.swap(m_recorded);
    return out;
}

// Runs a Goertzel filter at every frequency from lowHz to highHz in 5 Hz steps and keeps the first
// with the greatest power. With no samples, or lowHz above highHz, frequency stays 0; no samples
// also leaves rms 0.
ToneMeasure measureTone(const QByteArray &pcm16, int rate, double lowHz, double highHz)
{
    const qsizetype n = pcm16.size() / 2;
    std::vector<double> x(static_cast<size_t>(n));
    double energy = 0;
    for (qsizetype i = 0; i < n; ++i) {
        qint16 v;
        std::memcpy(&v, pcm16.constData() + 2 * i, 2);
        // Copied to doubles once, since the loop below passes over all samples once per frequency:
        // 381 passes for 100–2000 Hz.
        x[size_t(i)] = v;
        energy += double(v) * v;
    }
    ToneMeasure m;
    if (n == 0)
        return m;
    m.rms = std::sqrt(energy / double(n));
    double best = -1;
    for (double f = lowHz; f <= highHz; f += 5) {
        // At 800 Hz and 8000 Hz: w = 0.628 and c ≈ 1.618.
        const double w = 2 * M_PI * f / rate;
        const double c = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (double v : x) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The squared magnitude of the filter's output at frequency f.
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > best) {
            best = power;
            m.frequency = f;
        }
    }
    return m;
}

QByteArray toneBursts(double hz, int rate, int totalMs, int onMs, int offMs, double amplitude)
{
    // At 8000 Hz with 100 ms on and 100 ms off, period is 1600 samples and the first 800 of each
    // sound.
    const int samples = rate * totalMs / 1000;
    const int period = rate * (onMs + offMs) / 1000;
    const int on = rate * onMs / 1000;
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        // A zero period (no on and no off time) gives one continuous tone; the sine keeps its
        // phase across bursts since it uses i.
        const bool sounding = period <= 0 || i % period < on;
        const qint16 v = sounding ? qint16(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate))) : 0;
        std::memcpy(pcm.data() + 2 * i, &v, 2);
    }
    return pcm;
}

} // namespace tarnelo::test
