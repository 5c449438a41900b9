#include "app/widgets/App.h"

#include <QKeySequence>
#include <QShortcut>
#include <cstdio>

#include "keyboard/OnScreenKeyboard.h"
#include "platform/MidiSystem.h"
#include "platform/NullMidiBackend.h"
#include "platform/Speaker.h"
#include "song/widgets/PianoWindow.h"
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

// Sounds nothing. Stands in for the speaker until the sound engine's own speaker is wired.
class SilentSpeaker : public Speaker {
public:
    void On(float) override {}
    void Off() override {}
    void Beep(float, int32_t) override {}
};

}  // namespace

AppOutputs MakeSystemOutputs() {
    AppOutputs outputs;
    outputs.BuiltIn = std::make_unique<NullMidiBackend>(std::vector<std::string>{"MIDI Mapper"});
    outputs.PcSpeaker = std::make_unique<SilentSpeaker>();
    return outputs;
}

App::App(AppOutputs outputs) : m_outputs(std::move(outputs)) {
    std::vector<MidiBackend*> ports;
    for (auto& backend : m_outputs.Ports) ports.push_back(backend.get());
    m_midi = std::make_unique<MidiSystem>(m_outputs.BuiltIn.get(), std::move(ports));
    m_messages = std::make_unique<MidiMessages>(m_state, *m_midi);
    m_keyboard = std::make_unique<OnScreenKeyboard>(m_state, *m_messages, *m_outputs.PcSpeaker);
    m_piano = std::make_unique<PianoWindow>(m_state, *m_keyboard);
}

App::~App() {
    m_piano.reset();
    m_outputs.PcSpeaker->Off();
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
        std::fprintf(stderr, "lyrabell: could not open the built-in synthesizer: result %d (%s)\n",
                     static_cast<int>(m_state.MidiResult), MidiResultReason(m_state.MidiResult));
    }
}

void App::ShowPiano() {
    m_piano->Load();
    // Until the window's own EXIT control exists.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::Key_Escape)}) {
        auto* shortcut = new QShortcut(keys, m_piano.get());
        QObject::connect(shortcut, &QShortcut::activated, m_piano.get(), &QWidget::close);
    }
    m_piano->show();
}

}  // namespace lyrabell
