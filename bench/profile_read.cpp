// Reading a song value through the profile-file cache against parsing the song again.
// A sequencer tick reads its step about twenty times; the cached read must stay far below
// the cost of a parse (target: at least 20 times cheaper for a 2,000-step song).

#include "platform/ProfileFile.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSteps = 2000;

// A song of kSteps steps, each with eight numbered notes, a melody note and a line marker,
// and a [Words] section: about 300 KB, a long song.
const std::string& SongPath() {
    static QTemporaryDir dir;
    static const std::string path = [] {
        std::string p = dir.path().toStdString() + "/long.ppr";
        std::ofstream f(p, std::ios::binary);
        f << "[0]\r\nTitle=A long song\r\nLines=" << kSteps / 8 << "\r\nLength=" << kSteps
          << "\r\nTempo=250\r\nKey=C\r\n[Words]\r\n";
        for (int i = 0; i <= kSteps / 8; ++i) f << i << "=Line " << i << " of the words, la la la\r\n";
        f << "[Volume]\r\n0=100\r\n";
        for (int s = 1; s <= kSteps; ++s) {
            f << "[" << s << "]\r\n";
            for (int n = 1; n <= 8; ++n) f << n << "=" << (100 * (n % 3) + 48 + (s + n) % 30) << "\r\n";
            f << "M=" << 60 + s % 12 << "\r\nL=" << s / 8 << "\r\n";
        }
        return p;
    }();
    return path;
}

void BM_CachedReadInt(benchmark::State& state) {
    const std::string& path = SongPath();
    lyrabell::ProfileFiles files;
    files.ReadInt(path, "2000", "8", -1);
    for (auto _ : state) benchmark::DoNotOptimize(files.ReadInt(path, "2000", "8", -1));
}
BENCHMARK(BM_CachedReadInt);

void BM_CachedReadText(benchmark::State& state) {
    const std::string& path = SongPath();
    lyrabell::ProfileFiles files;
    files.ReadInt(path, "0", "Length", -1);
    for (auto _ : state) benchmark::DoNotOptimize(files.ReadText(path, "Words", "250", "", 64));
}
BENCHMARK(BM_CachedReadText);

// The cached integer read timed one by one. Counters: p50_us / p99_us per read (the clock
// reads add some tens of nanoseconds).
void BM_CachedReadIntPercentiles(benchmark::State& state) {
    const std::string& path = SongPath();
    lyrabell::ProfileFiles files;
    files.ReadInt(path, "2000", "8", -1);
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(files.ReadInt(path, "2000", "8", -1));
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
    }
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}
BENCHMARK(BM_CachedReadIntPercentiles)->UseManualTime()->Iterations(200000);

// The same read with the file parsed anew every time (a fresh cache per iteration).
void BM_ReparseReadInt(benchmark::State& state) {
    const std::string& path = SongPath();
    for (auto _ : state) {
        lyrabell::ProfileFiles files;
        benchmark::DoNotOptimize(files.ReadInt(path, "2000", "8", -1));
    }
}
BENCHMARK(BM_ReparseReadInt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
