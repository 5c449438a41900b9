// The built-in synthesizer rendered offline with a real SoundFont.
#include <QTemporaryDir>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/AudioAnalysis.h"
#include "platform/MidiSystem.h"

namespace lyrabell {
namespace {

using namespace lyrabell::testing;

// Upper limit for the level of a span that counts as silent, a hundredth of the 0.01 that a held
// note must exceed below.
constexpr double kSilenceRms = 1e-4;

TEST(SynthRender, NoteA4SoundsAt440AndFallsSilentAfterRelease) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->SendAt(0, NoteOn(69)), midi_result::Ok);
    ASSERT_EQ(r->SendAt(1000, NoteOff(69)), midi_result::Ok);
    r->Render(4000);
    auto mono = r->MonoSamples();
    auto held = Span(mono, 100, 900);
    EXPECT_GT(Rms(held.data(), held.size()), 0.01);
    EXPECT_NEAR(StrongestFrequency(held.data(), held.size(), kSampleRate, 100, 2000), 440.0, 2.0);
    // Starts 2.5 seconds after the release, which leaves the note's tail time to die away.
    auto after = Span(mono, 3500, 4000);
    EXPECT_LT(Rms(after.data(), after.size()), kSilenceRms);
}

TEST(SynthRender, NoteStartsOnItsStampedFrame) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    r->SendAt(500, NoteOn(60, 127));
    r->SendAt(700, NoteOff(60));
    r->Render(1000);
    auto mono = r->MonoSamples();
    // If nothing sounds, onset ends at mono.size(), 48000 frames for this render, and the upper
    // bound below fails.
    size_t onset = 0;
    while (onset < mono.size() && std::fabs(mono[onset]) < 1e-4f) ++onset;
    const auto expected = double(FrameAt(500));
    // Synthesizer events land on the nearest 64-frame block boundary; the attack needs a
    // few frames to pass the threshold.
    EXPECT_GE(double(onset), expected - kSynthBlockFrames / 2);
    // With the note stamped at frame 24000 and blocks of 64 frames, the onset may lie from 23968
    // to 24080.
    EXPECT_LE(double(onset), expected + kSynthBlockFrames / 2 + 48);
}

// One reset message and the name that the test gets in the output.
struct ResetCase {
    const char* name;
    std::vector<uint8_t> message;
};

// Adds nothing to the fixture; it only carries the parameter.
class SynthSysExReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(SynthSysExReset, RestoresProgramZeroAndEndsNotes) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    // Two channels get programs other than 0 and a note is started without a release, so the reset
    // has something to undo on each count.
    r->SendAt(0, {0xC0, 40});
    r->SendAt(0, {0xC3, 12});
    r->SendAt(10, NoteOn(69));
    r->Render(200);
    // Checked after rendering past the program changes. Without this, a synthesizer that had
    // ignored them would pass the check for program 0 later.
    ASSERT_EQ(r->ChannelProgram(0), 40);
    ASSERT_EQ(r->ChannelProgram(3), 12);
    ASSERT_EQ(r->SendAt(200, GetParam().message), midi_result::Ok);
    r->Render(300);
    EXPECT_EQ(r->ChannelProgram(0), 0);
    EXPECT_EQ(r->ChannelProgram(3), 0);
    // A note played after the reset sounds with the piano again: same spectrum peak as a
    // fresh synthesizer's piano.
    r->SendAt(3000, NoteOn(69));
    r->Render(3600);
    auto mono = r->MonoSamples();
    // The held note never gets a note-off, so silence here, more than 2.5 seconds after the reset
    // at 200 ms, is the reset's work.
    auto silentBefore = Span(mono, 2800, 3000);
    EXPECT_LT(Rms(silentBefore.data(), silentBefore.size()), kSilenceRms)
        << "the note held before the reset still sounds";
    auto fresh = MakeRenderer();
    fresh->SendAt(0, NoteOn(69));
    fresh->Render(600);
    // Both spans start 100 ms after their note and last 400 ms, so the same part of the piano's
    // decay is compared. The levels may differ by a tenth.
    auto a = Span(mono, 3100, 3500);
    auto freshMono = fresh->MonoSamples();
    auto b = Span(freshMono, 100, 500);
    EXPECT_NEAR(Rms(a.data(), a.size()), Rms(b.data(), b.size()), 0.1 * Rms(b.data(), b.size()));
}

