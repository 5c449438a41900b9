#pragma once
// The program's shared state: one object, made in app/ and passed by reference to every
// piece of logic that reads or writes it. Widths follow the file formats and messages they
// feed: steps, notes and flags are 16-bit signed, platform values 32-bit.

#include <array>
#include <cstdint>
#include <string>

namespace lyrabell {

// Truth values stored as numbers: true is -1, false is 0.
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// An open MIDI output; 0 means none (before the first open, after a close or a failed open).
using MidiHandle = uint32_t;

// One cell of HeldNotes: a note struck by the full accompaniment and not yet ended.
struct HeldNote {
    int16_t StartStep = 0;
    int16_t LengthSteps = 0;
    int16_t Sounding = 0;  // -1 from the note-on until the sweep sends its note-off
};

struct ProgramState {
    // Output
    MidiHandle MidiOut = 0;
    int32_t MidiResult = 0;
    int32_t MidiDeviceId = 0;  // -1 = the built-in synthesizer ("MIDI Mapper"), 0..9 ports
    int16_t MidiChannel = 0;   // 0..15
    int16_t NoteVelocity = 0;  // 0..127
    int16_t UsePcSpeaker = kFalse;
    int16_t ResetKind = 0;     // 0 GM, 1 GS, 2 XG
    int16_t TestKeyBase = 0;   // 0..111

    // Song playback
    std::string SongFile;      // full path, UTF-8
    int16_t CurrentStep = 0;
    int16_t ChordStep = 0;
    int16_t Transpose = 0;     // -6..6
    std::array<HeldNote, 100> HeldNotes{};
    int16_t TempoAdjust = 0;   // ms added to every playback interval

    // Keyboard playing
    std::array<int16_t, 223> KeyIsDown{};  // index = key code 0..222
    float BlackKeyHeight = 0.0f;           // twips
};

}  // namespace lyrabell
