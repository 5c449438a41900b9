// Tempo: intervals from the song plus TempoAdjust, and the one-second hold of a change.
#include <gtest/gtest.h>

#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

// Checks how the tempo labels act on the playback timers, on a virtual clock, so tick times can be
// compared to the exact millisecond. Song builds 200 steps around one header line chosen by the
// test, Intervals reads the four playback timers, and NextTicks records which timer fires when. A
// click during playback stops the running sequencer, reloads the intervals and leaves Change to
// start the sequencer again 1000 ms later. The tests differ mainly in what is running, or gets
// clicked, when that hold begins or ends.
std::vector<std::string> Song(const std::string& tempo) {
    std::vector<std::string> lines = {"[0]", "Title=T", "Lines=0", "Length=200", tempo};
    for (int s = 1; s <= 200; ++s) {
        lines.push_back("[" + std::to_string(s) + "]");
        lines.push_back("1=60");
    }
    return lines;
}

std::vector<int32_t> Intervals(Harness& h) {
    return {h.T().Rythm.Interval(), h.T().Melody.Interval(), h.T().PCSpk.Interval(),
            h.T().SpkRythm.Interval()};
}

// Virtual times of the next n ticks of any timer, with their timer's name.
std::vector<std::string> NextTicks(Harness& h, int n) {
    std::vector<std::string> out;
    // The hook is replaced, not chained, so the earlier one hears nothing meanwhile. It has to be
    // put back before returning, because the lambda refers to the local vector.
    auto previous = h.Clock.OnTickStarting;
    h.Clock.OnTickStarting = [&](const Timer& t) {
        out.push_back(t.Name() + "@" + std::to_string(h.Clock.Now()));
    };
    // The limit of 60000 virtual ms ends the run when too few timers tick; the list then comes
    // back short and the comparison fails.
    h.Clock.RunUntil([&] { return static_cast<int>(out.size()) >= n; }, h.Clock.Now() + 60000);
    h.Clock.OnTickStarting = previous;
    return out;
}

TEST(Tempo, AdjustmentBeforeOpenReachesAllFourTimers) {
    Harness h;
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{500, 500, 0, 0}));
    // Each click adds 15, so three give 45, and opening a song with Tempo=300 loads 300 + 45 =
    // 345.
    for (int i = 0; i < 3; ++i) h.Player->TempoControl().SlowerClick();
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{500, 500, 0, 0}));  // nothing runs yet
    EXPECT_EQ(h.Player->TempoControl().Checked(), TempoCheck::Slower);
    h.OpenSong(Song("Tempo=300"));
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{345, 345, 345, 345}));
}

TEST(Tempo, UnusableSumKeepsThePreviousInterval) {
    // Tempo is a whole header line, so "Key=C" makes a song without a tempo. In a fresh Harness
    // the speaker timers start at 0, yet they too read 500 after an unusable sum: the four end up
    // equal.
    struct Case { std::string tempo; int16_t adjust; std::vector<int32_t> intervals; };
    const Case cases[] = {
        {"Key=C", 0, {500, 500, 500, 500}},      // no Tempo: -1 ms
        {"Tempo=30", -30, {500, 500, 500, 500}}, // 0 ms
        {"Tempo=30", -29, {1, 1, 1, 1}},         // 1 ms is usable
    };
    for (const Case& c : cases) {
        Harness h;
        h.State.TempoAdjust = c.adjust;
        h.OpenSong(Song(c.tempo));
        EXPECT_EQ(Intervals(h), c.intervals) << c.tempo << " " << c.adjust;
    }
    // A song with a usable tempo, then one without: the timers keep the first song's pace.
    Harness h;
    h.OpenSong(Song("Tempo=250"));
    // Back to Idle first, as Opener is off while a song is loaded.
    h.Click(TransportLabel::Stopper);
    h.OpenSong(Song("Key=C"));
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{250, 250, 250, 250}));
    h.Click(TransportLabel::Play);
    // The first tick comes one whole interval after the click on Play, not at once.
    EXPECT_EQ(NextTicks(h, 2), (std::vector<std::string>{"Rythm@250", "Rythm@500"}));
}

TEST(Tempo, FasterDuringPlaybackHoldsOneSecondThenGoesOnAt285) {
    Harness h;
    h.OpenSong(Song("Tempo=300"));
    h.Click(TransportLabel::Play);
    h.Ticks(3);  // steps 1..3 at 300, 600, 900
    h.Clock.Advance(100);  // t = 1000
    h.Player->TempoControl().FasterClick();
    EXPECT_FALSE(h.T().Rythm.Enabled());
    // The number remembers which timer Change has to start again: 1 is Rythm, and 0 after the hold
    // means none is waiting.
    EXPECT_EQ(h.Player->TempoControl().TempoPausedTimer(), 1);
    EXPECT_EQ(h.State.TempoAdjust, -15);
    EXPECT_EQ(h.Player->TempoControl().Checked(), TempoCheck::Faster);
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{285, 285, 285, 285}));
    // Change fires 1000 ms after the click at 1000. Rythm then starts a full new interval, so it
    // ticks at 2000 + 285 = 2285; the 100 ms already waited since step 3 are not credited.
    EXPECT_EQ(NextTicks(h, 3),
              (std::vector<std::string>{"Change@2000", "Rythm@2285", "Rythm@2570"}));
    EXPECT_EQ(h.State.CurrentStep, 5);  // went on with the next step
    EXPECT_FALSE(h.T().Change.Enabled());
    EXPECT_EQ(h.Player->TempoControl().TempoPausedTimer(), 0);
}