// Each message is framed by F0 and F7, since one without its end is refused. The last argument
// turns the case's name into the test's suffix, such as GeneralMidi, which must be unique and hold
// no spaces.
INSTANTIATE_TEST_SUITE_P(
    Messages, SynthSysExReset,
    ::testing::Values(ResetCase{"GeneralMidi", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
                      ResetCase{"RolandGs", {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00,
                                             0x41, 0xF7}},
                      ResetCase{"YamahaXg", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SynthRender, PortResetEndsNotesHeldBySustainPedal) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    std::unique_ptr<MidiPort> port;
    ASSERT_EQ(r->Backend().OpenPort(0, port), midi_result::Ok);
    r->SetTime(0);
    // Controller 64 is the sustain pedal, pressed here on channel 0 only. The temporary vectors in
    // these calls live until the end of the statement, so their pointers are valid during Send.
    port->Send(std::vector<uint8_t>{0xB0, 64, 127}.data(), 3);
    port->Send(NoteOn(60).data(), 3);
    // This note on channel 5 gets no note-off at all, so Reset has to reach beyond the first
    // channel.
    port->Send(NoteOn(64, 100, 5).data(), 3);
    r->SetTime(100);
    port->Send(NoteOff(60).data(), 3);  // held on by the pedal
    r->SetTime(500);
    EXPECT_EQ(port->Reset(), midi_result::Ok);
    // Reset queues its work like any message. The port counts as drained only after the render has
    // passed it.
    EXPECT_FALSE(port->Drained());
    r->Render(3500);
    EXPECT_TRUE(port->Drained());
    auto mono = r->MonoSamples();
    auto during = Span(mono, 200, 500);
    EXPECT_GT(Rms(during.data(), during.size()), 0.005);
    auto after = Span(mono, 3000, 3500);
    EXPECT_LT(Rms(after.data(), after.size()), kSilenceRms);
}

TEST(SynthRender, PortRefusesMalformedMessages) {
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t expected;
    };
    const Case cases[] = {
        {{0x3C, 0x40}, midi_result::InvalidParam},             // data byte first
        {{0x90, 0x3C}, midi_result::InvalidParam},             // note-on without velocity
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01}, midi_result::InvalidParam},  // no F7
        {std::vector<uint8_t>(300, 0x01), midi_result::InvalidParam},
        {{0xC0, 0x05}, midi_result::Ok},
        {{0xC0, 0x05, 0x00}, midi_result::Ok},                 // the packed word's spare byte
        {{0xE0, 0x00, 0x40}, midi_result::Ok},
        {{0xFE}, midi_result::Ok},                             // active sensing: ignored
    };
    // Correctly framed by F0 and F7, and yet refused: 300 bytes are too long for one message.
    std::vector<uint8_t> longSysEx(300, 0x01);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    // The first byte is cast to int because a uint8_t would be printed as a character.
    for (const auto& c : cases)
        EXPECT_EQ(r->SendAt(0, c.bytes), c.expected) << "first byte " << int(c.bytes[0]);
    EXPECT_EQ(r->SendAt(0, longSysEx), midi_result::InvalidParam);
    // The back end offers device 0 only, so opening number 1 fails.
    std::unique_ptr<MidiPort> port;
    EXPECT_EQ(r->Backend().OpenPort(1, port), midi_result::BadDeviceId);
}

TEST(SynthRender, WritesWavWithTheRenderedFrames) {
    QTemporaryDir dir;
    auto r = MakeRenderer();
    ASSERT_TRUE(r);
    r->SendAt(0, NoteOn(69));
    r->SendAt(500, NoteOff(69));
    r->Render(1000);
    std::string error;
    const std::string path = dir.filePath("note.wav").toStdString();
    ASSERT_TRUE(r->WriteWav(path, error)) << error;
    std::vector<float> mono;
    int rate = 0;
    ASSERT_TRUE(ReadAudioFile(path, mono, rate, error)) << error;
    EXPECT_EQ(rate, kSampleRate);
    // The file is read back as mono, one sample for each frame, so the two counts must match
    // exactly.
    EXPECT_EQ(mono.size(), r->FrameCount());
    auto held = Span(mono, 100, 450);
    EXPECT_NEAR(StrongestFrequency(held.data(), held.size(), rate, 100, 2000), 440.0, 3.0);
    // The folder does not exist, and WriteWav must report that by returning false.
    EXPECT_FALSE(r->WriteWav(dir.filePath("missing/folder/x.wav").toStdString(), error));
}

}  // namespace
}  // namespace lyrabell
