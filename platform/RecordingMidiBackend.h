#pragma once
// A backend whose ports keep every message they are sent, byte for byte, so tests can
// check exactly what reached a device. Each port also counts its resets, and failures can
// be injected (an open that fails, a reset or a send that answers a code, a port that does
// not drain) to reach the failure paths of the callers.
//
// The ports share the recording with the backend, so a port outliving its backend is
// harmless. All members may be called from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MidiSystem.h"

namespace lyrabell {

class RecordingMidiBackend : public MidiBackend {
public:
    // One entry of the recording, in the order of arrival over all ports.
    struct Event {
        int Port = 0;
        bool IsReset = false;
        std::vector<uint8_t> Bytes;  // empty for a reset
    };

    explicit RecordingMidiBackend(std::vector<std::string> portNames = {"Recorder"},
                                  std::string name = "recording");
    ~RecordingMidiBackend() override;

    std::string Name() const override;
    int PortCount() override;
    std::string PortName(int index) override;
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override;

    // The recording.
    std::vector<Event> Events() const;
    std::vector<std::vector<uint8_t>> Messages(int port) const;  // resets left out
    std::vector<std::string> HexMessages(int port) const;        // {"90 3C 78", ...}
    // Messages and resets of one port in order, "; " between: "RESET; F0 7E 7F 09 01 F7".
    std::string Transcript(int port) const;
    int ResetCount(int port) const;
    int OpenCount(int port) const;  // successful opens so far
    bool IsOpen(int port) const;
    void Clear();  // forgets messages, resets and open counts; open ports stay open

    // "90 3C 78": upper-case hex, one space between bytes.
    static std::string Hex(const std::vector<uint8_t>& bytes);
    static std::string Hex(const uint8_t* bytes, size_t count);

    // Failures to inject; 0 restores success. A failing call records nothing.
    void FailOpen(int port, int32_t code);
    void FailReset(int32_t code);
    void FailShortSend(int32_t code);  // messages that do not start with F0
    void FailLongSend(int32_t code);   // messages that start with F0
    // While held, the ports report that they have not drained.
    void HoldDrain(bool hold);
    // Replaces the port list; ports already open keep their index.
    void SetPortNames(std::vector<std::string> portNames);

    struct State;

private:
    std::string m_name;
    std::shared_ptr<State> m_state;
};

}  // namespace lyrabell
