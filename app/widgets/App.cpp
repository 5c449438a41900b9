/*
 * Builds the program's objects, joins them and takes them down again. Both constructors end in
 * Build, which makes each object after those its constructor takes and links the rest through
 * callbacks. Start runs the load, which comes back into this class through the hooks given to the
 * output selection: to report a failed open, to show the main window or to end the process. The
 * objects work on one shared program state.
 */
#include "app/widgets/App.h"

#include <cstdio>
#include <cstdlib>

#include "keyboard/OnScreenKeyboard.h"
#include "platform/MidiSystem.h"
#include "platform/Platform.h"
#include "platform/ProfileFile.h"
#include "platform/QtProgramStarter.h"
#include "platform/QtTimers.h"
#include "platform/RtMidiBackend.h"
#include "platform/SoundEngine.h"
#include "platform/Speaker.h"
#include "platform/widgets/QtFileDialog.h"
#include "platform/widgets/QtInputBox.h"
#include "platform/widgets/QtMessageBoxes.h"
#include "song/SongPlayer.h"
#include "song/widgets/KeySetDialog.h"
#include "song/widgets/LyricBox.h"
#include "song/widgets/PianoWindow.h"
#include "song/widgets/TransportLabels.h"
#include "sound/MidiMessages.h"
#include "sound/OutputSelection.h"
#include "sound/SoundSettings.h"
#include "sound/SysExResets.h"
#include "sound/widgets/SettingsWindow.h"

