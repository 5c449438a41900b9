// The load (the program's start-up), the device choice with its failure box, and the
// switch between MIDI and the speaker with a playing song.
#include <gtest/gtest.h>

#include <map>

#include "tests/sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

// Drives the output selection through the shared rig and compares the exact sequence in the rig's
// log with the state, menu marks and timers left behind. A rig starts blank, so flags that steer
// the load are set before Load() and later steps build on what the load leaves. Take() drops the
// entries so far, so that the next comparison sees one step alone. The helper here folds the
// visible device entries into one string with a star on the checked one, so a single comparison
// covers captions, order, visibility and mark.
std::string DeviceCaptions(const SettingsMenus& menus) {
    std::string out;
    for (int i = 0; i < kDeviceEntryCount; ++i) {
        const MenuItemState& item = menus.Item(SettingsMenus::Indexed("device", i));
        if (item.Visible) out += "[" + item.Caption + (item.Checked ? "*" : "") + "]";
    }
    return out;
}

TEST(OutputSelectionLoad, OpensTheSynthesizerAndSetsTheDefaults) {
    SettingsRig rig;
    rig.output.Load();
    // The list has no selection when the device opens, so the first program change is the
    // load's own; the bars are at their defaults and send nothing. Choosing the external
    // output silences the speaker.
    EXPECT_EQ(rig.log, (Log{"Synth: open", "spk: off", "Synth: C0 00", "start screen"}));
    EXPECT_EQ(DeviceCaptions(rig.settings.Menus()), "[MIDI Mapper*][Port A][Port B][Port C]");
    // Ids run one behind the menu entries: entry 0, the mapper, is id -1 and opens the built-in
    // synthesizer, entry 2 is id 1.
    EXPECT_EQ(rig.state.MidiDeviceId, -1);
    EXPECT_EQ(rig.state.MidiChannel, 0);
    EXPECT_EQ(rig.state.TestKeyBase, 60);
    EXPECT_EQ(rig.state.NoteVelocity, 127);
    EXPECT_EQ(rig.state.UsePcSpeaker, kFalse);
    EXPECT_TRUE(rig.settings.Menus().Checked("All"));
    EXPECT_TRUE(rig.settings.Menus().Visible("Internal"));
    EXPECT_EQ(rig.settings.ListSelection(), 0);
    EXPECT_FLOAT_EQ(rig.settings.TestBlackKeyHeight(), 1185.0f);
}

TEST(OutputSelectionLoad, DeviceMenuListsAtMostTenPorts) {
    // The explicit empty list replaces the rig's three default ports. The mapper entry does not
    // depend on them, so Synth still opens.
    SettingsRig none(std::vector<std::string>{});
    none.output.Load();
    EXPECT_EQ(DeviceCaptions(none.settings.Menus()), "[MIDI Mapper*]");
    EXPECT_EQ(none.log.front(), "Synth: open");

    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back("P" + std::to_string(i));
    SettingsRig many(twelve);
    many.output.Load();
    // Twelve ports fill only the ten entries after the mapper; P10 and P11 get none.
    EXPECT_EQ(DeviceCaptions(many.settings.Menus()), "[MIDI Mapper*][P0][P1][P2][P3][P4][P5][P6][P7][P8][P9]");
}

TEST(OutputSelectionLoad, SecondCopyEndsAtOnce) {
    SettingsRig rig;
    rig.anotherCopy = true;
    rig.output.Load();
    // The rig's exit hook only logs and returns, so this single entry also proves that Load()
    // itself stops there, with no port opened and no start screen.
    EXPECT_EQ(rig.log, Log{"exit"});
    EXPECT_TRUE(rig.view.Events.empty());
}

TEST(OutputSelectionLoad, NtFamilyHidesTheSpeakerEntryAndChecksNothing) {
    SettingsRig rig({"Port A"}, 2);
    rig.output.Load();
    EXPECT_FALSE(rig.settings.Menus().Visible("Internal"));
    EXPECT_FALSE(rig.settings.Menus().Checked("All"));
    rig.Take();
    rig.output.ExternalChosen();
    // With platform answer 2 the external entry does nothing that reaches the log, not even the
    // "spk: off" that the switch logs under answer 1.
    EXPECT_TRUE(rig.Take().empty());
}

