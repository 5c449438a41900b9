#pragma once
// The song-playback logic of the main window in one object: it makes the five playback
// timers through the factory it is given, owns the sequencers, the transport, tempo,
// transposition and the output switch, and wires every tick. A playback tick that arrives
// while another one runs (during a pause for events) is dropped, so no tick is re-entered.

#include <memory>

#include "song/LyricDisplay.h"
#include "song/MidiSequencer.h"
#include "song/OutputSwitch.h"
#include "song/SongContext.h"
#include "song/SongFile.h"
#include "song/SongLoading.h"
#include "song/SongSteps.h"
#include "song/SpeakerSequencer.h"
#include "song/Tempo.h"
#include "song/Transport.h"
#include "song/Transposition.h"

namespace lyrabell {

class TimerFactory;

class SongPlayer {
public:
    // Rythm and Melody are made with 500 ms, PCSpk and SpkRythm without an interval,
    // Change with 1000 ms; all disabled.
    SongPlayer(SongPorts ports, TimerFactory& timers);
    ~SongPlayer();
    SongPlayer(const SongPlayer&) = delete;
    SongPlayer& operator=(const SongPlayer&) = delete;

    // The main window's load: labels at their first state and the idle text shown.
    void ShowIdle();
    // The main window became the program's active window.
    void PianoActivated();

    Transport& TransportControls() { return m_transport; }
    Tempo& TempoControl() { return m_tempo; }
    Transposition& KeySet() { return m_transposition; }
    OutputSwitch& Output() { return m_output; }
    LyricDisplay& Lyrics() { return m_lyrics; }
    SongLoading& Loading() { return m_loading; }
    MidiSequencer& Midi() { return m_midiSequencer; }
    SpeakerSequencer& SpeakerSequencers() { return m_speakerSequencer; }
    SongFile& Song() { return m_song; }
    PlaybackTimers& Timers() { return m_timerRefs; }
    SongPorts& Ports() { return m_ports; }
    bool TickRunning() const { return m_inTick; }

private:
    void Guarded(void (SongPlayer::*tick)());
    void RunRythm() { m_midiSequencer.RythmTick(); }
    void RunMelody() { m_midiSequencer.MelodyTick(); }
    void RunPCSpk() { m_speakerSequencer.PCSpkTick(); }
    void RunSpkRythm() { m_speakerSequencer.SpkRythmTick(); }

    SongPorts m_ports;
    std::unique_ptr<Timer> m_rythm, m_melody, m_pcSpk, m_spkRythm, m_change;
    PlaybackTimers m_timerRefs;
    SongFile m_song;
    LyricDisplay m_lyrics;
    SongSteps m_steps;
    MidiSequencer m_midiSequencer;
    SpeakerSequencer m_speakerSequencer;
    Tempo m_tempo;
    Transposition m_transposition;
    SongLoading m_loading;
    Transport m_transport;
    OutputSwitch m_output;
    bool m_inTick = false;
};

}  // namespace lyrabell
