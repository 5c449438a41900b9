#pragma once
// What the MIDI and the speaker sequencers share: darkening the keys a step lit, and the
// return to idle at the end of a song.

#include <cstdint>

#include "song/SongContext.h"

namespace lyrabell {

class SongFile;
class LyricDisplay;

class SongSteps {
public:
    SongSteps(SongPorts& ports, PlaybackTimers& timers, SongFile& song, LyricDisplay& lyrics)
        : m_ports(ports), m_timers(timers), m_song(song), m_lyrics(lyrics) {}

    // Unlights the transposed notes of every numbered key of the step (0 values included),
    // letting pending events run before each read. Nothing for a step of 0 or below.
    void ClearStepHighlights(int16_t step);
    // The end of a song: its timer stops, OPEN comes back, RESET and PAUSE go, the idle text
    // is shown. No note is ended here.
    void FinishSong(Timer& timer);

    SongPorts& Ports() { return m_ports; }
    PlaybackTimers& Timers() { return m_timers; }
    SongFile& Song() { return m_song; }
    LyricDisplay& Lyrics() { return m_lyrics; }

private:
    SongPorts& m_ports;
    PlaybackTimers& m_timers;
    SongFile& m_song;
    LyricDisplay& m_lyrics;
};

}  // namespace lyrabell
