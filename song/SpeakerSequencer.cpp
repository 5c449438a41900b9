/*
 * Plays a song on the speaker, one step per tick and one tone at a time. Both ticks leave at once
 * where the speaker is not driven; otherwise they darken the old keys, advance CurrentStep, light
 * the new key and beep. PCSpkTick uses a fixed beep time that the next M cuts short, while
 * SpkRythmTick takes the time from the note value. FinishSpeakerSong ends either one and switches
 * the speaker off.
 */
#include "song/SpeakerSequencer.h"

#include <algorithm>

#include "keyboard/KeyLights.h"
#include "keyboard/NoteTables.h"
#include "platform/Speaker.h"
#include "platform/Timer.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongSteps.h"

namespace lyrabell {

int16_t SpeakerDuration(int16_t transposedValue, int32_t intervalMs) {
    const double steps = (static_cast<double>(transposedValue) + 100.0) / 100.0;
    // Clamping comes before the cast because long notes can exceed 16 bits: 3000 at 1100 ms gives
    // 31 * 1100 = 34100, which is held to 32767.
    const double ms = std::clamp(static_cast<double>(RoundHalfEven(steps * intervalMs)),
                                 static_cast<double>(INT16_MIN), static_cast<double>(INT16_MAX));
    return static_cast<int16_t>(ms);
}

bool SpeakerSequencer::SpeakerDriven() { return m_steps.Ports().WindowsPlatform() == 1; }

void SpeakerSequencer::FinishSpeakerSong(bool melody) {
    PlaybackTimers& timers = m_steps.Timers();
    m_steps.FinishSong(melody ? timers.PCSpk : timers.SpkRythm);
    m_steps.Ports().Spk.Off();
}

void SpeakerSequencer::SpeakerBeepNote(int16_t transposedValue) {
    const int16_t note = static_cast<int16_t>(transposedValue % 100);
    const int16_t hz = NoteToFrequency(note);
    if (hz == -1) return;
    // The PCSpk interval also serves SpkRythm notes; LoadSongTempo computes the same sum for both
    // timers.
    const int16_t ms = SpeakerDuration(transposedValue, m_steps.Timers().PCSpk.Interval());
    m_steps.Ports().Spk.Beep(static_cast<float>(hz), ms);
}

void SpeakerSequencer::PCSpkTick() {
    if (!SpeakerDriven()) return;
    SongPorts& ports = m_steps.Ports();
    ProgramState& state = ports.State;
    SongFile& song = m_steps.Song();

    if (!m_steps.ClearStepHighlights(state.CurrentStep, m_steps.Timers().PCSpk)) return;
    state.CurrentStep = Add16(state.CurrentStep, 1);
    // The old tone stops even when the new M turns out to name no note. A step without M leaves
    // the tone sounding for the rest of its 2000 ms.
    if (song.StepValue(state.CurrentStep, "M") != kMissing) ports.Spk.Off();
    m_steps.Lyrics().LookAhead(state);

    const int16_t value = song.StepValue(state.CurrentStep, "M");
    if (value != kMissing) {
        const int16_t note = SoundingNote(value, state.Transpose);
        if (note >= 0) {
            ports.Keys.HighlightKey(note);
            const int16_t hz = NoteToFrequency(note);
            if (hz != -1) ports.Spk.Beep(static_cast<float>(hz), kMelodyBeepMs);
        }
    }

    if (state.CurrentStep < song.Header("Length")) return;
    FinishSpeakerSong(true);
}

void SpeakerSequencer::SpkRythmTick() {
    if (!SpeakerDriven()) return;
    SongPorts& ports = m_steps.Ports();
    ProgramState& state = ports.State;
    SongFile& song = m_steps.Song();
    const Timer& own = m_steps.Timers().SpkRythm;

    if (!m_steps.ClearStepHighlights(state.CurrentStep, own)) return;
    state.CurrentStep = Add16(state.CurrentStep, 1);
    m_steps.Lyrics().LookAhead(state);

    // Only the last numbered note of the step sounds; k stays 0 without key 1.
    int16_t last = 0;
    // The first gap ends the scan: with keys 1, 2 and 4 present, last becomes 2.
    for (int16_t i = 1;; i = Add16(i, 1)) {
        if (!m_steps.LetEventsRun(own)) return;
        if (song.StepNote(state.CurrentStep, i) == kMissing) break;
        last = i;
        if (i == INT16_MAX) break;
    }
    const int16_t value = song.StepNote(state.CurrentStep, last);
    if (value != kMissing) {
        const int16_t note = SoundingNote(value, state.Transpose);
        if (note >= 0) ports.Keys.HighlightKey(note);
        // The full sum is passed, not the remainder, because its hundreds carry the length. 158
        // transposed by 2 gives 160, which is note 60 for 1.6 * 500 = 800 + 500 = 1300 ms at a 500
        // ms interval, as SpeakerDuration adds 100 first.
        SpeakerBeepNote(Add16(value, state.Transpose));
    }

    if (state.CurrentStep < song.Header("Length")) return;
    FinishSpeakerSong(false);
}

}  // namespace lyrabell
