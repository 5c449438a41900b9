#pragma once
// The six channel-message operations every note and controller goes through. Each packs
// one message into the short-message word and sends it to the open output at once; the
// result is not looked at. The output state is read at the moment of each call.

#include <cstdint>

#include "core/ProgramState.h"

namespace lyrabell {

class MidiSystem;

// status + channel + first * 256 + second * 65536, in signed 32-bit arithmetic. Values in
// range give the exact bytes; values outside are not masked (the output unpacks the word
// by its status byte and ignores the rest).
constexpr uint32_t PackShortMessage(int32_t status, int32_t first, int32_t second) {
    return static_cast<uint32_t>(status + first * 256 + second * 65536);
}

class MidiMessages {
public:
    MidiMessages(ProgramState& state, MidiSystem& midi) : m_state(state), m_midi(midi) {}

    void NoteOn(int16_t note);   // nothing for note <= 0
    void NoteOff(int16_t note);  // nothing for note <= 0; a true note-off, velocity 0
    void SendProgramChange(int16_t program, int16_t channel);
    void SendControlChange(int16_t controller, int16_t value, int16_t channel);
    void SendPitchBend(int16_t low, int16_t high, int16_t channel);
    void AllNotesOff();  // NoteOff for notes 1..99 on MidiChannel, rising
    // One raw word, as the test keyboard sends it (note 0 included).
    void SendWord(uint32_t word);

private:
    ProgramState& m_state;
    MidiSystem& m_midi;
};

}  // namespace lyrabell
