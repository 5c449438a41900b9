#pragma once
// The program's sound: the mixer with the built-in synthesizer, the SDL audio device and
// the speaker, built and owned together. The program makes one, hands Synth() to the
// MidiSystem as the built-in backend (device -1) and uses PcSpeaker() as the speaker
// control. The engine must outlive the MidiSystem and every port opened from it.
//
// Nothing is opened at construction. Opening the built-in synthesizer's port loads the
// SoundFont (once) and starts the audio device; Start() starts the device alone, for the
// speaker tone. The device stays open until Stop() or destruction. A device lost while
// playing is taken over by a pacing thread (see SdlAudioOutput); the next port open tries
// the device again.
//
// Timing: the synthesizer's messages and the emulated speaker's calls are stamped by the
// tick clock given here (the one the playback timers mark their ticks on), so what a tick
// sends sounds at its due time plus kLiveLatencyMs. The kernel's speaker cannot be stamped:
// the driver sounds each tone event the moment it is written, so its onsets carry the
// timer's jitter.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/AudioMixer.h"
#include "platform/SdlAudioOutput.h"
#include "platform/Speaker.h"
#include "platform/SynthBackend.h"

namespace lyrabell {

class SoundEngine : private SynthHost {
public:
    // ticks: the clock stamps are read from (must outlive the engine); a plain steady clock,
    // stamping every event with the moment it is sent, when null.
    explicit SoundEngine(const TickClock* ticks = nullptr);
    ~SoundEngine() override;
    SoundEngine(const SoundEngine&) = delete;
    SoundEngine& operator=(const SoundEngine&) = delete;

    MidiBackend& Synth() { return m_backend; }
    // Why the built-in synthesizer's last open failed (SoundFont, device), else empty.
    const std::string& LastError() const { return m_backend.LastError(); }
    // The kernel's PC speaker when writable, otherwise the square wave in the stream (its
    // first use starts the device when it is not running; a failed start is retried at
    // most every 2 s).
    Speaker& PcSpeaker() { return *m_speaker; }

    int32_t Start(std::string& error);
    void Stop();
    bool DeviceLost() const { return m_output.DeviceLost(); }
    AudioMixer& Mixer() { return m_mixer; }

private:
    int32_t AcquireSynth(std::string& error) override;
    void ReleaseSynth() override {}
    MixerInput& SynthInput() override { return m_mixer.LiveInput(); }
    void StartForSpeaker();

    AudioMixer m_mixer;  // first: the members below use it
    SdlAudioOutput m_output{m_mixer};
    SynthBackend m_backend{*this};
    std::unique_ptr<Speaker> m_speaker;
    std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_lastSpeakerStart{};
    bool m_speakerStartTried = false;
};

}  // namespace lyrabell
