#pragma once
// The playing song's side of a change of output: which sequencer timer runs (Rythm and
// SpkRythm, Melody and PCSpk trade places; CurrentStep carries on), UsePcSpeaker, and
// silencing the output that is left. The song logic implements it; the output selection
// of the settings window calls it after its own checks and keeps the menus itself.

namespace lyrabell {

class PlaybackOutput {
public:
    virtual ~PlaybackOutput() = default;
    // A running MIDI sequencer goes over to its speaker twin; UsePcSpeaker becomes true;
    // the MIDI notes of the current channel are stopped.
    virtual void UseInternalSpeaker() = 0;
    // The speaker sequencer goes back to its MIDI twin; UsePcSpeaker becomes false; the
    // speaker is silenced.
    virtual void UseExternalSpeakers() = 0;
};

}  // namespace lyrabell
