#pragma once
// A speaker that sounds nothing and keeps every call, in order, so tests can check what
// the program asked of the speaker control.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Speaker.h"

namespace lyrabell {

class FakeSpeaker : public Speaker {
public:
    enum class Kind { On, Off, Beep };
    struct Call {
        Kind What = Kind::Off;
        float Hz = 0.0f;   // On and Beep
        int32_t Ms = 0;    // Beep
        bool operator==(const Call&) const = default;
    };

    void On(float hz) override;
    void Off() override;
    void Beep(float hz, int32_t ms) override;

    const std::vector<Call>& Calls() const { return m_calls; }
    int Count(Kind what) const;
    // "On 262; Off; Beep 440 100": frequencies as the shortest decimal that reads back.
    std::string Transcript() const;
    void Clear() { m_calls.clear(); }

private:
    std::vector<Call> m_calls;
};

}  // namespace lyrabell
