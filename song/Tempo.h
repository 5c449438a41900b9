#pragma once
// Tempo: every playback interval is the song's Tempo plus TempoAdjust (ms). Faster and
// Slower change TempoAdjust by 15 ms; during playback a click holds the running sequencer
// for one second (the Change timer) and restarts it at the new interval, same step.

#include <cstdint>
#include <functional>

#include "song/SongContext.h"

namespace lyrabell {

class SongFile;

constexpr int32_t kTempoStepMs = 15;
constexpr int32_t kChangeIntervalMs = 1000;
// The interval a timer that never had one takes when the song's sum is not usable.
constexpr int32_t kFallbackIntervalMs = 500;

// Which item of the Tempo menu carries the check mark.
enum class TempoCheck { None, Faster, Slower };

class Tempo {
public:
    Tempo(SongPorts& ports, PlaybackTimers& timers, SongFile& song)
        : m_ports(ports), m_timers(timers), m_song(song) {}

    // The four intervals from the song, in the order Rythm, Melody, PCSpk, SpkRythm. A sum
    // below 1 ms keeps a timer at its previous interval (500 ms if it had none). A running
    // timer keeps running.
    void LoadSongTempo();
    // Stops the first running playback timer, remembers it and reloads the intervals.
    // Nothing when none runs.
    void PauseForTempoChange();
    void FasterClick();
    void SlowerClick();
    void ChangeTick();

    // 0 none, 1 Rythm, 2 Melody, 3 PCSpk, 4 SpkRythm.
    int16_t TempoPausedTimer() const { return m_pausedTimer; }
    void SetTempoPausedTimer(int16_t number) { m_pausedTimer = number; }
    TempoCheck Checked() const { return m_checked; }
    // Called whenever the check mark moves, for the menu that shows it.
    std::function<void(TempoCheck)> OnCheckChanged;

private:
    void Click(TempoCheck item, int32_t deltaMs);
    Timer* TimerNumber(int16_t number);

    SongPorts& m_ports;
    PlaybackTimers& m_timers;
    SongFile& m_song;
    int16_t m_pausedTimer = 0;
    TempoCheck m_checked = TempoCheck::None;
};

}  // namespace lyrabell
