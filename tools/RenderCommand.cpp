// lyrabell-cli render: the trace's logic and script, sounded through the offline renderer.
//
// The session is the trace's own (same actions, options, virtual clock and recorders); only
// device -1 and the speaker are handed on to the renderer. Every message or speaker call is
// stamped with the virtual time at which the logic made it, which inside a tick is that
// tick's due time, so onsets fall on their exact frame. The stream is rendered up to "now"
// before each event and goes to the WAV file chunk by chunk: memory stays small whatever the
// length of the song.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/OfflineRender.h"
#include "platform/Platform.h"
#include "tools/CommandRegistry.h"
#include "tools/TraceRunner.h"

namespace lyrabell::cli {
namespace {

// After the script, the sound is rendered on in blocks until one block is quieter than
// -80 dBFS (the release and reverb have died away), but never more than this long.
constexpr double kTailBlockMs = 50.0;
constexpr double kMaxTailMs = 10000.0;
constexpr float kSilentPeak = 1e-4f;

// Brings the renderer to the session's virtual time before an event reaches it.
class RenderStamp {
public:
    RenderStamp(OfflineRenderer& renderer, VirtualClock& clock)
        : m_renderer(renderer), m_clock(clock) {}
    void Now() {
        const double now = double(m_clock.Now());
        m_renderer.Render(now);
        m_renderer.SetTime(now);
        m_lastEventMs = now;
    }
    double LastEventMs() const { return m_lastEventMs; }

private:
    OfflineRenderer& m_renderer;
    VirtualClock& m_clock;
    double m_lastEventMs = 0.0;
};

class StampedPort : public MidiPort {
public:
    StampedPort(RenderStamp& stamp, std::unique_ptr<MidiPort> port)
        : m_stamp(stamp), m_port(std::move(port)) {}
    int32_t Send(const uint8_t* bytes, size_t count) override {
        m_stamp.Now();
        return m_port->Send(bytes, count);
    }
    int32_t Reset() override {
        m_stamp.Now();
        return m_port->Reset();
    }
    // A message is delivered once it is stamped: it sounds at its frame whenever the stream
    // gets there, and waiting for that would wait for nothing (no time passes meanwhile).
    bool Drained() override { return true; }

private:
    RenderStamp& m_stamp;
    std::unique_ptr<MidiPort> m_port;
};

class StampedBackend : public MidiBackend {
public:
    StampedBackend(RenderStamp& stamp, MidiBackend& synth) : m_stamp(stamp), m_synth(synth) {}
    std::string Name() const override { return m_synth.Name(); }
    int PortCount() override { return m_synth.PortCount(); }
    std::string PortName(int index) override { return m_synth.PortName(index); }
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override {
        std::unique_ptr<MidiPort> port;
        const int32_t rc = m_synth.OpenPort(index, port);
        if (rc == midi_result::Ok) out = std::make_unique<StampedPort>(m_stamp, std::move(port));
        return rc;
    }

private:
    RenderStamp& m_stamp;
    MidiBackend& m_synth;
};

class StampedSpeaker : public Speaker {
public:
    StampedSpeaker(RenderStamp& stamp, Speaker& speaker) : m_stamp(stamp), m_speaker(speaker) {}
    void On(float hz) override {
        m_stamp.Now();
        m_speaker.On(hz);
    }
    void Off() override {
        m_stamp.Now();
        m_speaker.Off();
    }
    void Beep(float hz, int32_t ms) override {
        m_stamp.Now();
        m_speaker.Beep(hz, ms);
    }

private:
    RenderStamp& m_stamp;
    Speaker& m_speaker;
};

// Level of everything rendered, and the peak since the last look (for the tail).
struct Levels {
    float peak = 0.0f;
    float recentPeak = 0.0f;
    double sumSquares = 0.0;
    size_t samples = 0;

