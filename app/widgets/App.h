#pragma once
// The program's objects and their wiring: the one place where concrete outputs, dialogs and
// windows are made. Tests hand in recording outputs and scripted dialogs instead of the
// system's.
//
// Start-up follows the settings window's load: the settings window exists (hidden) first,
// the main window with its playback timers and the speaker exist (hidden) before the load
// opens the first device, and the load ends by showing the main window. The single-copy
// check, the load's first step, runs in main() before any of this is made, so a second
// copy opens no device at all.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/Speaker.h"

namespace lyrabell {

class MidiMessages;
class OnScreenKeyboard;
class PianoWindow;
class ProfileFiles;
class KeySetWindow;
class SongPlayer;
class TimerFactory;
class EventPump;
class TickClock;
class SoundSettings;
class SysExResets;
class OutputSelection;
class SettingsWindow;

// What the program sounds through: the built-in synthesizer (device -1), the system's
// ports (devices 0.. in backend order) and the speaker. The set owns them; it outlives the
// device table made over them.
class AppOutputs {
public:
    virtual ~AppOutputs() = default;
    virtual MidiBackend* BuiltIn() = 0;
    virtual std::vector<MidiBackend*> Ports() = 0;
    virtual Speaker& PcSpeaker() = 0;
    // Why the last open of the built-in synthesizer failed, in words; empty if unknown.
    virtual std::string BuiltInError() const { return {}; }
    // The clock playback ticks mark their due times on and the outputs stamp by; null when
    // the outputs do not stamp (recording outputs in tests).
    virtual TickClock* Ticks() { return nullptr; }
};

// The machine's own outputs.
std::unique_ptr<AppOutputs> MakeSystemOutputs();

// The program's dialogs and its immediate end, each replaceable by tests. An empty one
// gets the desktop's own: Qt's file dialog over the main window, Qt's message boxes and
// input box, the desktop's programs, and std::_Exit(0).
struct AppSeams {
    std::unique_ptr<FileDialog> Files;
    std::unique_ptr<MessageBoxes> Boxes;
    std::unique_ptr<InputBox> Input;
    std::unique_ptr<ProgramStarter> Starter;
    // Ends the process on the spot: no window's closing steps, no shutdown. Where it
    // returns (tests), the start-up stops where it was.
    std::function<void()> EndAtOnce;
};

class App {
public:
    // fileDialog: the song chooser of OPEN; Qt's file dialog over the main window when none.
    explicit App(std::unique_ptr<AppOutputs> outputs,
                 std::unique_ptr<FileDialog> fileDialog = nullptr);
    App(std::unique_ptr<AppOutputs> outputs, AppSeams seams);
    // Shutdown: the speaker is silenced and the MIDI output closed.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The settings window's load: Devices menu, the first open (its failure box), the
    // defaults of channel, test keyboard, velocity and instrument, then the main window.
    void Start();
    // The start-up or a later failure box ended the program (only seen where EndAtOnce
    // returns).
    bool Ended() const;

    ProgramState& State() { return m_state; }
    MidiSystem& Midi() { return *m_midi; }
    OnScreenKeyboard& Keyboard() { return *m_keyboard; }
    PianoWindow& Piano() { return *m_piano; }
    SongPlayer& Song() { return *m_song; }
    KeySetWindow& KeySet() { return *m_keySet; }
    SoundSettings& Settings() { return *m_settings; }
    OutputSelection& Output() { return *m_output; }
    SettingsWindow& SettingsWin() { return *m_settingsWindow; }

private:
    void Build();
    void ShowPiano();
    void TellOpenFailure(int32_t result) const;

    // Windows that are not part of the program yet: the key-map editor (Keyboard Map
    // button, Key Map entry) and the text screens (the Help menu's four entries). Until
    // they exist, these entries do nothing.
    static void ShowKeyMapWindow() {}
    static void ShowHelpScreen(int /*which: 1 Help, 2 Trouble, 3 MoreSongs, 4 OrderForm*/) {}

    // Destroyed in reverse order: the windows before the logic they forward to, the
    // message layer before the device table, the table before its backends.
    ProgramState m_state;
    std::unique_ptr<AppOutputs> m_outputs;
    AppSeams m_seams;
    std::unique_ptr<MidiSystem> m_midi;
    std::unique_ptr<MidiMessages> m_messages;
    std::unique_ptr<OnScreenKeyboard> m_keyboard;
    std::unique_ptr<PianoWindow> m_piano;
    // The song logic talks to the window's controls: destroyed before the window.
    std::unique_ptr<ProfileFiles> m_profiles;
    std::unique_ptr<TimerFactory> m_timers;
    std::unique_ptr<EventPump> m_pump;
    std::unique_ptr<KeySetWindow> m_keySet;
    std::unique_ptr<SongPlayer> m_song;
    std::unique_ptr<SoundSettings> m_settings;
    std::unique_ptr<SysExResets> m_resets;
    std::unique_ptr<OutputSelection> m_output;
    // A window of its own that stays in front of the main window.
    std::unique_ptr<SettingsWindow> m_settingsWindow;
};

}  // namespace lyrabell
