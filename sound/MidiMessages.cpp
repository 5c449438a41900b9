/*
 * Turns note, program, controller and pitch-bend calls into packed words for the current MIDI
 * output.
 */
#include "sound/MidiMessages.h"

#include "platform/MidiSystem.h"

namespace lyrabell {

void MidiMessages::SendWord(uint32_t word) { (void)m_midi.ShortMessage(m_state.MidiOut, word); }

void MidiMessages::NoteOn(int16_t note) {
    if (note <= 0) return;
    // On channel 0, note 60 at velocity 120 packs to 0x783C90: status lowest, then note, then
    // velocity.
    SendWord(PackShortMessage(0x90 + m_state.MidiChannel, note, m_state.NoteVelocity));
}

void MidiMessages::NoteOff(int16_t note) {
    if (note <= 0) return;
    SendWord(PackShortMessage(0x80 + m_state.MidiChannel, note, 0));
}

void MidiMessages::SendProgramChange(int16_t program, int16_t channel) {
    SendWord(PackShortMessage(0xC0 + channel, program, 0));
}

void MidiMessages::SendControlChange(int16_t controller, int16_t value, int16_t channel) {
    SendWord(PackShortMessage(0xB0 + channel, controller, value));
}

void MidiMessages::SendPitchBend(int16_t low, int16_t high, int16_t channel) {
    SendWord(PackShortMessage(0xE0 + channel, low, high));
}

void MidiMessages::AllNotesOff() {
    // The channel is read at each call, so silence the old channel before changing MidiChannel.
    for (int16_t note = 1; note <= 99; ++note) NoteOff(note);
}

}  // namespace lyrabell
