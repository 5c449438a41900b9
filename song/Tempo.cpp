/*
 * Sets the playback speed and applies changes to it while a song runs. A click adjusts
 * TempoAdjust, stops the running sequencer, reloads the intervals and starts the Change timer,
 * whose tick restarts the sequencer that was stopped.
 */
#include "song/Tempo.h"

#include "platform/Timer.h"
#include "song/SongFile.h"

namespace lyrabell {

Timer* Tempo::TimerNumber(int16_t number) {
    switch (number) {
        case 1: return &m_timers.Rythm;
        case 2: return &m_timers.Melody;
        case 3: return &m_timers.PCSpk;
        case 4: return &m_timers.SpkRythm;
        default: return nullptr;
    }
}

void Tempo::LoadSongTempo() {
    for (int16_t number = 1; number <= 4; ++number) {
        Timer& timer = *TimerNumber(number);
        // The sum is formed in 32 bits so that it cannot wrap. A Tempo of 300 with an adjustment
        // of -15 gives 285 ms.
        const int32_t sum = static_cast<int32_t>(m_song.Header("Tempo")) + m_ports.State.TempoAdjust;
        if (sum >= 1)
            timer.SetInterval(sum);
        else if (timer.Interval() < 1)
            timer.SetInterval(kFallbackIntervalMs);
    }
}

void Tempo::PauseForTempoChange() {
    for (int16_t number = 1; number <= 4; ++number) {
        Timer& timer = *TimerNumber(number);
        if (!timer.Enabled()) continue;
        m_pausedTimer = number;
        timer.SetEnabled(false);
        LoadSongTempo();
        return;
    }
}

void Tempo::Click(TempoCheck item, int32_t deltaMs) {
    m_checked = item;
    if (OnCheckChanged) OnCheckChanged(item);
    m_ports.State.TempoAdjust = Add16(m_ports.State.TempoAdjust, deltaMs);
    PauseForTempoChange();
    m_timers.Change.SetEnabled(true);
}

void Tempo::FasterClick() { Click(TempoCheck::Faster, -kTempoStepMs); }
void Tempo::SlowerClick() { Click(TempoCheck::Slower, kTempoStepMs); }

void Tempo::ChangeTick() {
    // Disabling Change first makes the hold end once per click instead of repeating.
    m_timers.Change.SetEnabled(false);
    // After a click with nothing playing the number is 0, TimerNumber returns null and no timer
    // starts.
    if (Timer* timer = TimerNumber(m_pausedTimer)) timer->SetEnabled(true);
    m_pausedTimer = 0;
}

}  // namespace lyrabell
