// The KeySet dialog's logic: the caption, the bar, OK, Cancel and the close box; and a
// transposition taking hold in the middle of a song.
#include <gtest/gtest.h>

#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

std::vector<std::string> Song(const std::string& key) {
    return {"[0]", "Title=T", "Lines=0", "Length=10", "Tempo=100", key,
            "[1]", "1=260", "[2]", "1=0", "[3]", "1=0", "[4]", "1=0", "1=0", "[5]", "1=260",
            "[6]", "1=0", "[7]", "1=0", "[8]", "1=0"};
}

TEST(KeySet, CaptionNamesTheSongsKeyAtCreation) {
    struct Case { std::string key, caption; };
    for (const Case& c : {Case{"Key=Eb", "Original Key is Eb"}, Case{"Title=T", "Original Key is C"},
                          Case{"Key=Abcdefghij", "Original Key is Abcdefg"}}) {
        Harness h;
        h.OpenSong(Song(c.key));
        h.Player->KeySet().ShowKeySet();
        EXPECT_TRUE(h.KeySetWindow.Shown());
        EXPECT_EQ(h.KeySetWindow.Caption, c.caption);
    }
}

TEST(KeySet, OkCancelAndCloseBox) {
    Harness h;
    h.OpenSong(Song("Key=Eb"));
    Transposition& keySet = h.Player->KeySet();
    keySet.ShowKeySet();
    h.KeySetWindow.Bar = 3;
    keySet.KeyOkClick();
    EXPECT_EQ(h.State.Transpose, 3);
    EXPECT_FALSE(h.KeySetWindow.Shown());

    // Shown again as it was: not created anew, the bar still at 3.
    keySet.ShowKeySet();
    EXPECT_EQ(h.KeySetWindow.Creations, 1);
    EXPECT_EQ(h.KeySetWindow.Bar, 3);
    h.KeySetWindow.Bar = -2;
    keySet.KeyCancelClick();
    EXPECT_EQ(h.State.Transpose, 0);  // back to the written key, not to 3
    EXPECT_EQ(h.KeySetWindow.Bar, 0);
    EXPECT_FALSE(h.KeySetWindow.Shown());

    // Hidden, another song opened: the caption keeps the first song's key.
    h.Click(TransportLabel::Stopper);
    h.OpenSong(Song("Key=G"));
    keySet.ShowKeySet();
    EXPECT_EQ(h.KeySetWindow.Caption, "Original Key is Eb");

    // The close box destroys it and leaves Transpose; the next showing creates it anew.
    h.KeySetWindow.Bar = 5;
    keySet.KeyOkClick();
    keySet.ShowKeySet();
    keySet.KeySetClosed();
    EXPECT_FALSE(h.KeySetWindow.Exists());
    EXPECT_EQ(h.State.Transpose, 5);
    keySet.ShowKeySet();
    EXPECT_EQ(h.KeySetWindow.Creations, 2);
    EXPECT_EQ(h.KeySetWindow.Caption, "Original Key is G");
    EXPECT_EQ(h.KeySetWindow.Bar, 5);  // the bar takes Transpose at creation
}

TEST(KeySet, TranspositionMidSongTakesHoldAtTheNextTick) {
    Harness h;
    h.OpenSong(Song("Key=C"));
    h.Click(TransportLabel::Play);
    h.Ticks(1);  // note 60 struck for three steps
    h.Player->KeySet().ShowKeySet();
    h.KeySetWindow.Bar = 3;
    h.Player->KeySet().KeyOkClick();
    h.Ticks(4);  // step 4 ends note 60 through its cell; step 5 strikes 63
    EXPECT_EQ(h.Since(0, "o"), (Events{"on 60 v120", "off 60", "on 63 v120"}));
    // The keys of step 1 were lit untransposed and are darkened with the new transposition:
    // 63 is asked to go dark, 60 stays lit until a clear.
    EXPECT_EQ(h.Since(0, "unlight").front(), "unlight 63");
}

}  // namespace
}  // namespace lyrabell::test
