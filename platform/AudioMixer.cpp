#include "platform/AudioMixer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/MidiSystem.h"

namespace lyrabell {

namespace {
constexpr size_t kRingCapacity = 2048;  // events; 99 note-offs in a row fit many times over
constexpr size_t kMaxDuePerRun = 1024;

// Effective frame of a synthesizer event applied at stream position p: FluidSynth renders
// whole blocks aligned to the stream start, so it sounds from the next boundary at or after
// p. Applying at the boundary nearest the stamp keeps the error within half a block.
int64_t NearestSynthBoundary(int64_t frame) {
    return (frame + kSynthBlockFrames / 2) / kSynthBlockFrames * kSynthBlockFrames;
}

// Roland GS Reset: 41 dev 42 12 40 00 7F 00 sum, any device number.
bool IsGsReset(const uint8_t* d, size_t n) {
    return n == 9 && d[0] == 0x41 && d[2] == 0x42 && d[3] == 0x12 && d[4] == 0x40 &&
           d[5] == 0x00 && d[6] == 0x7F && d[7] == 0x00;
}
// Yamaha XG System On: 43 1n 4C 00 00 7E 00, any device number n.
bool IsXgSystemOn(const uint8_t* d, size_t n) {
    return n == 7 && d[0] == 0x43 && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C && d[3] == 0x00 &&
           d[4] == 0x00 && d[5] == 0x7E && d[6] == 0x00;
}
}  // namespace

// Single producer, single consumer; head and tail only grow (wrapping is by index modulo).
class AudioMixer::LiveRing : public EventFeed {
public:
    LiveRing() : m_slots(kRingCapacity) {}
    bool Push(const MixerEvent& e) {
        size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= kRingCapacity) return false;
        m_slots[tail % kRingCapacity] = e;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    const MixerEvent* Front() override {
        size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire)) return nullptr;
        return &m_slots[head % kRingCapacity];
    }
    void PopFront() override {
        size_t head = m_head.load(std::memory_order_relaxed);
        m_appliedSeq = m_slots[head % kRingCapacity].seq;
        m_head.store(head + 1, std::memory_order_release);
    }
    uint64_t m_appliedSeq = 0;  // consumer-owned; published by the mixer after a run

private:
    std::vector<MixerEvent> m_slots;
    std::atomic<size_t> m_head{0};
    std::atomic<size_t> m_tail{0};
};

AudioMixer::AudioMixer(const TickClock* ticks)
    : m_ring(std::make_unique<LiveRing>()),
      m_ownTicks(ticks ? nullptr : std::make_unique<TickClock>()),
      m_ticks(ticks ? ticks : m_ownTicks.get()),
      m_epoch(m_ticks->Now()) {
    m_scratch.reserve(kMaxDuePerRun);
}

AudioMixer::~AudioMixer() {
    if (m_synth) delete_fluid_synth(m_synth);
    if (m_settings) delete_fluid_settings(m_settings);
}

bool AudioMixer::LoadSoundFont(const std::string& path, std::string& error) {
    std::lock_guard lock(m_renderMutex);
    if (m_synth) return true;
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) {
        error = "FluidSynth could not create its settings.";
        return false;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", double(kSampleRate));
    // Only the render mutex's holder touches the synthesizer.
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    // FluidSynth's default gain (0.2) leaves a GM piano note near -30 dBFS; 0.5 puts a
    // full-velocity note near -20 dBFS and an eight-note chord near -11 dBFS, level with
    // the speaker tone, with room before clipping.
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        delete_fluid_settings(settings);
        error = "FluidSynth could not create a synthesizer.";
        return false;
    }
    if (fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED) {
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        error = "FluidSynth could not load the SoundFont " + path;
        return false;
    }
    m_settings = settings;
    m_synth = synth;
    return true;
}

int32_t AudioMixer::PostLive(MixerEvent& event, uint64_t& seq) {
    using namespace std::chrono;
    const TickClock::TimePoint sentFor = m_ticks->StampTime();
    std::lock_guard lock(m_producerMutex);
    double elapsed = duration<double>(sentFor - m_epoch).count();
    auto stamp = int64_t(std::llround(elapsed * kSampleRate + m_clockOffset.load())) +
                 m_latencyFrames.load();
    // The ring is consumed in order, so stamps must not go back when the offset is adjusted.
    event.frame = std::max(stamp, m_lastStamp);
    event.seq = m_nextSeq;
    if (!m_ring->Push(event)) return midi_result::NotReady;
    m_lastStamp = event.frame;
    seq = m_nextSeq++;
    return midi_result::Ok;
}

void AudioMixer::RenderLive(float* interleaved, int frames) {
    using namespace std::chrono;
    std::lock_guard lock(m_renderMutex);
    double elapsed = duration<double>(m_ticks->Now() - m_epoch).count();
    double ahead = double(m_position.load()) - elapsed * kSampleRate;
    double offset = m_clockOffset.load();
    if (!m_clockMeasured || std::fabs(ahead - offset) > 0.1 * kSampleRate) {
        offset = ahead;
        m_clockMeasured = true;
    } else {
        offset += (ahead - offset) * 0.02;
    }
    m_clockOffset.store(offset);
    RenderLocked(interleaved, frames, *m_ring);
    m_appliedSeq.store(m_ring->m_appliedSeq);
}

void AudioMixer::Render(float* interleaved, int frames, EventFeed& feed) {
    std::lock_guard lock(m_renderMutex);
    RenderLocked(interleaved, frames, feed);
}

