/*
 * Converts device audio to and from 16-bit mono, changes sample rates through the speex resampler
 * and cleans microphone speech. MicFrames cuts the wire stream into fixed frames and, while
 * processing is on, passes each through one SpeechProcessor. That processor high-passes the whole
 * frame, then runs speex denoising and gain control and its own gate on each full 80-sample block.
 * The processor keeps filter, noise and gain state from frame to frame, so frames must arrive in
 * order.
 */
#include "voicedsp.h"

#include <speex/speex_preprocess.h>
#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tarnelo::media {

namespace {
constexpr int kBlockSamples = 80; // 10 ms at 8 kHz: the preprocessor's frame

// An odd trailing byte is left out.
std::vector<qint16> samplesOf(const QByteArray &pcm)
{
    std::vector<qint16> s(size_t(pcm.size() / 2));
    std::memcpy(s.data(), pcm.constData(), s.size() * 2);
    return s;
}

QByteArray bytesOf(const qint16 *s, size_t n)
{
    return QByteArray(reinterpret_cast<const char *>(s), qsizetype(n * 2));
}

// Rounds to the nearest integer, then clamps to the 16-bit range.
qint16 clip(double v)
{
    return qint16(std::clamp(std::lround(v), -32768L, 32767L));
}
} // namespace

int levelOf(const QByteArray &pcm16)
{
    int peak = 0;
    const auto *s = reinterpret_cast<const qint16 *>(pcm16.constData());
    for (qsizetype i = 0; i < pcm16.size() / 2; ++i)
        peak = std::max(peak, int(s[i]));
    // The peak maps to 0..100: a peak of 16384 gives 1638400 / 32767 = 50.
    return peak * 100 / 32767;
}

void scale16(QByteArray &pcm16, double factor)
{
    // A factor of 1 changes nothing, and fewer than two bytes hold no sample.
    if (factor == 1.0 || pcm16.size() < 2)
        return;
    auto *s = reinterpret_cast<qint16 *>(pcm16.data());
    for (qsizetype i = 0; i < pcm16.size() / 2; ++i)
        s[i] = qint16(std::clamp(std::lround(s[i] * factor), -32768L, 32767L));
}

QByteArray toMono16(const QByteArray &device, SampleKind kind, int channels)
{
    channels = std::max(1, channels);
    const int width = kind == SampleKind::Int16 ? 2 : 4;
    // A trailing partial frame is dropped.
    const qsizetype frames = device.size() / (width * channels);
    std::vector<qint16> out(static_cast<size_t>(frames));
    const char *p = device.constData();
    for (qsizetype f = 0; f < frames; ++f) {
        double sum = 0;
        for (int c = 0; c < channels; ++c, p += width) {
            if (kind == SampleKind::Int16) {
                qint16 v;
                std::memcpy(&v, p, 2);
                sum += v;
            } else if (kind == SampleKind::Int32) {
                qint32 v;
                std::memcpy(&v, p, 4);
                // 32-bit samples are brought to the 16-bit scale by dividing by 65536; floats are
                // multiplied by 32767.
                sum += v / 65536.0;
            } else {
                float v;
                std::memcpy(&v, p, 4);
                sum += double(v) * 32767.0;
            }
        }
        // The channels are averaged: stereo 1000 and 3000 give 2000.
        out[size_t(f)] = clip(sum / channels);
    }
    return bytesOf(out.data(), out.size());
}

QByteArray fromMono16(const QByteArray &mono, SampleKind kind, int channels)
{
    channels = std::max(1, channels);
    // Mono 16-bit needs no conversion, so the input comes back unchanged.
    if (kind == SampleKind::Int16 && channels == 1)
        return mono;
    const int width = kind == SampleKind::Int16 ? 2 : 4;
    const std::vector<qint16> in = samplesOf(mono);
    QByteArray out(qsizetype(in.size()) * width * channels, Qt::Uninitialized);
    char *p = out.data();
    // Each mono sample is written once per channel, scaled back to the device's format.
    for (qint16 v : in) {
        for (int c = 0; c < channels; ++c, p += width) {
            if (kind == SampleKind::Int16) {
                std::memcpy(p, &v, 2);
            } else if (kind == SampleKind::Int32) {
                const qint32 w = qint32(v) * 65536;
                std::memcpy(p, &w, 4);
            } else {
                const float f = float(v) / 32768.0f;
                std::memcpy(p, &f, 4);
            }
        }
    }
    return out;
}

Resampler::Resampler(int inRate, int outRate) : m_in(inRate), m_out(outRate)
{
    // Equal or non-positive rates create no state, and process then returns its input unchanged.
    if (m_in != m_out && m_in > 0 && m_out > 0) {
        int err = 0;
        // Quality 5: clean speech at a cost far below one per cent of a core at these rates.
        m_state = speex_resampler_init(1, spx_uint32_t(m_in), spx_uint32_t(m_out), 5, &err);
        // Skips the filter's start-up zeros so that the output is not delayed by them.
        if (m_state)
            speex_resampler_skip_zeros(m_state);
    }
}

