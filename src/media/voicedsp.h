#pragma once
// Sample work of the voice streams: the level of a buffer, conversion between the
// wire's 8 kHz 16-bit mono and whatever a device offers (speexdsp's resampler, never
// dropped or repeated samples), the microphone's 100 ms frames, and the speech
// processing a user may switch on for them (noise suppression and automatic gain from
// speexdsp's preprocessor after a high-pass filter).

#include <QByteArray>
#include <QList>
#include <memory>

struct SpeexResamplerState_;
struct SpeexPreprocessState_;

namespace tarnelo::media {

inline constexpr int kWireRate = 8000;
inline constexpr int kWireFrameBytes = 1600; // 100 ms

// 0 … 100: the largest sample of a 16-bit buffer times 100 / 32767; negative samples
// do not count, so silence gives 0.
int levelOf(const QByteArray &pcm16);

// Every 16-bit sample times `factor`, held inside the sample range (a loud voice
// boosted clips rather than wraps round); a factor of 1 leaves the buffer as it is.
void scale16(QByteArray &pcm16, double factor);

// Device sample layouts the streams handle.
enum class SampleKind { Int16, Int32, Float };

// Interleaved device samples to mono 16-bit (channels averaged), and back (mono copied
// to every channel).
QByteArray toMono16(const QByteArray &device, SampleKind kind, int channels);
QByteArray fromMono16(const QByteArray &mono, SampleKind kind, int channels);

// A streaming resampler of 16-bit mono; pass-through when both rates are equal.
class Resampler {
public:
    Resampler(int inRate, int outRate);
    ~Resampler();
    Resampler(const Resampler &) = delete;
    Resampler &operator=(const Resampler &) = delete;

    QByteArray process(const QByteArray &mono16);
    int inRate() const { return m_in; }
    int outRate() const { return m_out; }

private:
    int m_in, m_out;
    SpeexResamplerState_ *m_state = nullptr;
};

// Speech processing of 100 ms wire frames: a high-pass filter against hum and
// rumble, then noise suppression and automatic gain.
class SpeechProcessor {
public:
    SpeechProcessor();
    ~SpeechProcessor();
    SpeechProcessor(const SpeechProcessor &) = delete;
    SpeechProcessor &operator=(const SpeechProcessor &) = delete;

    // Processes whole 10 ms blocks in place; a frame must be a multiple of 160 bytes.
    void process(QByteArray &frame);

private:
    void gate(qint16 *block);

    static constexpr double kOpenAbove = 6.0;   // about 16 dB over the floor is speech
    static constexpr double kOpenOfPeak = 0.25; // or within 12 dB of the recent speech
    static constexpr double kClosedGain = 0.05; // -26 dB in the pauses
    static constexpr double kCloseStep = 0.6;   // per 10 ms block: closed within 60 ms
    SpeexPreprocessState_ *m_state = nullptr;
    double m_floor = 100.0; // the noise floor, as the RMS of a 10 ms block
    double m_peak = 0.0;    // the recent speech level, falling slowly
    double m_gain = 1.0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0; // the high-pass filter's memory
};

// The microphone's way to the wire: recorded samples gathered into whole 100 ms
// frames. Off (the default), a frame is sent exactly as it was recorded, so music,
// singing and any steady sound reach the room as they are; on, each frame goes
// through the speech processing first.
class MicFrames {
public:
    MicFrames();
    ~MicFrames();
    MicFrames(const MicFrames &) = delete;
    MicFrames &operator=(const MicFrames &) = delete;

    void setProcessing(bool on);
    bool processing() const { return m_processing; }
    // Forgets a part frame and the processing's memory (a new recording).
    void reset();
    // Adds wire samples; returns the frames now complete, ready to send.
    QList<QByteArray> take(const QByteArray &wire);

private:
    bool m_processing = false;
    std::unique_ptr<SpeechProcessor> m_processor;
    QByteArray m_pending;
};

} // namespace tarnelo::media
