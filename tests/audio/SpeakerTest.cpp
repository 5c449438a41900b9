// The speaker: the emulated square wave rendered offline, and the kernel speaker's event
// stream written to a plain file.
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <thread>

#include "AudioTestSupport.h"
#include "keyboard/NoteTables.h"
#include "platform/AudioAnalysis.h"
#include "platform/KernelSpeaker.h"

namespace lyrabell {
namespace {

using namespace lyrabell::testing;

// First and one-past-last frame where the tone sounds (the synthesizer alone stays far
// below the threshold).
std::pair<size_t, size_t> SoundingRange(const std::vector<float>& mono) {
    // The scans come from the two ends, so a gap inside the tone does not show. For output that is
    // silent throughout, both results equal mono.size() and the range is empty.
    size_t first = 0;
    while (first < mono.size() && std::fabs(mono[first]) < 1e-3f) ++first;
    size_t last = mono.size();
    while (last > first && std::fabs(mono[last - 1]) < 1e-3f) --last;
    return {first, last};
}

TEST(EmulatedSpeaker, NoteA4SoundsAtItsTableFrequency) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    const float hz = float(NoteToFrequency(69));
    // The table gives 436 Hz for A4, not the 440 Hz that the synthesizer plays for the same note;
    // the other cases use 436 directly.
    ASSERT_EQ(hz, 436.0f);
    r->SetTime(0);
    r->PcSpeaker().On(hz);
    r->Render(3000);
    auto mono = r->MonoSamples();
    auto steady = Span(mono, 100, 2900);
    EXPECT_NEAR(ZeroCrossingFrequency(steady.data(), steady.size(), kSampleRate), 436.0, 1.0);
    auto window = Span(mono, 100, 1100);
    // The square wave's third harmonic, 3 * 436 = 1308 Hz, also lies within the searched 100 to
    // 2000 Hz, so the fundamental must come out stronger.
    EXPECT_NEAR(StrongestFrequency(window.data(), window.size(), kSampleRate, 100, 2000), 436.0, 1.0);
    const double level = Rms(window.data(), window.size());
    EXPECT_NEAR(level, kToneAmplitude, 0.01);  // a square wave's RMS is its amplitude
}

TEST(EmulatedSpeaker, BeepLastsItsTimeToTheFrame) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    r->SetTime(100);
    r->PcSpeaker().Beep(436.0f, 300);
    r->Render(1000);
    auto [first, last] = SoundingRange(r->MonoSamples());
    EXPECT_NEAR(double(first), double(FrameAt(100)), 1.0);
    // 300 ms are 14400 frames at 48 kHz. The start must match within one frame, while the length
    // may differ by up to one buffer.
    EXPECT_NEAR(double(last - first), double(FrameAt(300)), double(kMaxBufferFrames));
}

// The first beep alone would last until 1000 ms. The second, called at 300 ms, takes over at once
// and ends the sound at 300 + 200 = 500 ms.
TEST(EmulatedSpeaker, NewBeepReplacesTheSoundingOneAndCountsFromItsCall) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    r->SetTime(0);
    r->PcSpeaker().Beep(436.0f, 1000);
    r->SetTime(300);
    r->PcSpeaker().Beep(600.0f, 200);
    r->Render(1500);
    auto mono = r->MonoSamples();
    auto first = Span(mono, 20, 290);
    // Short spans need wider tolerances: half a cycle miscounted over 270 ms is already about 1.9
    // Hz.
    EXPECT_NEAR(ZeroCrossingFrequency(first.data(), first.size(), kSampleRate), 436.0, 4.0);
    auto second = Span(mono, 310, 490);
    EXPECT_NEAR(ZeroCrossingFrequency(second.data(), second.size(), kSampleRate), 600.0, 6.0);
    auto [start, end] = SoundingRange(mono);
    EXPECT_EQ(start, 0u);
    EXPECT_NEAR(double(end), double(FrameAt(500)), double(kMaxBufferFrames));
}

TEST(EmulatedSpeaker, ZeroOrNegativeFrequencyChangesNothingAndOffSilences) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    Speaker& spk = r->PcSpeaker();
    r->SetTime(0);
    spk.On(0.0f);           // nothing to silence yet, nothing starts
    spk.Beep(-3.0f, 500);
    r->SetTime(100);
    spk.On(436.0f);
    r->SetTime(200);
    // None of these three calls may touch the sounding tone. If the last were taken as a beep, the
    // tone would end at 250 ms instead of at the Off at 600 ms.
    spk.On(0.0f);
    spk.On(-1.0f);
    spk.Beep(0.0f, 50);
    r->SetTime(600);
    spk.Off();
    r->Render(1000);
    auto mono = r->MonoSamples();
    auto [start, end] = SoundingRange(mono);
    EXPECT_NEAR(double(start), double(FrameAt(100)), 1.0);
    EXPECT_NEAR(double(end), double(FrameAt(600)), 1.0);
    auto held = Span(mono, 250, 550);
    EXPECT_NEAR(ZeroCrossingFrequency(held.data(), held.size(), kSampleRate), 436.0, 4.0);
}

// Opens the file anew and reads it from the start on each call, so the speaker's own write
// position is not moved. A file that can't be opened gives an empty list, and an incomplete record
// ends the reading.
std::vector<input_event> ReadEvents(const std::string& path) {
    std::vector<input_event> events;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return events;
    input_event ev{};
    while (::read(fd, &ev, sizeof ev) == ssize_t(sizeof ev)) events.push_back(ev);
    ::close(fd);
    return events;
}

TEST(KernelSpeaker, WritesToneEventsAndEndsABeepByItself) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("spkr").toStdString();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(KernelSpeaker::HasToneCapability(fd));  // a plain file is no tone device
    {
        // The inner block destroys the speaker before the last read, so that the event written on
        // closing can be checked.
        KernelSpeaker spk(fd);
        // The zero frequency writes no event, and 300.4 is written as the whole number 300. With
        // the Off and the beep's start and end, the file holds 300, 0, 436, 0.
        spk.On(0.0f);
        spk.On(300.4f);
        spk.Off();
        // Taken before the call to Beep, so the time measured below can't come out shorter than
        // the beep because of a delay in this thread.
        const auto start = std::chrono::steady_clock::now();
        spk.Beep(436.0f, 150);
        // The beep's end is written by the speaker's own timer, never before its time.
        std::vector<input_event> events;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
            events = ReadEvents(path);
            if (events.size() >= 4) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
        ASSERT_EQ(events.size(), 4u);
        const int expected[] = {300, 0, 436, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(events[i].type, EV_SND);
            EXPECT_EQ(events[i].code, SND_TONE);
            EXPECT_EQ(events[i].value, expected[i]) << "event " << i;
        }
        // A beep replaced before its end is not cut by the first one's timer.
        spk.Beep(500.0f, 100);
        // The wait goes past the first beep's end at 100 ms but stays well within the second's
        // 2000 ms. Six events means that only the two starts were added; a leftover timer would
        // have written a seventh with value 0.
        spk.Beep(600.0f, 2000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        events = ReadEvents(path);
        ASSERT_EQ(events.size(), 6u);
        EXPECT_EQ(events[5].value, 600);
    }
    // Closing silences the speaker.
    auto events = ReadEvents(path);
    // The 600 Hz beep was still running, so the seventh event, with value 0, comes from closing
    // and not from the beep's timer.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events.back().value, 0);
}

}  // namespace
}  // namespace lyrabell
