// The settings window's own controls: instrument list, bars, test keyboard, Test Range,
// menus, started programs and the ways the window hides.
#include <gtest/gtest.h>

#include <cstring>

#include "keyboard/NoteTables.h"
#include "tests/sound/SettingsFixture.h"

namespace lyrabell::test {
namespace {

// Exercises the controls of the settings window through the rig and reads the outcome in three
// places: the log, the program state and the view's events. Before each test of this fixture the
// load runs and its entries are dropped, so a test starts with Synth open, instrument 0, the bars
// at their defaults, first note 60 and velocity 127. Take() empties the view's events too, so a
// comparison of those covers only what came after the last Take(). Tests of plain tables, parsing
// and the untouched menus use no rig.
class SoundSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.output.Load();
        rig.Take();
    }
    SettingsRig rig;
};

TEST(InstrumentNames, TheGeneralMidiProgramsInOrder) {
    const auto& names = InstrumentNames();
    // Asserted rather than expected, because the checks below index up to 127.
    ASSERT_EQ(names.size(), 128u);
    struct { int index; const char* name; } cases[] = {
        {0, "GrandPno"}, {6, "Harpsi."}, {26, "Jazz Gtr"}, {40, "Violin"}, {47, "Timpani"},
        {65, "Alto Sax"}, {87, "Bass &Ld"}, {103, "Sci-Fi"}, {127, "Gunshot"}};
    for (const auto& c : cases) EXPECT_STREQ(names[c.index], c.name) << c.index;
    for (int i = 0; i < 128; ++i) {
        EXPECT_LE(std::strlen(names[i]), 8u) << i;
        // Starting at i + 1 compares each pair of names once and never a name with itself.
        for (int j = i + 1; j < 128; ++j) EXPECT_STRNE(names[i], names[j]);
    }
}

TEST_F(SoundSettingsTest, InstrumentClickSendsItsProgramChange) {
    // The load left the list at 0, and each row differs from the one before it, so every click
    // here is a real change. Instrument 40 is hex 28, sent as the second byte.
    struct { int16_t index; const char* bytes; } cases[] = {
        {40, "C0 28"}, {0, "C0 00"}, {127, "C0 7F"}, {40, "C0 28"}};
    for (const auto& c : cases) {
        rig.settings.SelectInstrument(c.index);
        EXPECT_EQ(rig.Take(), Log{std::string("Synth: ") + c.bytes}) << c.index;
        EXPECT_EQ(rig.settings.ListSelection(), c.index);
    }
}

TEST_F(SoundSettingsTest, BarsSendTheirMessagesOnEveryChange) {
    // The order of the rows matters: a bar set to its own position sends nothing, so each row
    // moves its bar away from where it was. Reverb, for example, goes from 0 to 100 (hex 64) and
    // back to 0.
    struct { SettingsBar bar; int16_t position; const char* bytes; } cases[] = {
        {SettingsBar::Modulation, 5, "B0 01 05"},   {SettingsBar::Modulation, 127, "B0 01 7F"},
        {SettingsBar::Reverb, 100, "B0 5B 64"},     {SettingsBar::Reverb, 0, "B0 5B 00"},
        {SettingsBar::Chorus, 127, "B0 5D 7F"},     {SettingsBar::Chorus, 0, "B0 5D 00"},
        {SettingsBar::Bend, 0, "E0 00 00"},         {SettingsBar::Bend, 127, "E0 00 7F"},
        {SettingsBar::Bend, 64, "E0 00 40"},        {SettingsBar::Bend, 1, "E0 00 01"},
    };
    for (const auto& c : cases) {
        rig.settings.SetBarPosition(c.bar, c.position);
        EXPECT_EQ(rig.Take(), Log{std::string("Synth: ") + c.bytes})
            << SettingsBarName(c.bar) << " " << c.position;
    }
}

TEST_F(SoundSettingsTest, BarAtItsPositionAlreadySendsNothing) {
    // The positions are the defaults that the load left. The first element spells out std::pair
    // because the type of the braced list is deduced from it.
    for (auto [bar, position] : {std::pair{SettingsBar::vol, 127}, {SettingsBar::Modulation, 0},
                                 {SettingsBar::Bend, 64}, {SettingsBar::Reverb, 0}, {SettingsBar::Chorus, 0}}) {
        rig.settings.SetBarPosition(bar, static_cast<int16_t>(position));
        EXPECT_TRUE(rig.Take().empty()) << SettingsBarName(bar);
    }
    EXPECT_TRUE(rig.view.Events.empty());
}

TEST_F(SoundSettingsTest, VolumeBarSetsTheVelocityOnly) {
    rig.settings.SetBarPosition(SettingsBar::vol, 90);
    EXPECT_EQ(rig.state.NoteVelocity, 90);
    EXPECT_TRUE(rig.Take().empty());
    rig.settings.TestKeyDown(0);
    // The new velocity goes out with the next key press: key 0 on first note 60 is hex 3C, and
    // velocity 90 is hex 5A.
    EXPECT_EQ(rig.Take(), Log{"Synth: 90 3C 5A"});
}

