/*
 * Pins the tables that link key indexes, MIDI notes and frequencies: indexes 0 to 34 are white
 * keys from note 29 up to 88, and 35 to 59 are black keys from 30 up to 87. Results are compared
 * with fixed numbers or with the inverse lookup.
 */
#include <gtest/gtest.h>

#include "keyboard/NoteTables.h"

using namespace lyrabell;

TEST(NoteTables, KeyIndexToNoteEndsAndOutside) {
    struct Case { int16_t key, note; };
    for (Case c : {Case{0, 29}, {34, 88}, {35, 30}, {59, 87}, {-1, 0}, {60, 0}, {4, 36}, {18, 60}})
        EXPECT_EQ(KeyIndexToNote(c.key), c.note) << "key " << c.key;
}

TEST(NoteTables, OutsideTheKeyboardHasNoKeyAndNoFrequency) {
    for (int16_t note : {int16_t{0}, int16_t{-1}, int16_t{28}, int16_t{89}, int16_t{127}}) {
        EXPECT_EQ(NoteToKeyIndex(note), -1) << note;
        EXPECT_EQ(NoteToFrequency(note), -1) << note;
    }
}

// Equal temperament puts note 69 at 440 Hz, but 436 is expected here, so computing the values
// instead of looking them up would fail.
TEST(NoteTables, FrequenciesAreTheTablesNotAFormula) {
    struct Case { int16_t note, hz; };
    for (Case c : {Case{29, 49}, {58, 238}, {59, 250}, {60, 262}, {69, 436}, {81, 880}, {88, 1308}})
        EXPECT_EQ(NoteToFrequency(c.note), c.hz) << "note " << c.note;
}

TEST(NoteTables, KeyAndNoteAreInversesAndColoursMatch) {
    for (int16_t k = 0; k < kKeyCount; ++k) {
        int16_t note = KeyIndexToNote(k);
        EXPECT_EQ(NoteToKeyIndex(note), k);
        bool sharp = (note % 12 == 1 || note % 12 == 3 || note % 12 == 6 || note % 12 == 8 ||
                      note % 12 == 10);
        EXPECT_EQ(sharp, k >= kWhiteKeyCount) << "key " << k << " note " << note;
    }
    for (int16_t n = kLowestKeyNote; n <= kHighestKeyNote; ++n)
        EXPECT_EQ(KeyIndexToNote(NoteToKeyIndex(n)), n);
}
