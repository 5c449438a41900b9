#pragma once
// The system's MIDI output ports, through RtMidi, over every API it was built with (here
// the ALSA sequencer and JACK). An API whose system is absent (no sequencer device, no
// JACK server) lists no ports; nothing here throws, blocks, prints or ends the program for
// a missing MIDI system, and no JACK server is started by listing.
//
// The port list is taken when the backend is made and again at Refresh(), not at every
// count: asking an absent JACK server is slow and noisy, and the device table must not
// change under the caller between a count and an open. An open finds its port again by
// name, so a port that has gone since the list was taken fails with BadDeviceId instead
// of opening another.
//
// Reset sends, on every channel, a note-off for each note this port has started and not
// yet ended, then sustain off (controller 64 = 0) and all notes off (controller 123 = 0).
//
// Drained: the ALSA sequencer takes each message before the send returns. JACK sends in
// its process cycle and RtMidi offers no way to ask whether its buffer is empty, so a JACK
// port reports drained kJackSettle after its last send; closing a JACK port waits for the
// buffer to empty as well (up to a second, inside RtMidi). Opening a JACK port waits
// kJackSettle too, for the new connection to take effect before the first message.

#include <chrono>
#include <string>
#include <vector>

#include "platform/MidiSystem.h"

namespace lyrabell {

class RtMidiBackend : public MidiBackend {
public:
    static constexpr std::chrono::milliseconds kJackSettle{100};

    // apiNames: RtMidi's short API names to use ("alsa", "jack"); empty means every API
    // the library was built with. clientName is the name other programs see.
    explicit RtMidiBackend(std::vector<std::string> apiNames = {},
                           std::string clientName = "Lyrabell");
    ~RtMidiBackend() override;

    std::string Name() const override;
    int PortCount() override;
    std::string PortName(int index) override;  // RtMidi's name, at most 31 characters
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override;

    void Refresh();

    // The APIs that answered at the last Refresh (short names), for diagnostics.
    std::vector<std::string> AvailableApis() const;
    // What went wrong at the last Refresh, one line per problem ("jack: ..."), in the
    // libraries' words. Nothing of it is printed: the libraries' own messages on stderr
    // are silenced (see RtMidiBackend.cpp), so this is where a caller finds them.
    std::vector<std::string> ApiProblems() const;

private:
    struct PortEntry {
        int api = 0;
        std::string fullName;  // as RtMidi reports it, to find the port again
        std::string name;      // as listed
    };
    std::vector<int> m_apis;
    std::vector<std::string> m_available;
    std::vector<std::string> m_problems;
    std::string m_clientName;
    std::vector<PortEntry> m_ports;
};

}  // namespace lyrabell
