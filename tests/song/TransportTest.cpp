// The transport labels: the state table walked through, and the edge cases of resuming.
#include <gtest/gtest.h>

#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

using L = TransportLabel;

// Clicks through the transport labels and checks which of them are enabled, which playback timer
// runs and which events reach the recorder. Song builds 30 steps at 100 ms whose note is 40 plus
// the step number, so a recorded note tells its step. Row condenses labels and timers into one
// string that stands for a state. Tests that look at events take a Mark first and read back what
// came after it with Since, so the position of the Mark decides what counts.
std::vector<std::string> Song(const std::string& intro = "Key=C", const std::string& line0 = "") {
    std::vector<std::string> lines = {"[0]", "Title=Walk", "Lines=2", "Length=30", "Tempo=100",
                                      intro, "[Words]", "0=" + line0, "1=One", "2=Two"};
    for (int s = 1; s <= 30; ++s) {
        lines.push_back("[" + std::to_string(s) + "]");
        lines.push_back("1=" + std::to_string(40 + s));
        lines.push_back("M=" + std::to_string(40 + s));
    }
    return lines;
}

// OPEN PLAY MELODY PAUSE RESET, then which timer runs ("" none).
std::string Row(Harness& h) {
    std::string row;
    for (L label : {L::Opener, L::Play, L::Tune, L::Pause, L::Stopper})
        row += h.On(label) ? '1' : '0';
    row += ' ';
    // Names of running timers are joined without a separator, so two sequencers running at once
    // would give a string that matches no expected row.
    for (Timer* t : {&h.T().Rythm, &h.T().Melody, &h.T().PCSpk, &h.T().SpkRythm})
        if (t->Enabled()) row += t->Name();
    return row;
}

TEST(Transport, WalksTheStateTable) {
    // The label digits are the same for both outputs; only the timer behind Play and Tune differs.
    for (int16_t speaker : {kFalse, kTrue}) {
        Harness h;
        h.State.UsePcSpeaker = speaker;
        const std::string full = speaker ? "SpkRythm" : "Rythm";
        const std::string tune = speaker ? "PCSpk" : "Melody";
        EXPECT_EQ(Row(h), "10000 ");  // Idle
        EXPECT_TRUE(h.On(L::Key));
        EXPECT_TRUE(h.On(L::Exiter));
        std::string choosing;
        h.Dialog.Answer = h.Write("walk.ppr", Song());
        // The row has to be taken inside the dialog callback: when Click returns, the song is
        // loaded and the labels already show Ready.
        h.Dialog.WhileOpen = [&] { choosing = Row(h); };
        h.Click(L::Opener);
        EXPECT_EQ(choosing, "00000 ");  // Choosing: the modal dialog is up
        EXPECT_EQ(Row(h), "01101 ");  // Ready
        h.Click(L::Play);
        EXPECT_EQ(Row(h), "00011 " + full);
        h.Ticks(2);
        h.Click(L::Pause);
        EXPECT_EQ(Row(h), "01101 ");  // Paused
        h.Click(L::Tune);
        EXPECT_EQ(Row(h), "00011 " + tune);
        h.Click(L::Pause);
        h.Click(L::Play);
        EXPECT_EQ(Row(h), "00011 " + full);
        h.Click(L::Stopper);
        EXPECT_EQ(Row(h), "10000 ");  // Idle
        // Clicks on disabled labels do nothing.
        h.Click(L::Play);
        h.Click(L::Tune);
        h.Click(L::Pause);
        EXPECT_EQ(Row(h), "10000 ");
        h.Click(L::Opener);
        EXPECT_EQ(Row(h), "01101 ");
        h.Click(L::Tune);
        EXPECT_EQ(Row(h), "00011 " + tune);
        if (!speaker) {
            // Forty ticks are more than the 30 steps, so the song ends by itself and must reach
            // Idle without a click on Stopper.
            h.Ticks(40);  // to the end of the song
            EXPECT_EQ(Row(h), "10000 ");
        }
    }
}