TEST(OutputSelection, ChoosingADeviceClosesAndReopens) {
    SettingsRig rig;
    rig.output.Load();
    rig.settings.SelectInstrument(40);
    // Bend and volume are moved off their defaults, 64 and 127, so that the device change shows
    // which of them it puts back.
    rig.settings.SetBarPosition(SettingsBar::Bend, 100);
    rig.settings.SetBarPosition(SettingsBar::vol, 50);
    rig.Take();

    rig.output.DeviceChosen(2);
    // The old port closes before the new one opens. Instrument 40 (hex 28) follows because the new
    // port has not had it yet, and the bend bar then returns from 100 to 64 (hex 40), which sends
    // its own message.
    EXPECT_EQ(rig.Take(), (Log{"Synth: close", "Port B: open", "Port B: C0 28", "spk: off", "Port B: E0 00 40"}));
    EXPECT_EQ(rig.state.MidiDeviceId, 1);
    EXPECT_EQ(rig.settings.BarPosition(SettingsBar::vol), 50);  // the velocity bar is not reset
    EXPECT_EQ(DeviceCaptions(rig.settings.Menus()), "[MIDI Mapper][Port A][Port B*][Port C]");

    // The entry that has the mark: closed and opened again, the instrument sent again.
    rig.output.DeviceChosen(2);
    // No bend message this time: the bar already stands at 64, and a bar set to its own position
    // sends nothing.
    EXPECT_EQ(rig.Take(), (Log{"Port B: close", "Port B: open", "Port B: C0 28", "spk: off"}));
}

// One answer to the failure box: platform is what the platform hook returns, suffix the expected
// end of the box text, and ends tells whether the exit hook must run.
struct FailureCase {
    int16_t platform;
    bool yes;
    const char* suffix;
    bool ends;
};

