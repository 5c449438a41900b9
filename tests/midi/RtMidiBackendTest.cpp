// The system ports on a machine without a MIDI system: nothing is listed, nothing throws
// or hangs, and opens fail with a result code. (The JACK peer check in tests/scripts runs
// the same backend against a real server.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/MidiSystem.h"
#include "platform/RtMidiBackend.h"

namespace lyrabell {
namespace {

class RtMidiWithoutServer : public ::testing::Test {
protected:
    void SetUp() override {
        // A server name nobody runs, and no server started on demand.
        const std::string server = "lyrabell-absent-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
    void TearDown() override {
        unsetenv("JACK_DEFAULT_SERVER");
        unsetenv("JACK_NO_START_SERVER");
    }
};

TEST_F(RtMidiWithoutServer, JackListsNothingAndOpensFailWithACode) {
    RtMidiBackend ports({"jack"});
    EXPECT_EQ(ports.PortCount(), 0);
    EXPECT_EQ(ports.PortName(0), "");
    std::unique_ptr<MidiPort> port;
    EXPECT_EQ(ports.OpenPort(0, port), midi_result::BadDeviceId);
    EXPECT_EQ(port, nullptr);

    MidiSystem midi{nullptr, {&ports}};
    EXPECT_EQ(midi.DeviceCount(), 0);
    MidiHandle handle = 1;
    EXPECT_EQ(midi.Open(handle, 0), midi_result::BadDeviceId);
    EXPECT_EQ(handle, 0u);
    ports.Refresh();
    EXPECT_EQ(ports.PortCount(), 0);
}

TEST_F(RtMidiWithoutServer, AbsentAlsaSequencerIsSkipped) {
    if (access("/dev/snd/seq", F_OK) == 0) GTEST_SKIP() << "this machine has an ALSA sequencer";
    RtMidiBackend ports({"alsa"});
    EXPECT_TRUE(ports.AvailableApis().empty());
    EXPECT_EQ(ports.PortCount(), 0);
}

TEST_F(RtMidiWithoutServer, UnknownApiNamesSelectNothing) {
    RtMidiBackend ports({"no-such-api"});
    EXPECT_TRUE(ports.AvailableApis().empty());
    EXPECT_EQ(ports.PortCount(), 0);
}

}  // namespace
}  // namespace lyrabell
