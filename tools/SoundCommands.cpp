// Sound subcommands: render a note offline, sound one live through the audio device (to
// check a sound setup), and measure a recording.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/NoteTables.h"
#include "platform/AudioAnalysis.h"
#include "platform/MidiSystem.h"
#include "platform/OfflineRender.h"
#include "platform/SoundEngine.h"
#include "tools/CommandRegistry.h"

namespace lyrabell::cli {
namespace {

constexpr int kReleaseMs = 1500;  // rendered or waited after the note-off

// True only if the whole text is a number from lo to hi: "12x" converts to 12 but uses 2 of 3
// characters and is refused. std::stoi throws on text without digits and on overflow, which the
// catch turns into false. value may already be overwritten when the answer is false.
bool ParseInt(const std::string& text, int lo, int hi, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size() && value >= lo && value <= hi;
    } catch (...) {
        return false;
    }
}

int RenderNote(const std::vector<std::string>& args) {
    int note = 0, ms = 0;
    // The size test comes first, so the arguments are indexed only when all three are there.
    if (args.size() != 3 || !ParseInt(args[0], 0, 127, note) || !ParseInt(args[1], 1, 600000, ms)) {
        std::fprintf(stderr, "usage: lyrabell-cli render-note NOTE MS OUT.wav\n");
        return 2;
    }
    std::string error;
    auto renderer = OfflineRenderer::Create("", error);
    if (!renderer) {
        std::fprintf(stderr, "lyrabell-cli: %s\n", error.c_str());
        return 1;
    }
    // Both events are queued with their times before anything is rendered; a 500 ms note is then
    // rendered up to 2000 ms, so its release is in the file.
    renderer->SendAt(0, {0x90, uint8_t(note), 100});
    renderer->SendAt(ms, {0x80, uint8_t(note), 0});
    renderer->Render(ms + kReleaseMs);
    if (!renderer->WriteWav(args[2], error)) {
        std::fprintf(stderr, "lyrabell-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Only warns: the exit status is not changed by a lost device.
void ReportLostDevice(SoundEngine& engine) {
    if (engine.DeviceLost())
        std::fprintf(stderr, "lyrabell-cli: the audio device was lost while playing; "
                             "the stream went on without sound\n");
}

// One note through the built-in synthesizer's port, opened for it and closed after.
int32_t PlayOnce(SoundEngine& engine, int note, int ms) {
    std::unique_ptr<MidiPort> port;
    if (int32_t rc = engine.Synth().OpenPort(0, port); rc != midi_result::Ok) {
        std::fprintf(stderr, "lyrabell-cli: the built-in synthesizer failed (rc = %d): %s\n", rc,
                     engine.LastError().c_str());
        return rc;
    }
    const uint8_t on[] = {0x90, uint8_t(note), 100};
    port->Send(on, sizeof on);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const uint8_t off[] = {0x80, uint8_t(note), 0};
    port->Send(off, sizeof off);
    // A third of the release time, 500 ms: the port is destroyed on return, so the note needs this
    // wait to fade.
    std::this_thread::sleep_for(std::chrono::milliseconds(kReleaseMs / 3));
    ReportLostDevice(engine);
    return midi_result::Ok;
}

// play NOTE MS [--speaker | --repeat N]: --repeat opens the port anew for each of N notes,
// a second apart, which shows a sound server that went away and came back being found.
int Play(const std::vector<std::string>& args) {
    int note = 0, ms = 0, repeat = 1;
    bool speaker = false, ok = args.size() >= 2 && ParseInt(args[0], 0, 127, note) &&
                              ParseInt(args[1], 1, 600000, ms);
    // Sets both flags from one comparison, so a third argument other than --speaker ends in the
    // usage message.
    if (ok && args.size() == 3) ok = speaker = args[2] == "--speaker";
    if (ok && args.size() == 4) ok = args[2] == "--repeat" && ParseInt(args[3], 1, 1000, repeat);
    // Five or more arguments pass both size checks above with ok still true, hence the separate
    // test.
    if (!ok || args.size() > 4) {
        std::fprintf(stderr, "usage: lyrabell-cli play NOTE MS [--speaker | --repeat N]\n");
        return 2;
    }
    SoundEngine engine;
    int32_t last = midi_result::Ok;
    if (speaker) {
        std::string error;
        if (int32_t rc = engine.Start(error); rc != midi_result::Ok) {
            std::fprintf(stderr, "lyrabell-cli: the audio device failed (rc = %d): %s\n", rc,
                         error.c_str());
            return 1;
        }
        engine.PcSpeaker().Beep(float(NoteToFrequency(int16_t(note))), ms);
        // The engine is local to this function, so it has to outlive the beep; 100 ms are added as
        // margin.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms + 100));
        ReportLostDevice(engine);
    } else {
        for (int i = 0; i < repeat; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
            // Each round overwrites the result, so the exit status tells of the last note: a
            // failure followed by a recovery ends in 0.
            last = PlayOnce(engine, note, ms);
            // The flush shows each result at once, even when the output goes to a pipe.
            if (repeat > 1) std::printf("play %d: rc = %d\n", i + 1, last), std::fflush(stdout);
        }
    }
    return last == midi_result::Ok ? 0 : 1;
}

// Finds the sounding stretch from window levels, then takes the pitch from overlapping pieces of
// it. Silence is a valid answer of zeros with status 0; only a wrong call or an unreadable file
// fails.
int Analyze(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: lyrabell-cli analyze FILE.wav\n");
        return 2;
    }
    std::vector<float> mono;
    int rate = 0;
    std::string error;
    if (!ReadAudioFile(args[0], mono, rate, error)) {
        std::fprintf(stderr, "lyrabell-cli: %s\n", error.c_str());
        return 1;
    }
    // The sounding part: 50 ms windows louder than a tenth of the loudest one.
    const size_t window = size_t(rate / 20);
    std::vector<double> levels;
    for (size_t at = 0; at + window <= mono.size(); at += window)
        levels.push_back(Rms(mono.data() + at, window));
    double loudest = 0.0;
    for (double l : levels) loudest = std::max(loudest, l);
    // first starts past the end, so it stays above last when no window qualifies. Quiet windows
    // between two loud ones still count as sounding.
    size_t first = levels.size(), last = 0;
    for (size_t i = 0; i < levels.size(); ++i)
        if (loudest > 0.0 && levels[i] > 0.1 * loudest) first = std::min(first, i), last = i;
    // With no complete window both indexes are 0, and the level test catches that case.
    if (first > last || loudest < 1e-5) {
        std::printf("frequency=0 rms=0 sounding_ms=0\n");
        return 0;
    }
    const size_t from = first * window;
    // At most two seconds are measured for pitch and level, while the printed sounding_ms covers
    // the whole stretch.
    const size_t count = std::min((last - first + 1) * window, size_t(rate) * 2);
    // The median of the pitches of 200 ms pieces: a recording cut by a late audio period
    // spoils one piece, not the answer.
    const size_t piece = size_t(rate / 5);
    std::vector<double> pitches;
    // Pieces overlap by half: two full seconds at 44100 Hz give up to 19 pieces of 8820 samples,
    // 4410 apart.
    for (size_t at = from; at + piece <= from + count; at += piece / 2)
        if (Rms(mono.data() + at, piece) > 0.1 * loudest)
            pitches.push_back(StrongestFrequency(mono.data() + at, piece, rate, 50.0, 4000.0));
    double hz = 0.0;
    if (pitches.empty()) {
        // A sound shorter than 200 ms holds no whole piece, so the stretch is measured in one go.
        hz = StrongestFrequency(mono.data() + from, count, rate, 50.0, 4000.0);
    } else {
        // Puts just the middle element in its place, without a full sort; of four pitches it is
        // the third smallest.
        std::nth_element(pitches.begin(), pitches.begin() + long(pitches.size() / 2), pitches.end());
        hz = pitches[pitches.size() / 2];
    }
    std::printf("frequency=%.2f rms=%.5f sounding_ms=%zu\n", hz, Rms(mono.data() + from, count),
                (last - first + 1) * 50);
    return 0;
}

// Constructing these objects is their whole effect: it happens during static initialization.
const CommandRegistrar renderNote("render-note", "render-note NOTE MS OUT.wav   render one note offline",
                                  RenderNote);
const CommandRegistrar play("play",
                            "play NOTE MS [--speaker | --repeat N]   sound a note through the audio device",
                            Play);
const CommandRegistrar analyze("analyze",
                               "analyze FILE.wav   strongest frequency and level of a recording",
                               Analyze);

}  // namespace
}  // namespace lyrabell::cli
