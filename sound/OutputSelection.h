#pragma once
// Which output the program sounds through, and the settings window's load, which is the
// program's start-up: the single-copy check, the Devices menu, the first open, and the
// defaults of channel, test keyboard, velocity and instrument. Also the device choice with
// its failure box, and the switch between MIDI and the speaker, which has the song logic
// move a playing song to the sequencer timers of the new output.

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProgramState.h"

namespace lyrabell {

class MidiSystem;
class MessageBoxes;
class PlaybackOutput;
class ProgramStarter;
class SoundSettings;

struct OutputSelectionHooks {
    // True when another copy of the program already runs.
    std::function<bool()> AnotherCopyRunning;
    // Ends the process on the spot, running no window's closing steps. In the program it
    // does not return; where it does (tests, the headless tool) the logic stops anyway.
    std::function<void()> EndAtOnce;
    // The last step of the load: the start screen (or, until it exists, the main window).
    std::function<void()> ShowStartScreen;
    // What WindowsPlatform() answers: 1 where the speaker is offered.
    std::function<int16_t()> Platform;
    // An open has just failed with this result, before its box is shown: the place to
    // tell in words why (the box itself carries only the code).
    std::function<void(int32_t result)> OpenFailed;
};

// The open-failure box's text for a result code on a platform.
std::string OpenFailureText(int32_t code, int16_t platform);

constexpr int kDeviceEntryCount = 11;  // the built-in synthesizer and ten ports

class OutputSelection {
public:
    // playback: the song's sequencer timers, which must exist before Load() opens the
    // device (the first successful open chooses the external output).
    OutputSelection(ProgramState& state, MidiSystem& midi, SoundSettings& settings,
                    MessageBoxes& boxes, ProgramStarter& starter, PlaybackOutput& playback,
                    OutputSelectionHooks hooks);

    void Load();
    void DeviceChosen(int entry);  // Devices entry 0..10
    void ExternalChosen();         // "External Speakers"
    void InternalChosen();         // "Internal PC Speaker"

    bool MidiOpenFailed() const { return m_midiOpenFailed; }
    bool Ended() const { return m_ended; }

private:
    int16_t Platform() const;
    void EndAtOnce();

    ProgramState& m_state;
    MidiSystem& m_midi;
    SoundSettings& m_settings;
    MessageBoxes& m_boxes;
    ProgramStarter& m_starter;
    PlaybackOutput& m_playback;
    OutputSelectionHooks m_hooks;
    bool m_midiOpenFailed = false;
    bool m_ended = false;
};

}  // namespace lyrabell
