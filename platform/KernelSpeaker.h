#pragma once
// The kernel's PC speaker through its input device (the pcspkr driver takes EV_SND /
// SND_TONE events whose value is the frequency in Hz, 0 for silence). A beep's end is timed
// by a thread of this object, so Beep returns at once.
//
// Its onsets are not sample-exact: the driver sounds a tone event the moment it is written
// and takes no time stamp, so a call sounds when it is made, with the timer's jitter, and
// a tick's due time cannot be honoured (writing later to meet a stamp would only add the
// latency). The emulated speaker in the audio stream is stamped like MIDI messages.
//
// Choice of speaker (OpenSpeaker): the kernel's when an input device with the SND_TONE
// capability is writable (/dev/input/by-path/*-event-spkr first, then /dev/input/event*),
// otherwise the square wave in the audio stream. The setting LYRABELL_SPEAKER=emulated
// skips the kernel's speaker.

#include <condition_variable>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/AudioMixer.h"
#include "platform/Speaker.h"

namespace lyrabell {

class KernelSpeaker : public Speaker {
public:
    // Takes ownership of a descriptor open for writing input events.
    explicit KernelSpeaker(int fd);
    ~KernelSpeaker() override;  // silences the speaker
    KernelSpeaker(const KernelSpeaker&) = delete;
    KernelSpeaker& operator=(const KernelSpeaker&) = delete;

    // A writable tone device, or null.
    static std::unique_ptr<KernelSpeaker> OpenSystemSpeaker();
    static bool HasToneCapability(int fd);

    void On(float hz) override;
    void Off() override;
    void Beep(float hz, int32_t ms) override;

private:
    void WriteTone(int hz);
    void TimerLoop();

    int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
    bool m_beepPending = false;
    std::chrono::steady_clock::time_point m_beepEnd;
    std::thread m_timer;
};

// The kernel's speaker when usable, otherwise an EmulatedSpeaker on input.
std::unique_ptr<Speaker> OpenSpeaker(MixerInput& input, std::function<void()> beforeUse = {});

}  // namespace lyrabell