TEST_F(SoundSettingsTest, EveryMessageGoesToTheFirstChannel) {
    EXPECT_EQ(rig.state.MidiChannel, 0);
    // The channel menu is hidden while its first entry carries the mark, in line with the channel
    // number 0 in the state.
    EXPECT_FALSE(rig.settings.Menus().Visible("ChannelOption"));
    EXPECT_TRUE(rig.settings.Menus().Checked("chan(0)"));
}

TEST_F(SoundSettingsTest, TestKeyboardInMidiMode) {
    rig.state.NoteVelocity = 100;
    rig.settings.TestKeyDown(4);
    rig.settings.TestKeyUp(4);
    // The note is the first note plus the key: 60 + 4 = 64, hex 40. The release sends velocity 0
    // whatever the press used.
    EXPECT_EQ(rig.Take(), (Log{"Synth: 90 40 64", "Synth: 80 40 00"}));

    rig.input.Answer = "100";
    rig.settings.AskTestRange();
    rig.settings.TestKeyDown(4);
    rig.settings.TestKeyUp(4);
    // With first note 100 the same key gives 104, hex 68.
    EXPECT_EQ(rig.Take(), (Log{"Synth: 90 68 64", "Synth: 80 68 00"}));

    // Note 0 is sent too, unlike NoteOn.
    rig.input.Answer = "0";
    rig.settings.AskTestRange();
    rig.settings.TestKeyDown(0);
    rig.settings.TestKeyUp(0);
    EXPECT_EQ(rig.Take(), (Log{"Synth: 90 00 64", "Synth: 80 00 00"}));
}

TEST_F(SoundSettingsTest, TestKeyboardInSpeakerMode) {
    rig.output.InternalChosen();
    // The switch to the speaker logs 99 note-offs, which would otherwise stand before the key's
    // own lines.
    rig.Take();
    rig.settings.TestKeyDown(4);
    rig.settings.TestKeyUp(4);
    EXPECT_EQ(rig.Take(), (Log{"spk: on " + std::to_string(NoteToFrequency(64)), "spk: off"}));

    // No table frequency above note 88: the speaker is handed -1 and stays silent.
    rig.input.Answer = "100";
    rig.settings.AskTestRange();
    // First note 100 with twelve keys covers notes 100 to 111, so every key lies above the table's
    // last frequency.
    for (int key = 0; key < kTestKeyCount; ++key) rig.settings.TestKeyDown(key);
    Log log = rig.Take();
    ASSERT_EQ(log.size(), 12u);
    for (const auto& line : log) EXPECT_EQ(line, "spk: on -1");
}

TEST_F(SoundSettingsTest, PressedKeysLookPressed) {
    rig.settings.TestKeyDown(1);
    EXPECT_TRUE(rig.settings.TestKeyPressed(1));
    // Key 1 loses 10 in height while it is down and gets it back on release. Key 2 keeps 2175 both
    // ways, so only the down or up in its event tells the two states apart.
    EXPECT_FLOAT_EQ(rig.settings.TestKeyHeight(1), 1175.0f);
    rig.settings.TestKeyUp(1);
    EXPECT_FLOAT_EQ(rig.settings.TestKeyHeight(1), 1185.0f);
    rig.settings.TestKeyDown(2);
    EXPECT_FLOAT_EQ(rig.settings.TestKeyHeight(2), 2175.0f);
    rig.settings.TestKeyUp(2);
    EXPECT_EQ(rig.view.Events, (std::vector<std::string>{"key 1 down 1175", "key 1 up 1185",
                                                          "key 2 down 2175", "key 2 up 2175"}));
}

