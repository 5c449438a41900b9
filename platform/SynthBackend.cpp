/*
 * Turns raw MIDI messages into mixer events and posts them to the host's live input. Each accepted
 * event yields a sequence number, and the port remembers the latest to tell whether everything it
 * sent has been applied. OpenPort has the host make the synthesizer ready before a port exists.
 */
#include "platform/SynthBackend.h"

#include <cstring>

namespace lyrabell {

SynthPort::SynthPort(SynthHost& host) : m_host(host) {}

SynthPort::~SynthPort() {
    Reset();
    m_host.ReleaseSynth();
}

int32_t SynthPort::Post(MixerEvent& event) {
    uint64_t seq = 0;
    int32_t rc = m_host.SynthInput().Post(event, seq);
    // A refused event leaves the number alone, so Drained does not wait for something that was
    // never queued.
    if (rc == midi_result::Ok) m_lastSeq = seq;
    return rc;
}

int32_t SynthPort::Send(const uint8_t* bytes, size_t count) {
    if (!bytes || count == 0) return midi_result::InvalidParam;
    MixerEvent event;
    const uint8_t status = bytes[0];
    if (status == 0xF0) {
        // A SysEx must arrive whole in one call, from F0 to F7; split messages are refused.
        if (count < 2 || count > kMaxSysExBytes || bytes[count - 1] != 0xF7)
            return midi_result::InvalidParam;
        event.kind = MixerEventKind::SysEx;
        std::memcpy(event.data, bytes, count);
        event.length = uint16_t(count);
        return Post(event);
    }
    if (status < 0x80) return midi_result::InvalidParam;
    if (status > 0xF0) return midi_result::Ok;  // system common / real-time: nothing to play
    // Program change (Cn) and channel pressure (Dn) carry one data byte, other channel messages
    // two. Bytes past the needed length are dropped, so one call plays one message.
    const size_t needed = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    if (count < needed) return midi_result::InvalidParam;
    event.kind = MixerEventKind::Midi;
    std::memcpy(event.data, bytes, needed);
    event.length = uint16_t(needed);
    return Post(event);
}

int32_t SynthPort::Reset() {
    MixerEvent event;
    event.kind = MixerEventKind::Reset;
    return Post(event);
}

bool SynthPort::Drained() { return m_lastSeq == 0 || m_host.SynthInput().Applied(m_lastSeq); }

std::string SynthBackend::PortName(int index) {
    return index == 0 ? "Built-in GM synthesizer" : std::string();
}

int32_t SynthBackend::OpenPort(int index, std::unique_ptr<MidiPort>& out) {
    if (index != 0) return midi_result::BadDeviceId;
    std::string error;
    int32_t rc = m_host.AcquireSynth(error);
    if (rc != midi_result::Ok) {
        m_lastError = error;
        return rc;
    }
    m_lastError.clear();
    out = std::make_unique<SynthPort>(m_host);
    return midi_result::Ok;
}

}  // namespace lyrabell
