/*
 * Converts between on-screen key indexes, MIDI note numbers and speaker frequencies by table
 * lookup. Both directions of the key mapping are filled in a single pass at compile time, so they
 * stay inverses of each other, and the lookups share only constant data.
 */
#include "keyboard/NoteTables.h"

#include <array>

namespace lyrabell {
namespace {

constexpr int kNotes = kHighestKeyNote - kLowestKeyNote + 1;

// Speaker frequencies of notes 29..88. Close to equal temperament but not equal to it
// (436 Hz for the A above middle C): these are the values the speaker plays.
constexpr std::array<int16_t, kNotes> kFrequency = {
    49,   52,   54,   56,   57,   59,   62,   65,   69,   73,   77,   82,   87,   93,   98,
    104,  110,  117,  124,  131,  139,  147,  156,  166,  177,  188,  199,  210,  222,  238,
    250,  262,  275,  291,  309,  327,  347,  369,  392,  417,  436,  465,  495,  525,  557,
    590,  624,  659,  696,  735,  778,  828,  880,  933,  987,  1043, 1101, 1160, 1229, 1308};

constexpr bool IsSharp(int note) {
    switch (note % 12) {
        case 1: case 3: case 6: case 8: case 10: return true;
        default: return false;
    }
}

struct Tables {
    std::array<int16_t, kKeyCount> noteOfKey{};
    std::array<int16_t, kNotes> keyOfNote{};
};

constexpr Tables MakeTables() {
    Tables t{};
    int16_t white = 0;
    int16_t black = kWhiteKeyCount;
    // Walks the notes upwards with a separate counter for each colour: note 29 is white and takes
    // key 0, note 30 is black and takes key 35, note 31 takes key 1.
    for (int note = kLowestKeyNote; note <= kHighestKeyNote; ++note) {
        int16_t key = IsSharp(note) ? black++ : white++;
        t.noteOfKey[key] = static_cast<int16_t>(note);
        t.keyOfNote[note - kLowestKeyNote] = key;
    }
    return t;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables.noteOfKey[0] == 29 && kTables.noteOfKey[34] == 88);
static_assert(kTables.noteOfKey[35] == 30 && kTables.noteOfKey[59] == 87);

}  // namespace

int16_t KeyIndexToNote(int16_t keyIndex) {
    // The 0 returned here lies below the lowest key note, so NoteToKeyIndex and NoteToFrequency
    // both answer -1 when it is passed on.
    if (keyIndex < 0 || keyIndex >= kKeyCount) return 0;
    return kTables.noteOfKey[keyIndex];
}

int16_t NoteToKeyIndex(int16_t note) {
    if (note < kLowestKeyNote || note > kHighestKeyNote) return -1;
    return kTables.keyOfNote[note - kLowestKeyNote];
}

int16_t NoteToFrequency(int16_t note) {
    if (note < kLowestKeyNote || note > kHighestKeyNote) return -1;
    return kFrequency[note - kLowestKeyNote];
}

}  // namespace lyrabell
