#pragma once
// The one note numbering: MIDI key numbers (60 = middle C); on-screen keys 0..34 white,
// 35..59 black, both from the left; speaker frequencies in whole hertz from a fixed table.

#include <cstdint>

namespace lyrabell {

constexpr int16_t kLowestKeyNote = 29;
constexpr int16_t kHighestKeyNote = 88;
constexpr int16_t kWhiteKeyCount = 35;
constexpr int16_t kKeyCount = 60;

int16_t KeyIndexToNote(int16_t keyIndex);  // 0 outside 0..59
int16_t NoteToKeyIndex(int16_t note);      // -1 outside 29..88
int16_t NoteToFrequency(int16_t note);     // -1 outside 29..88

}  // namespace lyrabell
