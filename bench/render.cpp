// Offline rendering speed of the built-in synthesizer: a 10-second piece with an 8-note
// chord every 250 ms on the small GM SoundFont. The "realtime_factor" counter is seconds of
// audio rendered per second of wall-clock rendering time (goal: at least 30).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/OfflineRender.h"

namespace {

void BM_RenderChords(benchmark::State& state) {
    const double pieceMs = 10000.0;
    double renderSeconds = 0.0;
    for (auto _ : state) {
        std::string error;
        auto r = lyrabell::OfflineRenderer::Create("/usr/share/sounds/sf2/TimGM6mb.sf2", error);
        if (!r) {
            state.SkipWithError(error.c_str());
            return;
        }
        const uint8_t chord[8] = {48, 52, 55, 60, 64, 67, 72, 76};
        for (int step = 0; step * 250 < pieceMs; ++step) {
            const double t = step * 250.0;
            const int shift = (step % 4) * 2;
            for (uint8_t n : chord) r->SendAt(t, {0x90, uint8_t(n + shift), 100});
            for (uint8_t n : chord) r->SendAt(t + 240, {0x80, uint8_t(n + shift), 0});
        }
        auto start = std::chrono::steady_clock::now();
        r->Render(pieceMs);
        renderSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(r->Samples().data());
    }
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()) * pieceMs / 1000.0 / renderSeconds);
}
BENCHMARK(BM_RenderChords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
