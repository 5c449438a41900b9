#pragma once
// The three published reset messages (General MIDI System On, GS Reset, XG System On),
// sent as one system-exclusive long message after the device has turned off all notes,
// and what the window does around them: the check mark of the Reset MIDI menu, and the
// instrument and controller bars back to their defaults.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/ProgramState.h"
#include "platform/MidiSystem.h"

namespace lyrabell {

class MessageBoxes;
class SoundSettings;

constexpr int kResetKindCount = 3;

// Each message complete from its F0 to its F7.
const std::vector<uint8_t>& ResetMessage(int kind);  // 0 GM, 1 GS, 2 XG

class SysExResets {
public:
    SysExResets(ProgramState& state, MidiSystem& midi, MessageBoxes& boxes, SoundSettings& settings);

    // How long SendSysEx waits for the device to finish a long message before it gives up
    // unpreparing it (the unprepare then fails with StillPlaying and says so).
    void SetDrainTimeout(std::chrono::milliseconds timeout) { m_drainTimeout = timeout; }

    // Reset, prepare, send, wait until done, unprepare; the first failing call shows its
    // box and ends the send. The result of each call goes to MidiResult.
    void SendSysEx(const std::vector<uint8_t>& message);

    void ResetEntryChosen(int kind);  // RstSysEx(kind) chosen
    void ResetButtonPressed();        // Reset: always the General MIDI message

private:
    ProgramState& m_state;
    MidiSystem& m_midi;
    MessageBoxes& m_boxes;
    SoundSettings& m_settings;
    std::chrono::milliseconds m_drainTimeout{2000};
    // Kept beyond one send: when the device does not finish within the timeout, the
    // platform may still read the header and the bytes.
    MidiHeader m_header;
    std::vector<uint8_t> m_bytes;
};

}  // namespace lyrabell
