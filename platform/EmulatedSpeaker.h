#pragma once
// The speaker as a square wave in the audio stream (AudioMixer's tone generator). Calls are
// stamped by the given input like MIDI messages, so a tone starts on its stamped frame and a
// beep ends exactly durationMs later, counted in frames.

#include <functional>

#include "platform/AudioMixer.h"
#include "platform/Speaker.h"

namespace lyrabell {

class EmulatedSpeaker : public Speaker {
public:
    // beforeUse runs before each call (the engine uses it to start a stream not yet running).
    explicit EmulatedSpeaker(MixerInput& input, std::function<void()> beforeUse = {})
        : m_input(input), m_beforeUse(std::move(beforeUse)) {}
    void On(float hz) override;  // hz <= 0: nothing changes
    void Off() override;
    void Beep(float hz, int32_t ms) override;  // hz <= 0: nothing changes

private:
    void Post(MixerEvent& event);
    MixerInput& m_input;
    std::function<void()> m_beforeUse;
};

}  // namespace lyrabell