int AudioMixer::ChannelProgram(int channel) {
    std::lock_guard lock(m_renderMutex);
    if (!m_synth) return -1;
    int sfont = 0, bank = 0, program = 0;
    if (fluid_synth_get_program(m_synth, channel, &sfont, &bank, &program) != FLUID_OK) return -1;
    return program;
}

// The synthesizer and the tone generator are independent, so each is rendered through the
// run on its own, split at its own events: the tone keeps sample-exact edges even when a
// synthesizer event nearby is moved to a block boundary.
void AudioMixer::RenderLocked(float* out, int frames, EventFeed& feed) {
    const int64_t start = m_position.load();
    const int64_t end = start + frames;
    m_scratch.clear();
    while (m_scratch.size() < kMaxDuePerRun) {
        const MixerEvent* e = feed.Front();
        if (!e || e->frame >= end) break;
        m_scratch.push_back(*e);
        feed.PopFront();
    }

    // Synthesizer pass.
    int64_t pos = start;
    for (const auto& e : m_scratch) {
        if (!e.ForSynth()) continue;
        int64_t at = std::clamp(NearestSynthBoundary(e.frame), pos, end);
        RenderSynth(out + (pos - start) * kStreamChannels, at - pos);
        pos = at;
        Apply(e);
    }
    RenderSynth(out + (pos - start) * kStreamChannels, end - pos);

    // Tone pass, added on top.
    pos = start;
    for (const auto& e : m_scratch) {
        if (e.ForSynth()) continue;
        int64_t at = std::max(e.frame, pos);
        AddTone(out + (pos - start) * kStreamChannels, pos, at - pos);
        pos = at;
        Apply(e);
    }
    AddTone(out + (pos - start) * kStreamChannels, pos, end - pos);
    m_position.store(end);
}

void AudioMixer::RenderSynth(float* out, int64_t frames) {
    if (frames <= 0) return;
    if (!m_synth) {
        std::fill(out, out + frames * kStreamChannels, 0.0f);
        return;
    }
    fluid_synth_write_float(m_synth, int(frames), out, 0, kStreamChannels, out, 1, kStreamChannels);
}

void AudioMixer::AddTone(float* out, int64_t from, int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) {
        if (m_toneStep <= 0.0) return;
        if (m_toneEnd >= 0 && from + i >= m_toneEnd) {
            m_toneStep = 0.0;
            m_toneEnd = -1;
            return;
        }
        float v = m_tonePhase < 0.5 ? kToneAmplitude : -kToneAmplitude;
        out[i * kStreamChannels] += v;
        out[i * kStreamChannels + 1] += v;
        m_tonePhase += m_toneStep;
        if (m_tonePhase >= 1.0) m_tonePhase -= 1.0;
    }
}

void AudioMixer::Apply(const MixerEvent& e) {
    switch (e.kind) {
    case MixerEventKind::Midi: {
        if (!m_synth || e.length == 0) return;
        const uint8_t status = e.data[0];
        const int ch = status & 0x0F;
        const int d1 = e.length > 1 ? e.data[1] & 0x7F : 0;
        const int d2 = e.length > 2 ? e.data[2] & 0x7F : 0;
        switch (status & 0xF0) {
        case 0x80: fluid_synth_noteoff(m_synth, ch, d1); break;
        case 0x90: fluid_synth_noteon(m_synth, ch, d1, d2); break;
        case 0xA0: fluid_synth_key_pressure(m_synth, ch, d1, d2); break;
        case 0xB0: fluid_synth_cc(m_synth, ch, d1, d2); break;
        case 0xC0: fluid_synth_program_change(m_synth, ch, d1); break;
        case 0xD0: fluid_synth_channel_pressure(m_synth, ch, d1); break;
        case 0xE0: fluid_synth_pitch_bend(m_synth, ch, d1 | (d2 << 7)); break;
        default: break;  // system common and real-time messages mean nothing to the synth
        }
        return;
    }
    case MixerEventKind::SysEx:
        // Without the F0 and F7 framing, as FluidSynth takes it.
        if (e.length >= 2) ApplySysEx(e.data + 1, e.length - 2u);
        return;
    case MixerEventKind::Reset: ResetChannels(); return;
    case MixerEventKind::ToneOn:
        m_toneStep = double(e.hz) / kSampleRate;
        m_toneEnd = -1;
        return;
    case MixerEventKind::ToneOff:
        m_toneStep = 0.0;
        m_toneEnd = -1;
        return;
    case MixerEventKind::ToneBeep:
        m_toneStep = double(e.hz) / kSampleRate;
        // Counted from the stamp, so a beep applied late still ends on time.
        m_toneEnd = e.frame + e.durationFrames;
        return;
    }
}

void AudioMixer::ApplySysEx(const uint8_t* data, size_t length) {
    if (!m_synth) return;
    // FluidSynth performs General MIDI System On (a full system reset) itself but ignores
    // the GS Reset and XG System On messages; both mean the same reset here.
    if (IsGsReset(data, length) || IsXgSystemOn(data, length)) {
        fluid_synth_system_reset(m_synth);
        return;
    }
    fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(data), int(length), nullptr, nullptr,
                      nullptr, 0);
}

void AudioMixer::ResetChannels() {
    if (!m_synth) return;
    const int channels = fluid_synth_count_midi_channels(m_synth);
    for (int ch = 0; ch < channels; ++ch) {
        // Pedals first: a note-off under a held pedal would only be sustained.
        fluid_synth_cc(m_synth, ch, 64, 0);
        fluid_synth_cc(m_synth, ch, 66, 0);
        fluid_synth_all_notes_off(m_synth, ch);
    }
}

}  // namespace lyrabell
