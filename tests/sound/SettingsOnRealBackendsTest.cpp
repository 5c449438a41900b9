// The settings logic on the program's own backends: the recording backend (injected open
// failure, a device that takes its time with a long message) and the built-in synthesizer
// rendered offline (a reset brings instrument and controllers back, audibly).
#include <gtest/gtest.h>

#include <thread>

#include "platform/AudioAnalysis.h"
#include "platform/AudioMixer.h"
#include "platform/OfflineRender.h"
#include "platform/RecordingMidiBackend.h"
#include "sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

struct Stack {
    explicit Stack(MidiBackend* builtIn, std::vector<MidiBackend*> ports = {})
        : midi(builtIn, std::move(ports)), messages(state, midi), spk(log), boxes(log), starter(log),
          song(state, messages, spk, [this] { return platform; }),
          settings(state, messages, spk, boxes, input, starter), resets(state, midi, boxes, settings),
          output(state, midi, settings, boxes, starter, song.player.Output(),
                 OutputSelectionHooks{{}, [this] { log.push_back("exit"); }, {}, [this] { return platform; }, {}}) {}
    Log log;
    ProgramState state;
    MidiSystem midi;
    MidiMessages messages;
    LoggingSpeaker spk;
    ScriptedBoxes boxes;
    ScriptedInput input;
    RecordingStarter starter;
    SongSide song;
    SoundSettings settings;
    SysExResets resets;
    OutputSelection output;
    int16_t platform = 1;
};

TEST(SettingsOnRecordingBackend, OpenFailureOfThePortShowsItsCode) {
    RecordingMidiBackend synth({"Synth"});
    RecordingMidiBackend ports({"Port A", "Port B"});
    Stack s(&synth, {&ports});
    s.output.Load();
    EXPECT_EQ(synth.Transcript(0), "C0 00");
    ports.FailOpen(1, 4);
    for (int16_t platform : {int16_t{1}, int16_t{2}}) {
        s.platform = platform;
        s.log.clear();
        s.output.DeviceChosen(2);
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log[0], "box yesno [Lyrabell] " + OpenFailureText(4, platform));
        EXPECT_EQ(s.log.back(), platform == 1 ? "box yesno [Lyrabell] " + OpenFailureText(4, 1) : "exit");
    }
    EXPECT_FALSE(synth.IsOpen(0));
    EXPECT_EQ(ports.OpenCount(1), 0);
}

TEST(SettingsOnRecordingBackend, ResetWaitsForTheDeviceToFinishTheLongMessage) {
    RecordingMidiBackend synth({"Synth"});
    Stack s(&synth);
    s.output.Load();
    s.midi.SetDrainWait(std::chrono::milliseconds(5));
    synth.Clear();
    s.log.clear();

    // The device finishes while SendSysEx waits: no failure, the bytes are out.
    synth.HoldDrain(true);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        synth.HoldDrain(false);
    });
    s.resets.SendSysEx(ResetMessage(1));
    release.join();
    EXPECT_EQ(s.state.MidiResult, 0);
    EXPECT_TRUE(s.log.empty());
    EXPECT_EQ(synth.Transcript(0), "RESET; F0 41 10 42 12 40 00 7F 00 41 F7");

    // A device that never finishes: the unprepare is refused and said so.
    synth.HoldDrain(true);
    s.resets.SetDrainTimeout(std::chrono::milliseconds(30));
    s.resets.SendSysEx(ResetMessage(0));
    EXPECT_EQ(s.log, Log{"box ok [Lyrabell] Couldn't unprepare midi-out header, rc = 65"});
    synth.HoldDrain(false);
}

TEST(SettingsOnBuiltInSynth, ResetsBringInstrumentAndControllersBack) {
    // The same note on a fresh synthesizer: piano, no bend, no effects.
    std::string freshError;
    auto fresh = OfflineRenderer::Create("/usr/share/sounds/sf2/TimGM6mb.sf2", freshError);
    ASSERT_TRUE(fresh) << freshError;
    fresh->SendAt(200, {0x90, 69, 127});
    fresh->SendAt(700, {0x80, 69, 0});
    fresh->Render(800);
    const auto freshMono = fresh->MonoSamples();
    for (int kind = 0; kind < kResetKindCount; ++kind) {
        SCOPED_TRACE(kind);
        std::string error;
        auto r = OfflineRenderer::Create("/usr/share/sounds/sf2/TimGM6mb.sf2", error);
        ASSERT_TRUE(r) << error;
        Stack s(&r->Backend());
        r->SetTime(0);
        s.output.Load();
        s.log.clear();
        s.settings.SelectInstrument(40);
        s.settings.SetBarPosition(SettingsBar::Bend, 0);
        s.settings.SetBarPosition(SettingsBar::Modulation, 127);
        s.settings.SetBarPosition(SettingsBar::Reverb, 127);
        s.settings.SetBarPosition(SettingsBar::Chorus, 127);
        r->Render(100);
        ASSERT_EQ(r->ChannelProgram(0), 40);

        // Offline, the synthesizer takes a message only when the stream is rendered, so the
        // long message cannot drain while SendSysEx waits: keep the waits short and expect
        // the unprepare to be refused. The bytes were handed over all the same.
        s.midi.SetDrainWait(std::chrono::milliseconds(1));
        s.resets.SetDrainTimeout(std::chrono::milliseconds(1));
        r->SetTime(100);
        s.resets.ResetEntryChosen(kind);
        EXPECT_EQ(s.log, Log{"box ok [Lyrabell] Couldn't unprepare midi-out header, rc = 65"});
        r->SetTime(200);
        s.messages.NoteOn(69);
        r->SetTime(700);
        s.messages.NoteOff(69);
        r->Render(800);
        EXPECT_EQ(r->ChannelProgram(0), 0);

        auto mono = r->MonoSamples();
        const size_t from = 250 * kSampleRate / 1000, count = 400 * kSampleRate / 1000;
        ASSERT_GE(mono.size(), from + count);
        const double pitch = StrongestFrequency(mono.data() + from, count, kSampleRate, 100, 2000);
        EXPECT_NEAR(pitch, 440.0, 5.0);  // a bend left at 0 would sound two half steps lower
        const double rms = Rms(mono.data() + from, count);
        const double freshRms = Rms(freshMono.data() + from, count);
        EXPECT_NEAR(rms, freshRms, 0.15 * freshRms);
    }
}

}  // namespace
}  // namespace lyrabell::test
