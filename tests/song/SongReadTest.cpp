// Note-value decoding, the song's text reads and the lyric sheet built at OPEN.
#include <gtest/gtest.h>

#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SpeakerSequencer.h"
#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

// The last two digits give the note and the rest plus one the length: 1255 is note 55 for 12 + 1 =
// 13 steps. The shift is added before the split, so 99 + 3 = 102 sounds as note 2, while the
// length still comes from the unshifted 99. A negative sum keeps its sign, which marks it as no
// note.
TEST(NoteValue, DecodesNoteAndLengthWithTransposition) {
    struct Case { int16_t value, transpose, note, length; };
    const Case cases[] = {
        {60, 0, 60, 1},     {260, 0, 60, 3},   {1255, 0, 55, 13}, {1260, -2, 58, 13},
        {99, 3, 2, 1},      {260, 2, 62, 3},   {5, -6, -1, 1},    {0, 0, 0, 1},
        {32767, 3, -66, 328},  // the sum wraps to -32766 in 16 bits: no note
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundingNote(c.value, c.transpose), c.note) << c.value << "+" << c.transpose;
        EXPECT_EQ(NoteLength(c.value), c.length) << c.value;
    }
}

// A plain round-half-up would give 3 for 2.5. The caret size is 22 times the scale, rounded by the
// same rule.
TEST(NoteValue, RoundsHalvesToEven) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(LyricCaretSize(1.0f), 22);
    EXPECT_EQ(LyricCaretSize(1.25f), 28);  // 27.5 -> 28
    EXPECT_EQ(LyricCaretSize(1.6f), 35);   // 35.2
    EXPECT_EQ(LyricCaretSize(2.0f), 44);
}

// Titles are cut to 35 characters and lyric lines to 63. A missing line reads as empty, a missing
// title or key as its own default text, and a missing header number as -1.
TEST(SongReads, TextsAreCutAndDefaulted) {
    Harness h;
    const std::string longTitle(40, 'T');
    const std::string longLine(80, 'w');
    h.State.SongFile = h.Write("a.ppr", {"[0]", "Title=" + longTitle, "Key=Eb", "[Words]",
                                         "1=" + longLine});
    SongFile song(h.State, h.Profiles);
    EXPECT_EQ(song.Title(), std::string(35, 'T'));
    EXPECT_EQ(song.Line(1), std::string(63, 'w'));
    EXPECT_EQ(song.Line(2), "");
    EXPECT_EQ(song.KeyName(), "Eb");
    // The same SongFile object now reads the second file, so the path is taken from the state at
    // each read and not kept from construction.
    h.State.SongFile = h.Write("b.ppr", {"[0]", "Lines=1"});
    EXPECT_EQ(song.Title(), "Untitled");
    EXPECT_EQ(song.KeyName(), "C");
    EXPECT_EQ(song.Header("Tempo"), -1);
}

TEST(LyricSheet, TitleThenEachLineWithCrLf) {
    struct Case {
        std::vector<std::string> song;
        std::string sheet;
    };
    const Case cases[] = {
        {{"[0]", "Title=Ten Letter", "Lines=2", "[Words]", "0=", "1=First", "2=Second"},
         "Ten Letter\r\n\r\nFirst\r\nSecond\r\n"},
        {{"[0]", "Title=Gap", "Lines=3", "[Words]", "0=a", "1=b", "2=c"},
         "Gap\r\na\r\nb\r\nc\r\n\r\n"},
        {{"[0]", "Title=Alone", "[Words]", "0=never shown"}, "Alone\r\n"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.OpenSong(c.song);
        EXPECT_EQ(h.Words.Text(), c.sheet);
    }
}

// The title has 10 letters, so 11 includes one character of the line end.
TEST(SongOpen, SelectsTitleLoadsTempoAndEnablesPlayback) {
    Harness h;
    const std::string path = h.OpenSong({"[0]", "Title=Ten Letter", "Lines=0", "Tempo=250"});
    EXPECT_EQ(h.State.SongFile, path);
    EXPECT_EQ(h.Words.SelStart, 0);
    EXPECT_EQ(h.Words.SelLength, 11);  // the title and the CR behind it
    EXPECT_EQ(h.Dialog.Last.Filter, "Player Piano Rolls (*.ppr)|*.ppr|");
    EXPECT_EQ(h.Dialog.Last.Title, "Select a Player Piano Roll");
    EXPECT_EQ(h.Dialog.Last.InitialFolder, h.Dir.path().toStdString());
    // The tempo goes to the timers of both outputs, not just to those of the output in use, so
    // each of them is ready to be started.
    for (Timer* t : {&h.T().Rythm, &h.T().Melody, &h.T().PCSpk, &h.T().SpkRythm})
        EXPECT_EQ(t->Interval(), 250) << t->Name();
    EXPECT_FALSE(h.On(TransportLabel::Opener));
    EXPECT_TRUE(h.On(TransportLabel::Play));
    EXPECT_TRUE(h.On(TransportLabel::Tune));
    EXPECT_TRUE(h.On(TransportLabel::Stopper));
    EXPECT_FALSE(h.On(TransportLabel::Pause));
}

// The cut comes before the selection is measured: 35 + 1 = 36, not 41.
TEST(SongOpen, FortyCharacterTitleShowsAndSelectsItsFirst35) {
    Harness h;
    h.OpenSong({"[0]", "Title=" + std::string(40, 'x')});
    EXPECT_EQ(h.Words.Text(), std::string(35, 'x') + "\r\n");
    EXPECT_EQ(h.Words.SelLength, 36);
}

// The song is first played to its end, which leaves a known path in the state. Neither answer may
// replace that path, and PLAY stays off although the path still names a readable song.
TEST(SongOpen, CancelOrMissingFileBringsIdleBackAndKeepsSongFile) {
    Harness h;
    const std::string path = h.OpenSong({"[0]", "Title=Song", "Length=1", "Tempo=100",
                                         "[1]", "1=60"});
    h.Click(TransportLabel::Play);
    h.Ticks(1);  // plays to its end
    // The second answer starts from what the first one left, so this also covers two failed
    // openings in a row.
    for (const std::string& answer : {std::string(), h.Dir.filePath("missing.ppr").toStdString()}) {
        h.Open(answer);
        EXPECT_EQ(h.Words.Text(), "LYRABELL");
        EXPECT_EQ(h.Words.SelStart, 0);
        EXPECT_EQ(h.Words.SelLength, 9);
        EXPECT_EQ(h.State.SongFile, path);
        EXPECT_TRUE(h.On(TransportLabel::Opener));
        EXPECT_FALSE(h.On(TransportLabel::Play));
        EXPECT_FALSE(h.On(TransportLabel::Tune));
        EXPECT_FALSE(h.On(TransportLabel::Stopper));
    }
}

}  // namespace
}  // namespace lyrabell::test
