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
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <functional>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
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

// Silence with a 60 ms beep every 700 ms, fed in real time through `feed`; the beep's
// onset is looked for in what the speaker played (each chunk of the recording stamped
// when it arrived) and, when given, on a socket. Delays in ms.
struct BeepRun {
    std::vector<double> ear, onWire;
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

BeepRun runBeeps(PulseAudioFixture &pulse, const std::function<void(const QByteArray &)> &feed, QTcpSocket *wire)
{
    pulse.startRecording();
    QElapsedTimer clock;
    clock.start();
    const QByteArray beep = toneBursts(1000, 8000, 60, 60, 0, 16000);
    const QByteArray quiet(320, '\0');
    std::vector<qint64> beepAt;
    std::vector<std::pair<qint64, QByteArray>> chunks, wireChunks;
    qint64 fed = 0;
    qint64 nextBeep = 1500;
    while (clock.elapsed() < 12000) {
        waitUntil([&] { return clock.elapsed() >= fed / 16; }, 50);
        if (fed / 16 >= nextBeep) {
            beepAt.push_back(clock.elapsed());
            feed(beep);
            fed += beep.size();
            nextBeep += 700;
        } else {
            feed(quiet);
            fed += quiet.size();
        }
        const QByteArray got = pulse.takeRecorded();
        if (!got.isEmpty())
            chunks.emplace_back(clock.elapsed(), got);
        if (wire) {
            const QByteArray bytes = wire->readAll();
            if (!bytes.isEmpty())
                wireChunks.emplace_back(clock.elapsed(), bytes);
        }
    }
    return {onsetDelays(beepAt, chunks, true), onsetDelays(beepAt, wireChunks, false)};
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
    const BeepRun run = runBeeps(
        pulse, [&](const QByteArray &pcm) { pacat.write(pcm); }, nullptr);
    pacat.closeWriteChannel();
    pacat.waitForFinished(3000);
    std::printf("device baseline (pacat -> null sink -> parec, no client or service): median %.0f ms over %zu beeps\n",
                median(run.ear), run.ear.size());
}

void mouthToEar(PulseAudioFixture &pulse)
{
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
    const BeepRun run = runBeeps(
        pulse, [&](const QByteArray &pcm) { pulse.feed(pcm); }, &wire);
    const std::vector<double> &ear = run.ear;
    std::printf("mouth-to-ear delay: median %.0f ms over %zu beeps (min %.0f, max %.0f); of which microphone to "
                "the service's output %.0f ms; aim <= 150 ms\n",
                median(ear), ear.size(), ear.empty() ? NAN : *std::min_element(ear.begin(), ear.end()),
                ear.empty() ? NAN : *std::max_element(ear.begin(), ear.end()), median(run.onWire));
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
        media::SpeechProcessor processor;
        QByteArray pcm = pcmOf(noisy);
        // A second pass lets the noise estimate and the gain settle, as they have in a
        // conversation that has gone on for a while.
        QByteArray out;
        for (int pass = 0; pass < 2; ++pass) {
            out.clear();
            for (qsizetype at = 0; at + media::kWireFrameBytes <= pcm.size(); at += media::kWireFrameBytes) {
                QByteArray frame = pcm.mid(at, media::kWireFrameBytes);
                if (processing)
                    processor.process(frame);
                out += frame;
            }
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
