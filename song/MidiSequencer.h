#pragma once
// The two MIDI sequencers, one song step per tick: Rythm plays every numbered note of every
// chord step, each held for its length through HeldNotes; Melody plays the M note of each
// step, held until the next M. State is read afresh after every pause for events, so a
// click handled in the middle of a tick steers the rest of it.

namespace lyrabell {

class SongSteps;

class MidiSequencer {
public:
    explicit MidiSequencer(SongSteps& steps) : m_steps(steps) {}

    void RythmTick();
    void MelodyTick();

private:
    void ApplyVolume();
    void EndMelodyNote();
    SongSteps& m_steps;
};

}  // namespace lyrabell