    void Add(const float* interleaved, size_t frames) {
        const size_t n = frames * kStreamChannels;
        for (size_t i = 0; i < n; ++i) {
            const float a = std::fabs(interleaved[i]);
            recentPeak = std::max(recentPeak, a);
            sumSquares += double(interleaved[i]) * interleaved[i];
        }
        peak = std::max(peak, recentPeak);
        samples += n;
    }
    double Rms() const { return samples ? std::sqrt(sumSquares / double(samples)) : 0.0; }
};

struct RenderArgs {
    std::string song;
    std::string out;
    std::string script = kDefaultScript;
    bool speaker = false;
    std::vector<std::pair<const TraceOption*, std::string>> options;
};

std::optional<RenderArgs> ParseArgs(const std::vector<std::string>& args, std::string& error) {
    RenderArgs parsed;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--speaker") {
            parsed.speaker = true;
        } else if (arg == "--do" || TraceOptions().count(arg)) {
            if (i + 1 >= args.size()) {
                error = "missing value after '" + arg + "'";
                return std::nullopt;
            }
            if (arg == "--do")
                parsed.script = args[++i];
            else
                parsed.options.emplace_back(&TraceOptions()[arg], args[++i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (positional.size() == 2) {
            error = "unexpected argument '" + arg + "' (one SONG and one OUT.wav)";
            return std::nullopt;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2) {
        error = std::string(positional.empty() ? "missing SONG" : "missing OUT.wav") +
                " (usage: render SONG OUT.wav [--do SCRIPT] [--speaker])";
        return std::nullopt;
    }
    parsed.song = positional[0];
    parsed.out = positional[1];
    // The output switched to the speaker before the script, as a first action would.
    if (parsed.speaker) parsed.script = "speaker; " + parsed.script;
    return parsed;
}

int RunRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto fail = [&err](const std::string& message) {
        err << "lyrabell-cli render: " << message << "\n";
        return 2;
    };
    std::string error;
    const auto parsed = ParseArgs(args, error);
    if (!parsed) return fail(error);
    const auto steps = ParseScript(parsed->script, error);
    if (!steps) return fail(error);

    std::error_code ec;
    const std::filesystem::path song = std::filesystem::absolute(parsed->song, ec);
    if (ec || !FileExists(song.string())) return fail("cannot read song '" + parsed->song + "'");
    // Writing the WAV over the song would destroy it before it is read.
    if (std::filesystem::equivalent(song, parsed->out, ec))
        return fail("OUT.wav '" + parsed->out + "' is the song itself");

    auto renderer = OfflineRenderer::Create("", error);
    if (!renderer) return fail(error);
    WavWriter wav;
    if (!wav.Open(parsed->out, error)) return fail(error);
    const auto abandon = [&](const std::string& message) {
        std::string ignored;
        wav.Close(ignored);
        std::filesystem::remove(parsed->out, ec);
        return fail(message);
    };
    Levels levels;
    renderer->SetFrameSink([&](const float* interleaved, size_t frames) {
        levels.Add(interleaved, frames);
        wav.Write(interleaved, frames);
    });

    // Declared after the renderer: the session's ports post their closing reset into it.
    TraceSession session(song.string());
    RenderStamp stamp(*renderer, session.Clock());
    StampedBackend synth(stamp, renderer->Backend());
    StampedSpeaker speaker(stamp, renderer->PcSpeaker());
    session.MidiRecorder().Forward(&synth);
    session.SpeakerRecorder().Forward(&speaker);
    for (const auto& [option, value] : parsed->options)
        if (auto bad = option->Apply(session, value)) return abandon(*bad);
    session.StartUp();
    if (session.State().MidiResult != midi_result::Ok)
        return abandon("the built-in synthesizer did not open (result " +
                       std::to_string(session.State().MidiResult) + ")");
    for (const ScriptStep& step : *steps) RunStep(session, step);

    const double scriptEnd = std::max(double(session.Clock().Now()), stamp.LastEventMs());
    renderer->Render(scriptEnd);
    for (double at = scriptEnd; at < scriptEnd + kMaxTailMs;) {
        levels.recentPeak = 0.0f;
        at += kTailBlockMs;
        renderer->Render(at);
        if (levels.recentPeak < kSilentPeak) break;
    }
    renderer->SetFrameSink({});
    if (!wav.Close(error)) return abandon(error);

    char summary[128];
    std::snprintf(summary, sizeof summary, "seconds=%.3f peak=%.4f rms=%.5f",
                  renderer->RenderedMs() / 1000.0, double(levels.peak), levels.Rms());
    out << summary << '\n';
    out.flush();
    return 0;
}

const CommandRegistrar kRender(
    "render", "render SONG OUT.wav [--do SCRIPT] [--speaker]  the trace's playback, sounded to a WAV",
    [](const std::vector<std::string>& args) { return RunRender(args, std::cout, std::cerr); });

}  // namespace
}  // namespace lyrabell::cli
