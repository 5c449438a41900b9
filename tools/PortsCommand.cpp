// "lyrabell-cli ports": the device table as the Devices menu lists it.
// "lyrabell-cli send-test PORT": opens the port named PORT and sends a note-on (60,
// velocity 120), its note-off and the General MIDI System On message, for checks of the
// system ports against a receiving program. With --with-reset a note-on 64 (velocity 100)
// and a device reset come before the system-exclusive message. With --leave-note a note-on 67
// (velocity 90) is left sounding when the port is closed.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/MidiSystem.h"
#include "platform/RtMidiBackend.h"
#include "tools/CommandRegistry.h"
#include "tools/PortLookup.h"

namespace lyrabell::cli {
namespace {

int Ports(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "usage: lyrabell-cli ports\n");
        return 2;
    }
    RtMidiBackend ports;
    MidiSystem midi{nullptr, {&ports}};
    std::printf("-1 MIDI Mapper\n");
    const int count = midi.DeviceCount();
    for (int id = 0; id < count; ++id) {
        std::string name;
        if (midi.DeviceName(id, name) == midi_result::Ok) std::printf("%d %s\n", id, name.c_str());
    }
    return 0;
}

int SendTest(const std::vector<std::string>& args) {
    const bool withReset = args.size() == 2 && args[1] == "--with-reset";
    const bool leaveNote = args.size() == 2 && args[1] == "--leave-note";
    if (args.size() != 1 && !withReset && !leaveNote) {
        std::fprintf(stderr, "usage: lyrabell-cli send-test PORT [--with-reset | --leave-note]\n");
        return 2;
    }
    RtMidiBackend ports;
    MidiSystem midi{nullptr, {&ports}};
    const std::optional<int32_t> deviceId = FindPortDevice(midi, args[0]);
    if (!deviceId) {
        std::fprintf(stderr, "send-test: no MIDI output port named '%s'\n", args[0].c_str());
        return 1;
    }
    MidiHandle handle = 0;
    int32_t rc = midi.Open(handle, *deviceId);
    if (rc != midi_result::Ok) {
        std::fprintf(stderr, "send-test: open failed, rc = %d\n", rc);
        return 1;
    }
    int failures = 0;
    auto check = [&](const char* what, int32_t result) {
        if (result != midi_result::Ok) {
            std::fprintf(stderr, "send-test: %s failed, rc = %d\n", what, result);
            ++failures;
        }
    };
    check("note on", midi.ShortMessage(handle, 0x00783C90));
    check("note off", midi.ShortMessage(handle, 0x00003C80));
    if (withReset) {
        check("note on", midi.ShortMessage(handle, 0x00644090));
        check("reset", midi.Reset(handle));
    }
    static const uint8_t kGmReset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MidiHeader header;
    header.Data = kGmReset;
    header.BufferLength = header.BytesRecorded = sizeof kGmReset;
    check("prepare", midi.PrepareHeader(handle, header));
    check("long message", midi.LongMessage(handle, header));
    int32_t unprepared = midi.UnprepareHeader(handle, header);
    for (int tries = 0; unprepared == midi_result::StillPlaying && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        unprepared = midi.UnprepareHeader(handle, header);
    }
    check("unprepare", unprepared);
    if (leaveNote) check("note on", midi.ShortMessage(handle, 0x005A4390));
    check("close", midi.Close(handle));
    return failures == 0 ? 0 : 1;
}

const CommandRegistrar kPorts{"ports", "ports                 list the MIDI output devices", Ports};
const CommandRegistrar kSendTest{"send-test", "send-test PORT [--with-reset | --leave-note]  send a test note and GM reset to PORT",
                                 SendTest};

}  // namespace
}  // namespace lyrabell::cli
