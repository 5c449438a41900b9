#pragma once
// The program's objects and their wiring: the one place where concrete outputs and windows
// are made. Tests hand in recording outputs instead of the system's.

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
};

// The machine's own outputs.
std::unique_ptr<AppOutputs> MakeSystemOutputs();

class App {
public:
    // fileDialog: the song chooser of OPEN; Qt's file dialog over the main window when none.
    explicit App(std::unique_ptr<AppOutputs> outputs,
                 std::unique_ptr<FileDialog> fileDialog = nullptr);
    // Shutdown: the speaker is silenced and the MIDI output closed.
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Start-up: opens the built-in synthesizer, sets the channel and the first program, and
    // shows the main window.
    void Start();

    ProgramState& State() { return m_state; }
    MidiSystem& Midi() { return *m_midi; }
    OnScreenKeyboard& Keyboard() { return *m_keyboard; }
    PianoWindow& Piano() { return *m_piano; }
    SongPlayer& Song() { return *m_song; }
    KeySetWindow& KeySet() { return *m_keySet; }

private:
    // Opens device -1 into MidiOut. A failure is told on stderr and the run goes on
    // silently: messages to a device that is not open are dropped.
    void OpenOutput();
    void ShowPiano();

    // Destroyed in reverse order: the window before the keyboard logic it forwards to,
    // the message layer before the device table, the table before its backends.
    ProgramState m_state;
    std::unique_ptr<AppOutputs> m_outputs;
    std::unique_ptr<MidiSystem> m_midi;
    std::unique_ptr<MidiMessages> m_messages;
    std::unique_ptr<OnScreenKeyboard> m_keyboard;
    std::unique_ptr<PianoWindow> m_piano;
    // The song logic talks to the window's controls: destroyed before the window.
    std::unique_ptr<ProfileFiles> m_profiles;
    std::unique_ptr<TimerFactory> m_timers;
    std::unique_ptr<EventPump> m_pump;
    std::unique_ptr<FileDialog> m_files;
    std::unique_ptr<KeySetWindow> m_keySet;
    std::unique_ptr<SongPlayer> m_song;
};

}  // namespace lyrabell
