#pragma once
// Reads of the open song. Nothing of a song is kept in memory here: every value is read by
// section and key from the file SongFile names at the moment of the call (the profile layer
// caches the parsed file, so a tick's many reads stay cheap). Missing integers read as -1.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ProgramState.h"

namespace lyrabell {

class ProfileFiles;

constexpr int16_t kMissing = -1;
constexpr int kTitleCapacity = 36;  // 35 characters
constexpr int kKeyCapacity = 8;     // 7 characters
constexpr int kLineCapacity = 64;   // 63 characters

// 16-bit signed arithmetic: sums wrap at 32767 like the song's integers do.
constexpr int16_t Add16(int32_t a, int32_t b) { return static_cast<int16_t>(a + b); }

// The decimal numeral of a 16-bit number ("0", "17", "-1") in a buffer of its own, for the
// many reads of a tick that name sections and keys by number without building a string each
// time. View() lives as long as the object.
class StepNumeral {
public:
    explicit StepNumeral(int16_t n) : m_end(std::to_chars(m_buf, m_buf + sizeof m_buf, n).ptr) {}
    StepNumeral(const StepNumeral&) = delete;
    StepNumeral& operator=(const StepNumeral&) = delete;
    std::string_view View() const { return {m_buf, static_cast<size_t>(m_end - m_buf)}; }

private:
    char m_buf[8];  // "-32768" at most
    char* m_end;
};

// (value + transpose) mod 100, the remainder keeping the sign of the sum. A negative result
// names no note: callers skip it (it is neither struck, nor lit, nor given a cell).
int16_t SoundingNote(int16_t value, int16_t transpose);
// Steps a note value is held: (v - v mod 100 + 100) / 100, i.e. v div 100 + 1 for v >= 0.
int16_t NoteLength(int16_t value);
// A fractional value converted to an integer: nearest, halves to even.
int32_t RoundHalfEven(double value);

class SongFile {
public:
    SongFile(ProgramState& state, ProfileFiles& profiles) : m_state(state), m_profiles(profiles) {}

    // Integer of the key in section [step], or -1.
    int16_t StepValue(int16_t step, std::string_view key);
    int16_t StepNote(int16_t step, int16_t index) {
        const StepNumeral key(index);
        return StepValue(step, key.View());
    }
    int16_t Header(std::string_view key) { return StepValue(0, key); }
    int16_t Volume(int16_t step);
    // [Words] line i, cut to 63 characters; empty when missing.
    std::string Line(int16_t line);
    std::string Title();    // "Untitled" when missing, at most 35 characters
    std::string KeyName();  // "C" when missing, at most 7 characters

private:
    ProgramState& m_state;
    ProfileFiles& m_profiles;
};

}  // namespace lyrabell
