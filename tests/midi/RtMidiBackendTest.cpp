// The system ports on a machine without a MIDI system: nothing is listed, nothing throws
// or hangs, and opens fail with a result code. (The JACK peer check in tests/scripts runs
// the same backend against a real server.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <iostream>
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

// What the process writes on its stderr (file descriptor 2, where libasound, libjack and
// std::cerr all end up) while body runs.
template <typename Body>
std::string StderrDuring(Body body) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("stderr.txt").toStdString();
    std::fflush(stderr);
    std::cerr.flush();
    const int saved = dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    ::close(file);
    body();
    std::fflush(stderr);
    std::cerr.flush();
    dup2(saved, 2);
    ::close(saved);
    QFile written(QString::fromStdString(path));
    if (!written.open(QIODevice::ReadOnly)) return "(stderr file could not be read)";
    return written.readAll().toStdString();
}

TEST_F(RtMidiWithoutServer, ListingAbsentSystemsPrintsNothingAndKeepsTheReasons) {
    const bool alsaSequencer = access("/dev/snd/seq", F_OK) == 0;
    std::vector<std::string> available, problems;
    int count = -1;
    const std::string printed = StderrDuring([&] {
        RtMidiBackend ports;  // every API, as the program makes it
        ports.Refresh();
        std::unique_ptr<MidiPort> port;
        ports.OpenPort(ports.PortCount(), port);
        count = ports.PortCount();
        available = ports.AvailableApis();
        problems = ports.ApiProblems();
    });
    EXPECT_EQ(printed, "");
    auto mentions = [&](const std::string& prefix) {
        for (const auto& p : problems)
            if (p.rfind(prefix, 0) == 0 && p.size() > prefix.size()) return true;
        return false;
    };
    // No JACK server by that name: JACK answers nothing, and says why.
    EXPECT_TRUE(mentions("jack: ")) << ::testing::PrintToString(problems);
    for (const auto& api : available) EXPECT_NE(api, "jack");
    if (!alsaSequencer) {
        EXPECT_TRUE(mentions("alsa: ")) << ::testing::PrintToString(problems);
        EXPECT_TRUE(available.empty());
        EXPECT_EQ(count, 0);
    }
}

TEST_F(RtMidiWithoutServer, UnknownApiNamesSelectNothing) {
    RtMidiBackend ports({"no-such-api"});
    EXPECT_TRUE(ports.AvailableApis().empty());
    EXPECT_EQ(ports.PortCount(), 0);
}

}  // namespace
}  // namespace lyrabell
