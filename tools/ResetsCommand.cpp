// "lyrabell-cli send-resets PORT": the settings window's reset logic on a system port. Opens
// the port named PORT, selects the first instrument (program change 0, as the window's load
// does), then chooses the General MIDI, GS and XG reset entries in turn: each one resets the
// device, sends its system-exclusive message and brings the instrument back to program 0.
// For checks of the exact bytes against a receiving program. A failure box of the logic is
// written to standard error and makes the exit status 1.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/RtMidiBackend.h"
#include "platform/Speaker.h"
#include "sound/MidiMessages.h"
#include "sound/SoundSettings.h"
#include "sound/SysExResets.h"
#include "tools/CommandRegistry.h"
#include "tools/PortLookup.h"

namespace lyrabell::cli {
namespace {

class StderrBoxes : public MessageBoxes {
public:
    void Ok(const std::string& text, const std::string& caption) override {
        std::fprintf(stderr, "send-resets: [%s] %s\n", caption.c_str(), text.c_str());
        ++Shown;
    }
    bool YesNo(const std::string& text, const std::string& caption) override {
        Ok(text, caption);
        return false;
    }
    int Shown = 0;
};

// Nothing of the window beyond the list and the bars is used here.
class NoInput : public InputBox {
public:
    std::optional<std::string> Ask(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};
class NoStarter : public ProgramStarter {
public:
    bool Start(const std::vector<std::string>&) override { return false; }
};
class SilentSpeaker : public Speaker {
public:
    void On(float) override {}
    void Off() override {}
    void Beep(float, int32_t) override {}
};

int SendResets(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: lyrabell-cli send-resets PORT\n");
        return 2;
    }
    RtMidiBackend ports;
    MidiSystem midi{nullptr, {&ports}};
    const std::optional<int32_t> deviceId = FindPortDevice(midi, args[0]);
    if (!deviceId) {
        std::fprintf(stderr, "send-resets: no MIDI output port named '%s'\n", args[0].c_str());
        return 1;
    }
    ProgramState state;
    state.MidiDeviceId = *deviceId;
    state.MidiResult = midi.Open(state.MidiOut, *deviceId);
    if (state.MidiResult != midi_result::Ok) {
        std::fprintf(stderr, "send-resets: open failed, rc = %d\n", static_cast<int>(state.MidiResult));
        return 1;
    }
    MidiMessages messages(state, midi);
    SilentSpeaker spk;
    StderrBoxes boxes;
    NoInput input;
    NoStarter starter;
    SoundSettings settings(state, messages, spk, boxes, input, starter);
    SysExResets resets(state, midi, boxes, settings);
    settings.SelectInstrument(0);
    for (int kind = 0; kind < kResetKindCount; ++kind) resets.ResetEntryChosen(kind);
    (void)midi.Close(state.MidiOut);
    return boxes.Shown == 0 ? 0 : 1;
}

const CommandRegistrar kSendResets{
    "send-resets", "send-resets PORT      the GM, GS and XG resets of the settings window sent to PORT",
    SendResets};

}  // namespace
}  // namespace lyrabell::cli
