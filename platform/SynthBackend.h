#pragma once
// The built-in General MIDI synthesizer as a MIDI backend: one port, whose messages are
// stamped and queued to the audio stream's renderer (AudioMixer). The host decides what
// "now" is: the live stream (SoundEngine) or a virtual render time (OfflineRenderer).
//
// Result codes of OpenPort: 0 Ok; 2 BadDeviceId for a port other than 0; 6 NoDriver when no
// SoundFont can be found or loaded; 3 NotEnabled when the audio device cannot be opened (no
// sound server, an unusable SDL_AUDIODRIVER). LastError() then holds the reason as text.
// Send: 11 InvalidParam for a data byte where a status byte belongs, a channel message
// shorter than its kind, or a system-exclusive message without F7 or above 256 bytes;
// 67 NotReady when the event queue is full (the stream is not being rendered).

#include <memory>
#include <string>

#include "platform/AudioMixer.h"
#include "platform/MidiSystem.h"

namespace lyrabell {

class SynthHost {
public:
    virtual ~SynthHost() = default;
    // Makes the synthesizer and its stream ready (idempotent, counted); a result code, with
    // the reason in error when it fails.
    virtual int32_t AcquireSynth(std::string& error) = 0;
    virtual void ReleaseSynth() = 0;
    virtual MixerInput& SynthInput() = 0;
};

class SynthPort : public MidiPort {
public:
    explicit SynthPort(SynthHost& host);
    ~SynthPort() override;  // notes still sounding are ended, then the host is released
    int32_t Send(const uint8_t* bytes, size_t count) override;
    int32_t Reset() override;
    bool Drained() override;

private:
    int32_t Post(MixerEvent& event);
    SynthHost& m_host;
    uint64_t m_lastSeq = 0;
};

class SynthBackend : public MidiBackend {
public:
    explicit SynthBackend(SynthHost& host) : m_host(host) {}
    std::string Name() const override { return "Built-in synthesizer"; }
    int PortCount() override { return 1; }
    std::string PortName(int index) override;
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override;
    // Why the last OpenPort failed, for the failure box and stderr.
    const std::string& LastError() const { return m_lastError; }

private:
    SynthHost& m_host;
    std::string m_lastError;
};

}  // namespace lyrabell
