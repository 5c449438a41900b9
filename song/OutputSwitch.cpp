/*
 * Hands playback from one output to the other without touching the song position. The Move methods
 * swap the running timer for its counterpart and renumber a timer held by a tempo change, while
 * the Take methods set UsePcSpeaker and silence the output being left.
 */
#include "song/OutputSwitch.h"

#include "platform/Speaker.h"
#include "platform/Timer.h"
#include "sound/MidiMessages.h"
#include "song/Tempo.h"

namespace lyrabell {

namespace {
// Timer numbers of the tempo hold: 1 Rythm, 2 Melody, 3 PCSpk, 4 SpkRythm.
int16_t SpeakerTwin(int16_t number) { return number == 1 ? 4 : number == 2 ? 3 : number; }
int16_t MidiTwin(int16_t number) { return number == 4 ? 1 : number == 3 ? 2 : number; }
}  // namespace

void OutputSwitch::MoveToSpeaker() {
    if (m_timers.Rythm.Enabled()) {
        m_timers.Rythm.SetEnabled(false);
        m_timers.SpkRythm.SetEnabled(true);
    } else if (m_timers.Melody.Enabled()) {
        m_timers.Melody.SetEnabled(false);
        m_timers.PCSpk.SetEnabled(true);
    }
    // A sequencer held by a tempo change comes back on the new output.
    m_tempo.SetTempoPausedTimer(SpeakerTwin(m_tempo.TempoPausedTimer()));
}

void OutputSwitch::MoveToMidi() {
    if (m_timers.SpkRythm.Enabled()) {
        m_timers.SpkRythm.SetEnabled(false);
        m_timers.Rythm.SetEnabled(true);
    } else if (m_timers.PCSpk.Enabled()) {
        m_timers.PCSpk.SetEnabled(false);
        m_timers.Melody.SetEnabled(true);
    }
    // A held timer is disabled, so neither branch above sees it. Turning 4 into 1 makes ChangeTick
    // restart Rythm instead of SpkRythm, and 0 stays 0.
    m_tempo.SetTempoPausedTimer(MidiTwin(m_tempo.TempoPausedTimer()));
}

void OutputSwitch::TakeSpeaker() {
    m_ports.State.UsePcSpeaker = kTrue;
    m_ports.Midi.AllNotesOff();
}

void OutputSwitch::TakeMidi() {
    m_ports.State.UsePcSpeaker = kFalse;
    m_ports.Spk.Off();
}

}  // namespace lyrabell
