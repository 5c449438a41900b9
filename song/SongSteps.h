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

    // Lets pending events run in the middle of a tick whose timer is own. False when they
    // stopped that timer (PAUSE, RESET, a tempo change, the other output chosen): the tick
    // then ends where it is, so nothing is struck after the click that silenced the song,
    // and a tick stopped before it advanced plays its step when its timer runs again.
    bool LetEventsRun(const Timer& own);
    // Unlights the transposed notes of every numbered key of the step (0 values included),
    // letting pending events run before each read. Nothing for a step of 0 or below. False
    // when the events stopped own.
    bool ClearStepHighlights(int16_t step, const Timer& own);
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