TEST(Transport, PlayPauseMelodyGoesOnAtStepSix) {
    Harness h;
    // An intro of 8 would send a melody started from the beginning to step 9. Here five steps have
    // been played, so Tune must carry on instead of skipping.
    h.OpenSong(Song("Intro=8"));
    h.Click(L::Play);
    h.Ticks(5);
    h.Click(L::Pause);
    h.Click(L::Tune);
    const size_t mark = h.Mark();
    h.Ticks(1);
    EXPECT_EQ(h.State.CurrentStep, 6);
    // Step 6 carries note 40 + 6 = 46.
    EXPECT_EQ(h.Since(mark, "on"), Events{"on 46 v120"});
}

TEST(Transport, MelodyFromTheStartSkipsTheIntroAndHighlightsLineOne) {
    // With Intro=8 the first tick lands on step 9, just past the intro; without an intro it lands
    // on step 0.
    struct Case { std::string intro; int firstStep; };
    for (const Case& c : {Case{"Intro=8", 9}, Case{"Key=C", 0}}) {
        Harness h;
        h.OpenSong(Song(c.intro, "Zero"));
        const size_t mark = h.Mark();
        h.Click(L::Tune);
        // "Walk" CR LF "Zero" CR LF: line 1 "One" at 12, at once.
        EXPECT_EQ(h.Since(mark, "select"), Events{"select 12 4"}) << c.intro;
        h.Ticks(1);
        EXPECT_EQ(h.State.CurrentStep, c.firstStep) << c.intro;
    }
}

TEST(Transport, PlayHighlightsLineOneOnlyWhenLineZeroIsEmpty) {
    for (const std::string line0 : {"", "Zero"}) {
        Harness h;
        h.OpenSong(Song("Key=C", line0));
        h.Click(L::Play);
        h.Ticks(3);
        h.Click(L::Pause);
        // Taken after the pause, so only the selection made by resuming counts, not those of the
        // first start.
        const size_t mark = h.Mark();
        h.Click(L::Play);
        const Events selects = h.Since(mark, "select");
        if (line0.empty())
            EXPECT_EQ(selects, Events{"select 8 4"});  // "Walk" CR LF, CR LF, "One"
        else
            EXPECT_TRUE(selects.empty());
    }
}

TEST(Transport, ResetDuringPlaybackSilencesAndReturnsToIdle) {
    Harness h;
    h.OpenSong(Song());
    // Given a value other than 0 so that the reset has something to clear.
    h.State.Transpose = 3;
    h.Click(L::Play);
    h.Ticks(4);
    // Set after the four ticks, which keeps note-offs sent during playback out of the count of 99.
    const size_t mark = h.Mark();
    h.Click(L::Stopper);
    EXPECT_EQ(Row(h), "10000 ");
    EXPECT_EQ(h.State.CurrentStep, 0);
    EXPECT_EQ(h.State.ChordStep, 0);
    EXPECT_EQ(h.State.Transpose, 0);
    EXPECT_TRUE(h.KeySetWindow.Exists());  // made, hidden, to put its bar at 0
    EXPECT_FALSE(h.KeySetWindow.Shown());
    EXPECT_EQ(h.KeySetWindow.Bar, 0);
    EXPECT_TRUE(h.Keys.Lit.empty());
    EXPECT_EQ(h.Since(mark, "off").size(), 99u);
    EXPECT_EQ(h.Since(mark, "spk"), Events{"spk off"});
    EXPECT_EQ(h.Words.Text(), "LYRABELL");
    EXPECT_EQ(h.Words.SelLength, 9);
    // Ten intervals of 100 ms: a sequencer still running would have moved CurrentStep away from 0.
    h.Clock.Advance(1000);
    EXPECT_EQ(h.State.CurrentStep, 0);
}

}  // namespace
}  // namespace lyrabell::test
