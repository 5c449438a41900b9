/*
 * Holds the steps common to all four sequencers: pausing for events, darkening the keys of the
 * last step and returning to idle. The boolean results tell a tick whether its own timer is still
 * enabled, and a tick that gets false must end.
 */
#include "song/SongSteps.h"

#include "keyboard/KeyLights.h"
#include "platform/Timer.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongViews.h"

namespace lyrabell {

bool SongSteps::LetEventsRun(const Timer& own) {
    m_ports.Pump.LetEventsRun();
    return own.Enabled();
}

bool SongSteps::ClearStepHighlights(int16_t step, const Timer& own) {
    if (step <= 0) return true;
    // Once false, this stays false even if a later event enables the timer again.
    bool running = true;
    for (int16_t i = 1;; i = Add16(i, 1)) {
        // The keys go dark even when the events stop the tick: nothing sounds from them.
        running = LetEventsRun(own) && running;
        const int16_t value = m_song.StepNote(step, i);
        if (value == kMissing) break;
        const int16_t note = SoundingNote(value, m_ports.State.Transpose);
        if (note >= 0) m_ports.Keys.UnhighlightKey(note);
        if (i == INT16_MAX) break;
    }
    return running;
}

void SongSteps::FinishSong(Timer& timer) {
    timer.SetEnabled(false);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Opener, true);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Stopper, false);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Pause, false);
    // Ticks advance before they play, so 0 makes the next run begin at step 1.
    m_ports.State.CurrentStep = 0;
    m_lyrics.ShowIdleText();
}

}  // namespace lyrabell
