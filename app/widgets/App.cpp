#include "app/widgets/App.h"

#include <QKeySequence>
#include <QShortcut>
#include <cstdio>

#include "keyboard/OnScreenKeyboard.h"
#include "platform/MidiSystem.h"
#include "platform/Platform.h"
#include "platform/ProfileFile.h"
#include "platform/QtTimers.h"
#include "platform/RtMidiBackend.h"
#include "platform/SoundEngine.h"
#include "platform/Speaker.h"
#include "platform/widgets/QtFileDialog.h"
#include "song/SongPlayer.h"
#include "song/widgets/KeySetDialog.h"
#include "song/widgets/LyricBox.h"
#include "song/widgets/PianoWindow.h"
#include "song/widgets/TransportLabels.h"
#include "sound/MidiMessages.h"

namespace lyrabell {

namespace {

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

private:
    SoundEngine m_engine;
    RtMidiBackend m_ports;
};

}  // namespace

std::unique_ptr<AppOutputs> MakeSystemOutputs() { return std::make_unique<SystemOutputs>(); }

App::App(std::unique_ptr<AppOutputs> outputs, std::unique_ptr<FileDialog> fileDialog)
    : m_outputs(std::move(outputs)), m_files(std::move(fileDialog)) {
    m_midi = std::make_unique<MidiSystem>(m_outputs->BuiltIn(), m_outputs->Ports());
    m_messages = std::make_unique<MidiMessages>(m_state, *m_midi);
    m_keyboard = std::make_unique<OnScreenKeyboard>(m_state, *m_messages, m_outputs->PcSpeaker());
    m_piano = std::make_unique<PianoWindow>(m_state, *m_keyboard);

    m_profiles = std::make_unique<ProfileFiles>();
    m_timers = std::make_unique<QtTimerFactory>();
    m_pump = std::make_unique<QtEventPump>();
    if (!m_files) m_files = std::make_unique<QtFileDialog>(m_piano.get());
    m_keySet = std::make_unique<KeySetWindow>(m_piano.get());
    SongPorts ports{m_state,
                    *m_profiles,
                    *m_messages,
                    m_outputs->PcSpeaker(),
                    *m_keyboard,
                    m_piano->Words(),
                    m_piano->Labels(),
                    *m_pump,
                    *m_files,
                    *m_keySet,
                    ProgramFolder(),
                    [] { return WindowsPlatform(); }};
    m_song = std::make_unique<SongPlayer>(std::move(ports), *m_timers);

    Transport& transport = m_song->TransportControls();
    transport.CloseMainWindow = [piano = m_piano.get()] { piano->close(); };
    QObject::connect(&m_piano->Labels(), &TransportLabels::clicked, m_piano.get(),
                     [&transport](TransportLabel label) { transport.Click(label); });
    Transposition& keySet = m_song->KeySet();
    m_keySet->OnOk = [&keySet] { keySet.KeyOkClick(); };
    m_keySet->OnCancel = [&keySet] { keySet.KeyCancelClick(); };
    m_keySet->OnClosed = [&keySet] { keySet.KeySetClosed(); };
}

App::~App() {
    m_song.reset();
    m_keySet.reset();
    m_piano.reset();
    m_outputs->PcSpeaker().Off();
    m_state.MidiResult = m_midi->Close(m_state.MidiOut);
    m_state.MidiOut = 0;
}

void App::Start() {
    OpenOutput();
    m_state.MidiChannel = 0;
    m_state.TestKeyBase = 60;
    m_state.NoteVelocity = 127;
    m_messages->SendProgramChange(0, m_state.MidiChannel);
    ShowPiano();
}

void App::OpenOutput() {
    m_state.MidiDeviceId = kBuiltInSynthId;
    m_state.MidiResult = m_midi->Close(m_state.MidiOut);
    m_state.MidiResult = m_midi->Open(m_state.MidiOut, m_state.MidiDeviceId);
    if (m_state.MidiResult != midi_result::Ok) {
        std::string reason = m_outputs->BuiltInError();
        if (reason.empty()) reason = MidiResultReason(m_state.MidiResult);
        std::fprintf(stderr, "lyrabell: could not open the built-in synthesizer: result %d (%s)\n",
                     static_cast<int>(m_state.MidiResult), reason.c_str());
    }
}

void App::ShowPiano() {
    m_piano->Load();
    m_song->ShowIdle();
    // Until the window's own EXIT control exists.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, m_piano.get());
        QObject::connect(shortcut, &QShortcut::activated, m_piano.get(), &QWidget::close);
    }
    m_piano->show();
}

}  // namespace lyrabell
