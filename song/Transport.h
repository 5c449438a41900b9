#pragma once
// The seven transport labels of the main window and the playback states they lead through:
// Idle, Choosing, Ready, Full accompaniment, Melody only, Paused. Which labels are enabled
// tells what can be done next; Click() ignores a disabled label as the window does.

#include <functional>

#include "song/SongContext.h"
#include "song/SongViews.h"

namespace lyrabell {

class SongFile;
class LyricDisplay;
class SongLoading;
class Tempo;
class Transposition;

class Transport {
public:
    Transport(SongPorts& ports, PlaybackTimers& timers, SongFile& song, LyricDisplay& lyrics,
              SongLoading& loading, Tempo& tempo, Transposition& transposition)
        : m_ports(ports), m_timers(timers), m_song(song), m_lyrics(lyrics), m_loading(loading),
          m_tempo(tempo), m_transposition(transposition) {}

    // A click on a label; nothing when it is disabled.
    void Click(TransportLabel label);

    void OpenerClick();
    void PlayClick();
    void TuneClick();
    void PauseClick();
    void StopperClick();
    void KeyClick();     // MIDI: the settings window, once one is wired
    void ExiterClick();  // EXIT: the window's close, once one is wired

    // The settings window (shown modeless, focus on its Close button) and the main window's
    // close; empty until the application wires them.
    std::function<void()> ShowSettings;
    std::function<void()> CloseMainWindow;

    // Every label's state at the window's creation.
    void SetInitialLabels();

private:
    void StopPlaybackTimers();
    SongPorts& m_ports;
    PlaybackTimers& m_timers;
    SongFile& m_song;
    LyricDisplay& m_lyrics;
    SongLoading& m_loading;
    Tempo& m_tempo;
    Transposition& m_transposition;
};

}  // namespace lyrabell
