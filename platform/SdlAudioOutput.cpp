/*
 * Pulls audio out of the mixer on SDL's callback thread while a device plays, and on a discarding
 * thread once that device is lost. Open, Close and the watchdog change the device, the subsystem
 * and the threads under m_stateMutex, which neither rendering thread takes. The callback's counter
 * tells the watchdog that the device still runs. After a loss the watchdog idles until a later
 * Open succeeds; Close ends both threads.
 */
#include "platform/SdlAudioOutput.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/MidiSystem.h"

namespace lyrabell {

namespace {
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(100);
constexpr int kStalledPolls = 10;  // one second without a callback
}  // namespace

SdlAudioOutput::SdlAudioOutput(AudioMixer& mixer) : m_mixer(mixer) {}

SdlAudioOutput::~SdlAudioOutput() { Close(); }

// Runs on SDL's audio thread. len counts bytes: 2048 bytes of float stereo are 256 frames.
void SdlAudioOutput::Callback(void* user, uint8_t* stream, int len) {
    auto* self = static_cast<SdlAudioOutput*>(user);
    const int frames = len / int(sizeof(float) * kStreamChannels);
    auto* out = reinterpret_cast<float*>(stream);
    // A muted device's thread may wake again while the discarding thread renders, so it writes
    // silence and leaves the mixer and the counter alone. SDL does not clear the buffer
    // beforehand.
    if (self->m_muted.load()) {
        std::memset(stream, 0, size_t(len));
        return;
    }
    // RenderLive is handed at most kMaxBufferFrames at a time: 600 frames would go as 256, 256 and
    // 88.
    for (int done = 0; done < frames;) {
        int n = std::min(kMaxBufferFrames, frames - done);
        self->m_mixer.RenderLive(out + done * kStreamChannels, n);
        done += n;
    }
    self->m_callbacks.fetch_add(1);
}

int32_t SdlAudioOutput::Open(std::string& error) {
    std::lock_guard lock(m_stateMutex);
    if (m_deviceOpen.load() && !m_lost.load()) return midi_result::Ok;

    // A device lost with a live server connection is useless: start SDL's audio afresh.
    if (m_sdlStarted && m_lost.load() && !m_muted.load()) {
        if (m_deviceOpen.load()) SDL_CloseAudioDevice(m_device);
        m_deviceOpen = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlStarted = false;
    }
    if (!m_sdlStarted) {
        // Ctrl+C and termination must stay the program's, not become SDL quit events.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("The audio system could not start: ") + SDL_GetError();
            return midi_result::NotEnabled;
        }
        m_sdlStarted = true;
    }

    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kStreamChannels;
    want.samples = kMaxBufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device takes, so the callback always
    // sees 256 frames of float stereo at 48 kHz.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        error = std::string("The audio device could not be opened (driver ") +
                (driver ? driver : "none") + "): " + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_sdlStarted = false;
        return midi_result::NotEnabled;
    }
    // SDL opens a device paused, so the discarding thread is gone before the new device's first
    // callback and the two do not render the mixer at once.
    StopFallback();
    m_device = device;
    m_muted = false;
    m_lost = false;
    m_deviceOpen = true;
    SDL_PauseAudioDevice(device, 0);
    // The watchdog outlives a lost device, so a reopening finds it running and starts no second
    // one.
    if (!m_watchdog.joinable()) {
        m_watchdogQuit = false;
        m_watchdog = std::thread([this] { WatchdogLoop(); });
    }
    return midi_result::Ok;
}

void SdlAudioOutput::Close() {
    std::thread watchdog;
    {
        // The watchdog holds this mutex whenever it is not waiting, so joining it under the lock
        // could deadlock. The thread is moved out here and joined once the lock is released.
        std::lock_guard lock(m_stateMutex);
        m_watchdogQuit = true;
        watchdog = std::move(m_watchdog);
    }
    m_watchdogWake.notify_all();
    if (watchdog.joinable()) watchdog.join();

    // With the watchdog joined, no loss can be declared any more, so nothing restarts the
    // discarding thread after it is stopped here.
    std::lock_guard lock(m_stateMutex);
    StopFallback();
    if (m_deviceOpen.load() && !m_muted.load()) SDL_CloseAudioDevice(m_device);
    m_deviceOpen = false;
    m_lost = false;
    if (m_sdlStarted && !m_muted.load()) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_sdlStarted = false;
}

// Needs m_stateMutex held, as the watchdog does. SDL_CloseAudioDevice waits for the device's
// thread to end, which a stuck callback might never allow, hence muting instead of closing.
void SdlAudioOutput::DeclareLost(bool closeDevice) {
    if (closeDevice) {
        SDL_CloseAudioDevice(m_device);
        m_deviceOpen = false;
    } else {
        m_muted = true;
    }
    m_lost = true;
    StartFallback();
}

void SdlAudioOutput::WatchdogLoop() {
    std::unique_lock lock(m_stateMutex);
    uint64_t lastCount = m_callbacks.load();
    int stalled = 0;
    while (!m_watchdogQuit) {
        m_watchdogWake.wait_for(lock, kWatchdogPeriod);
        if (m_watchdogQuit) break;
        if (!m_deviceOpen.load() || m_lost.load()) {
            stalled = 0;
            lastCount = m_callbacks.load();
            continue;
        }
        // About 18 callbacks fall between two polls (256 frames at 48 kHz), so an unchanged count
        // means a stall. One new callback sets the run back to 0.
        uint64_t count = m_callbacks.load();
        stalled = count == lastCount ? stalled + 1 : 0;
        lastCount = count;
        if (SDL_GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED)
            DeclareLost(true);
        else if (stalled >= kStalledPolls)
            DeclareLost(false);
    }
}

void SdlAudioOutput::StartFallback() {
    if (m_fallback.joinable()) return;
    m_fallbackQuit = false;
    m_fallback = std::thread([this] { FallbackLoop(); });
}

// Called with m_stateMutex held; the join cannot deadlock on it because FallbackLoop never takes
// that mutex.
void SdlAudioOutput::StopFallback() {
    if (!m_fallback.joinable()) return;
    m_fallbackQuit = true;
    m_fallback.join();
}

void SdlAudioOutput::FallbackLoop() {
    using namespace std::chrono;
    std::vector<float> discard(size_t(kMaxBufferFrames) * kStreamChannels);
    const auto period = duration_cast<steady_clock::duration>(
        duration<double>(double(kMaxBufferFrames) / kSampleRate));
    auto next = steady_clock::now();
    while (!m_fallbackQuit.load()) {
        m_mixer.RenderLive(discard.data(), kMaxBufferFrames);
        // Each deadline builds on the previous one, 256 / 48000 s or about 5.33 ms later, so a
        // late wake-up shortens the next sleep and does not add up to drift.
        next += period;
        auto now = steady_clock::now();
        if (now - next > milliseconds(100)) next = now;  // after a stall, no catching up
        std::this_thread::sleep_until(next);
    }
}

}  // namespace lyrabell
