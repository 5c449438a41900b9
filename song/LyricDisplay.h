#pragma once
// The lyric box as the logic drives it: the idle text, the line highlight (the box's own
// selection), the two-line scroll per line marker and the one-step look-ahead of the
// sequencers. Positions and lengths count characters, not bytes.

#include <cstdint>
#include <string>

namespace lyrabell {

class WordsView;
class SongFile;
struct ProgramState;

inline constexpr const char* kIdleText = "LYRABELL";

// Width and height in pixels of the block caret: 22 times the screen scale factor, rounded
// halves to even (22, 28, 35 or 44).
int32_t LyricCaretSize(float scaleFactor);

// Number of characters (code points) of a UTF-8 text.
int CharacterCount(const std::string& utf8);

class LyricDisplay {
public:
    LyricDisplay(WordsView& words, SongFile& song) : m_words(words), m_song(song) {}

    // Selects the first occurrence of the text in the box and the character behind it. A
    // text that does not occur leaves the selection as it is.
    void HighlightLyricLine(const std::string& lineText);
    // The [Words] line that key L of the step names (an empty text when either is missing).
    std::string LyricLineForStep(int16_t step);
    void ScrollLyrics();
    // "LYRABELL", all of it selected plus one character.
    void ShowIdleText();
    // Puts a new text into the box and selects length characters from the start.
    void ShowText(const std::string& text, int selectLength);
    // If step CurrentStep + 1 has a line marker: scroll, then highlight that line.
    void LookAhead(const ProgramState& state);
    // [Words] line 1, as playback starts show it.
    std::string LineOneText();

private:
    WordsView& m_words;
    SongFile& m_song;
};

}  // namespace lyrabell
