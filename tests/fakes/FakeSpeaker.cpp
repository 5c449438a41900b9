/*
 * Appends each speaker call to one list and answers from it, either with a count of one kind or
 * with the whole list as text.
 */
#include "fakes/FakeSpeaker.h"

#include <algorithm>
#include <charconv>

namespace lyrabell {

void FakeSpeaker::On(float hz) { m_calls.push_back({Kind::On, hz, 0}); }

// Values that a call doesn't have stay 0, so records of equal calls compare equal.
void FakeSpeaker::Off() { m_calls.push_back({Kind::Off, 0.0f, 0}); }

void FakeSpeaker::Beep(float hz, int32_t ms) { m_calls.push_back({Kind::Beep, hz, ms}); }

int FakeSpeaker::Count(Kind what) const {
    return static_cast<int>(
        std::count_if(m_calls.begin(), m_calls.end(), [what](const Call& c) { return c.What == what; }));
}

std::string FakeSpeaker::Transcript() const {
    auto number = [](float value) {
        // The shortest form of a float fits in 32 characters. to_chars writes no terminator, so
        // the end pointer sets the length.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    };
    std::string text;
    for (const Call& c : m_calls) {
        if (!text.empty()) text += "; ";
        switch (c.What) {
            case Kind::On: text += "On " + number(c.Hz); break;
            case Kind::Off: text += "Off"; break;
            case Kind::Beep: text += "Beep " + number(c.Hz) + " " + std::to_string(c.Ms); break;
        }
    }
    return text;
}

}  // namespace lyrabell