Resampler::~Resampler()
{
    if (m_state)
        speex_resampler_destroy(m_state);
}

QByteArray Resampler::process(const QByteArray &mono16)
{
    if (!m_state)
        return mono16;
    std::vector<qint16> in = samplesOf(mono16);
    // Sized from the rate ratio plus slack: 80 samples from 8000 to 48000 Hz give room for 480 +
    // 64.
    std::vector<qint16> out(in.size() * size_t(m_out) / size_t(m_in) + 64);
    QByteArray result;
    size_t done = 0;
    while (done < in.size()) {
        spx_uint32_t inLen = spx_uint32_t(in.size() - done);
        spx_uint32_t outLen = spx_uint32_t(out.size());
        speex_resampler_process_int(m_state, 0, in.data() + done, &inLen, out.data(), &outLen);
        result += bytesOf(out.data(), outLen);
        // Stops when a pass consumes and produces nothing, so the loop cannot spin.
        if (inLen == 0 && outLen == 0)
            break;
        done += inLen;
    }
    return result;
}

SpeechProcessor::SpeechProcessor()
{
    // Works on 80-sample blocks at the wire rate, matching the loop in process.
    m_state = speex_preprocess_state_init(kBlockSamples, kWireRate);
    int on = 1;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DENOISE, &on);
    int suppress = -40; // dB
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC, &on);
    float level = 12000;
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    int maxGain = 20; // dB: a quiet microphone comes up, the noise floor does not explode
    speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &maxGain);
}

SpeechProcessor::~SpeechProcessor()
{
    speex_preprocess_state_destroy(m_state);
}

void SpeechProcessor::process(QByteArray &frame)
{
    // Second-order Butterworth high-pass at 100 Hz for 8 kHz.
    constexpr double b0 = 0.94597686, b1 = -1.89195372, b2 = 0.94597686;
    constexpr double a1 = -1.88903307, a2 = 0.89487437;
    auto *s = reinterpret_cast<qint16 *>(frame.data());
    const qsizetype n = frame.size() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        const double x = s[i];
        const double y = b0 * x + b1 * m_x1 + b2 * m_x2 - a1 * m_y1 - a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        s[i] = clip(y);
    }
    // Only whole 80-sample blocks go through the preprocessor and the gate; a shorter tail is only
    // high-passed.
    for (qsizetype at = 0; at + kBlockSamples <= n; at += kBlockSamples) {
        qint16 *block = s + at;
        speex_preprocess_run(m_state, reinterpret_cast<spx_int16_t *>(block));
        gate(block);
    }
}

void SpeechProcessor::gate(qint16 *block)
{
    // What the suppressor leaves in the pauses still hisses, and unevenly: blocks that stay
    // near the noise floor, or far under the recent speech, are turned down further. The
    // floor follows the quietest blocks, rising slowly so that speech never becomes the
    // floor; the gain opens at once and closes within 60 ms.
    double energy = 0;
    for (int i = 0; i < kBlockSamples; ++i)
        energy += double(block[i]) * block[i];
    const double level = std::sqrt(energy / kBlockSamples) + 1.0;
    // The floor drops at once to a quieter block and otherwise rises by 0.2 % per block.
    m_floor = level < m_floor ? level : m_floor * 1.002;
    m_peak = std::max(level, m_peak * 0.998);
    const double threshold = std::max(m_floor * kOpenAbove, m_peak * kOpenOfPeak);
    const double target = level > threshold ? 1.0 : kClosedGain;
    // The gain jumps straight up when a block opens, but falls by kCloseStep per block and never
    // below the target.
    m_gain = target > m_gain ? target : std::max(target, m_gain * kCloseStep);
    for (int i = 0; i < kBlockSamples; ++i)
        block[i] = clip(block[i] * m_gain);
}

MicFrames::MicFrames() = default;
MicFrames::~MicFrames() = default;

void MicFrames::setProcessing(bool on)
{
    // Turning processing on again drops the old processor, so the next frame builds a new one.
    if (on && !m_processing)
        m_processor.reset(); // starts from a fresh noise estimate
    m_processing = on;
}

void MicFrames::reset()
{
    m_pending.clear();
    m_processor.reset();
}

// Bytes short of a whole frame wait in m_pending for the next call; the processor is built on the
// first processed frame.
QList<QByteArray> MicFrames::take(const QByteArray &wire)
{
    m_pending += wire;
    QList<QByteArray> frames;
    while (m_pending.size() >= kWireFrameBytes) {
        QByteArray frame = m_pending.left(kWireFrameBytes);
        m_pending.remove(0, kWireFrameBytes);
        if (m_processing) {
            if (!m_processor)
                m_processor = std::make_unique<SpeechProcessor>();
            m_processor->process(frame);
        }
        frames.append(frame);
    }
    return frames;
}

} // namespace tarnelo::media
