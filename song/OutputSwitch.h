#pragma once
// Moving playback between the MIDI output and the speaker. Only which timer runs changes:
// Rythm <-> SpkRythm, Melody <-> PCSpk; CurrentStep, the intervals and the song state carry
// on. The settings window calls these from its Speaker menu after its own checks (platform,
// a failed MIDI open) and keeps the check marks and menus itself.

#include "song/SongContext.h"
#include "sound/PlaybackOutput.h"

namespace lyrabell {

class Tempo;

class OutputSwitch : public PlaybackOutput {
public:
    OutputSwitch(SongPorts& ports, PlaybackTimers& timers, Tempo& tempo)
        : m_ports(ports), m_timers(timers), m_tempo(tempo) {}

    void MoveToSpeaker() override;
    void MoveToMidi() override;
    void TakeSpeaker() override;
    void TakeMidi() override;

private:
    SongPorts& m_ports;
    PlaybackTimers& m_timers;
    Tempo& m_tempo;
};

}  // namespace lyrabell
