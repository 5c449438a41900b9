// One full-accompaniment tick on an 8-note chord step of a generated 2,000-step song, with
// the profile cache warm, against the same tick on a fresh profile layer (the file parsed
// again). Adapters record nothing, so the figure is the logic plus the song reads.
//
// Counters: p50_us / p99_us per tick (manual timing of the tick alone).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "keyboard/KeyLights.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Speaker.h"
#include "platform/VirtualClock.h"
#include "sound/MidiMessages.h"
#include "song/KeySetView.h"
#include "song/SongPlayer.h"
#include "song/SongViews.h"

namespace lyrabell {
namespace {

// The song text below states its length and line count as literals: Length=2000 is this value and
// Lines=400 is one line for every five steps, so they must change together.
constexpr int kSteps = 2000;

// Drops each message and reports 0, so the tick is timed without any device work.
struct NullPort : MidiPort {
    int32_t Send(const uint8_t*, size_t) override { return 0; }
    int32_t Reset() override { return 0; }
};
struct NullBackend : MidiBackend {
    std::string Name() const override { return "null"; }
    int PortCount() override { return 1; }
    std::string PortName(int) override { return "null"; }
    int32_t OpenPort(int, std::unique_ptr<MidiPort>& out) override {
        out = std::make_unique<NullPort>();
        return 0;
    }
};
struct NullSpeaker : Speaker {
    void On(float) override {}
    void Off() override {}
    void Beep(float, int32_t) override {}
};
struct NullKeys : KeyLights {
    void HighlightKey(int16_t) override {}
    void UnhighlightKey(int16_t) override {}
    void ClearKeyHighlights() override {}
};
// Unlike the other doubles this one keeps state: Text returns what SetText or Rig::Player last
// stored.
struct NullWords : WordsView {
    void SetText(const std::string& t) override { text = t; }
    std::string Text() const override { return text; }
    void SetSelection(int, int) override {}
    void ScrollLines(int) override {}
    std::string text;
};
struct NullLabels : TransportView {
    void SetLabelEnabled(TransportLabel, bool) override {}
    bool LabelEnabled(TransportLabel) const override { return true; }
};
struct NullDialog : FileDialog {
    std::string OpenFile(const FileDialogRequest&) override { return {}; }
};
struct NullKeySet : KeySetView {
    bool Exists() const override { return true; }
    void Create() override {}
    void Destroy() override {}
    void SetOldKeyCaption(const std::string&) override {}
    void SetBarValue(int) override {}
    int BarValue() const override { return 0; }
    void Show() override {}
    void Hide() override {}
    bool Shown() const override { return false; }
};

// Writes the song into dir and returns its path. The file is removed with dir, so dir must outlive
// whatever reads the song.
std::string WriteSong(const QTemporaryDir& dir) {
    QByteArray text = "[0]\r\nTitle=Bench\r\nLines=400\r\nLength=2000\r\nTempo=250\r\n[Words]\r\n";
    // Counts from 0 to 400 inclusive, since the line marker of the last step is 2000 / 5 = 400.
    for (int i = 0; i <= 400; ++i) text += QByteArray::number(i) + "=line number " + QByteArray::number(i) + "\r\n";
    text += "[Volume]\r\n0=100\r\n";
    for (int s = 1; s <= kSteps; ++s) {
        text += "[" + QByteArray::number(s) + "]\r\n";
        // The eight values spread over three hundreds: n = 1 gives 100 + 44 = 144, n = 2 gives 200
        // + 48 = 248, n = 3 gives 0 + 52 = 52.
        for (int n = 1; n <= 8; ++n)
            text += QByteArray::number(n) + "=" + QByteArray::number(100 * (n % 3) + 40 + 4 * n) + "\r\n";
        text += "M=" + QByteArray::number(60 + s % 12) + "\r\n";
        if (s % 5 == 0) text += "L=" + QByteArray::number(s / 5) + "\r\n";
    }
    const QString path = dir.filePath("bench.ppr");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path.toStdString();
}

// Member order matters: midi takes the address of backend, and messages takes state and midi, so
// each is declared after what it uses.
struct Rig {
    ProgramState state;
    NullBackend backend;
    MidiSystem midi{&backend, {}};
    MidiMessages messages{state, midi};
    NullSpeaker spk;
    NullKeys keys;
    NullWords words;
    NullLabels labels;
    NoEventPump pump;
    NullDialog dialog;
    NullKeySet keySet;
    VirtualClock clock;

    // The profile layer is passed in so that one rig can serve both a warm and a fresh cache. It
    // must outlive the player, which reads the song through it.
    std::unique_ptr<SongPlayer> Player(ProfileFiles& profiles, const std::string& song) {
        SongPorts ports{state, profiles, messages, spk, keys, words, labels, pump, dialog,
                        keySet, "", [] { return int16_t{1}; }};
        auto player = std::make_unique<SongPlayer>(std::move(ports), clock);
        state.SongFile = song;
        midi.Open(state.MidiOut, kBuiltInSynthId);
        words.text = "Bench\r\n";
        return player;
    }
};

// Sorts in place, then picks by rank: 20000 samples give indexes 10000 and 19800, and 300 give 150
// and 297. With no samples it returns before size() - 1 could wrap round.
void Report(benchmark::State& st, std::vector<double>& us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    st.counters["p50_us"] = us[us.size() / 2];
    st.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

template <bool kFresh>
void BM_RythmTick(benchmark::State& st) {
    QTemporaryDir dir;
    const std::string song = WriteSong(dir);
    Rig rig;
    auto cached = std::make_unique<ProfileFiles>();
    auto player = rig.Player(*cached, song);
    player->Timers().Rythm.OnTick();  // warms the cache
    std::vector<double> us;
    int16_t step = 0;
    for (auto _ : st) {
        std::unique_ptr<ProfileFiles> fresh;
        std::unique_ptr<SongPlayer> freshPlayer;
        SongPlayer* p = player.get();
        // Built before the clock starts, so the measured time covers reading the file but not
        // making the player. freshPlayer is declared after fresh and is therefore destroyed first,
        // at the end of the iteration and outside the timing.
        if constexpr (kFresh) {
            fresh = std::make_unique<ProfileFiles>();
            freshPlayer = rig.Player(*fresh, song);
            p = freshPlayer.get();
        }
        rig.state.CurrentStep = step;  // the tick plays step + 1, a chord step of 8 notes
        // Runs from 0 to 1998 and wraps, as (1998 + 1) % 1999 = 0, so the steps played are 1 to
        // 1999 and each has its section in the song.
        step = static_cast<int16_t>((step + 1) % (kSteps - 1));
        const auto start = std::chrono::steady_clock::now();
        p->Timers().Rythm.OnTick();  // the tick as its timer runs it
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        st.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
    }
    Report(st, us);
}

// Fixed counts give the percentiles a known number of ticks: about ten rounds of the song when
// cached, and its first 300 steps when reparsed.
BENCHMARK(BM_RythmTick<false>)->Name("RythmTick/cached")->UseManualTime()->Iterations(20000);
BENCHMARK(BM_RythmTick<true>)->Name("RythmTick/reparsed")->UseManualTime()->Iterations(300);

}  // namespace
}  // namespace lyrabell

BENCHMARK_MAIN();
