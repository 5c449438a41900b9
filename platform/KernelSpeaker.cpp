/*
 * Sounds tones by writing input events to a device descriptor, and chooses between that and the
 * audio-stream speaker. On, Off and Beep write under one mutex on the caller's thread; Beep also
 * leaves a deadline at which the timer thread writes silence. The newest accepted call wins: On
 * and Off cancel a pending deadline, Beep replaces it.
 */
#include "platform/KernelSpeaker.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/EmulatedSpeaker.h"

namespace lyrabell {

namespace {
std::vector<std::string> Glob(const char* pattern) {
    std::vector<std::string> paths;
    glob_t g{};
    if (glob(pattern, 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) paths.emplace_back(g.gl_pathv[i]);
    globfree(&g);
    return paths;
}
}  // namespace

// m_timer is declared last, so the mutex, condition and flags exist before its thread starts.
KernelSpeaker::KernelSpeaker(int fd) : m_fd(fd), m_timer([this] { TimerLoop(); }) {}

KernelSpeaker::~KernelSpeaker() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // Joined before the descriptor closes, since the thread may still write to it.
    m_timer.join();
    WriteTone(0);
    ::close(m_fd);
}

bool KernelSpeaker::HasToneCapability(int fd) {
    // Rounds SND_MAX + 1 bits up to whole words: for SND_MAX 7 and 64-bit words, (7 + 64) / 64 =
    // 1.
    unsigned long bits[(SND_MAX + 8 * sizeof(unsigned long)) / (8 * sizeof(unsigned long))] = {};
    if (ioctl(fd, EVIOCGBIT(EV_SND, sizeof(bits)), bits) < 0) return false;
    constexpr size_t perWord = 8 * sizeof(unsigned long);
    return (bits[SND_TONE / perWord] >> (SND_TONE % perWord)) & 1UL;
}

std::unique_ptr<KernelSpeaker> KernelSpeaker::OpenSystemSpeaker() {
    std::vector<std::string> candidates = Glob("/dev/input/by-path/*-event-spkr");
    for (auto& p : Glob("/dev/input/event*")) candidates.push_back(p);
    for (const auto& path : candidates) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        if (HasToneCapability(fd)) return std::make_unique<KernelSpeaker>(fd);
        ::close(fd);
    }
    return nullptr;
}

void KernelSpeaker::WriteTone(int hz) {
    input_event ev{};
    ev.type = EV_SND;
    ev.code = SND_TONE;
    ev.value = hz;
    // A failed write leaves the speaker as it was; no result of the control is read.
    [[maybe_unused]] ssize_t n = ::write(m_fd, &ev, sizeof ev);
}

void KernelSpeaker::On(float hz) {
    if (!(hz > 0.0f)) return;
    std::lock_guard lock(m_mutex);
    // Without this, an earlier beep's deadline would silence the new tone.
    m_beepPending = false;
    WriteTone(int(std::lround(hz)));
}

void KernelSpeaker::Off() {
    std::lock_guard lock(m_mutex);
    m_beepPending = false;
    WriteTone(0);
}

void KernelSpeaker::Beep(float hz, int32_t ms) {
    if (!(hz > 0.0f)) return;
    {
        std::lock_guard lock(m_mutex);
        WriteTone(int(std::lround(hz)));
        m_beepPending = true;
        m_beepEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    }
    // An idle timer waits without a timeout, so it must be woken to see the deadline.
    m_wake.notify_all();
}

// The mutex is released only while waiting. A 100 ms beep at 0 followed by another at 60 wakes the
// wait early, and the loop then waits until 160.
void KernelSpeaker::TimerLoop() {
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (!m_beepPending) {
            m_wake.wait(lock);
            continue;
        }
        // A newer call may move or cancel the deadline while we wait.
        if (m_wake.wait_until(lock, m_beepEnd) == std::cv_status::timeout && m_beepPending &&
            std::chrono::steady_clock::now() >= m_beepEnd) {
            m_beepPending = false;
            WriteTone(0);
        }
    }
}

std::unique_ptr<Speaker> OpenSpeaker(MixerInput& input, std::function<void()> beforeUse) {
    const char* choice = std::getenv("LYRABELL_SPEAKER");
    if (!choice || std::strcmp(choice, "emulated") != 0)
        if (auto kernel = KernelSpeaker::OpenSystemSpeaker()) return kernel;
    // Only this speaker takes the hook; a kernel speaker leaves it unused.
    return std::make_unique<EmulatedSpeaker>(input, std::move(beforeUse));
}

}  // namespace lyrabell
