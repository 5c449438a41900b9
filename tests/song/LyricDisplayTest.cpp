// Line highlight, look-ahead and scroll of the lyric box.
#include <gtest/gtest.h>

#include "song/LyricDisplay.h"
#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

TEST(HighlightLyricLine, FindsFirstOccurrenceOrLeavesSelection) {
    struct Case {
        std::string text;
        int start, length;
    };
    // Sheet: a five-letter title and two six-letter lines, each followed by CR LF.
    const Case cases[] = {
        {"second", 15, 7},
        {"Title", 0, 6},
        {"first", 7, 6},    // the first line also holds "first" ahead of "second"'s place
        {"", 0, 1},         // an empty text is found at the first character
        {"missing", 3, 4},  // not in the sheet: the selection stays as it was
    };
    for (const Case& c : cases) {
        Harness h;
        h.Words.SetText("Title\r\nfirst \r\nsecond\r\n");
        h.Words.SetSelection(3, 4);
        h.Player->Lyrics().HighlightLyricLine(c.text);
        EXPECT_EQ(h.Words.SelStart, c.start) << c.text;
        EXPECT_EQ(h.Words.SelLength, c.length) << c.text;
    }
}

TEST(HighlightLyricLine, CountsCharactersNotBytes) {
    Harness h;
    h.Words.SetText("Stille Nächt\r\nheilige Nächt\r\n");
    h.Player->Lyrics().HighlightLyricLine("heilige Nächt");
    EXPECT_EQ(h.Words.SelStart, 14);
    EXPECT_EQ(h.Words.SelLength, 14);
}

// Markers one step ahead: step 2 names line 2, whose text also stands inside line 1 and is
// highlighted there (the search is textual); step 4 names line 1; step 5 a line beyond the
// sheet.
const std::vector<std::string> kMarkers = {
    "[0]", "Title=Round", "Lines=2", "Length=6", "Tempo=100",
    "[Words]", "0=", "1=Sing it again", "2=Sing it",
    "[1]", "M=60", "[2]", "L=2", "[3]", "[4]", "L=1", "[5]", "L=9", "[6]"};

TEST(LyricLookAhead, HighlightsTheLineOneStepEarlyAndScrollsTwoLines) {
    Harness h;
    h.OpenSong(kMarkers);
    h.Click(TransportLabel::Play);  // line 0 is empty: line 1 is shown at once
    EXPECT_EQ(h.Words.SelStart, 9);  // "Round" CR LF, then CR LF of the empty line 0
    EXPECT_EQ(h.Words.SelLength, 14);
    EXPECT_EQ(h.Words.Scrolled, 0);

    h.Ticks(1);  // plays step 1, looks at step 2: line 2, found inside line 1
    EXPECT_EQ(h.Words.Scrolled, 2);
    EXPECT_EQ(h.Words.SelStart, 9);
    EXPECT_EQ(h.Words.SelLength, 8);
    h.Ticks(2);  // step 3 looks at step 4: line 1
    EXPECT_EQ(h.Words.SelStart, 9);
    EXPECT_EQ(h.Words.SelLength, 14);
    EXPECT_EQ(h.Words.Scrolled, 4);
    const size_t mark = h.Mark();
    h.Ticks(1);  // step 4 looks at step 5: line 9 is missing, empty text selects character 0
    EXPECT_EQ(h.Since(mark, "select"), Events{"select 0 1"});
    EXPECT_EQ(h.Words.Scrolled, 6);
}

}  // namespace
}  // namespace lyrabell::test