TEST(Tempo, SecondClickWithinTheSecondChangesOnlyTheAdjustment) {
    Harness h;
    h.OpenSong(Song("Tempo=300"));
    h.Click(TransportLabel::Play);
    h.Ticks(1);  // t = 300
    h.Player->TempoControl().SlowerClick();
    h.Clock.Advance(500);  // t = 800
    h.Player->TempoControl().SlowerClick();  // no timer runs: no reload; Change starts again
    EXPECT_EQ(h.State.TempoAdjust, 30);
    // Only the first click found a running timer, so 300 + 15 = 315 stays loaded although the
    // adjustment is now 30. The second click at 800 moves the end of the hold to 1800, and Rythm
    // follows at 1800 + 315 = 2115.
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{315, 315, 315, 315}));
    EXPECT_EQ(NextTicks(h, 2), (std::vector<std::string>{"Change@1800", "Rythm@2115"}));
}

TEST(Tempo, FasterWhilePausedKeepsTheOldIntervalUntilTheNextChange) {
    Harness h;
    h.OpenSong(Song("Tempo=300"));
    h.Click(TransportLabel::Play);
    h.Ticks(1);
    h.Click(TransportLabel::Pause);
    // With no sequencer running the click skips the reload, but it still starts Change, which is
    // why that timer shows up among the ticks below.
    h.Player->TempoControl().FasterClick();
    EXPECT_EQ(h.State.TempoAdjust, -15);
    EXPECT_EQ(Intervals(h), (std::vector<int32_t>{300, 300, 300, 300}));
    // The clock stands still between the two clicks, so Change and Rythm both count from this
    // moment.
    const int64_t now = h.Clock.Now();
    h.Click(TransportLabel::Play);
    // Change runs out and enables nothing: Rythm goes on at 300 ms, unbroken.
    const auto at = [now](const char* name, int64_t ms) {
        return std::string(name) + "@" + std::to_string(now + ms);
    };
    EXPECT_EQ(NextTicks(h, 5), (std::vector<std::string>{at("Rythm", 300), at("Rythm", 600),
                                                          at("Rythm", 900), at("Change", 1000),
                                                          at("Rythm", 1200)}));
}

TEST(Tempo, SpeakerSequencerIsStoppedAndRestartedAsNumberFour) {
    Harness h;
    // Set before Play, so that the song runs on SpkRythm instead of Rythm.
    h.State.UsePcSpeaker = kTrue;
    h.OpenSong(Song("Tempo=300"));
    h.Click(TransportLabel::Play);
    h.Ticks(1);
    h.Player->TempoControl().SlowerClick();
    EXPECT_EQ(h.Player->TempoControl().TempoPausedTimer(), 4);
    EXPECT_FALSE(h.T().SpkRythm.Enabled());
    // Exactly the length of the hold: Change fires at the end of this span, and SpkRythm is
    // enabled but has not ticked yet.
    h.Clock.Advance(1000);
    EXPECT_TRUE(h.T().SpkRythm.Enabled());
    EXPECT_EQ(h.T().SpkRythm.Interval(), 315);
}

TEST(Tempo, PauseOrResetDuringTheHoldIsNotUndoneByChange) {
    for (TransportLabel stop : {TransportLabel::Pause, TransportLabel::Stopper}) {
        Harness h;
        h.OpenSong(Song("Tempo=300"));
        h.Click(TransportLabel::Play);
        h.Ticks(1);
        h.Player->TempoControl().FasterClick();
        h.Click(stop);
        // Five times the hold, so a Change left running would have fired and shown itself by
        // starting Rythm.
        h.Clock.Advance(5000);
        EXPECT_FALSE(h.T().Rythm.Enabled());
        EXPECT_FALSE(h.T().Change.Enabled());
    }
    // An output switch during the hold: the sequencer comes back on the new output.
    Harness h;
    h.OpenSong(Song("Tempo=300"));
    h.Click(TransportLabel::Play);
    h.Ticks(1);
    h.Player->TempoControl().FasterClick();
    // Rythm was stopped by the click, but the restart must follow the output in use when the hold
    // ends. Otherwise the old sequencer would come back.
    h.Player->Output().UseInternalSpeaker();
    h.Clock.Advance(1000);
    EXPECT_FALSE(h.T().Rythm.Enabled());
    EXPECT_TRUE(h.T().SpkRythm.Enabled());
}

}  // namespace
}  // namespace lyrabell::test
