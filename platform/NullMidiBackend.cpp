/*
 * Stands in for a real MIDI output: it lists the configured port names and gives out ports whose
 * sends and resets report success at once.
 */
#include "platform/NullMidiBackend.h"

namespace lyrabell {

namespace {

class NullPort : public MidiPort {
public:
    int32_t Send(const uint8_t*, size_t) override { return midi_result::Ok; }
    int32_t Reset() override { return midi_result::Ok; }
};

}  // namespace

NullMidiBackend::NullMidiBackend(std::vector<std::string> portNames)
    : m_portNames(std::move(portNames)) {}

std::string NullMidiBackend::Name() const { return "null"; }

int NullMidiBackend::PortCount() { return static_cast<int>(m_portNames.size()); }

std::string NullMidiBackend::PortName(int index) {
    if (index < 0 || index >= PortCount()) return {};
    return m_portNames[static_cast<size_t>(index)];
}

int32_t NullMidiBackend::OpenPort(int index, std::unique_ptr<MidiPort>& out) {
    // A bad index leaves out untouched; each good one yields a new port, so one index can be
    // opened repeatedly.
    if (index < 0 || index >= PortCount()) return midi_result::BadDeviceId;
    out = std::make_unique<NullPort>();
    return midi_result::Ok;
}

}  // namespace lyrabell
