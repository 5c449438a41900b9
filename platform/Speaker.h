#pragma once
// The speaker control: one tone at a time. A new call replaces a tone that still sounds;
// a frequency of 0 or less sounds nothing. Beep returns at once and the control ends the
// tone itself after the given time, counted from the call.

#include <cstdint>

namespace lyrabell {

class Speaker {
public:
    virtual ~Speaker() = default;
    virtual void On(float hz) = 0;
    virtual void Off() = 0;
    virtual void Beep(float hz, int32_t ms) = 0;
};

}  // namespace lyrabell