// Fractions round to the nearest whole number and halves to the even one, so 12.5 gives 12 and
// 13.5 gives 14. The range 0 to 111 applies to the rounded value: -0.4 becomes 0 and passes, while
// 111.5 becomes 112 and is refused.
TEST(ParseTestKeyBase, Answers) {
    // Blanks around the number are accepted, but other text after it refuses the whole answer, as
    // do hex, inf and nan. A number too big for int16_t yields no base instead of a wrapped one.
    struct { const char* text; std::optional<int16_t> base; } cases[] = {
        {"72", 72},      {"12.5", 12},   {"13.5", 14},   {" 40 ", 40},   {"0", 0},
        {"111", 111},    {"111.4", 111}, {"1e1", 10},    {"+5", 5},      {"-0.4", 0},
        {"112", {}},     {"-1", {}},     {"abc", {}},    {"", {}},       {"  ", {}},
        {"12abc", {}},   {"inf", {}},    {"nan", {}},    {"0x10", {}},   {"99999999999", {}},
        {"111.5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTestKeyBase(c.text), c.base) << '"' << c.text << '"';
}

TEST_F(SoundSettingsTest, TestRangeAsksWithTheCurrentBase) {
    rig.input.Answer = "72";
    rig.settings.AskTestRange();
    EXPECT_EQ(rig.input.LastPrompt, "Enter the new first note for the test keyboard (0 - 111)");
    EXPECT_EQ(rig.input.LastTitle, "Test Keys First Note");
    EXPECT_EQ(rig.input.LastPreset, "60");
    EXPECT_EQ(rig.state.TestKeyBase, 72);
    // Out of range, not a number, empty text and no answer at all: each leaves the base at 72.
    for (std::optional<std::string> answer : {std::optional<std::string>("112"), {"abc"}, {""}, {}}) {
        rig.input.Answer = answer;
        rig.settings.AskTestRange();
        EXPECT_EQ(rig.state.TestKeyBase, 72);
        // The preset is taken from the state at every call, so it now shows 72 and not the 60 of
        // the first question.
        EXPECT_EQ(rig.input.LastPreset, "72");
    }
    EXPECT_TRUE(rig.Take().empty());  // never a message
}

TEST(SettingsMenus, MenuBarInOrder) {
    // The menus as constructed, without a load. Items with an empty parent form the bar.
    SettingsMenus menus;
    std::vector<std::string> bar;
    for (const auto& item : menus.Items())
        if (item.Parent.empty()) bar.push_back(item.Name + "=" + item.Caption + (item.Visible ? "" : " (hidden)"));
    EXPECT_EQ(bar, (std::vector<std::string>{"midi_devices=Devices", "Speaker=Speaker", "ChannelOption=Channels (hidden)",
                                             "base=Test Range", "SysExOption=Reset MIDI", "showcontrols=Settings",
                                             "Tempo=Tempo", "showhelp=Help"}));
    std::vector<std::string> controls;
    for (const auto& item : menus.Items())
        if (item.Parent == "showcontrols") controls.push_back(item.Caption);
    EXPECT_EQ(controls, (std::vector<std::string>{"Volume Contols", "MIDI Settings", "Set Song Key", "Key Map",
                                                  "Audio Devices"}));
    // Entry numbers count from 0 and channel captions from 1.
    EXPECT_EQ(menus.Item("chan(15)").Caption, "16");
    EXPECT_EQ(menus.Item("RstSysEx(2)").Caption, "Yamaha XG Reset");
    // Device entries stay hidden until the load fills them from the ports, and no item has a mark
    // before that.
    EXPECT_FALSE(menus.Item("device(1)").Visible);
    for (const auto& item : menus.Items()) EXPECT_FALSE(item.Checked) << item.Name;
}

TEST_F(SoundSettingsTest, ProgramsAndWindowsReachedFromTheWindow) {
    std::vector<std::string> shown;
    rig.settings.SetActions(SettingsActions{[&] { shown.push_back("KeyMap"); }, [&] { shown.push_back("KeySet"); },
                                            [&](int n) { shown.push_back("help " + std::to_string(n)); },
                                            [&] { shown.push_back("faster"); }, [&] { shown.push_back("slower"); }});
    rig.settings.VolSetClicked();
    rig.settings.ShowMidiChosen();
    rig.settings.ShowAudioChosen();
    // The second command is the same one that Yes in the open failure box starts; the audio entry
    // differs only in the last digit.
    EXPECT_EQ(rig.Take(), (Log{"run: Sndvol32.exe", "run: rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,2",
                               "run: rundll32.exe shell32.dll,Control_RunDLL mmsys.cpl,,0"}));
    rig.settings.ShowMapClicked();
    rig.settings.SetKeyClicked();
    rig.settings.ShowKeyChosen();
    rig.settings.HelpChosen(3);
    rig.settings.SlowerChosen();
    rig.settings.FasterChosen();
    // KeySet appears twice because the click and the menu entry run the same action.
    EXPECT_EQ(shown, (std::vector<std::string>{"KeyMap", "KeySet", "KeySet", "help 3", "slower", "faster"}));
    // The Tempo menu's check mark follows the item used last.
    EXPECT_FALSE(rig.settings.Menus().Checked("Slower"));
    EXPECT_TRUE(rig.settings.Menus().Checked("Faster"));
    // The events of the three program starts went with the Take() above. On the change from Slower
    // to Faster the old mark is cleared before the new one is set.
    EXPECT_EQ(rig.view.Events, (std::vector<std::string>{"focus Close", "check Slower on",
                                                         "check Slower off", "check Faster on"}));
}

TEST_F(SoundSettingsTest, CloseCharacterKeyAndCloseBoxHide) {
    rig.settings.CloseClicked();
    rig.settings.CharacterKeyPressed();
    // The close box hides the window as the other two do, and its call also answers false; the
    // three calls give one "hide" each.
    EXPECT_FALSE(rig.settings.CloseRequested());
    EXPECT_EQ(rig.view.Events, (std::vector<std::string>{"hide", "hide", "hide"}));
}

}  // namespace
}  // namespace lyrabell::test
