/*
 * Turns clicks on the window's labels into playback changes. Click() passes an enabled label to
 * its handler; Play and Tune each start one timer, picked by UsePcSpeaker, and Pause and Stopper
 * stop all four. The position lives in CurrentStep and ChordStep of the shared ProgramState: Pause
 * leaves them alone so playback can go on, while Opener and Stopper set them to 0. No separate
 * playback state is stored, so a handler that starts or stops timers must also set the labels to
 * match.
 */
#include "song/Transport.h"

#include "keyboard/KeyLights.h"
#include "platform/Speaker.h"
#include "platform/Timer.h"
#include "sound/MidiMessages.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongLoading.h"
#include "song/Tempo.h"
#include "song/Transposition.h"

namespace lyrabell {

// StopperClick() puts Opener, Play, Tune, Pause and Stopper back to these same values, so change
// both together. Key and Exiter are not touched again in this class.
void Transport::SetInitialLabels() {
    TransportView& labels = m_ports.Transport;
    labels.SetLabelEnabled(TransportLabel::Opener, true);
    labels.SetLabelEnabled(TransportLabel::Key, true);
    labels.SetLabelEnabled(TransportLabel::Exiter, true);
    labels.SetLabelEnabled(TransportLabel::Play, false);
    labels.SetLabelEnabled(TransportLabel::Tune, false);
    labels.SetLabelEnabled(TransportLabel::Pause, false);
    labels.SetLabelEnabled(TransportLabel::Stopper, false);
}

// The handlers do not check their own label, so calling one directly runs it even when the label
// is disabled.
void Transport::Click(TransportLabel label) {
    if (!m_ports.Transport.LabelEnabled(label)) return;
    switch (label) {
        case TransportLabel::Opener: OpenerClick(); break;
        case TransportLabel::Play: PlayClick(); break;
        case TransportLabel::Tune: TuneClick(); break;
        case TransportLabel::Pause: PauseClick(); break;
        case TransportLabel::Stopper: StopperClick(); break;
        case TransportLabel::Key: KeyClick(); break;
        case TransportLabel::Exiter: ExiterClick(); break;
    }
}

void Transport::OpenerClick() {
    m_ports.State.CurrentStep = 0;
    m_ports.State.ChordStep = 0;
    // From here Click() ignores Opener until it is enabled again, as StopperClick() does.
    m_ports.Transport.SetLabelEnabled(TransportLabel::Opener, false);
    m_loading.OpenSong();
}

void Transport::PlayClick() {
    (m_ports.State.UsePcSpeaker == kTrue ? m_timers.SpkRythm : m_timers.Rythm).SetEnabled(true);
    TransportView& labels = m_ports.Transport;
    labels.SetLabelEnabled(TransportLabel::Stopper, true);
    labels.SetLabelEnabled(TransportLabel::Pause, true);
    labels.SetLabelEnabled(TransportLabel::Play, false);
    labels.SetLabelEnabled(TransportLabel::Tune, false);
    // No tick looks ahead to step 1, so line 1 is shown here when line 0 has no words.
    if (m_song.Line(0).empty()) m_lyrics.HighlightLyricLine(m_lyrics.LineOneText());
}

void Transport::TuneClick() {
    ProgramState& state = m_ports.State;
    // Steps 0 and 1 count as the beginning. From step 2 on, as after a pause, the step is kept and
    // the melody goes on from there.
    if (state.CurrentStep < 2) {
        // From the beginning the introduction is skipped: the first tick plays Intro + 1.
        state.CurrentStep = m_song.Header("Intro");
        m_lyrics.HighlightLyricLine(m_lyrics.LineOneText());
    }
    TransportView& labels = m_ports.Transport;
    labels.SetLabelEnabled(TransportLabel::Tune, false);
    labels.SetLabelEnabled(TransportLabel::Opener, false);
    labels.SetLabelEnabled(TransportLabel::Pause, true);
    labels.SetLabelEnabled(TransportLabel::Stopper, true);
    labels.SetLabelEnabled(TransportLabel::Play, false);
    (state.UsePcSpeaker == kTrue ? m_timers.PCSpk : m_timers.Melody).SetEnabled(true);
}

// Stops the timers of both outputs without asking UsePcSpeaker, so one started before that setting
// changed is stopped too.
void Transport::StopPlaybackTimers() {
    m_timers.SpkRythm.SetEnabled(false);
    m_timers.PCSpk.SetEnabled(false);
    m_timers.Rythm.SetEnabled(false);
    m_timers.Melody.SetEnabled(false);
    // A tempo change waiting to restart a sequencer must not undo the stop.
    m_tempo.SetTempoPausedTimer(0);
}

void Transport::PauseClick() {
    if (m_ports.WindowsPlatform() == 1) m_ports.Spk.Off();
    m_ports.Midi.AllNotesOff();
    StopPlaybackTimers();
    TransportView& labels = m_ports.Transport;
    labels.SetLabelEnabled(TransportLabel::Pause, false);
    labels.SetLabelEnabled(TransportLabel::Play, true);
    labels.SetLabelEnabled(TransportLabel::Tune, true);
    m_ports.Keys.ClearKeyHighlights();
}

void Transport::StopperClick() {
    StopPlaybackTimers();
    TransportView& labels = m_ports.Transport;
    labels.SetLabelEnabled(TransportLabel::Opener, true);
    labels.SetLabelEnabled(TransportLabel::Play, false);
    labels.SetLabelEnabled(TransportLabel::Tune, false);
    labels.SetLabelEnabled(TransportLabel::Pause, false);
    labels.SetLabelEnabled(TransportLabel::Stopper, false);
    m_lyrics.ShowIdleText();
    ProgramState& state = m_ports.State;
    state.CurrentStep = 0;
    // Cleared before ResetKeyScroll(), which may create the dialog and then takes the bar's first
    // value from Transpose.
    state.Transpose = 0;
    m_transposition.ResetKeyScroll();
    state.ChordStep = 0;
    m_ports.Keys.ClearKeyHighlights();
    m_ports.Midi.AllNotesOff();
    if (m_ports.WindowsPlatform() == 1) m_ports.Spk.Off();
}

void Transport::KeyClick() {
    if (ShowSettings) ShowSettings();
}

void Transport::ExiterClick() {
    if (CloseMainWindow) CloseMainWindow();
}

}  // namespace lyrabell
