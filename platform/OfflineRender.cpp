/*
 * Turns MIDI and speaker events into audio without a device, as fast as the mixer can run. Events
 * from a port or the speaker reach Post, which stamps them with the virtual time and queues them
 * in m_pending in frame order. Render then has the mixer pull the due ones through Front and
 * PopFront, chunk by chunk, and stores the frames or passes them to the sink. So set the time
 * before sending, and send before rendering past that time. The WAV writer and the audio reader
 * wrap libsndfile.
 */
#include "platform/OfflineRender.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "platform/EmulatedSpeaker.h"
#include "platform/MidiSystem.h"
#include "platform/SoundFont.h"

namespace lyrabell {

namespace {
constexpr int64_t kRenderChunkFrames = 4096;
}

// The cast has to be made here: MixerInput is a private base, so make_unique could not convert the
// object itself.
OfflineRenderer::OfflineRenderer() : m_speaker(std::make_unique<EmulatedSpeaker>(static_cast<MixerInput&>(*this))) {}

OfflineRenderer::~OfflineRenderer() {
    m_port.reset();  // its closing reset is posted into m_pending, which must still exist
}

std::unique_ptr<OfflineRenderer> OfflineRenderer::Create(const std::string& soundFontPath,
                                                         std::string& error) {
    std::string path = soundFontPath;
    if (path.empty()) {
        SoundFontLookup found = FindSoundFont();
        if (found.path.empty()) {
            error = found.error;
            return nullptr;
        }
        path = found.path;
    }
    std::unique_ptr<OfflineRenderer> r(new OfflineRenderer());
    if (!r->m_mixer.LoadSoundFont(path, error)) return nullptr;
    r->m_backend.OpenPort(0, r->m_port);
    return r;
}

int32_t OfflineRenderer::SendAt(double ms, const std::vector<uint8_t>& bytes) {
    m_timeMs = ms;
    return m_port->Send(bytes.data(), bytes.size());
}

int32_t OfflineRenderer::Post(MixerEvent& event, uint64_t& seq) {
    // At 48 kHz a time of 10.01 ms is 480.48 frames, stamped as frame 480.
    event.frame = std::llround(m_timeMs * kSampleRate / 1000.0);
    event.seq = seq = m_nextSeq++;
    // upper_bound finds the slot after events of the same frame, so these keep their posting
    // order: 200 into 100, 200, 300 lands just before 300.
    auto at = std::upper_bound(m_pending.begin(), m_pending.end(), event.frame,
                               [](int64_t f, const MixerEvent& e) { return f < e.frame; });
    m_pending.insert(at, event);
    return midi_result::Ok;
}

// An event counts as applied once it has left m_pending, which happens after the chunk that
// consumed it, not at PopFront.
bool OfflineRenderer::Applied(uint64_t seq) {
    return std::none_of(m_pending.begin(), m_pending.end(),
                        [seq](const MixerEvent& e) { return e.seq == seq; });
}

const MixerEvent* OfflineRenderer::Front() {
    return m_consumed < m_pending.size() ? &m_pending[m_consumed] : nullptr;
}

void OfflineRenderer::PopFront() { ++m_consumed; }

void OfflineRenderer::Render(double untilMs) {
    const int64_t until = std::llround(untilMs * kSampleRate / 1000.0);
    int64_t pos = m_mixer.Position();
    // A time already rendered adds nothing; from zero, 100 ms gives 4800 frames in chunks of 4096
    // and 704.
    while (pos < until) {
        const int64_t n = std::min(kRenderChunkFrames, until - pos);
        float* out = nullptr;
        if (m_sink) {
            m_chunk.resize(size_t(n) * kStreamChannels);
            out = m_chunk.data();
        } else {
            const size_t offset = m_samples.size();
            m_samples.resize(offset + size_t(n) * kStreamChannels);
            out = m_samples.data() + offset;
        }
        m_consumed = 0;
        m_mixer.Render(out, int(n), *this);
        m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(m_consumed));
        if (m_sink) m_sink(out, size_t(n));
        pos += n;
    }
}

std::vector<float> OfflineRenderer::MonoSamples() const {
    std::vector<float> mono(m_samples.size() / kStreamChannels);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (m_samples[2 * i] + m_samples[2 * i + 1]);
    return mono;
}

bool OfflineRenderer::WriteWav(const std::string& path, std::string& error) const {
    WavWriter writer;
    if (!writer.Open(path, error)) return false;
    // A failed write needs no check here, since the writer remembers it and Close reports it.
    writer.Write(m_samples.data(), m_samples.size() / kStreamChannels);
    return writer.Close(error);
}

struct WavWriter::SndFile {
    SNDFILE* handle = nullptr;
};

WavWriter::~WavWriter() {
    std::string ignored;
    Close(ignored);
}

bool WavWriter::Open(const std::string& path, std::string& error) {
    if (m_file) Close(error);
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = kStreamChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!handle) {
        error = "Cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // Without clipping, a sample beyond full scale would wrap around in the 16-bit conversion and
    // be heard as a loud click.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_file = new SndFile{handle};
    m_path = path;
    m_failed = false;
    return true;
}

bool WavWriter::Write(const float* interleaved, size_t frames) {
    if (!m_file || m_failed) return false;
    const auto count = sf_count_t(frames);
    if (sf_writef_float(m_file->handle, interleaved, count) != count) m_failed = true;
    return !m_failed;
}

// Closing twice does no harm: with no file open it returns true. The handle is released even when
// the result is false.
bool WavWriter::Close(std::string& error) {
    if (!m_file) return true;
    const bool closed = sf_close(m_file->handle) == 0;
    delete m_file;
    m_file = nullptr;
    if (m_failed || !closed) {
        error = "Cannot write all of " + m_path;
        return false;
    }
    return true;
}

bool ReadAudioFile(const std::string& path, std::vector<float>& mono, int& sampleRate,
                   std::string& error) {
    // libsndfile wants the format field zero before it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "Cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    std::vector<float> frames;
    std::vector<float> chunk(size_t(4096) * size_t(info.channels));
    mono.clear();
    for (;;) {
        sf_count_t n = sf_readf_float(file, chunk.data(), 4096);
        if (n <= 0) break;
        for (sf_count_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < info.channels; ++c) sum += chunk[size_t(i) * size_t(info.channels) + size_t(c)];
            mono.push_back(sum / float(info.channels));
        }
    }
    sf_close(file);
    sampleRate = info.samplerate;
    return true;
}

}  // namespace lyrabell
