#pragma once
// The one audio stream of the program: the built-in synthesizer rendered as float stereo at
// 48 kHz, with the speaker emulation's square wave added into the same frames. One device,
// one clock: the stream position in frames is the time base of every event.
//
// Events reach the renderer stamped with the stream frame at which they take effect:
// - live, through a lock-free single-producer ring (PostLive): a message is stamped with the
//   tick clock's StampTime() (the due time of the playback tick sending it, otherwise the
//   moment it was sent), mapped onto the stream clock, plus kLiveLatencyMs. Stamps never
//   go back: the ring is consumed in order, so a stamp earlier than the one before it (a
//   late tick after a key press) takes the earlier one's frame, and events sent in order
//   sound in order. A stamp already behind the rendered stream is applied at the start
//   of the next run;
// - offline, through any EventFeed the caller drives (OfflineRenderer), stamped by the
//   render position.
// Threads: producers (the user-interface thread, or any thread, serialised by a producer
// mutex) only fill the ring; consumers (the device callback, the fallback pacing thread,
// an offline render) take the render mutex, which nothing else holds for long.
//
// Timing precision: the speaker tone starts and ends on its stamped frame. The synthesizer
// works in blocks of kSynthBlockFrames, so its events take effect on the block boundary
// nearest to their stamp (within 32 frames, 0.67 ms at 48 kHz), never drifting.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/TickClock.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace lyrabell {

constexpr int kSampleRate = 48000;
constexpr int kStreamChannels = 2;
constexpr int kMaxBufferFrames = 256;
constexpr int kSynthBlockFrames = 64;
// Fixed delay from sending a live message to its sample in the stream: covers one device
// period (256 frames, 5.3 ms) plus the scheduling jitter of callbacks, so onsets keep the
// spacing with which they were sent.
constexpr int kLiveLatencyMs = 25;
// The square wave's level (its RMS equals its amplitude, about -26 dBFS): near the synth's
// loudness, so switching the output in the middle of a song keeps the level.
constexpr float kToneAmplitude = 0.05f;
constexpr size_t kMaxSysExBytes = 256;

enum class MixerEventKind : uint8_t {
    Midi,      // a channel message of 1 to 3 bytes
    SysEx,     // F0 ... F7, the whole message
    Reset,     // sustain released and every note off, every channel
    ToneOn,    // hz
    ToneOff,
    ToneBeep,  // hz for durationFrames
};

struct MixerEvent {
    int64_t frame = 0;  // stream position where the event takes effect
    uint64_t seq = 0;
    MixerEventKind kind = MixerEventKind::Midi;
    uint16_t length = 0;  // bytes used in data
    float hz = 0.0f;
    int64_t durationFrames = 0;
    uint8_t data[kMaxSysExBytes] = {};

    bool ForSynth() const {
        return kind == MixerEventKind::Midi || kind == MixerEventKind::SysEx ||
               kind == MixerEventKind::Reset;
    }
};

// The consumer's view of an ordered run of events (non-decreasing frames).
class EventFeed {
public:
    virtual ~EventFeed() = default;
    virtual const MixerEvent* Front() = 0;
    virtual void PopFront() = 0;
};

// Where ports and speakers hand their events: stamps them with that side's "now".
class MixerInput {
public:
    virtual ~MixerInput() = default;
    // Result code (0 ok; 67 NotReady when the queue is full). seq identifies the event.
    virtual int32_t Post(MixerEvent& event, uint64_t& seq) = 0;
    // True once the event has been applied to the synthesizer or the tone generator.
    virtual bool Applied(uint64_t seq) = 0;
};

class AudioMixer {
public:
    // ticks: the clock live stamps and the stream clock are read from; an own steady clock
    // when null. It must outlive the mixer.
    explicit AudioMixer(const TickClock* ticks = nullptr);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Creates the synthesizer with this SoundFont. Until then the stream carries only the
    // speaker tone. False with a reason when FluidSynth or the SoundFont fails.
    bool LoadSoundFont(const std::string& path, std::string& error);
    bool HasSynth() const { return m_synth != nullptr; }

    // --- producer side, live ---------------------------------------------------------
    // Stamps with the stream clock (the tick clock's stamp time + kLiveLatencyMs) and queues.
    int32_t PostLive(MixerEvent& event, uint64_t& seq);
    bool LiveApplied(uint64_t seq) const { return m_appliedSeq.load() >= seq; }
    MixerInput& LiveInput() { return m_liveInput; }
    void SetLiveLatencyMs(int ms) { m_latencyFrames.store(int64_t(ms) * kSampleRate / 1000); }

    // --- consumer side ------------------------------------------------------------------
    // Renders from the live ring and measures the stream clock against the monotonic clock.
    void RenderLive(float* interleaved, int frames);
    // Renders applying the events of feed that fall before the end of this run.
    void Render(float* interleaved, int frames, EventFeed& feed);
    int64_t Position() const { return m_position.load(); }

    // The program of a channel, from the synthesizer (-1 without one).
    int ChannelProgram(int channel);

private:
    class LiveRing;
    class LiveInputImpl : public MixerInput {
    public:
        explicit LiveInputImpl(AudioMixer& mixer) : m_mixer(mixer) {}
        int32_t Post(MixerEvent& event, uint64_t& seq) override { return m_mixer.PostLive(event, seq); }
        bool Applied(uint64_t seq) override { return m_mixer.LiveApplied(seq); }
    private:
        AudioMixer& m_mixer;
    };

    void RenderLocked(float* out, int frames, EventFeed& feed);
    void RenderSynth(float* out, int64_t frames);
    void AddTone(float* out, int64_t from, int64_t frames);
    void Apply(const MixerEvent& event);
    void ApplySysEx(const uint8_t* data, size_t length);
    void ResetChannels();

    std::mutex m_renderMutex;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    std::atomic<int64_t> m_position{0};
    std::atomic<uint64_t> m_appliedSeq{0};

    // Tone generator: a phase accumulator in cycles, so the pitch is exact over any length.
    double m_tonePhase = 0.0;
    double m_toneStep = 0.0;  // cycles per frame; 0 = silent
    int64_t m_toneEnd = -1;   // frame where a beep ends; -1 = continuous

    // Live path.
    std::unique_ptr<LiveRing> m_ring;
    LiveInputImpl m_liveInput{*this};
    std::mutex m_producerMutex;
    uint64_t m_nextSeq = 1;
    int64_t m_lastStamp = 0;
    std::atomic<int64_t> m_latencyFrames{int64_t(kLiveLatencyMs) * kSampleRate / 1000};
    std::unique_ptr<TickClock> m_ownTicks;
    const TickClock* m_ticks;
    // Stream clock: frame(t) = (t - m_epoch) * rate + m_clockOffset. The offset follows how
    // far rendering runs ahead of the monotonic clock, smoothed so callback jitter does not
    // move stamps, and resynchronised when a device change makes it jump.
    const TickClock::TimePoint m_epoch;
    std::atomic<double> m_clockOffset{0.0};
    bool m_clockMeasured = false;
    std::vector<MixerEvent> m_scratch;  // events due in the current run
};

}  // namespace lyrabell
