// Run as two processes by tests/scripts/second_copy.sh: each copy runs the settings load
// with the real single-instance lock in LYRABELL_SECOND_COPY_DIR. The first holds the lock
// until told to stop; the second must end at once, before opening any device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/SingleInstance.h"
#include "sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

TEST(SecondCopyProcess, RunTheLoad) {
    const char* dir = std::getenv("LYRABELL_SECOND_COPY_DIR");
    if (!dir) GTEST_SKIP() << "only run by the second-copy script";
    const std::string role = std::getenv("LYRABELL_SECOND_COPY_ROLE") ? std::getenv("LYRABELL_SECOND_COPY_ROLE") : "";
    SingleInstance instance("lyrabell", dir);
    SettingsRig rig;
    OutputSelection output(rig.state, rig.midi, rig.messages, rig.settings, rig.boxes, rig.starter, rig.spk,
                           PlaybackTimers{},
                           OutputSelectionHooks{[&] { return !instance.TryAcquire(); },
                                                      [] { std::printf("ended at once\n"); std::fflush(stdout); std::_Exit(0); },
                                                      [] { std::printf("start screen\n"); std::fflush(stdout); },
                                                      [] { return int16_t{1}; }});
    output.Load();
    std::printf("opened: %s\n", rig.log.empty() ? "" : rig.log.front().c_str());
    std::fflush(stdout);
    if (role == "first") {
        const std::filesystem::path stop = std::filesystem::path(dir) / "stop";
        for (int i = 0; i < 300 && !std::filesystem::exists(stop); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace
}  // namespace lyrabell::test
