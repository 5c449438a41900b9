/*
 * Drives the lyric box from the song's line markers: a step's L value names a line, whose text is
 * then searched for in the box and selected. std::string works in bytes and the box in characters,
 * so positions pass through CharacterCount.
 */
#include "song/LyricDisplay.h"

#include "core/ProgramState.h"
#include "song/SongFile.h"
#include "song/SongViews.h"

namespace lyrabell {

int32_t LyricCaretSize(float scaleFactor) {
    return RoundHalfEven(22.0 * static_cast<double>(scaleFactor));
}

int CharacterCount(const std::string& utf8) {
    int count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++count;  // continuation bytes belong to the character before
    return count;
}

void LyricDisplay::HighlightLyricLine(const std::string& lineText) {
    const std::string text = m_words.Text();
    const size_t at = text.find(lineText);
    if (at == std::string::npos) return;
    // For the box text "é\nab" and the line "ab", byte offset 3 becomes character 2 and the length
    // is 3.
    m_words.SetSelection(CharacterCount(text.substr(0, at)), CharacterCount(lineText) + 1);
}

std::string LyricDisplay::LyricLineForStep(int16_t step) {
    return m_song.Line(m_song.StepValue(step, "L"));
}

void LyricDisplay::ScrollLyrics() { m_words.ScrollLines(2); }

void LyricDisplay::ShowText(const std::string& text, int selectLength) {
    m_words.SetText(text);
    m_words.SetSelection(0, selectLength);
}

void LyricDisplay::ShowIdleText() {
    const std::string idle = kIdleText;
    ShowText(idle, CharacterCount(idle) + 1);
}

void LyricDisplay::LookAhead(const ProgramState& state) {
    const int16_t next = Add16(state.CurrentStep, 1);
    // A step without a line marker neither scrolls nor moves the highlight.
    if (m_song.StepValue(next, "L") == kMissing) return;
    ScrollLyrics();
    HighlightLyricLine(LyricLineForStep(next));
}

std::string LyricDisplay::LineOneText() { return m_song.Line(1); }

}  // namespace lyrabell
