#pragma once
// The two speaker sequencers: PCSpk plays the melody (each M note up to 2000 ms, cut short
// by the next M), SpkRythm the last numbered note of each step, for a time derived from its
// value. The speaker sounds one tone at a time; velocities and HeldNotes do not apply.
// Where the speaker is not driven (WindowsPlatform() != 1) every tick does nothing.

#include <cstdint>

namespace lyrabell {

class SongSteps;

constexpr int32_t kMelodyBeepMs = 2000;

// (w + 100) / 100 intervals, rounded halves to even and held within 16 bits (at most
// 32767 ms). The note part of w stays in the quotient: 260 at 300 ms gives 1080 ms.
int16_t SpeakerDuration(int16_t transposedValue, int32_t intervalMs);

class SpeakerSequencer {
public:
    explicit SpeakerSequencer(SongSteps& steps) : m_steps(steps) {}

    void PCSpkTick();
    void SpkRythmTick();
    // w: a note value with the transposition already added.
    void SpeakerBeepNote(int16_t transposedValue);

private:
    bool SpeakerDriven();
    void FinishSpeakerSong(bool melody);
    SongSteps& m_steps;
};

}  // namespace lyrabell
