#include "song/SongSteps.h"

#include "keyboard/KeyLights.h"
#include "platform/Timer.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongViews.h"

namespace lyrabell {

void SongSteps::ClearStepHighlights(int16_t step) {
    if (step <= 0) return;
    for (int16_t i = 1;; i = Add16(i, 1)) {
        m_ports.Pump.LetEventsRun();
        const int16_t value = m_song.StepNote(step, i);
        if (value == kMissing) break;
        const int16_t note = SoundingNote(value, m_ports.State.Transpose);
        if (note >= 0) m_ports.Keys.UnhighlightKey(note);
        if (i == INT16_MAX) break;
    }
}

void SongSteps::FinishSong(Timer& timer) {
    timer.SetEnabled(false);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Opener, true);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Stopper, false);
    m_ports.Transport.SetLabelEnabled(TransportLabel::Pause, false);
    m_ports.State.CurrentStep = 0;
    m_lyrics.ShowIdleText();
}

}  // namespace lyrabell
