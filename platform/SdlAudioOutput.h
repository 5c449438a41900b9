#pragma once
// The audio device: SDL2's callback renders the mixer, 256 frames of float stereo at
// 48 kHz a period. SDL_AUDIODRIVER chooses SDL's driver (pulseaudio, pipewire, alsa, and
// dummy or disk for machines without sound).
//
// A lost device (the sound server went away): a watchdog thread polls the device status
// every 100 ms and also watches that the callback keeps coming. When SDL reports the
// device stopped, or no callback came for a second, the device is closed (a device whose
// thread is stuck is left alone and muted) and a pacing thread takes over, rendering the
// mixer and discarding the frames at real-time pace, so the stream clock keeps running and
// queued events are still applied. The next Open() tries the device again, restarting
// SDL's audio subsystem so a server that came back is found.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/AudioMixer.h"

namespace lyrabell {

class SdlAudioOutput {
public:
    explicit SdlAudioOutput(AudioMixer& mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // 0 when the device plays (also when it already did); 3 NotEnabled with a reason in
    // error when SDL's audio cannot start or the device cannot be opened.
    int32_t Open(std::string& error);
    void Close();
    bool Playing() const { return m_deviceOpen.load() && !m_lost.load(); }
    bool DeviceLost() const { return m_lost.load(); }
    // Periods rendered by the device callback since the program started.
    uint64_t CallbackCount() const { return m_callbacks.load(); }

private:
    static void Callback(void* user, uint8_t* stream, int len);
    void WatchdogLoop();
    void FallbackLoop();
    void StartFallback();
    void StopFallback();
    void DeclareLost(bool closeDevice);

    AudioMixer& m_mixer;
    std::mutex m_stateMutex;  // device, subsystem and threads; never taken by the callback
    uint32_t m_device = 0;
    bool m_sdlStarted = false;
    std::atomic<bool> m_deviceOpen{false};
    std::atomic<bool> m_lost{false};
    std::atomic<bool> m_muted{false};  // set for a device abandoned with a stuck thread
    std::atomic<uint64_t> m_callbacks{0};

    std::thread m_watchdog;
    std::condition_variable m_watchdogWake;
    bool m_watchdogQuit = false;

    std::thread m_fallback;
    std::atomic<bool> m_fallbackQuit{false};
};

}  // namespace lyrabell
