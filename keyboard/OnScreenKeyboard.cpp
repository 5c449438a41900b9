#include "keyboard/OnScreenKeyboard.h"

#include "platform/Speaker.h"
#include "sound/MidiMessages.h"

namespace lyrabell {

namespace {

// Fractions of the window, applied to 4-byte float twips: each product is formed in double
// and stored back as a float, so places come out exactly as a float-twips layout gives them.
float Scaled(float twips, double fraction) { return static_cast<float>(twips * fraction); }

// Black keys after which the next one skips a white-key step: there is no black key
// between B and C or between E and F.
constexpr bool SkipsAfter(int16_t blackIndex) {
    switch (blackIndex) {
        case 37: case 39: case 42: case 44: case 47: case 49: case 52: case 54: case 57:
            return true;
        default:
            return false;
    }
}

bool InRange(int16_t keyIndex) { return keyIndex >= 0 && keyIndex < kKeyCount; }

}  // namespace

OnScreenKeyboard::OnScreenKeyboard(ProgramState& state, MidiMessages& midi, Speaker& speaker)
    : m_state(state), m_midi(midi), m_speaker(speaker) {}

void OnScreenKeyboard::LayoutKeyboard(float width, float height) {
    m_windowHeight = height;
    const float top = Scaled(height, 0.7);

    float left = Scaled(width, 0.014);
    for (int16_t i = 0; i < kWhiteKeyCount; ++i) {
        m_keys[i] = {left, top, Scaled(width, 0.025), Scaled(height, 0.2)};
        m_visible[i] = true;
        Changed(i);
        left = static_cast<float>(left + width * 0.028);
    }

    float blackLeft = Scaled(width, 0.0314);
    for (int16_t j = kWhiteKeyCount; j < kKeyCount; ++j) {
        m_keys[j] = {blackLeft, top, Scaled(width, 0.017), Scaled(height, 0.1)};
        m_visible[j] = true;
        m_state.BlackKeyHeight = Scaled(height, 0.1);
        Changed(j);
        blackLeft = static_cast<float>(blackLeft + width * 0.028);
        if (SkipsAfter(j)) blackLeft = static_cast<float>(blackLeft + width * 0.028);
    }
}

void OnScreenKeyboard::HighlightKey(int16_t note) {
    const int16_t k = NoteToKeyIndex(note);
    if (k == -1) return;
    if (IsWhite(k)) {
        m_borderStyle[k] = 1;
    } else {
        // Set, not reduced: lighting a lit key again leaves it at the lit height.
        m_keys[k].Height = static_cast<float>(m_state.BlackKeyHeight - m_windowHeight * 0.005);
    }
    Changed(k);
}

void OnScreenKeyboard::UnhighlightKey(int16_t note) {
    const int16_t k = NoteToKeyIndex(note);
    if (k == -1) return;
    PutBack(k);
}

void OnScreenKeyboard::ClearKeyHighlights() {
    for (int16_t k = 0; k < kKeyCount; ++k) PutBack(k);
}

void OnScreenKeyboard::PressKey(int16_t keyIndex) {
    const int16_t note = KeyIndexToNote(keyIndex);
    if (m_state.UsePcSpeaker == kTrue) {
        m_speaker.On(static_cast<float>(NoteToFrequency(note)));
    } else {
        m_midi.NoteOn(note);
    }
    HighlightKey(note);
}

void OnScreenKeyboard::ReleaseKey(int16_t keyIndex) {
    if (m_state.UsePcSpeaker == kTrue) {
        m_speaker.Off();
    } else {
        m_midi.NoteOff(KeyIndexToNote(keyIndex));
    }
    // Directly, even while a song still holds the same note: its later note-off then finds
    // the key already normal.
    if (InRange(keyIndex)) PutBack(keyIndex);
}

void OnScreenKeyboard::PutBack(int16_t keyIndex) {
    if (IsWhite(keyIndex)) {
        m_borderStyle[keyIndex] = 0;
    } else {
        m_keys[keyIndex].Height = m_state.BlackKeyHeight;
    }
    Changed(keyIndex);
}

void OnScreenKeyboard::Changed(int16_t keyIndex) {
    if (m_view) m_view->KeyChanged(keyIndex);
}

KeyRect OnScreenKeyboard::Key(int16_t keyIndex) const {
    return InRange(keyIndex) ? m_keys[keyIndex] : KeyRect{};
}

bool OnScreenKeyboard::Visible(int16_t keyIndex) const {
    return InRange(keyIndex) && m_visible[keyIndex];
}

int16_t OnScreenKeyboard::BorderStyle(int16_t keyIndex) const {
    return InRange(keyIndex) ? m_borderStyle[keyIndex] : int16_t{0};
}

bool OnScreenKeyboard::IsLit(int16_t keyIndex) const {
    if (IsWhite(keyIndex)) return m_borderStyle[keyIndex] == 1;
    if (IsBlack(keyIndex)) return m_keys[keyIndex].Height < m_state.BlackKeyHeight;
    return false;
}

}  // namespace lyrabell
