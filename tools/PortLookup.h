#pragma once
// Finding a system port by the name a user types on the command line.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/MidiSystem.h"

namespace lyrabell::cli {

// The device id of the first port whose listed name is `name`, or is `name` cut as the table
// cuts it (so the full name and the listed, shortened one both select the port). None when
// no port has that name.
std::optional<int32_t> FindPortDevice(MidiSystem& midi, const std::string& name);

}  // namespace lyrabell::cli
