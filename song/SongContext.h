#pragma once
// Everything the song-playback logic talks to, handed over once at construction. The
// window passes its widgets' adapters, the headless tool and the tests pass recorders.

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProgramState.h"

namespace lyrabell {

class ProfileFiles;
class MidiMessages;
class Speaker;
class KeyLights;
class WordsView;
class TransportView;
class EventPump;
class FileDialog;
class KeySetView;
class Timer;

struct SongPorts {
    ProgramState& State;
    ProfileFiles& Profiles;
    MidiMessages& Midi;
    Speaker& Spk;
    KeyLights& Keys;
    WordsView& Words;
    TransportView& Transport;
    EventPump& Pump;
    FileDialog& FileBox;
    KeySetView& KeySetWindow;
    std::string ProgramFolder;                // where the file dialog starts
    std::function<int16_t()> WindowsPlatform; // 1 where the speaker is driven
};

// The five timers of playback: the four sequencers of the main window and the timer that
// restarts one of them a second after a tempo change.
struct PlaybackTimers {
    Timer& Rythm;
    Timer& Melody;
    Timer& PCSpk;
    Timer& SpkRythm;
    Timer& Change;
};

}  // namespace lyrabell