TEST(OutputSelection, OpenFailureBox) {
    const std::string head = "Couldn't open MIDI, Return Code 4, the devices may be in use, not working, or not "
                             "present. Click YES to view Control Panel, Multimedia, MIDI settings, click NO to ";
    EXPECT_EQ(OpenFailureText(4, 1), head + "continue, using internal PC speaker for melody only.");
    EXPECT_EQ(OpenFailureText(4, 2), head + "end program.");
    EXPECT_EQ(OpenFailureText(4, 3), head + "end program.");

    const FailureCase cases[] = {
        {1, false, "continue, using internal PC speaker for melody only.", false},
        {1, true, "continue, using internal PC speaker for melody only.", true},
        {2, false, "end program.", true},
        {2, true, "end program.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "platform " << c.platform << (c.yes ? " yes" : " no"));
        SettingsRig rig({"Port A"}, c.platform);
        // Must be set before Load(), which opens the synthesizer itself. The code 4 comes back in
        // the box text and in MidiResult.
        rig.synthBackend.FailOpen = 4;
        rig.boxes.Answer = c.yes;
        rig.output.Load();
        Log expected{"box yesno [Lyrabell] " + head + c.suffix};
        // Yes starts the control panel first and then ends the program on either platform; only No
        // with platform 1 goes on.
        if (c.yes) expected.push_back("run: rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,2");
        if (c.ends) {
            expected.push_back("exit");
            EXPECT_EQ(rig.log, expected);
            EXPECT_TRUE(rig.output.Ended());
            continue;
        }
        // No on the speaker family: the program goes on with the speaker, and the load ends
        // with the start screen.
        expected.push_back("start screen");
        EXPECT_EQ(rig.log, expected);
        EXPECT_EQ(rig.state.UsePcSpeaker, kTrue);
        EXPECT_TRUE(rig.settings.Menus().Checked("Internal"));
        EXPECT_FALSE(rig.settings.Menus().Visible("midi_devices"));
        EXPECT_FALSE(rig.settings.Menus().Visible("SysExOption"));
        EXPECT_FALSE(rig.settings.ListEnabled());
        EXPECT_EQ(rig.state.MidiResult, 4);
        EXPECT_EQ(rig.state.MidiDeviceId, -1);
        EXPECT_TRUE(rig.output.MidiOpenFailed());

        rig.Take();
        // After a failed open the way back to MIDI is refused with a box, and the speaker stays
        // selected.
        rig.output.ExternalChosen();
        EXPECT_EQ(rig.Take(), (Log{"box ok [Speaker Error] MIDI test failed, only the internal PC speaker is "
                                   "available if it exists."}));
        EXPECT_EQ(rig.state.UsePcSpeaker, kTrue);
    }
}

TEST(OutputSelection, FailedChoiceOfAnotherDeviceKeepsTheNewMark) {
    SettingsRig rig;
    rig.output.Load();
    // Only the port backend fails, and only from here on, so the load's open of Synth has already
    // succeeded.
    rig.portBackend.FailOpen = 2;
    rig.Take();
    rig.output.DeviceChosen(1);
    EXPECT_EQ(rig.log.at(0), "Synth: close");
    // Id and mark move to the new entry before the open is tried and are not taken back when it
    // fails.
    EXPECT_EQ(rig.state.MidiDeviceId, 0);
    EXPECT_EQ(DeviceCaptions(rig.settings.Menus()), "[MIDI Mapper][Port A*][Port B][Port C]");
    EXPECT_FALSE(rig.settings.Menus().Visible("midi_devices"));  // No: the speaker
    EXPECT_EQ(rig.state.UsePcSpeaker, kTrue);
}

TEST(OutputSelection, SwitchingOutputsMovesThePlayingTimer) {
    struct { const char* running; const char* speakerTimer; } cases[] = {
        {"Rythm", "SpkRythm"}, {"Melody", "PCSpk"}, {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        SettingsRig rig;
        rig.output.Load();
        PlaybackTimers& t = rig.song.Timers();
        // The map is sorted by name and running() joins the names of all enabled timers, so a
        // timer left on beside its counterpart would show up as "MelodyPCSpk".
        std::map<std::string, Timer*> timers{{"Rythm", &t.Rythm}, {"Melody", &t.Melody},
                                             {"SpkRythm", &t.SpkRythm}, {"PCSpk", &t.PCSpk}};
        auto running = [&] {
            std::string on;
            for (auto& [name, timer] : timers) if (timer->Enabled()) on += name;
            return on;
        };
        // The empty name is skipped because operator[] would insert a null pointer for it, which
        // the call would then follow.
        if (*c.running) timers[c.running]->SetEnabled(true);
        // An arbitrary step that both switches must leave alone, so the song goes on where it was.
        rig.state.CurrentStep = 7;
        rig.Take();

        rig.output.InternalChosen();
        EXPECT_EQ(running(), c.speakerTimer);
        Log log = rig.Take();
        // Leaving MIDI sends a note-off for each note from 1 to 99 (hex 63). The size is asserted
        // first because front() and back() need a log that is not empty.
        ASSERT_EQ(log.size(), 99u);
        EXPECT_EQ(log.front(), "Synth: 80 01 00");
        EXPECT_EQ(log.back(), "Synth: 80 63 00");
        EXPECT_EQ(rig.state.UsePcSpeaker, kTrue);
        EXPECT_FALSE(rig.settings.ListEnabled());
        EXPECT_TRUE(rig.settings.Menus().Checked("Internal"));
        EXPECT_FALSE(rig.settings.Menus().Checked("All"));

        rig.output.ExternalChosen();
        EXPECT_EQ(running(), c.running);
        // Only the speaker is silenced: the port stayed open during the speaker phase, so there is
        // no open or program change here.
        EXPECT_EQ(rig.Take(), Log{"spk: off"});
        EXPECT_EQ(rig.state.UsePcSpeaker, kFalse);
        EXPECT_TRUE(rig.settings.ListEnabled());
        EXPECT_TRUE(rig.settings.Menus().Visible("midi_devices"));
        EXPECT_TRUE(rig.settings.Menus().Visible("SysExOption"));
        EXPECT_EQ(rig.state.CurrentStep, 7);
    }
}

}  // namespace
}  // namespace lyrabell::test
