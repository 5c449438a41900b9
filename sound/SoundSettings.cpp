/*
 * Turns what the user does on the sound-settings window into MIDI messages, speaker tones, program
 * starts or calls to other windows. List, bar and key state lives here; a change is stored first,
 * then shown on the view, and for the list and bars the message goes out last. The view may be
 * absent, so it is tested before each use. Channel, velocity and first test note are read from the
 * shared ProgramState at the moment of use, so a change there affects the next action without any
 * notification.
 */
#include "sound/SoundSettings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "keyboard/NoteTables.h"
#include "platform/Dialogs.h"
#include "platform/Speaker.h"
#include "sound/MidiMessages.h"

namespace lyrabell {

const std::array<const char*, 128>& InstrumentNames() {
    // The position of a name is the program number sent, so entries can't be reordered. A missing
    // entry would leave a null pointer at the end of the array, which the window would add to its
    // list.
    static const std::array<const char*, 128> names = {
        "GrandPno", "BritePno", "E.Grand",  "HnkyTonk", "E.Piano1", "E.Piano2", "Harpsi.",  "Clavi.",
        "Celesta",  "Glocken",  "MusicBox", "Vibes",    "Marimba",  "Xylophon", "TubulBel", "Dulcimer",
        "DrawOrgn", "PercOrgn", "RockOrgn", "ChrchOrg", "ReedOrgn", "Acordion", "Harmnica", "TangoAcd",
        "NylonGtr", "SteelGtr", "Jazz Gtr", "CleanGtr", "Mute.Gtr", "Ovrdrive", "Dist.Gtr", "GtrHarmo",
        "Aco.Bass", "FngrBass", "PickBass", "Fretless", "SlapBas1", "SlapBas2", "SynBass1", "SynBass2",
        "Violin",   "Viola",    "Cello",    "Contrabs", "Trem.Str", "Pizz.Str", "Harp",     "Timpani",
        "Strings1", "Strings2", "Syn.Str1", "Syn.Str2", "ChoirAah", "VoiceOoh", "SynVoice", "Orch.Hit",
        "Trumpet",  "Trombone", "Tuba",     "Mute.Trp", "Fr.Horn",  "BrasSect", "SynBras1", "SynBras2",
        "SprnoSax", "Alto Sax", "TenorSax", "Bari.Sax", "Oboe",     "Eng.Horn", "Bassoon",  "Clarinet",
        "Piccolo",  "Flute",    "Recorder", "PanFlute", "Bottle",   "Shakhchi", "Whistle",  "Ocarina",
        "SquareLd", "Saw.Lead", "CaliopLd", "Chiff Ld", "CharanLd", "Voice Ld", "Fifth Ld", "Bass &Ld",
        "NewAgePd", "Warm Pad", "PolySyPd", "ChoirPad", "BowedPad", "MetalPad", "Halo Pad", "SweepPad",
        "Rain",     "SoundTrk", "Crystal",  "Atmosphr", "Bright",   "Goblins",  "Echoes",   "Sci-Fi",
        "Sitar",    "Banjo",    "Shamisen", "Koto",     "Kalimba",  "Bagpipe",  "Fiddle",   "Shanai",
        "TnklBell", "Agogo",    "SteelDrm", "WoodBlok", "TaikoDrm", "MelodTom", "Syn.Drum", "RevCymbl",
        "FretNoiz", "BrthNoiz", "Seashore", "Tweet",    "Telphone", "Helicptr", "Applause", "Gunshot",
    };
    return names;
}

// Trims, parses, rounds and only then checks the range: " 60.5 " becomes 60, "61.5" becomes 62,
// "111.4" is accepted as 111 and "111.5" is refused because it rounds to 112.
std::optional<int16_t> ParseTestKeyBase(const std::string& answer) {
    size_t begin = 0, end = answer.size();
    // The cast matters: isspace is undefined for a negative char, which non-ASCII input can
    // produce.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (begin < end && blank(answer[begin])) ++begin;
    while (end > begin && blank(answer[end - 1])) --end;
    // from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (begin < end && answer[begin] == '+') ++begin;
    if (begin == end) return std::nullopt;
    // Decimal only: from_chars would also take "inf" and "nan".
    const char first = answer[begin] == '-' && begin + 1 < end ? answer[begin + 1] : answer[begin];
    if (!std::isdigit(static_cast<unsigned char>(first)) && first != '.') return std::nullopt;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(answer.data() + begin, answer.data() + end, value,
                                     std::chars_format::general);
    // Stopping before the end means trailing text, so "60x" is refused rather than read as 60.
    if (ec != std::errc() || ptr != answer.data() + end) return std::nullopt;
    const double rounded = std::nearbyint(value);  // default rounding: halves to even
    // With a base of at most 111, the last key sounds 111 + 11 = 122, inside the MIDI note range
    // of 0..127.
    if (!(rounded >= 0.0 && rounded <= 111.0)) return std::nullopt;
    return static_cast<int16_t>(rounded);
}

SoundSettings::SoundSettings(ProgramState& state, MidiMessages& messages, Speaker& spk,
                             MessageBoxes& boxes, InputBox& input, ProgramStarter& starter)
    : m_state(state), m_messages(messages), m_spk(spk), m_boxes(boxes), m_input(input),
      m_starter(starter) {
    // The window reads these heights when it places the keys, so they must be set before it is
    // built.
    for (int key = 0; key < kTestKeyCount; ++key)
        m_keyHeight[key] = IsBlackTestKey(key) ? kBlackKeyHeight : kWhiteKeyHeight;
}

// The menus keep their own view pointer, so both change together; the window passes null on
// destruction. Current state is not replayed to a new view, which has to read it itself.
void SoundSettings::SetView(SettingsView* view) {
    m_view = view;
    m_menus.SetView(view);
}

void SoundSettings::SetListEnabled(bool enabled) {
    if (m_listEnabled == enabled) return;
    m_listEnabled = enabled;
    if (m_view) m_view->SetListEnabled(enabled);
}

void SoundSettings::ListClicked() {
    if (m_listSelection < 0) return;
    m_messages.SendProgramChange(m_listSelection, m_state.MidiChannel);
}

// Selecting the current entry again skips the view but still sends the program change, which
// restores the instrument after a device reset.
void SoundSettings::SelectInstrument(int16_t index) {
    if (index < 0 || index >= static_cast<int16_t>(InstrumentNames().size())) return;
    if (m_listSelection != index) {
        // Stored before the view is told: moving the list's row calls back into the window, which
        // compares the row with this value and then does nothing.
        m_listSelection = index;
        if (m_view) m_view->ShowListSelection(index);
    }
    ListClicked();
}

void SoundSettings::SetBarPosition(SettingsBar bar, int16_t position) {
    if (position < 0) position = 0;
    if (position > kBarMax) position = kBarMax;
    int16_t& current = m_bars[static_cast<int>(bar)];
    if (current == position) return;
    // Stored before the view is told, because moving the scroll bar re-enters this method; the
    // nested call finds equal values and returns, so the message is sent once.
    current = position;
    if (m_view) m_view->ShowBarPosition(bar, position);
    BarChanged(bar);
}

void SoundSettings::BarChanged(SettingsBar bar) {
    const int16_t p = BarPosition(bar);
    const int16_t channel = m_state.MidiChannel;
    switch (bar) {
        // Sends nothing; the value becomes the velocity of later test notes, and at 0 a note-on
        // counts as a note-off.
        case SettingsBar::vol: m_state.NoteVelocity = p; break;
        case SettingsBar::Modulation: m_messages.SendControlChange(1, p, channel); break;
        case SettingsBar::Reverb: m_messages.SendControlChange(91, p, channel); break;
        case SettingsBar::Chorus: m_messages.SendControlChange(93, p, channel); break;
        case SettingsBar::Bend: {
            // The bar sets the coarse part of the bend: for 0..127 the first data byte is
            // always 0 and the second is the position, 64 the centre.
            const auto first = static_cast<int16_t>(std::nearbyint((p & 0x7F80) / 128.0));
            // Position 64 gives 64 * 128 = 8192, the middle of the 14-bit bend range; 127 gives
            // 16256, just below the maximum of 16383.
            const auto second = static_cast<int16_t>(p & 0x7F);
            m_messages.SendPitchBend(first, second, channel);
            break;
        }
    }
}

// Goes by position in the octave, not by the sounding note, so the colours match a piano only when
// TestKeyBase is a multiple of 12.
bool SoundSettings::IsBlackTestKey(int key) {
    return key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
}

void SoundSettings::TestKeyDown(int key) {
    if (key < 0 || key >= kTestKeyCount) return;
    const int32_t note = m_state.TestKeyBase + key;
    if (m_state.UsePcSpeaker == kTrue) {
        // Notes without a table frequency answer -1, which the speaker ignores.
        m_spk.On(static_cast<float>(NoteToFrequency(static_cast<int16_t>(note))));
    } else {
        // Unlike NoteOn this sends note 0 as well.
        m_messages.SendWord(PackShortMessage(0x90 + m_state.MidiChannel, note, m_state.NoteVelocity));
    }
    m_keyPressed[key] = true;
    // A black key shrinks from its current height, 1185 to 1175 on a first press; white keys
    // change only their border.
    if (IsBlackTestKey(key)) m_keyHeight[key] -= 10.0f;
    if (m_view) m_view->ShowTestKey(key, true, m_keyHeight[key]);
}

// The note, channel and output are worked out afresh, so they must be the same as at the press for
// the release to silence that note.
void SoundSettings::TestKeyUp(int key) {
    if (key < 0 || key >= kTestKeyCount) return;
    if (m_state.UsePcSpeaker == kTrue) {
        m_spk.Off();
    } else {
        m_messages.SendWord(PackShortMessage(0x80 + m_state.MidiChannel, m_state.TestKeyBase + key, 0));
    }
    m_keyPressed[key] = false;
    // Restores the recorded height instead of adding 10 back, so repeated presses leave no drift.
    // RecordTestBlackKeyHeight must have run first, as the recorded value starts at 0.
    if (IsBlackTestKey(key)) m_keyHeight[key] = m_testBlackKeyHeight;
    if (m_view) m_view->ShowTestKey(key, false, m_keyHeight[key]);
}

void SoundSettings::AskTestRange() {
    std::optional<std::string> answer =
        m_input.Ask("Enter the new first note for the test keyboard (0 - 111)", "Test Keys First Note",
                    std::to_string(m_state.TestKeyBase));
    if (!answer) return;
    // An answer that does not parse keeps the old base without a message.
    if (std::optional<int16_t> base = ParseTestKeyBase(*answer)) m_state.TestKeyBase = *base;
}

void SoundSettings::Start(const std::vector<std::string>& argv) {
    // A program that cannot be started is reported by the starter itself.
    (void)m_starter.Start(argv);
}

void SoundSettings::VolSetClicked() { Start({"Sndvol32.exe"}); }

void SoundSettings::ShowMidiChosen() {
    Start({"rundll32.exe", "shell32.dll,Control_RunDLL", "mmsys.cpl,,2"});
}

void SoundSettings::ShowAudioChosen() {
    Start({"rundll32.exe", "shell32.dll,Control_RunDLL", "mmsys.cpl,,0"});
}

void SoundSettings::ShowMapClicked() {
    // Calling an empty std::function would throw, hence the test here and in the other actions.
    if (m_actions.ShowKeyMap) m_actions.ShowKeyMap();
}

void SoundSettings::SetKeyClicked() {
    FocusCloseButton();
    ShowKeyChosen();
}

void SoundSettings::ShowKeyChosen() {
    if (m_actions.ShowKeySet) m_actions.ShowKeySet();
}

void SoundSettings::HelpChosen(int which) {
    if (m_actions.ShowHelp) m_actions.ShowHelp(which);
}

// The tempo logic owns the check marks of Faster and Slower; the menu shows what it reports.
void SoundSettings::FasterChosen() {
    if (m_actions.Faster) m_actions.Faster();
}

void SoundSettings::SlowerChosen() {
    if (m_actions.Slower) m_actions.Slower();
}

void SoundSettings::Hide() {
    if (m_view) m_view->HideWindow();
}

void SoundSettings::CloseClicked() { Hide(); }
void SoundSettings::CharacterKeyPressed() { Hide(); }

// The false makes the window's closeEvent ignore the event, so the same window, with its state,
// can be shown again.
bool SoundSettings::CloseRequested() {
    Hide();
    return false;
}

void SoundSettings::FocusCloseButton() {
    if (m_view) m_view->FocusCloseButton();
}

}  // namespace lyrabell
