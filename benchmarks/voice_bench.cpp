// Figures of the voice path (printed, never judged):
//   mouth-to-ear delay through the local service, with real PulseAudio devices;
//   the delay after a 2-second stall of the listener's receive connection;
//   the noise floor in the pauses of speech under white noise at 10 dB SNR, with and
//   without the speech processing;
//   the service's CPU time per relayed voice stream.
// The PulseAudio figures need pulseaudio and parec (scripts/setup installs them);
// without them those figures say why they are missing.
#include "media/voicedsp.h"
#include "media/voiceengine.h"
#include "pulsefixture.h"
#include "room/usersidepanel.h"
#include "roomclient.h"

#include <scripteduser.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tarnelo;
using namespace tarnelo::test;

namespace {

void idle(int ms)
{
    waitUntil([] { return false; }, ms);
}

std::vector<double> samples(const QByteArray &pcm)
{
    std::vector<double> s(size_t(pcm.size() / 2));
    for (size_t i = 0; i < s.size(); ++i) {
        qint16 v;
        std::memcpy(&v, pcm.constData() + 2 * i, 2);
        s[i] = v;
    }
    return s;
}

QByteArray pcmOf(const std::vector<double> &s)
{
    QByteArray out(qsizetype(s.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < s.size(); ++i) {
        const qint16 v = qint16(std::clamp(std::lround(s[i]), -32768L, 32767L));
        std::memcpy(out.data() + 2 * i, &v, 2);
    }
    return out;
}

double rms(const std::vector<double> &s, size_t from, size_t to)
{
    double e = 0;
    for (size_t i = from; i < to; ++i)
        e += s[i] * s[i];
    return to > from ? std::sqrt(e / double(to - from)) : 0;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- Mouth to ear ---------------------------------------------------------------------

// Silence with a 60 ms beep every 730 ms, fed in real time through `feed`; the beep's
// onset is looked for in what the speaker played (each chunk of the recording stamped
// when it arrived) and, when given, on a socket. Delays in ms.
struct BeepRun {
    std::vector<double> ear, onWire, onWireLive;
};

std::vector<double> onsetDelays(const std::vector<qint64> &beepAt,
                                const std::vector<std::pair<qint64, QByteArray>> &arrived, bool stampsLastByte)
{
    std::vector<std::pair<double, double>> timeline; // ms, |sample|
    for (const auto &[at, bytes] : arrived) {
        const std::vector<double> s = samples(bytes);
        for (size_t i = 0; i < s.size(); ++i)
            timeline.emplace_back(stampsLastByte ? double(at) - double(s.size() - i) / 8.0 : double(at),
                                  std::fabs(s[i]));
    }
    std::vector<double> delays;
    size_t from = 0;
    for (qint64 sent : beepAt) {
        for (size_t i = from; i < timeline.size(); ++i) {
            if (timeline[i].first < double(sent))
                continue;
            if (timeline[i].second > 3000) {
                delays.push_back(timeline[i].first - double(sent));
                from = i + 8 * 300; // past this beep
                break;
            }
        }
    }
    return delays;
}

// Chunks of sound stamped (ms on the run's clock) where they passed; filled from any
// thread.
struct Tap {
    QMutex lock;
    std::vector<std::pair<qint64, QByteArray>> chunks;
    void add(qint64 at, const QByteArray &bytes)
    {
        QMutexLocker locked(&lock);
        chunks.emplace_back(at, bytes);
    }
    std::vector<std::pair<qint64, QByteArray>> taken()
    {
        QMutexLocker locked(&lock);
        return std::exchange(chunks, {});
    }
};

// Beeps fed for 12 s from now on `clock`, which the caller started (stamps of other
// taps use it as well).
BeepRun runBeeps(const QElapsedTimer &clock, PulseAudioFixture &pulse,
                 const std::function<void(const QByteArray &)> &feed, QTcpSocket *wire,
                 std::vector<qint64> *beeps = nullptr)
{
    pulse.startRecording();
    const qint64 start = clock.elapsed();
    const QByteArray beep = toneBursts(1000, 8000, 60, 60, 0, 16000);
    const QByteArray quiet(320, '\0');
    std::vector<qint64> beepAt;
    std::vector<std::pair<qint64, QByteArray>> chunks, wireChunks;
    qint64 fed = 0;
    qint64 nextBeep = 1500;
    // Stamped as soon as the bytes are there, not at this loop's pace.
    QMetaObject::Connection stamping;
    if (wire) {
        wire->readAll();
        stamping = QObject::connect(wire, &QTcpSocket::readyRead, wire, [&] {
            const QByteArray bytes = wire->readAll();
            if (!bytes.isEmpty())
                wireChunks.emplace_back(clock.elapsed(), bytes);
        });
    }
    while (clock.elapsed() - start < 12000) {
        waitUntil([&] { return clock.elapsed() - start >= fed / 16; }, 50);
        if (fed / 16 >= nextBeep) {
            beepAt.push_back(clock.elapsed());
            feed(beep);
            fed += beep.size();
            nextBeep += 730; // not a whole number of 100 ms frames: the beeps fall at every point of one
        } else {
            feed(quiet);
            fed += quiet.size();
        }
        const QByteArray got = pulse.takeRecorded();
        if (!got.isEmpty())
            chunks.emplace_back(clock.elapsed(), got);
    }
    QObject::disconnect(stamping);
    if (beeps)
        *beeps = beepAt;
    return {onsetDelays(beepAt, chunks, true), onsetDelays(beepAt, wireChunks, false),
            onsetDelays(beepAt, wireChunks, true)};
}

void deviceBaseline(PulseAudioFixture &pulse)
{
    // The test's own PulseAudio alone: a 20 ms pacat stream into the speaker, recorded as
    // the voice path is.
    QProcess pacat;
    pacat.start("pacat", {"--server=" + pulse.server(), "-d", "ears", "--raw", "--format=s16le", "--rate=8000",
                          "--channels=1", "--latency-msec=20"});
    if (!pacat.waitForStarted(5000)) {
        std::printf("device baseline: pacat did not start\n");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const BeepRun run = runBeeps(
        clock, pulse, [&](const QByteArray &pcm) { pacat.write(pcm); }, nullptr);
    pacat.closeWriteChannel();
    pacat.waitForFinished(3000);
    std::printf("device baseline (pacat -> null sink -> parec, no client or service): median %.0f ms over %zu beeps\n",
                median(run.ear), run.ear.size());
}

void mouthToEar(PulseAudioFixture &pulse)
{
    // Where the beeps passed on their way, stamped on one clock.
    QElapsedTimer clock;
    clock.start();
    Tap taps[5]; // by media::VoiceEngine::Stage
    const media::VoiceEngine::StageProbe probe = [&](media::VoiceEngine::Stage stage, const QByteArray &bytes) {
        taps[int(stage)].add(clock.elapsed(), bytes);
    };
    ServiceFixture service;
    if (!service.start()) {
        std::printf("mouth-to-ear: the service did not start\n");
        return;
    }
    RoomClient speaker(service, "BENCH-S"), listener(service, "BENCH-L");
    if (!speaker.enter("Speaker") || !listener.enter("Listener")) {
        std::printf("mouth-to-ear: the clients did not enter\n");
        return;
    }
    speaker.room()->voice().setStageProbe(probe);
    listener.room()->voice().setStageProbe(probe);
    speaker.room()->userSide->btnTalk->click();
    if (!waitUntil([&] { return speaker.room()->voice().isRecording() && listener.room()->voice().isPlaying(); },
                   10000)) {
        std::printf("mouth-to-ear: no voice streams\n");
        return;
    }
    // A listener of our own on the voice port stamps when each beep leaves the service.
    QTcpSocket wire;
    wire.connectToHost("127.0.0.1", service.voicePort());
    wire.waitForConnected(3000);
    idle(500);
    for (Tap &tap : taps)
        tap.taken();
    std::vector<qint64> beeps;
    const BeepRun run = runBeeps(
        clock, pulse, [&](const QByteArray &pcm) { pulse.feed(pcm); }, &wire, &beeps);
    const std::vector<double> &ear = run.ear;
    std::printf("mouth-to-ear delay: median %.0f ms over %zu beeps (min %.0f, max %.0f); of which microphone to "
                "the service's output %.0f ms; aim: median <= 125 ms\n",
                median(ear), ear.size(), ear.empty() ? NAN : *std::min_element(ear.begin(), ear.end()),
                ear.empty() ? NAN : *std::max_element(ear.begin(), ear.end()), median(run.onWire));
    using Stage = media::VoiceEngine::Stage;
    // Each stage twice: stamped when the chunk with the beep's onset passed, and as if
    // the chunk's last sample were live then (a 100 ms frame holds the onset somewhere
    // inside it; the second figure is how far behind real time that frame runs, which
    // the frame's length does not count in).
    std::vector<double> live[5];
    auto at = [&](Stage stage) {
        const auto chunks = taps[int(stage)].taken();
        live[int(stage)] = onsetDelays(beeps, chunks, true);
        return median(onsetDelays(beeps, chunks, false));
    };
    std::vector<double> pieces, every;
    {
        const auto &rec = taps[int(Stage::Recorded)].chunks; // the microphone's thread is this one
        for (size_t i = 0; i < rec.size(); ++i) {
            pieces.push_back(double(rec[i].second.size()) / 16.0);
            if (i > 0)
                every.push_back(double(rec[i].first - rec[i - 1].first));
        }
    }
    // Silence the player gave once the stream had come: gaps in what is heard.
    const auto playedChunks = taps[int(Stage::Played)].taken();
    live[int(Stage::Played)] = onsetDelays(beeps, playedChunks, true);
    const qint64 streamFrom = playedChunks.empty() ? clock.elapsed() : playedChunks.front().first;
    const double recorded = at(Stage::Recorded), sent = at(Stage::Sent), received = at(Stage::Received),
                 played = median(onsetDelays(beeps, playedChunks, false));
    double silentMs = 0;
    int silences = 0;
    for (const auto &[when, bytes] : taps[int(Stage::Silence)].taken()) {
        if (when < streamFrom)
            continue;
        silentMs += double(bytes.size()) / 16.0;
        ++silences;
    }
    std::printf("  stages (median from the beep fed into the microphone pipe): read from the microphone %.0f ms, "
                "frame sent %.0f ms, out of the service %.0f ms, read by the listener %.0f ms, taken by the "
                "player %.0f ms, recorded from the speaker %.0f ms\n",
                recorded, sent, median(run.onWire), received, played, median(ear));
    std::printf("  behind real time (each chunk's last sample taken as live when it passed): frame sent %.0f ms, "
                "out of the service %.0f ms, read by the listener %.0f ms, taken by the player %.0f ms; heard %.0f ms "
                "= the 100 ms frame + %.0f ms\n",
                median(live[int(Stage::Sent)]), median(run.onWireLive), median(live[int(Stage::Received)]),
                median(live[int(Stage::Played)]), median(ear), median(ear) - 100);
    std::printf("  the microphone handed over %.0f ms of sound every %.0f ms (medians)\n", median(pieces),
                median(every));
    std::printf("  the player filled %d gaps with silence (%.0f ms) in 12 s of a steady stream\n", silences, silentMs);
}

// ---- Stall ------------------------------------------------------------------------------

void stallRecovery()
{
    // The speaker is a scripted user inside the service process, so that it goes on
    // talking while this process (the listener) stands still.
    ServiceFixture service;
    if (!service.start({"--bots", "1", "--rate", "0", "--bot-speech", "100"})) {
        std::printf("stall: the service did not start\n");
        return;
    }
    RoomClient listener(service, "BENCH-STALL");
    if (!listener.enter("Listener") || !waitUntil([&] { return listener.room()->voice().isPlaying(); }, 15000)) {
        std::printf("stall: the listener never heard the scripted speaker\n");
        return;
    }
    media::VoiceEngine &voice = listener.room()->voice();
    idle(1000);
    auto queuedMs = [&] { return double(voice.received().size()) / 16.0; };
    const double before = queuedMs();
    QThread::msleep(2000); // the receive connection stalls: nothing is read for 2 s
    QElapsedTimer clock;
    clock.start();
    double peak = 0, backAfter = -1;
    while (clock.elapsed() < 1500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double q = queuedMs();
        peak = std::max(peak, q);
        if (backAfter < 0 && clock.elapsed() > 20 && q <= 150)
            backAfter = double(clock.elapsed());
    }
    std::printf("after a 2 s stall: audio waiting to be played %.0f ms before, at most %.0f ms after; "
                "back under 150 ms after %.0f ms (aim: within 1000 ms)\n",
                before, peak, backAfter);
}

// ---- Noise floor -----------------------------------------------------------------------

void noiseFloor()
{
    QByteArray wav;
    QProcess espeak;
    espeak.start("espeak-ng", {"--stdout", "-s", "140",
                               "The quick brown fox jumps over the lazy dog. We talk in turns in this room, "
                               "and everybody hears the one who holds the microphone."});
    int rate = 22050;
    std::vector<double> clean;
    if (espeak.waitForFinished(20000) && espeak.exitCode() == 0) {
        wav = espeak.readAllStandardOutput();
        if (wav.size() > 44) {
            std::memcpy(&rate, wav.constData() + 24, 4);
            media::Resampler down(rate, media::kWireRate);
            clean = samples(down.process(wav.mid(44)));
        }
    }
    const char *source = "espeak-ng speech";
    if (clean.empty()) {
        source = "generated syllables (espeak-ng missing)";
        clean = samples(toneBursts(300, 8000, 6000, 250, 150, 8000));
    }
    // Pauses: 20 ms blocks where the clean speech is 40 dB under its loudest block.
    const size_t block = 160;
    double loudest = 0;
    for (size_t at = 0; at + block <= clean.size(); at += block)
        loudest = std::max(loudest, rms(clean, at, at + block));
    std::vector<bool> pause;
    double speechEnergy = 0;
    size_t speechBlocks = 0;
    for (size_t at = 0; at + block <= clean.size(); at += block) {
        const double r = rms(clean, at, at + block);
        pause.push_back(r < loudest / 100);
        if (r >= loudest / 100) {
            speechEnergy += r * r;
            ++speechBlocks;
        }
    }
    const double speechRms = std::sqrt(speechEnergy / double(std::max<size_t>(1, speechBlocks)));
    const double noiseRms = speechRms / std::pow(10.0, 10.0 / 20); // 10 dB SNR
    QRandomGenerator random(7);
    std::vector<double> noisy = clean;
    for (double &v : noisy)
        v += noiseRms * std::sqrt(3.0) * (2 * random.generateDouble() - 1);

    auto measure = [&](bool processing) {
        // The microphone's way to the wire, with the audio panel's setting.
        media::MicFrames frames;
        frames.setProcessing(processing);
        QByteArray pcm = pcmOf(noisy);
        pcm.truncate(pcm.size() - pcm.size() % media::kWireFrameBytes);
        // A second pass lets the noise estimate and the gain settle, as they have in a
        // conversation that has gone on for a while.
        QByteArray out;
        for (int pass = 0; pass < 2; ++pass) {
            out.clear();
            for (const QByteArray &frame : frames.take(pcm))
                out += frame;
        }
        const std::vector<double> s = samples(out);
        double pauseE = 0, voiceE = 0;
        size_t pauses = 0, voices = 0;
        for (size_t b = 0; b < pause.size() && (b + 1) * block <= s.size(); ++b) {
            const double r = rms(s, b * block, (b + 1) * block);
            (pause[b] ? pauseE : voiceE) += r * r;
            ++(pause[b] ? pauses : voices);
        }
        return std::pair{20 * std::log10(std::sqrt(pauseE / double(std::max<size_t>(1, pauses))) / 32768),
                         20 * std::log10(std::sqrt(voiceE / double(std::max<size_t>(1, voices))) / 32768)};
    };
    const auto [rawPause, rawVoice] = measure(false);
    const auto [procPause, procVoice] = measure(true);
    std::printf("noise floor (%s, white noise at 10 dB SNR): pauses %.1f dBFS without processing, %.1f dBFS with; "
                "speech %.1f / %.1f dBFS; floor under speech %.1f dB -> %.1f dB (aim: 15 dB lower with it)\n",
                source, rawPause, procPause, rawVoice, procVoice, rawVoice - rawPause, procVoice - procPause);

    // A held tone (singing, an instrument): what the room gets of its fifth second.
    const QByteArray held = toneBursts(440, 8000, 5000, 5000, 0, 8000);
    auto heldLevel = [&](bool processing) {
        media::MicFrames frames;
        frames.setProcessing(processing);
        QByteArray out;
        for (const QByteArray &frame : frames.take(held))
            out += frame;
        const std::vector<double> last = samples(out.right(16000));
        return 20 * std::log10(std::max(1e-3, rms(last, 0, last.size())) / 32768);
    };
    const std::vector<double> recorded = samples(held.right(16000));
    std::printf("held 440 Hz tone, fifth second: recorded %.1f dBFS; sent %.1f dBFS without processing (the "
                "default), %.1f dBFS with\n",
                20 * std::log10(rms(recorded, 0, recorded.size()) / 32768), heldLevel(false), heldLevel(true));
}

// ---- Service CPU ------------------------------------------------------------------------

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return NAN;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime: fields 14 and 15 of the line, 12 and 13 after the name.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void serviceCpu(int listeners)
{
    ServiceFixture service;
    if (!service.start({"--bots", "1", "--rate", "0", "--bot-speech", "100"})) {
        std::printf("service CPU: the service did not start\n");
        return;
    }
    std::vector<std::unique_ptr<service::ScriptedUser>> sessions;
    for (int i = 0; i < listeners; ++i) {
        service::ScriptedUserOptions o;
        o.port = service.controlPort();
        o.room = service.room();
        o.name = QStringLiteral("Ear-%1").arg(i);
        o.chatPerMinute = 0;
        o.seed = quint32(100 + i);
        sessions.push_back(std::make_unique<service::ScriptedUser>(o));
        sessions.back()->start();
    }
    waitUntil([&] { return std::all_of(sessions.begin(), sessions.end(), [](auto &s) { return s->inRoom(); }); },
              20000);
    std::vector<std::unique_ptr<QTcpSocket>> ears;
    qint64 heard = 0;
    for (int i = 0; i < listeners; ++i) {
        ears.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket *s = ears.back().get();
        QObject::connect(s, &QTcpSocket::readyRead, [s, &heard] { heard += s->readAll().size(); });
        s->connectToHost("127.0.0.1", service.voicePort());
    }
    idle(1500);
    const qint64 pid = service.processId();
    const double cpu0 = cpuSeconds(pid);
    const qint64 heard0 = heard;
    QElapsedTimer clock;
    clock.start();
    idle(6000);
    const double seconds = double(clock.elapsed()) / 1000;
    const double cpu = cpuSeconds(pid) - cpu0;
    // Streams actually relayed: bytes heard over the stream rate.
    const double streams = double(heard - heard0) / 16000.0 / seconds;
    std::printf("service CPU: %d listeners, %.1f streams relayed on average: %.2f %% of a core, %.3f %% per stream\n",
                listeners, streams, 100 * cpu / seconds, streams > 0 ? 100 * cpu / seconds / streams : NAN);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    qunsetenv("TARNELO_CONFIG");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    noiseFloor();
    PulseAudioFixture pulse;
    QString why;
    if (pulse.start(&why)) {
        deviceBaseline(pulse);
        mouthToEar(pulse);
        stallRecovery();
    } else {
        std::printf("mouth-to-ear and stall figures skipped: %s\n", qPrintable(why));
    }
    serviceCpu(10);
    serviceCpu(50);
    return 0;
}
