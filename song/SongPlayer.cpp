/*
 * Builds the playback objects around one set of ports and five timers, and routes the timer ticks
 * to them. The four sequencer timers go through Guarded, which lets one playback tick run at a
 * time, while Change goes straight to the tempo logic. The parts hold references to each other, so
 * they live and die together with this object.
 */
#include "song/SongPlayer.h"

#include "platform/ProfileFile.h"
#include "platform/Timer.h"

namespace lyrabell {

constexpr int32_t kSequencerCreatedMs = 500;
constexpr int16_t kActivatedVelocity = 120;

// Members are built in the order the class declares them, not the order written here. The ports
// and timers must come before m_timerRefs, and that before the parts taking references to it.
SongPlayer::SongPlayer(SongPorts ports, TimerFactory& timers)
    : m_ports(std::move(ports)),
      m_rythm(timers.CreateTimer("Rythm", kSequencerCreatedMs)),
      m_melody(timers.CreateTimer("Melody", kSequencerCreatedMs)),
      m_pcSpk(timers.CreateTimer("PCSpk", 0)),
      m_spkRythm(timers.CreateTimer("SpkRythm", 0)),
      m_change(timers.CreateTimer("Change", kChangeIntervalMs)),
      m_timerRefs{*m_rythm, *m_melody, *m_pcSpk, *m_spkRythm, *m_change},
      m_song(m_ports.State, m_ports.Profiles),
      m_lyrics(m_ports.Words, m_song),
      m_steps(m_ports, m_timerRefs, m_song, m_lyrics),
      m_midiSequencer(m_steps),
      m_speakerSequencer(m_steps),
      m_tempo(m_ports, m_timerRefs, m_song),
      m_transposition(m_ports, m_song),
      m_loading(m_ports, m_song, m_lyrics, m_tempo),
      m_transport(m_ports, m_timerRefs, m_song, m_lyrics, m_loading, m_tempo, m_transposition),
      m_output(m_ports, m_timerRefs, m_tempo) {
    m_rythm->OnTick = [this] { Guarded(&SongPlayer::RunRythm); };
    m_melody->OnTick = [this] { Guarded(&SongPlayer::RunMelody); };
    m_pcSpk->OnTick = [this] { Guarded(&SongPlayer::RunPCSpk); };
    m_spkRythm->OnTick = [this] { Guarded(&SongPlayer::RunSpkRythm); };
    // Change only enables a timer, like a click would; it may run during a playback tick.
    m_change->OnTick = [this] { m_tempo.ChangeTick(); };
}

// The tick handlers capture this, so they are stopped and cleared before the members they call are
// destroyed.
SongPlayer::~SongPlayer() {
    for (Timer* timer : {m_rythm.get(), m_melody.get(), m_pcSpk.get(), m_spkRythm.get(),
                         m_change.get()}) {
        timer->SetEnabled(false);
        timer->OnTick = nullptr;
    }
}

void SongPlayer::Guarded(void (SongPlayer::*tick)()) {
    if (m_inTick) return;
    m_inTick = true;
    // The destructor clears the flag even if the tick throws; otherwise every later playback tick
    // would be dropped.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inTick};
    const ProfileFiles::Snapshot oneLookAtTheSong(m_ports.Profiles);
    (this->*tick)();
}

void SongPlayer::ShowIdle() {
    m_transport.SetInitialLabels();
    m_lyrics.ShowIdleText();
}

// This overrides the velocity a song has set, until ApplyVolume meets its next entry from 1 to
// 127.
void SongPlayer::PianoActivated() { m_ports.State.NoteVelocity = kActivatedVelocity; }

}  // namespace lyrabell
