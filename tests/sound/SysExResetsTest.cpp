// The three reset messages, their order after the device reset, the check marks, and the
// instrument and bars back to their defaults afterwards.
#include <gtest/gtest.h>

#include "tests/sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

// GoogleTest builds a new fixture, and with it a new rig, for every test, so a chosen reset, a
// moved bar or a forced failure code can't leak from one test into the next.
class SysExResetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.output.Load();
        // Loading the output logs lines of its own. Taking them here leaves each test with only
        // the lines it causes itself.
        rig.Take();
    }
    SettingsRig rig;
};

TEST_F(SysExResetsTest, EachEntrySendsItsMessageAfterTheDeviceReset) {
    // The count is checked apart from the text: the six byte pairs of the first entry must be a
    // message of exactly 6 bytes, so a missing or doubled end byte shows up in the size as well.
    struct { int kind; const char* bytes; size_t count; } cases[] = {
        {0, "F0 7E 7F 09 01 F7", 6},
        {1, "F0 41 10 42 12 40 00 7F 00 41 F7", 11},
        {2, "F0 43 10 4C 00 00 7E 00 F7", 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResetMessage(c.kind).size(), c.count);
        // Each reset puts the selection back to 0, so 40 is selected again for every case. As 40
        // is hex 28, the first program change after the reset (C0 28) can be told from the one for
        // entry 0 (C0 00).
        rig.settings.SelectInstrument(40);
        rig.Take();
        rig.resets.ResetEntryChosen(c.kind);
        // The bars are at their defaults, so only the reset and the two program changes
        // (the selected instrument, then entry 0) reach the device.
        EXPECT_EQ(rig.Take(), (Log{"Synth: reset", std::string("Synth: ") + c.bytes, "Synth: C0 28", "Synth: C0 00"}))
            << c.kind;
        EXPECT_EQ(rig.state.ResetKind, c.kind);
        EXPECT_EQ(rig.state.MidiResult, 0);
        EXPECT_EQ(rig.settings.ListSelection(), 0);
    }
}

TEST_F(SysExResetsTest, MovedBarsGoBackToTheirDefaultsInOrder) {
    // The bars are moved in the reverse of the order in which the reset restores them. The
    // expected log therefore shows the reset's own order, Modulation, Bend, Reverb, Chorus, and
    // not the order of the moves.
    rig.settings.SetBarPosition(SettingsBar::vol, 30);
    rig.settings.SetBarPosition(SettingsBar::Chorus, 9);
    rig.settings.SetBarPosition(SettingsBar::Reverb, 8);
    rig.settings.SetBarPosition(SettingsBar::Bend, 7);
    rig.settings.SetBarPosition(SettingsBar::Modulation, 6);
    rig.Take();
    rig.resets.ResetEntryChosen(2);
    // The instrument was not changed, so both program changes read C0 00. Bend goes back to its
    // middle, 64, which is the hex 40 in E0 00 40. The vol bar sends nothing and shows up only as
    // NoteVelocity.
    EXPECT_EQ(rig.Take(), (Log{"Synth: reset", "Synth: F0 43 10 4C 00 00 7E 00 F7", "Synth: C0 00", "Synth: C0 00",
                               "Synth: B0 01 00", "Synth: E0 00 40", "Synth: B0 5B 00", "Synth: B0 5D 00"}));
    EXPECT_EQ(rig.state.NoteVelocity, 127);
    for (auto [bar, position] : {std::pair{SettingsBar::vol, 127}, {SettingsBar::Modulation, 0},
                                 {SettingsBar::Bend, 64}, {SettingsBar::Reverb, 0}, {SettingsBar::Chorus, 0}})
        EXPECT_EQ(rig.settings.BarPosition(bar), position);
}