namespace lyrabell {

namespace {

// Returns string literals, so the pointer stays valid for good and is never null; a code outside
// the list gets the general text.
const char* MidiResultReason(int32_t code) {
    switch (code) {
        case midi_result::Error: return "the device failed";
        case midi_result::BadDeviceId: return "no such device";
        case midi_result::NotEnabled: return "the driver is not enabled";
        case midi_result::Allocated: return "the device is in use";
        case midi_result::InvalidHandle: return "invalid handle";
        case midi_result::NoDriver: return "no driver for the device";
        case midi_result::NoMemory: return "out of memory";
        case midi_result::InvalidParam: return "invalid parameter";
        case midi_result::NotReady: return "the device is not ready";
        default: return "unknown failure";
    }
}

// The built-in synthesizer and the speaker in one sound engine, and the system's ports.
class SystemOutputs : public AppOutputs {
public:
    MidiBackend* BuiltIn() override { return &m_engine.Synth(); }
    std::vector<MidiBackend*> Ports() override { return {&m_ports}; }
    Speaker& PcSpeaker() override { return m_engine.PcSpeaker(); }
    std::string BuiltInError() const override { return m_engine.LastError(); }
    TickClock* Ticks() override { return &m_ticks; }

private:
    TickClock m_ticks;  // before the engine, which stamps by it
    // Destroyed before m_ticks, so the clock this pointer names is still there while the engine
    // shuts down.
    SoundEngine m_engine{&m_ticks};
    RtMidiBackend m_ports;
};

}  // namespace

std::unique_ptr<AppOutputs> MakeSystemOutputs() { return std::make_unique<SystemOutputs>(); }

App::App(std::unique_ptr<AppOutputs> outputs, std::unique_ptr<FileDialog> fileDialog)
    : m_outputs(std::move(outputs)) {
    m_seams.Files = std::move(fileDialog);
    Build();
}

App::App(std::unique_ptr<AppOutputs> outputs, AppSeams seams)
    : m_outputs(std::move(outputs)), m_seams(std::move(seams)) {
    Build();
}

void App::Build() {
    m_midi = std::make_unique<MidiSystem>(m_outputs->BuiltIn(), m_outputs->Ports());
    m_messages = std::make_unique<MidiMessages>(m_state, *m_midi);
    m_keyboard = std::make_unique<OnScreenKeyboard>(m_state, *m_messages, m_outputs->PcSpeaker());
    // Made this early because the file dialog, the key-set dialog, the song's ports and the
    // settings window below take this window or parts of it.
    m_piano = std::make_unique<PianoWindow>(m_state, *m_keyboard);

    // Boxes and the input box have no owner window: the first one (the open failure) comes
    // before any window is shown. They are modal to the whole program.
    if (!m_seams.Files) m_seams.Files = std::make_unique<QtFileDialog>(m_piano.get());
    if (!m_seams.Boxes) m_seams.Boxes = std::make_unique<QtMessageBoxes>();
    if (!m_seams.Input) m_seams.Input = std::make_unique<QtInputBox>();
    // Takes the boxes, so it must come after them, whether they were handed in or made just above.
    if (!m_seams.Starter) m_seams.Starter = std::make_unique<QtProgramStarter>(*m_seams.Boxes);
    if (!m_seams.EndAtOnce) m_seams.EndAtOnce = [] { std::_Exit(0); };

    // The main window's playback timers and the speaker exist before the settings window's
    // load opens a device: the first successful open chooses the external output, which
    // looks at the timers and silences the speaker.
    m_profiles = std::make_unique<ProfileFiles>();
    m_timers = std::make_unique<QtTimerFactory>(m_outputs->Ticks());
    m_pump = std::make_unique<QtEventPump>(m_outputs->Ticks());
    m_keySet = std::make_unique<KeySetWindow>(m_piano.get());
    SongPorts ports{m_state,
                    *m_profiles,
                    *m_messages,
                    m_outputs->PcSpeaker(),
                    *m_keyboard,
                    m_piano->Words(),
                    m_piano->Labels(),
                    *m_pump,
                    *m_seams.Files,
                    *m_keySet,
                    ProgramFolder(),
                    [] { return WindowsPlatform(); }};
    m_song = std::make_unique<SongPlayer>(std::move(ports), *m_timers);

    m_settings = std::make_unique<SoundSettings>(m_state, *m_messages, m_outputs->PcSpeaker(),
                                                 *m_seams.Boxes, *m_seams.Input, *m_seams.Starter);
    m_resets = std::make_unique<SysExResets>(m_state, *m_midi, *m_seams.Boxes, *m_settings);
    OutputSelectionHooks hooks;
    // The hooks keep a pointer to this object, which stays valid because an App can be neither
    // copied nor moved.
    hooks.EndAtOnce = [this] { m_seams.EndAtOnce(); };
    hooks.ShowStartScreen = [this] { ShowPiano(); };  // until the start screen exists
    hooks.OpenFailed = [this](int32_t result) { TellOpenFailure(result); };
    m_output = std::make_unique<OutputSelection>(m_state, *m_midi, *m_settings, *m_seams.Boxes,
                                                 *m_seams.Starter, m_song->Output(), std::move(hooks));
    // Hidden until the MIDI label shows it; it stays in front of the main window.
    m_settingsWindow = std::make_unique<SettingsWindow>(
        SettingsHandlers{*m_settings, *m_resets, *m_output}, m_piano.get());

    Transport& transport = m_song->TransportControls();
    transport.CloseMainWindow = [piano = m_piano.get()] { piano->close(); };
    transport.ShowSettings = [window = m_settingsWindow.get()] { window->ShowFromMidiLabel(); };
    // The window is the context object, so Qt drops this connection when the window is destroyed.
    QObject::connect(&m_piano->Labels(), &TransportLabels::clicked, m_piano.get(),
                     [&transport](TransportLabel label) { transport.Click(label); });

    Transposition& keySet = m_song->KeySet();
    // The dialog had to exist before the song, whose ports take it, so its callbacks into the song
    // can be set no earlier than here.
    m_keySet->OnOk = [&keySet] { keySet.KeyOkClick(); };
    m_keySet->OnCancel = [&keySet] { keySet.KeyCancelClick(); };
    m_keySet->OnClosed = [&keySet] { keySet.KeySetClosed(); };

    Tempo& tempo = m_song->TempoControl();
    m_settings->SetActions(SettingsActions{&App::ShowKeyMapWindow,
                                           [&keySet] { keySet.ShowKeySet(); },
                                           &App::ShowHelpScreen,
                                           [&tempo] { tempo.FasterClick(); },
                                           [&tempo] { tempo.SlowerClick(); }});
}

// Members are destroyed after this body has run, so the windows and the song are reset by hand to
// be gone before the output closes. The song goes before the key-set dialog and the main window
// because its ports were made from both.
App::~App() {
    m_settingsWindow.reset();
    m_song.reset();
    m_keySet.reset();
    m_piano.reset();
    m_outputs->PcSpeaker().Off();
    // Closing needs the device table, which is still alive here. The handle is then zeroed so that
    // the state no longer names a closed output.
    m_state.MidiResult = m_midi->Close(m_state.MidiOut);
    m_state.MidiOut = 0;
}

// Being separate from construction, this lets main() connect to the first-shown signal before the
// load shows the window.
void App::Start() { m_output->Load(); }

bool App::Ended() const { return m_output->Ended(); }

// The hook passes the result alone, so the device is read from the state, which must still hold
// the id of the open that failed. For device 3 and the code NoDriver the line names MIDI device 3
// and ends with "(no driver for the device)".
void App::TellOpenFailure(int32_t result) const {
    // The box carries only the code; say here what went wrong, for the user who started
    // the program from a terminal.
    std::string reason;
    // The engine's own words come first; when it has none, or for another device, the text for the
    // result code is used.
    if (m_state.MidiDeviceId == kBuiltInSynthId) reason = m_outputs->BuiltInError();
    if (reason.empty()) reason = MidiResultReason(result);
    const std::string device = m_state.MidiDeviceId == kBuiltInSynthId
                                   ? std::string("the built-in synthesizer")
                                   : "MIDI device " + std::to_string(m_state.MidiDeviceId);
    std::fprintf(stderr, "lyrabell: could not open %s: result %d (%s)\n", device.c_str(),
                 static_cast<int>(result), reason.c_str());
}

// The window is loaded and put in its idle state while still hidden, so its first paint already
// shows both.
void App::ShowPiano() {
    m_piano->Load();
    m_song->ShowIdle();
    m_piano->show();
}

}  // namespace lyrabell
