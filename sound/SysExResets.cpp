#include "sound/SysExResets.h"

#include <string>
#include <thread>

#include "platform/Dialogs.h"
#include "sound/SettingsMenus.h"
#include "sound/SoundSettings.h"

namespace lyrabell {

const std::vector<uint8_t>& ResetMessage(int kind) {
    static const std::array<std::vector<uint8_t>, kResetKindCount> messages = {
        // General MIDI System On: universal non-real-time, all devices.
        std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
        // GS Reset: Roland, device 10, model 42, data set to 40 00 7F = 00, checksum 41.
        std::vector<uint8_t>{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7},
        // XG System On: Yamaha, parameter change to device 0, model 4C, 00 00 7E = 00.
        std::vector<uint8_t>{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7},
    };
    return messages.at(static_cast<size_t>(kind));
}

SysExResets::SysExResets(ProgramState& state, MidiSystem& midi, MessageBoxes& boxes,
                         SoundSettings& settings)
    : m_state(state), m_midi(midi), m_boxes(boxes), m_settings(settings) {}

void SysExResets::SendSysEx(const std::vector<uint8_t>& message) {
    m_bytes = message;
    m_header = MidiHeader{};
    m_header.Data = m_bytes.data();
    m_header.BufferLength = static_cast<uint32_t>(m_bytes.size());
    m_header.BytesRecorded = static_cast<uint32_t>(m_bytes.size());
    m_header.User = 0;
    m_header.Flags = 0;

    auto failed = [this](const char* text) {
        if (m_state.MidiResult == midi_result::Ok) return false;
        m_boxes.Ok(text + std::to_string(m_state.MidiResult), "Lyrabell");
        return true;
    };

    m_state.MidiResult = m_midi.Reset(m_state.MidiOut);
    if (failed("Couldn't reset midi out, rc = ")) return;
    m_state.MidiResult = m_midi.PrepareHeader(m_state.MidiOut, m_header);
    if (failed("Couldn't prepare midi-out header, rc = ")) return;
    m_state.MidiResult = m_midi.LongMessage(m_state.MidiOut, m_header);
    if (failed("Couldn't send long message, rc = ")) return;

    // The send may still be under way when LongMessage returns: the header stays prepared,
    // and its bytes untouched, until the output has marked it done. Until then the output
    // answers StillPlaying to the unprepare.
    const auto deadline = std::chrono::steady_clock::now() + m_drainTimeout;
    m_state.MidiResult = m_midi.UnprepareHeader(m_state.MidiOut, m_header);
    while (m_state.MidiResult == midi_result::StillPlaying && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_state.MidiResult = m_midi.UnprepareHeader(m_state.MidiOut, m_header);
    }
    failed("Couldn't unprepare midi-out header, rc = ");
}

void SysExResets::ResetEntryChosen(int kind) {
    if (kind < 0 || kind >= kResetKindCount) return;
    SettingsMenus& menus = m_settings.Menus();
    menus.SetChecked(SettingsMenus::Indexed("RstSysEx", m_state.ResetKind), false);
    m_state.ResetKind = static_cast<int16_t>(kind);
    menus.SetChecked(SettingsMenus::Indexed("RstSysEx", kind), true);

    SendSysEx(ResetMessage(kind));

    // Whatever the send answered: the instrument and the bars go back to their defaults.
    m_settings.ListClicked();
    m_settings.SelectInstrument(0);
    m_settings.SetBarPosition(SettingsBar::Modulation, 0);
    m_settings.SetBarPosition(SettingsBar::Bend, 64);
    m_settings.SetBarPosition(SettingsBar::Reverb, 0);
    m_settings.SetBarPosition(SettingsBar::Chorus, 0);
    m_settings.SetBarPosition(SettingsBar::vol, 127);
}

void SysExResets::ResetButtonPressed() {
    ResetEntryChosen(0);
    m_settings.SelectInstrument(0);
    m_settings.FocusCloseButton();
}

}  // namespace lyrabell