TEST_F(SysExResetsTest, CheckMarkMoves) {
    const SettingsMenus& menus = rig.settings.Menus();
    rig.resets.ResetEntryChosen(0);
    rig.resets.ResetEntryChosen(1);
    rig.resets.ResetEntryChosen(1);
    EXPECT_FALSE(menus.Checked("RstSysEx(0)"));
    EXPECT_TRUE(menus.Checked("RstSysEx(1)"));
    rig.resets.ResetButtonPressed();
    EXPECT_TRUE(menus.Checked("RstSysEx(0)"));
    EXPECT_FALSE(menus.Checked("RstSysEx(1)"));
    std::vector<std::string> checks;
    for (const auto& e : rig.view.Events)
        if (e.rfind("check", 0) == 0) checks.push_back(e);
    // Every choice takes the old mark off before it sets the new one, even when both are the same
    // entry. The four calls therefore give 1 + 2 + 2 + 2 = 7 events.
    EXPECT_EQ(checks, (std::vector<std::string>{"check RstSysEx(0) on", "check RstSysEx(0) off",
                                                "check RstSysEx(1) on", "check RstSysEx(1) off",
                                                "check RstSysEx(1) on", "check RstSysEx(1) off",
                                                "check RstSysEx(0) on"}));
    // The same entry twice sends its message twice.
    int sent = 0;
    // The log is read directly because it has not been taken since SetUp, so it still holds the
    // lines of all four resets.
    for (const auto& line : rig.log) sent += line == "Synth: F0 41 10 42 12 40 00 7F 00 41 F7";
    EXPECT_EQ(sent, 2);
}

TEST_F(SysExResetsTest, ResetButtonSendsGeneralMidiAndFocusesClose) {
    // Starting from entry 2 makes the final ResetKind of 0 the button's doing and not the initial
    // value.
    rig.resets.ResetEntryChosen(2);
    rig.Take();
    rig.resets.ResetButtonPressed();
    ASSERT_FALSE(rig.view.Events.empty());
    EXPECT_EQ(rig.view.Events.back(), "focus Close");
    // The first two program changes are those of any reset, for the selected instrument and for
    // entry 0. The third is the button's own.
    EXPECT_EQ(rig.Take(), (Log{"Synth: reset", "Synth: F0 7E 7F 09 01 F7", "Synth: C0 00", "Synth: C0 00", "Synth: C0 00"}));
    EXPECT_EQ(rig.state.ResetKind, 0);
}

TEST_F(SysExResetsTest, FailuresShowTheirCodeAndTheDefaultsStillFollow) {
    // A failing device reset stops the long message, so the log has neither a reset line nor an F0
    // line. Reverb is moved beforehand so that restoring the defaults leaves a visible B0 5B 00.
    rig.synthBackend.ResetResult = 7;
    rig.settings.SetBarPosition(SettingsBar::Reverb, 50);
    rig.Take();
    rig.resets.ResetEntryChosen(1);
    EXPECT_EQ(rig.Take(), (Log{"box ok [Lyrabell] Couldn't reset midi out, rc = 7", "Synth: C0 00", "Synth: C0 00",
                               "Synth: B0 5B 00"}));
    // The messages that restore the defaults come after the failure and must not overwrite its
    // code.
    EXPECT_EQ(rig.state.MidiResult, 7);
    EXPECT_TRUE(rig.settings.Menus().Checked("RstSysEx(1)"));  // the mark stays on the chosen entry

    // Now the reset works and only the long message fails. SendSysEx is called directly, so no
    // defaults follow and the box is the last line.
    rig.synthBackend.ResetResult = 0;
    rig.synthBackend.SendResult = 1;
    rig.resets.SendSysEx(ResetMessage(0));
    EXPECT_EQ(rig.Take(), (Log{"Synth: reset", "box ok [Lyrabell] Couldn't send long message, rc = 1"}));
}

TEST_F(SysExResetsTest, WithoutAnOpenDeviceTheResetButtonStillWorks) {
    rig.state.MidiResult = rig.midi.Close(rig.state.MidiOut);
    rig.Take();
    rig.resets.ResetButtonPressed();
    Log log = rig.Take();
    // A single line also proves that no program change reached the closed device. The assertion
    // has to stop the test here, as log[0] needs an entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "box ok [Lyrabell] Couldn't reset midi out, rc = " + std::to_string(midi_result::InvalidHandle));
    EXPECT_EQ(rig.settings.ListSelection(), 0);
}

}  // namespace
}  // namespace lyrabell::test
