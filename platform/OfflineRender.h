#pragma once
// The mixer driven without a device: events are stamped by a virtual time in milliseconds
// and applied at that frame of the rendered stream; Render() appends frames up to a time,
// kept in memory (float stereo, 48 kHz) for analysis or for WriteWav, or handed chunk by
// chunk to a sink (SetFrameSink, e.g. a WavWriter) so a long song needs no memory for it.
//
// Typical use, a song rendered offline:
//   auto r = OfflineRenderer::Create("", error);     // the standard SoundFont lookup
//   MidiSystem midi(&r->Backend(), {});              // messages stamped at r->Time()
//   ... for each tick: r->SetTime(tickMs); send messages / call r->PcSpeaker() ...
//   r->Render(endMs); r->WriteWav("song.wav", error);
// Times may be set in any order; an event stamped before the rendered end is applied at
// the start of the next Render.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/Speaker.h"
#include "platform/SynthBackend.h"

namespace lyrabell {

class OfflineRenderer : private SynthHost, private MixerInput, private EventFeed {
public:
    // soundFontPath empty: the standard lookup (LYRABELL_SOUNDFONT, then the GM folders).
    static std::unique_ptr<OfflineRenderer> Create(const std::string& soundFontPath,
                                                   std::string& error);
    ~OfflineRenderer() override;

    void SetTime(double ms) { m_timeMs = ms; }
    double Time() const { return m_timeMs; }

    // One complete message (as MidiPort::Send) stamped at ms; sets Time() to ms.
    int32_t SendAt(double ms, const std::vector<uint8_t>& bytes);
    MidiBackend& Backend() { return m_backend; }
    Speaker& PcSpeaker() { return *m_speaker; }

    void Render(double untilMs);
    // Chunks of at most 4096 frames, interleaved L R, in stream order. While a sink is set,
    // rendered frames go only to it (Samples() stays as it was); an empty sink keeps them
    // in memory again. FrameCount() and RenderedMs() count every rendered frame.
    using FrameSink = std::function<void(const float* interleaved, size_t frames)>;
    void SetFrameSink(FrameSink sink) { m_sink = std::move(sink); }
    double RenderedMs() const { return double(FrameCount()) * 1000.0 / kSampleRate; }
    size_t FrameCount() const { return size_t(m_mixer.Position()); }
    const std::vector<float>& Samples() const { return m_samples; }  // interleaved L R
    std::vector<float> MonoSamples() const;
    bool WriteWav(const std::string& path, std::string& error) const;

    int ChannelProgram(int channel) { return m_mixer.ChannelProgram(channel); }

private:
    OfflineRenderer();
    int32_t AcquireSynth(std::string&) override { return 0; }
    void ReleaseSynth() override {}
    MixerInput& SynthInput() override { return *this; }
    int32_t Post(MixerEvent& event, uint64_t& seq) override;
    bool Applied(uint64_t seq) override;
    const MixerEvent* Front() override;
    void PopFront() override;

    AudioMixer m_mixer;
    SynthBackend m_backend{*this};
    std::unique_ptr<MidiPort> m_port;  // SendAt's own port
    std::unique_ptr<Speaker> m_speaker;
    double m_timeMs = 0.0;
    uint64_t m_nextSeq = 1;
    std::vector<MixerEvent> m_pending;  // sorted by frame, then by posting order
    size_t m_consumed = 0;              // of m_pending, during a Render
    std::vector<float> m_samples;
    std::vector<float> m_chunk;  // a sink's chunk
    FrameSink m_sink;
};

// A 48 kHz stereo 16-bit WAV written in pieces (samples beyond +-1 are clipped). A file
// that was opened and not closed is completed by the destructor.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path, std::string& error);
    // False once any write has failed; the rest are then skipped.
    bool Write(const float* interleaved, size_t frames);
    // Completes the header; false with a reason when a write or the close failed.
    bool Close(std::string& error);

private:
    struct SndFile;
    std::string m_path;
    SndFile* m_file = nullptr;
    bool m_failed = false;
};

// Reads any file libsndfile knows, mixed down to mono.
bool ReadAudioFile(const std::string& path, std::vector<float>& mono, int& sampleRate,
                   std::string& error);

}  // namespace lyrabell
