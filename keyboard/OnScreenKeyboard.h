#pragma once
// The five-octave on-screen keyboard of the main window, without any widget: the 60 keys'
// places in twips, which keys are shown and lit, and what a mouse press or release on a key
// does. A view is told which key changed and redraws it from the state read here.
//
// Lit state: a white key is lit when its border style is 1 (a single line), a black key
// when it is shorter than BlackKeyHeight. There is no other record of lit keys.

#include <array>
#include <cstdint>

#include "core/ProgramState.h"
#include "keyboard/KeyLights.h"
#include "keyboard/NoteTables.h"

namespace lyrabell {

class MidiMessages;
class Speaker;

// A key's place, in twips, in the coordinates of the window that holds the keyboard.
struct KeyRect {
    float Left = 0.0f;
    float Top = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

class KeyboardView {
public:
    virtual ~KeyboardView() = default;
    // The place, visibility, border style or height of key `index` (0..59) changed.
    virtual void KeyChanged(int16_t index) = 0;
};

class OnScreenKeyboard : public KeyLights {
public:
    OnScreenKeyboard(ProgramState& state, MidiMessages& midi, Speaker& speaker);

    // One view at a time; nullptr detaches. The view is not told about the current state.
    void SetView(KeyboardView* view) { m_view = view; }

    // Places and shows all 60 keys for a window of width x height twips and sets
    // BlackKeyHeight. The caller has already sized the window to the screen.
    void LayoutKeyboard(float width, float height);

    void HighlightKey(int16_t note) override;
    void UnhighlightKey(int16_t note) override;
    void ClearKeyHighlights() override;

    // A mouse button went down / up on key `keyIndex`. The release belongs to the key where
    // the button went down, wherever the pointer is by then.
    void PressKey(int16_t keyIndex);
    void ReleaseKey(int16_t keyIndex);

    // State for the view. Indexes outside 0..59 answer an empty, hidden, unlit key.
    KeyRect Key(int16_t keyIndex) const;
    bool Visible(int16_t keyIndex) const;
    int16_t BorderStyle(int16_t keyIndex) const;  // white keys: 0 none, 1 single line
    bool IsLit(int16_t keyIndex) const;
    float WindowHeight() const { return m_windowHeight; }

    static bool IsWhite(int16_t keyIndex) { return keyIndex >= 0 && keyIndex < kWhiteKeyCount; }
    static bool IsBlack(int16_t keyIndex) { return keyIndex >= kWhiteKeyCount && keyIndex < kKeyCount; }

private:
    void PutBack(int16_t keyIndex);
    void Changed(int16_t keyIndex);

    ProgramState& m_state;
    MidiMessages& m_midi;
    Speaker& m_speaker;
    KeyboardView* m_view = nullptr;

    // Height of the window whose keyboard this is, in twips, as of the last layout.
    float m_windowHeight = 0.0f;
    // Left, top, width, and for white keys the height; a black key's height is live state.
    std::array<KeyRect, kKeyCount> m_keys{};
    std::array<bool, kKeyCount> m_visible{};
    std::array<int16_t, kKeyCount> m_borderStyle{};
};

}  // namespace lyrabell
