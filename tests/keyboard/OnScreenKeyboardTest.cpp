// The on-screen keyboard's logic: layout in twips, lighting, and what a mouse press and
// release send, through the real message layer and device table into a recording port.
#include <gtest/gtest.h>

#include <vector>

#include "core/ProgramState.h"
#include "fakes/FakeSpeaker.h"
#include "keyboard/NoteTables.h"
#include "keyboard/OnScreenKeyboard.h"
#include "platform/MidiSystem.h"
#include "platform/RecordingMidiBackend.h"
#include "sound/MidiMessages.h"

namespace lyrabell {
namespace {

class ChangeRecorder : public KeyboardView {
public:
    void KeyChanged(int16_t index) override { changed.push_back(index); }
    std::vector<int16_t> changed;
};

class OnScreenKeyboardTest : public ::testing::Test {
protected:
    OnScreenKeyboardTest() : midi(&recorder, {}), messages(state, midi), keyboard(state, messages, speaker) {
        EXPECT_EQ(midi.Open(state.MidiOut, kBuiltInSynthId), midi_result::Ok);
        state.NoteVelocity = 120;
        keyboard.SetView(&view);
    }

    std::vector<std::string> Sent() const { return recorder.HexMessages(0); }

    ProgramState state;
    RecordingMidiBackend recorder;
    MidiSystem midi;
    MidiMessages messages;
    FakeSpeaker speaker;
    OnScreenKeyboard keyboard;
    ChangeRecorder view;
};

constexpr float kW = 9600.0f;  // a 640 x 480 pixel screen
constexpr float kH = 7200.0f;

TEST_F(OnScreenKeyboardTest, KeysAreHiddenUntilLaidOutThenAllShown) {
    for (int16_t k = 0; k < kKeyCount; ++k) EXPECT_FALSE(keyboard.Visible(k)) << k;
    keyboard.LayoutKeyboard(kW, kH);
    for (int16_t k = 0; k < kKeyCount; ++k) EXPECT_TRUE(keyboard.Visible(k)) << k;
    EXPECT_EQ(view.changed.size(), 60u);
}

TEST_F(OnScreenKeyboardTest, LayoutOfA640By480Screen) {
    keyboard.LayoutKeyboard(kW, kH);
    const KeyRect white0 = keyboard.Key(0);
    EXPECT_FLOAT_EQ(white0.Left, 134.4f);
    EXPECT_FLOAT_EQ(white0.Top, 5040.0f);
    EXPECT_FLOAT_EQ(white0.Width, 240.0f);
    EXPECT_FLOAT_EQ(white0.Height, 1440.0f);

    const KeyRect black35 = keyboard.Key(35);
    EXPECT_FLOAT_EQ(black35.Left, 301.44f);
    EXPECT_FLOAT_EQ(black35.Top, 5040.0f);
    EXPECT_FLOAT_EQ(black35.Width, 163.2f);
    EXPECT_FLOAT_EQ(black35.Height, 720.0f);
    EXPECT_FLOAT_EQ(state.BlackKeyHeight, 720.0f);

    const KeyRect white34 = keyboard.Key(34);
    EXPECT_NEAR(white34.Left + white34.Width, kW * 0.991f, 0.01f);

    // The last black key covers the gap between the two highest white keys.
    const KeyRect w33 = keyboard.Key(33), black59 = keyboard.Key(59);
    EXPECT_GT(black59.Left, w33.Left);
    EXPECT_LT(black59.Left, w33.Left + w33.Width);
    EXPECT_GT(black59.Left + black59.Width, white34.Left);
    EXPECT_LT(black59.Left + black59.Width, white34.Left + white34.Width);
}

// Every black key straddles the gap between the white keys of the notes just below and
// just above it: the skipped places (B-C, E-F) land where they should.
TEST_F(OnScreenKeyboardTest, EveryBlackKeySitsBetweenItsNeighbours) {
    keyboard.LayoutKeyboard(kW, kH);
    for (int16_t k = 35; k < kKeyCount; ++k) {
        const int16_t note = KeyIndexToNote(k);
        const KeyRect below = keyboard.Key(NoteToKeyIndex(static_cast<int16_t>(note - 1)));
        const KeyRect above = keyboard.Key(NoteToKeyIndex(static_cast<int16_t>(note + 1)));
        const KeyRect black = keyboard.Key(k);
        EXPECT_LT(black.Left, below.Left + below.Width) << k;
        EXPECT_GT(black.Left + black.Width, above.Left) << k;
        EXPECT_GT(black.Left, below.Left) << k;
        EXPECT_LT(black.Left + black.Width, above.Left + above.Width) << k;
    }
}

TEST_F(OnScreenKeyboardTest, LightingWhiteAndBlackKeys) {
    keyboard.LayoutKeyboard(kW, kH);
    view.changed.clear();

    keyboard.HighlightKey(60);  // white key 18
    EXPECT_EQ(keyboard.BorderStyle(18), 1);
    EXPECT_TRUE(keyboard.IsLit(18));

    keyboard.HighlightKey(30);  // black key 35
    EXPECT_FLOAT_EQ(keyboard.Key(35).Height, 684.0f);
    keyboard.HighlightKey(30);  // set again, not shortened again
    EXPECT_FLOAT_EQ(keyboard.Key(35).Height, 684.0f);
    EXPECT_TRUE(keyboard.IsLit(35));
    EXPECT_EQ(view.changed, (std::vector<int16_t>{18, 35, 35}));

    keyboard.UnhighlightKey(30);
    EXPECT_FLOAT_EQ(keyboard.Key(35).Height, 720.0f);
    EXPECT_FALSE(keyboard.IsLit(35));
    keyboard.UnhighlightKey(60);
    EXPECT_EQ(keyboard.BorderStyle(18), 0);

    keyboard.HighlightKey(29);
    keyboard.HighlightKey(87);
    keyboard.ClearKeyHighlights();
    for (int16_t k = 0; k < kKeyCount; ++k) EXPECT_FALSE(keyboard.IsLit(k)) << k;
}

// The lit height follows BlackKeyHeight as it is at the call: the key-map window may set it
// again from its own layout.
TEST_F(OnScreenKeyboardTest, BlackKeysFollowTheSharedBlackKeyHeight) {
    keyboard.LayoutKeyboard(kW, kH);
    state.BlackKeyHeight = 700.0f;
    keyboard.HighlightKey(30);
    EXPECT_FLOAT_EQ(keyboard.Key(35).Height, 664.0f);
    keyboard.UnhighlightKey(30);
    EXPECT_FLOAT_EQ(keyboard.Key(35).Height, 700.0f);
}

TEST_F(OnScreenKeyboardTest, NotesOutsideTheKeyboardChangeNothing) {
    keyboard.LayoutKeyboard(kW, kH);
    keyboard.HighlightKey(30);
    view.changed.clear();
    for (int16_t note : {int16_t{28}, int16_t{89}, int16_t{0}, int16_t{-1}}) {
        keyboard.HighlightKey(note);
        keyboard.UnhighlightKey(note);
    }
    EXPECT_TRUE(view.changed.empty());
    EXPECT_TRUE(keyboard.IsLit(35));
    for (int16_t k = 0; k < kKeyCount; ++k) {
        if (k != 35) {
            EXPECT_FALSE(keyboard.IsLit(k)) << k;
        }
    }
}

TEST_F(OnScreenKeyboardTest, PressAndReleaseOnMidiSendOneNoteOnAndOneNoteOff) {
    keyboard.LayoutKeyboard(kW, kH);
    struct Case {
        int16_t key;
        const char* on;
        const char* off;
    };
    for (const Case& c : {Case{0, "90 1D 78", "80 1D 00"}, Case{18, "90 3C 78", "80 3C 00"},
                          Case{35, "90 1E 78", "80 1E 00"}, Case{59, "90 57 78", "80 57 00"}}) {
        recorder.Clear();
        keyboard.PressKey(c.key);
        EXPECT_TRUE(keyboard.IsLit(c.key)) << c.key;
        keyboard.ReleaseKey(c.key);
        EXPECT_FALSE(keyboard.IsLit(c.key)) << c.key;
        EXPECT_EQ(Sent(), (std::vector<std::string>{c.on, c.off})) << c.key;
    }
    EXPECT_TRUE(speaker.Calls().empty());
}

TEST_F(OnScreenKeyboardTest, PressAndReleaseOnTheSpeakerSoundOneToneAndSilenceIt) {
    keyboard.LayoutKeyboard(kW, kH);
    state.UsePcSpeaker = kTrue;
    keyboard.PressKey(18);  // note 60
    EXPECT_TRUE(keyboard.IsLit(18));
    keyboard.ReleaseKey(18);
    EXPECT_FALSE(keyboard.IsLit(18));
    keyboard.PressKey(50);  // note 66
    keyboard.ReleaseKey(50);
    EXPECT_EQ(speaker.Transcript(), "On 262; Off; On 369; Off");
    EXPECT_TRUE(Sent().empty());
}

// A key the user lets go is put back even while a song holds the same note; the song's
// own note end then finds it normal and leaves it so.
TEST_F(OnScreenKeyboardTest, ReleasePutsBackAKeyASongHasLit) {
    keyboard.LayoutKeyboard(kW, kH);
    for (int16_t key : {int16_t{23}, int16_t{51}}) {
        const int16_t note = KeyIndexToNote(key);
        keyboard.HighlightKey(note);  // the song strikes the note
        keyboard.PressKey(key);
        keyboard.ReleaseKey(key);
        EXPECT_FALSE(keyboard.IsLit(key)) << key;
        keyboard.UnhighlightKey(note);  // the song ends it
        EXPECT_FALSE(keyboard.IsLit(key)) << key;
    }
    EXPECT_FLOAT_EQ(keyboard.Key(51).Height, 720.0f);
}

}  // namespace
}  // namespace lyrabell
