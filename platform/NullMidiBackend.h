#pragma once
// A backend whose ports accept every message and discard it: the output of a run that
// must not sound (a headless check, a machine without any MIDI system).

#include <string>
#include <vector>

#include "platform/MidiSystem.h"

namespace lyrabell {

class NullMidiBackend : public MidiBackend {
public:
    explicit NullMidiBackend(std::vector<std::string> portNames = {"Null output"});

    std::string Name() const override;
    int PortCount() override;
    std::string PortName(int index) override;
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override;

private:
    std::vector<std::string> m_portNames;
};

}  // namespace lyrabell
