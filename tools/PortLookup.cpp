/*
 * Walks the device ids upwards and answers the first match; an entry whose name cannot be read is
 * passed over, not treated as an error.
 */
#include "tools/PortLookup.h"

namespace lyrabell::cli {

std::optional<int32_t> FindPortDevice(MidiSystem& midi, const std::string& name) {
    const std::string cut = MidiSystem::CutName(name);
    const int count = midi.DeviceCount();
    for (int32_t id = 0; id < count; ++id) {
        std::string listed;
        if (midi.DeviceName(id, listed) == midi_result::Ok && (listed == name || listed == cut)) return id;
    }
    return std::nullopt;
}

}  // namespace lyrabell::cli
