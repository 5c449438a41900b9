#pragma once
// The sound-settings window's own controls as plain logic: the instrument list, the five
// controller bars, the one-octave test keyboard, "Test Range", the buttons and menu entries
// that start programs or show other windows, and the ways the window hides itself.
// Positions and heights are in twips; every message goes to MidiChannel.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "sound/SettingsMenus.h"
#include "sound/SettingsView.h"

namespace lyrabell {

class MidiMessages;
class Speaker;
class MessageBoxes;
class InputBox;
class ProgramStarter;

// The General MIDI programs in program order; the index is the program number sent.
const std::array<const char*, 128>& InstrumentNames();

// Windows of other rooms reached from this one. An empty function does nothing (the window
// it would show is not part of the program yet).
struct SettingsActions {
    std::function<void()> ShowKeyMap;
    std::function<void()> ShowKeySet;
    std::function<void(int)> ShowHelp;  // 1 Help, 2 Trouble, 3 MoreSongs, 4 OrderForm
    // The tempo handlers; the check marks of Faster and Slower are this window's, moved
    // before the handler runs.
    std::function<void()> Faster;
    std::function<void()> Slower;
};

// The first note of the test keyboard from the "Test Range" answer: a decimal number
// (blanks around it allowed), rounded to a whole number with halves to even, in 0..111.
// Anything else gives nothing.
std::optional<int16_t> ParseTestKeyBase(const std::string& answer);

class SoundSettings {
public:
    static constexpr float kWhiteKeyHeight = 2175.0f;
    static constexpr float kBlackKeyHeight = 1185.0f;
    static constexpr int16_t kBarMax = 127;

    SoundSettings(ProgramState& state, MidiMessages& messages, Speaker& spk,
                  MessageBoxes& boxes, InputBox& input, ProgramStarter& starter);

    void SetView(SettingsView* view);
    void SetActions(SettingsActions actions) { m_actions = std::move(actions); }
    SettingsMenus& Menus() { return m_menus; }
    const SettingsMenus& Menus() const { return m_menus; }

    // List1
    int16_t ListSelection() const { return m_listSelection; }
    bool ListEnabled() const { return m_listEnabled; }
    void SetListEnabled(bool enabled);
    // The list's click handling: a program change for the selected entry (none selected:
    // nothing is sent).
    void ListClicked();
    // Selects an entry (a click, or code) and runs the click handling.
    void SelectInstrument(int16_t index);

    // Bars: a new position (from the user or from code) runs the bar's change handling;
    // a position equal to the current one does nothing at all.
    int16_t BarPosition(SettingsBar bar) const { return m_bars[static_cast<int>(bar)]; }
    void SetBarPosition(SettingsBar bar, int16_t position);

    // Test keyboard. A release is reported to the key the press went to.
    void TestKeyDown(int key);
    void TestKeyUp(int key);
    bool TestKeyPressed(int key) const { return m_keyPressed.at(key); }
    float TestKeyHeight(int key) const { return m_keyHeight.at(key); }
    static bool IsBlackTestKey(int key);
    void SetTestKeyBase(int16_t base) { m_state.TestKeyBase = base; }
    // The black keys' normal height, taken from Key(1) at the end of the window's load.
    void RecordTestBlackKeyHeight() { m_testBlackKeyHeight = m_keyHeight[1]; }
    float TestBlackKeyHeight() const { return m_testBlackKeyHeight; }
    void AskTestRange();  // "Test Range" chosen

    // Buttons and menu entries of this window.
    void VolSetClicked();    // VolSet, showvol
    void ShowMidiChosen();   // showmidi
    void ShowAudioChosen();  // showaudio
    void ShowMapClicked();   // ShowMap, showkeymap
    void SetKeyClicked();    // SetKey: focus to Close, then the transpose dialog
    void ShowKeyChosen();    // showkey: the transpose dialog only
    void HelpChosen(int which);
    void FasterChosen();
    void SlowerChosen();
    void CloseClicked();
    void CharacterKeyPressed();
    // The close box or the system's close command: refused, the window hides instead.
    // Answers whether the close may go on (never).
    bool CloseRequested();

    void FocusCloseButton();

private:
    void BarChanged(SettingsBar bar);
    void Start(const std::vector<std::string>& argv);
    void Hide();

    ProgramState& m_state;
    MidiMessages& m_messages;
    Speaker& m_spk;
    MessageBoxes& m_boxes;
    InputBox& m_input;
    ProgramStarter& m_starter;
    SettingsView* m_view = nullptr;
    SettingsActions m_actions;
    SettingsMenus m_menus;

    int16_t m_listSelection = -1;
    bool m_listEnabled = true;
    // vol, Modulation, Bend, Reverb, Chorus as created
    std::array<int16_t, kSettingsBarCount> m_bars{127, 0, 64, 0, 0};
    std::array<bool, kTestKeyCount> m_keyPressed{};
    std::array<float, kTestKeyCount> m_keyHeight{};
    float m_testBlackKeyHeight = 0.0f;
};

}  // namespace lyrabell
