/*
 * Plays a song on the MIDI output, one step per tick. A tick of either sequencer darkens the keys
 * of the step just played, applies that step's volume entry, advances CurrentStep, lets the lyrics
 * look ahead and strikes what the new step holds, unless events stop its timer on the way. Both
 * work on the same CurrentStep and ChordStep, but RythmTick ends notes by the lengths kept in
 * HeldNotes, while MelodyTick ends one when the next M arrives.
 */
#include "song/MidiSequencer.h"

#include "keyboard/KeyLights.h"
#include "platform/Timer.h"
#include "sound/MidiMessages.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongSteps.h"

namespace lyrabell {

// Runs before CurrentStep advances, so the entry under 4 sets the velocity for step 5. A missing
// entry reads as -1 and fails the range test, which leaves the earlier velocity in force.
void MidiSequencer::ApplyVolume() {
    ProgramState& state = m_steps.Ports().State;
    const int16_t velocity = m_steps.Song().Volume(state.CurrentStep);
    if (velocity >= 1 && velocity <= 127) state.NoteVelocity = velocity;
}

void MidiSequencer::RythmTick() {
    SongPorts& ports = m_steps.Ports();
    ProgramState& state = ports.State;
    SongFile& song = m_steps.Song();
    const Timer& own = m_steps.Timers().Rythm;

    if (!m_steps.ClearStepHighlights(state.CurrentStep, own)) return;
    ApplyVolume();
    state.CurrentStep = Add16(state.CurrentStep, 1);
    m_steps.Lyrics().LookAhead(state);

    if (song.StepNote(state.CurrentStep, 1) != kMissing) {
        // Only chord steps end notes: a note struck at step s with length L sounds until the
        // first chord step at or after s + L. Cell 0 is never swept.
        for (int16_t n = 1; n <= 99; ++n) {
            HeldNote& cell = state.HeldNotes[static_cast<size_t>(n)];
            // A value of 260 struck at step 5 has length 3, so 5 + 3 - 1 = 7 and the note ends at
            // the first chord step from 8 on.
            if (cell.Sounding == kTrue &&
                Add16(Add16(cell.StartStep, cell.LengthSteps), -1) < state.CurrentStep) {
                ports.Midi.NoteOff(n);
                cell.Sounding = kFalse;
            }
        }
        state.ChordStep = state.CurrentStep;
        for (int16_t i = 1;; i = Add16(i, 1)) {
            if (!m_steps.LetEventsRun(own)) return;
            const int16_t value = song.StepNote(state.CurrentStep, i);
            if (value == kMissing) break;
            // A 0 strikes nothing but keeps its place in the list, since only a missing key ends
            // the scan.
            if (value > 0) {
                const int16_t note = SoundingNote(value, state.Transpose);
                // A value of 1 transposed by -3 gives -2, which must not be used as an index into
                // HeldNotes.
                if (note >= 0) {
                    HeldNote& cell = state.HeldNotes[static_cast<size_t>(note)];
                    cell.StartStep = state.CurrentStep;
                    cell.LengthSteps = NoteLength(value);
                    cell.Sounding = kTrue;
                    ports.Midi.NoteOn(note);
                    ports.Keys.HighlightKey(note);
                }
            }
            if (i == INT16_MAX) break;
        }
    }

    if (state.CurrentStep < song.Header("Length")) return;
    // The notes still held go on sounding, and their cells stay marked as sounding.
    m_steps.FinishSong(m_steps.Timers().Rythm);
}

void MidiSequencer::EndMelodyNote() {
    ProgramState& state = m_steps.Ports().State;
    if (state.ChordStep == 0) return;
    const int16_t value = m_steps.Song().StepValue(state.ChordStep, "M");
    // No mod 100 here: a value of 100 or more is never ended by the next melody note.
    if (value != kMissing && value < 100)
        m_steps.Ports().Midi.NoteOff(Add16(value, state.Transpose));
}

void MidiSequencer::MelodyTick() {
    SongPorts& ports = m_steps.Ports();
    ProgramState& state = ports.State;
    SongFile& song = m_steps.Song();

    // Both sequencers advance the same CurrentStep, so Rythm must not tick alongside Melody.
    m_steps.Timers().Rythm.SetEnabled(false);
    if (!m_steps.ClearStepHighlights(state.CurrentStep, m_steps.Timers().Melody)) return;
    ApplyVolume();
    state.CurrentStep = Add16(state.CurrentStep, 1);
    m_steps.Lyrics().LookAhead(state);

    if (song.StepValue(state.CurrentStep, "M") != kMissing) {
        // ChordStep must still name the old M step here, because EndMelodyNote reads the note to
        // end from it.
        EndMelodyNote();
        state.ChordStep = state.CurrentStep;
    }
    const int16_t value = song.StepValue(state.CurrentStep, "M");
    if (value != kMissing) {
        const int16_t note = SoundingNote(value, state.Transpose);
        if (note >= 0) {
            ports.Midi.NoteOn(note);
            ports.Keys.HighlightKey(note);
        }
    }

    if (state.CurrentStep < song.Header("Length")) return;
    // The last melody note has no later M to end it.
    ports.Midi.AllNotesOff();
    m_steps.FinishSong(m_steps.Timers().Melody);
}

}  // namespace lyrabell
