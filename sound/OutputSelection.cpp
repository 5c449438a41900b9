/*
 * Fills the device menu, opens the chosen MIDI output and switches the program between MIDI and
 * the PC speaker. Load() runs the start-up in order and goes through DeviceChosen() for its first
 * open, so start-up and a later menu choice share one path. A successful open continues into
 * ExternalChosen(); a failed one asks the user and leads either to the end of the program or to
 * InternalChosen(). The device id, handle and last result live in the shared program state, while
 * m_ended tells Load() to stop.
 */
#include "sound/OutputSelection.h"

#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/Platform.h"
#include "sound/PlaybackOutput.h"
#include "sound/SettingsMenus.h"
#include "sound/SoundSettings.h"

namespace lyrabell {

namespace {
constexpr const char* kCaption = "Lyrabell";

std::string DeviceEntry(int entry) { return SettingsMenus::Indexed("device", entry); }
}  // namespace

std::string OpenFailureText(int32_t code, int16_t platform) {
    std::string text = "Couldn't open MIDI, Return Code " + std::to_string(code);
    text += ", the devices may be in use, not working, or not present. Click YES to view Control "
            "Panel, Multimedia, MIDI settings, click NO to ";
    // Keep this in step with DeviceChosen(), where NO leads to the speaker on platform 1 and to
    // the end of the program elsewhere.
    text += platform == 1 ? "continue, using internal PC speaker for melody only." : "end program.";
    return text;
}

OutputSelection::OutputSelection(ProgramState& state, MidiSystem& midi, SoundSettings& settings,
                                 MessageBoxes& boxes, ProgramStarter& starter,
                                 PlaybackOutput& playback, OutputSelectionHooks hooks)
    : m_state(state), m_midi(midi), m_settings(settings), m_boxes(boxes), m_starter(starter),
      m_playback(playback), m_hooks(std::move(hooks)) {}

int16_t OutputSelection::Platform() const {
    return m_hooks.Platform ? m_hooks.Platform() : WindowsPlatform();
}

void OutputSelection::EndAtOnce() {
    // Set even when no hook is given, because Load() tests it after the first open.
    m_ended = true;
    if (m_hooks.EndAtOnce) m_hooks.EndAtOnce();
}

void OutputSelection::Load() {
    if (m_hooks.AnotherCopyRunning && m_hooks.AnotherCopyRunning()) {
        EndAtOnce();
        return;
    }
    SettingsMenus& menus = m_settings.Menus();
    menus.SetCaption(DeviceEntry(0), "MIDI Mapper");
    menus.SetVisible(DeviceEntry(0), true);
    menus.SetEnabled(DeviceEntry(0), true);

    // Room for ten ports; further ones are not listed.
    const int count = m_midi.DeviceCount();
    // Entry 0 is taken, so a port sits one entry above its id: port 0 at device(1), and port 9 at
    // device(10) as the last that fits.
    for (int id = 0; id < count && id + 1 < kDeviceEntryCount; ++id) {
        std::string name;
        (void)m_midi.DeviceName(id, name);
        // A std::string can hold zero characters, so without this cut whatever follows the first
        // one would end up in the caption.
        const size_t nul = name.find('\0');
        if (nul != std::string::npos) name.resize(nul);
        menus.SetCaption(DeviceEntry(id + 1), name);
        menus.SetVisible(DeviceEntry(id + 1), true);
        menus.SetEnabled(DeviceEntry(id + 1), true);
    }

    if (Platform() != 1) menus.SetVisible("Internal", false);

    DeviceChosen(0);
    // Where EndAtOnce() returns, this keeps the defaults and the start screen from following a
    // failed open.
    if (m_ended) return;

    m_state.MidiChannel = 0;
    menus.SetChecked(SettingsMenus::Indexed("chan", 0), true);
    m_settings.SetTestKeyBase(60);
    m_state.NoteVelocity = m_settings.BarPosition(SettingsBar::vol);
    m_settings.SelectInstrument(0);
    if (m_hooks.ShowStartScreen) m_hooks.ShowStartScreen();
    m_settings.RecordTestBlackKeyHeight();
}

void OutputSelection::DeviceChosen(int entry) {
    if (entry < 0 || entry >= kDeviceEntryCount) return;
    SettingsMenus& menus = m_settings.Menus();
    // MidiDeviceId starts at 0, so the first call unchecks entry 1, which has no mark.
    const int previous = m_state.MidiDeviceId + 1;
    if (previous >= 0 && previous < kDeviceEntryCount) menus.SetChecked(DeviceEntry(previous), false);
    menus.SetChecked(DeviceEntry(entry), true);
    // Entry 0 becomes id -1, which is the MIDI Mapper on Windows; entry 3 becomes port 2.
    m_state.MidiDeviceId = entry - 1;

    // The old output is closed before the new one opens. MidiResult then takes the result of the
    // open, which is the one tested below.
    m_state.MidiResult = m_midi.Close(m_state.MidiOut);
    m_state.MidiResult = m_midi.Open(m_state.MidiOut, m_state.MidiDeviceId);
    if (m_state.MidiResult == midi_result::Ok) {
        m_settings.ListClicked();
        ExternalChosen();
        m_settings.SetBarPosition(SettingsBar::Modulation, 0);
        // Bend rests at 64, the middle of a MIDI data byte's range of 0 to 127, while the other
        // three rest at 0.
        m_settings.SetBarPosition(SettingsBar::Bend, 64);
        m_settings.SetBarPosition(SettingsBar::Reverb, 0);
        m_settings.SetBarPosition(SettingsBar::Chorus, 0);
        return;
    }

    m_midiOpenFailed = true;
    if (m_hooks.OpenFailed) m_hooks.OpenFailed(m_state.MidiResult);
    const int16_t platform = Platform();
    // YES ends the program on every platform, once the control panel has been started and the
    // output closed.
    if (m_boxes.YesNo(OpenFailureText(m_state.MidiResult, platform), kCaption)) {
        (void)m_starter.Start({"rundll32.exe", "shell32.dll,Control_RunDLL", "mmsys.cpl,,2"});
        m_state.MidiResult = m_midi.Close(m_state.MidiOut);
        EndAtOnce();
        return;
    }
    // Without the speaker no output is left, so NO ends the program too.
    if (platform != 1) {
        EndAtOnce();
        return;
    }
    InternalChosen();
}

void OutputSelection::ExternalChosen() {
    // Elsewhere the speaker is not offered, so there is nothing to switch back from.
    if (Platform() != 1) return;
    if (m_midiOpenFailed) {
        m_boxes.Ok("MIDI test failed, only the internal PC speaker is available if it exists.",
                   "Speaker Error");
        return;
    }
    SettingsMenus& menus = m_settings.Menus();
    menus.SetChecked("All", true);
    menus.SetChecked("Internal", false);
    // The song goes on from CurrentStep on its MIDI sequencer; the speaker is silenced.
    m_playback.UseExternalSpeakers();
    m_settings.SetListEnabled(true);
    menus.SetVisible("midi_devices", true);
    menus.SetVisible("SysExOption", true);
}

void OutputSelection::InternalChosen() {
    SettingsMenus& menus = m_settings.Menus();
    menus.SetChecked("All", false);
    menus.SetChecked("Internal", true);
    // The song goes on from CurrentStep on its speaker sequencer.
    m_playback.MoveToSpeaker();
    // The list and both menus serve MIDI only. ExternalChosen() turns the same three back on, so
    // change the two methods together.
    m_settings.SetListEnabled(false);
    menus.SetVisible("midi_devices", false);
    menus.SetVisible("SysExOption", false);
    // Comes after MoveToSpeaker(), the same order as in UseInternalSpeaker(): the song changes
    // timers first, then the MIDI notes are stopped.
    m_playback.TakeSpeaker();
}

}  // namespace lyrabell
