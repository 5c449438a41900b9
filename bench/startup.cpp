// Start-up: from launching the built program to its main window first drawn, with the
// built-in synthesizer and its SoundFont. The program runs on Qt's offscreen platform and
// SDL's silent dummy audio driver, and ends itself right after the first paint of the main
// window (LYRABELL_QUIT_WHEN_SHOWN=1). Time is fork to exit; the counter peak_MB is the
// child's peak resident memory. Goals: at most 0.4 s and 60 MB.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct RunResult {
    bool Ok = false;
    std::string Error;
    double Seconds = 0.0;
    double PeakMegabytes = 0.0;
};

// Without it the synthesizer fails to open and the start would be measured without its
// largest cost.
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

std::vector<std::string> ChildEnvironment() {
    const std::vector<std::pair<std::string, std::string>> overrides = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"LYRABELL_QUIT_WHEN_SHOWN", "1"},
        {"LYRABELL_SOUNDFONT", kSoundFont},
        {"LYRABELL_HOME", std::string(LYRABELL_BINARY_DIR) + "/data"},
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const auto& o) {
            return entry.compare(0, o.first.size() + 1, o.first + "=") == 0;
        });
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
    return env;
}

RunResult RunOnce(const std::vector<std::string>& env) {
    RunResult result;
    const std::string program = std::string(LYRABELL_BINARY_DIR) + "/lyrabell";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data())) {
        result.Error = "cannot start " + program + ": " + std::strerror(rc);
        return result;
    }
    int status = 0;
    rusage usage{};
    // A program that never ends its start-up must not hang the benchmark.
    const auto deadline = start + std::chrono::seconds(20);
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            result.Error = "the program did not end within 20 s of its start";
            return result;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.PeakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.Error = "the program ended with status " + std::to_string(status);
        return result;
    }
    result.Ok = true;
    return result;
}

void BM_StartToWindowShown(benchmark::State& state) {
    if (access(kSoundFont, R_OK) != 0) {
        state.SkipWithError("TimGM6mb.sf2 is not installed (package timgm6mb-soundfont)");
        return;
    }
    const std::vector<std::string> env = ChildEnvironment();
    double peak = 0.0;
    for (auto _ : state) {
        const RunResult run = RunOnce(env);
        if (!run.Ok) {
            state.SkipWithError(run.Error.c_str());
            return;
        }
        state.SetIterationTime(run.Seconds);
        peak = std::max(peak, run.PeakMegabytes);
    }
    state.counters["peak_MB"] = benchmark::Counter(peak);
}

BENCHMARK(BM_StartToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
