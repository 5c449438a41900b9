#pragma once
// OPEN: the file dialog, the lyric sheet (title, CR LF, then lines 0..Lines each followed
// by CR LF), the title selected, the tempo loaded and the playback labels enabled. A cancel
// or a path that cannot be read brings the idle text back and keeps the old SongFile.

#include <string>

#include "song/SongContext.h"

namespace lyrabell {

class SongFile;
class LyricDisplay;
class Tempo;

inline constexpr const char* kSongFilter = "Player Piano Rolls (*.ppr)|*.ppr|";
inline constexpr const char* kSongDialogTitle = "Select a Player Piano Roll";

class SongLoading {
public:
    SongLoading(SongPorts& ports, SongFile& song, LyricDisplay& lyrics, Tempo& tempo)
        : m_ports(ports), m_song(song), m_lyrics(lyrics), m_tempo(tempo) {}

    void OpenSong();
    std::string BuildLyricSheet();
    std::string SongTitle();

private:
    SongPorts& m_ports;
    SongFile& m_song;
    LyricDisplay& m_lyrics;
    Tempo& m_tempo;
};

}  // namespace lyrabell
