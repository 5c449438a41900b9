#pragma once
// The playing song's side of a change of output: which sequencer timer runs (Rythm and
// SpkRythm, Melody and PCSpk trade places; CurrentStep carries on), UsePcSpeaker, and
// silencing the output that is left. The song logic implements it; the output selection
// of the settings window calls it after its own checks and keeps the menus itself.

namespace lyrabell {

class PlaybackOutput {
public:
    virtual ~PlaybackOutput() = default;
    // A running MIDI sequencer (or one a tempo change holds) goes over to its speaker twin.
    virtual void MoveToSpeaker() = 0;
    // The speaker sequencer (or the held one) goes back to its MIDI twin.
    virtual void MoveToMidi() = 0;
    // UsePcSpeaker becomes true and the MIDI notes of the current channel are stopped.
    virtual void TakeSpeaker() = 0;
    // UsePcSpeaker becomes false and the speaker is silenced.
    virtual void TakeMidi() = 0;

    // The whole change, for callers without menus of their own.
    void UseInternalSpeaker() {
        MoveToSpeaker();
        TakeSpeaker();
    }
    void UseExternalSpeakers() {
        MoveToMidi();
        TakeMidi();
    }
};

}  // namespace lyrabell
