// Full accompaniment (Rythm) and melody only (Melody): chords, held notes, volume, ends.
#include <gtest/gtest.h>

#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

// Steps follow the [0] header, so the extra header line must be a key of that section. The default
// Length of 20 lies beyond the steps these tests play; a test of the song's end passes its own.
std::vector<std::string> Song(const std::vector<std::string>& steps, int length = 20,
                              const std::string& header = "Key=C") {
    std::vector<std::string> lines = {"[0]", "Title=T", "Lines=0", "Tempo=100",
                                      "Length=" + std::to_string(length), header};
    lines.insert(lines.end(), steps.begin(), steps.end());
    return lines;
}

// Note messages of each of the first ticks of PLAY.
std::vector<Events> PlayTicks(Harness& h, int ticks, const std::string& prefix = "o") {
    // PLAY is clicked before the first mark, so whatever the click itself sends is in no tick's
    // list. The default prefix "o" picks both "on" and "off" messages, which keeps their order
    // within a tick.
    h.Click(TransportLabel::Play);
    std::vector<Events> out;
    for (int i = 0; i < ticks; ++i) {
        const size_t mark = h.Mark();
        h.Ticks(1);
        out.push_back(h.Since(mark, prefix));
    }
    return out;
}

// A value is (length - 1) * 100 + note, so 260 is note 60 for 3 steps. Struck at step 1 it is due
// at step 4, but its note-off is sent only at a step that has key 1, before that step's own notes
// are struck.
TEST(Rythm, NotesSoundUntilTheFirstChordStepAfterTheirLength) {
    struct Case {
        const char* name;
        std::vector<std::string> steps;
        std::vector<Events> ticks;
    };
    // In the second case step 4 has only a melody entry, so the note due there lasts until 1=0 at
    // step 5. In the last case 360 gives 4 steps, so at step 2 note 60 is not yet due and is
    // struck again without a note-off.
    const Case cases[] = {
        {"held over steps without key 1",
         {"[1]", "1=260", "[2]", "2=70", "[3]", "[4]", "1=64"},
         {{"on 60 v120"}, {}, {}, {"off 60", "on 64 v120"}}},
        {"no chord step at 4: note 60 goes on",
         {"[1]", "1=260", "[2]", "[3]", "[4]", "M=1", "[5]", "1=0"},
         {{"on 60 v120"}, {}, {}, {}, {"off 60"}}},
        {"1=0 silences expired notes and strikes nothing; 0 does not end the list",
         {"[1]", "1=60", "[2]", "1=0", "2=64"},
         {{"on 60 v120"}, {"off 60", "on 64 v120"}}},
        {"the same note twice in a row",
         {"[1]", "1=60", "[2]", "1=60"},
         {{"on 60 v120"}, {"off 60", "on 60 v120"}}},
        {"struck again while sounding: a second note-on, no note-off",
         {"[1]", "1=360", "[2]", "1=60"},
         {{"on 60 v120"}, {"on 60 v120"}}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.OpenSong(Song(c.steps));
        // The expected list sets how many ticks are played, so an empty entry is a check too: that
        // tick must send no note message.
        EXPECT_EQ(PlayTicks(h, static_cast<int>(c.ticks.size())), c.ticks) << c.name;
    }
}

// Transposition is added to the whole value before it is split: 260 + 2 = 262 is note 62 for 3
// steps, and 3 + 2 = 5 is a note that is struck although it lights nothing.
TEST(Rythm, TransposedNotesAreStruckLitRecordedAndSkippedWhenNegative) {
    Harness h;
    h.OpenSong(Song({"[1]", "1=260", "2=3", "[2]", "1=0", "[3]", "1=0", "[4]", "1=0"}));
    h.State.Transpose = 2;
    auto ticks = PlayTicks(h, 1, "");
    // The cell is chosen by the transposed note, 62 and not 60. Start 1 plus length 3 gives step
    // 4, the first at which the note may be ended.
    EXPECT_EQ(h.State.HeldNotes[62].StartStep, 1);
    EXPECT_EQ(h.State.HeldNotes[62].LengthSteps, 3);
    EXPECT_EQ(h.State.HeldNotes[62].Sounding, -1);
    EXPECT_EQ(h.Since(0, "light"), (Events{"light 62"}));  // note 5 has no key
    EXPECT_EQ(h.Since(0, "on"), (Events{"on 62 v120", "on 5 v120"}));

    // Value 3 with -6 would be note -3: not struck, not lit, no cell (and no crash).
    Harness down;
    // The second entry shows that a skipped note does not end the chord: 64 - 6 = 58 is still
    // struck.
    down.OpenSong(Song({"[1]", "1=3", "2=64"}));
    down.State.Transpose = -6;
    EXPECT_EQ(PlayTicks(down, 1), (std::vector<Events>{{"on 58 v120"}}));
}

// Step 4 itself still plays at 120 and step 5 is the first at 90. Entries 128 and 0 leave the
// velocity as it was, and entry 0 takes effect before step 1.
TEST(Rythm, VolumeEntryAppliesFromTheNextStep) {
    struct Case { std::string entry; int fifth; };
    const Case cases[] = {{"4=90", 90}, {"4=128", 120}, {"4=0", 120}, {"0=100", 100}};
    for (const Case& c : cases) {
        Harness h;
        auto steps = std::vector<std::string>{"[Volume]", c.entry};
        // Step s plays note 59 + s, so the fifth tick must strike 64. A wrong note there would
        // point to a wrong step, not to a wrong volume.
        for (int s = 1; s <= 5; ++s) {
            steps.push_back("[" + std::to_string(s) + "]");
            steps.push_back("1=" + std::to_string(59 + s));
        }
        h.OpenSong(Song(steps));
        auto ticks = PlayTicks(h, 5, "on");
        EXPECT_EQ(ticks[4], Events{"on 64 v" + std::to_string(c.fifth)}) << c.entry;
        if (c.entry == "4=90") {
            EXPECT_EQ(ticks[3], Events{"on 63 v120"});
        }
    }
    // The song's volume stays in the shared state after the tick, until PianoActivated puts 120
    // back.
    Harness h;
    h.OpenSong(Song({"[Volume]", "0=100", "[1]", "1=60"}));
    PlayTicks(h, 1);
    EXPECT_EQ(h.State.NoteVelocity, 100);
    h.Player->PianoActivated();
    EXPECT_EQ(h.State.NoteVelocity, 120);
}

// Lights follow the step, not the note's length: 260 sounds for 3 steps, yet its key goes dark at
// step 2. That step has no chord entry, so darkening does not depend on one, and the 0 entry
// lights nothing.
TEST(Rythm, KeysOfThePreviousStepGoDark) {
    Harness h;
    h.OpenSong(Song({"[1]", "1=260", "2=0", "3=64", "[2]", "M=1"}));
    PlayTicks(h, 2, "");
    EXPECT_EQ(h.Since(0, "light"), (Events{"light 60", "light 64"}));
    EXPECT_EQ(h.Since(0, "unlight"), (Events{"unlight 60", "unlight 64"}));
    EXPECT_TRUE(h.Keys.Lit.empty());
}

// The end resets CurrentStep to 0 but leaves ChordStep and the held note alone. The idle text has
// 8 letters and the selection takes one character more, hence 9.
TEST(Rythm, LengthOneEndsAfterTheFirstTickAndLeavesNotesSounding) {
    Harness h;
    h.OpenSong(Song({"[1]", "1=60"}, 1));
    auto ticks = PlayTicks(h, 1);
    EXPECT_EQ(ticks[0], Events{"on 60 v120"});
    EXPECT_FALSE(h.T().Rythm.Enabled());
    EXPECT_EQ(h.State.CurrentStep, 0);
    EXPECT_EQ(h.State.ChordStep, 1);
    EXPECT_EQ(h.State.HeldNotes[60].Sounding, -1);
    EXPECT_EQ(h.Words.Text(), "LYRABELL");
    EXPECT_EQ(h.Words.SelLength, 9);
    EXPECT_TRUE(h.On(TransportLabel::Opener));
    EXPECT_FALSE(h.On(TransportLabel::Stopper));
    EXPECT_FALSE(h.On(TransportLabel::Pause));
    EXPECT_FALSE(h.On(TransportLabel::Play));  // replayed by opening again
}

// Step 2 exists but is never reached, because a song without a Length line stops right after its
// first played step.
TEST(Rythm, MissingLengthEndsAfterTheFirstTick) {
    Harness h;
    h.OpenSong({"[0]", "Title=T", "Tempo=100", "[1]", "1=60", "[2]", "1=62"});
    PlayTicks(h, 1);
    EXPECT_FALSE(h.T().Rythm.Enabled());
}

// Tick i plays step i here, so indexes and step numbers agree. The melody note's end comes from
// the next M entry, and steps without one send nothing. M=0 counts as such an entry, so step 11
// has nothing left to end.
TEST(Melody, EachNoteSoundsUntilTheNextMelodyNote) {
    Harness h;
    h.OpenSong(Song({"[5]", "M=60", "[9]", "M=62", "[10]", "M=0", "[11]", "M=164", "[12]",
                     "M=65"}));
    h.Click(TransportLabel::Tune);  // no Intro: the first tick plays step 0
    std::vector<Events> ticks;
    for (int i = 0; i < 13; ++i) {
        const size_t mark = h.Mark();
        h.Ticks(1);
        ticks.push_back(h.Since(mark, "o"));
    }
    EXPECT_EQ(ticks[5], Events{"on 60 v120"});
    for (int i = 6; i <= 8; ++i) EXPECT_TRUE(ticks[static_cast<size_t>(i)].empty());
    EXPECT_EQ(ticks[9], (Events{"off 60", "on 62 v120"}));
    EXPECT_EQ(ticks[10], Events{"off 62"});  // M=0: silences, strikes nothing
    EXPECT_EQ(ticks[11], Events{"on 64 v120"});
    EXPECT_EQ(ticks[12], Events{"on 65 v120"});  // 164 is never ended by the next note
}

// Intro=0 makes the first tick play step 1 instead of step 0.
TEST(Melody, LengthOneSendsAllNotesOffAtOnce) {
    Harness h;
    h.OpenSong(Song({"[1]", "M=60", "[2]", "M=62"}, 1, "Intro=0"));
    h.Click(TransportLabel::Tune);
    h.Ticks(1);
    Events notes = h.Since(0, "o");
    // One note-on comes before note-offs 1 to 99, so "off n" stands at index n. The assertion
    // stops the test before a shorter list could be indexed past its end.
    ASSERT_EQ(notes.size(), 1u + 99u);
    EXPECT_EQ(notes[0], "on 60 v120");
    EXPECT_EQ(notes[1], "off 1");
    EXPECT_EQ(notes[60], "off 60");
    EXPECT_EQ(notes.back(), "off 99");
    EXPECT_FALSE(h.T().Melody.Enabled());
}

// Both messages of the second tick use the shift valid at that moment: 60 + 3 = 63 ends and 62 + 3
// = 65 starts.
TEST(Melody, EndsThePreviousNoteWithTheTranspositionInForce) {
    Harness h;
    h.OpenSong(Song({"[1]", "M=60", "[2]", "M=62"}, 20, "Intro=0"));
    h.Click(TransportLabel::Tune);
    h.Ticks(1);
    h.State.Transpose = 3;  // KeySet OK between two ticks
    const size_t mark = h.Mark();
    h.Ticks(1);
    EXPECT_EQ(h.Since(mark, "o"), (Events{"off 63", "on 65 v120"}));
}

TEST(Sequencer, AClickThatStopsTheTickDuringItsPauseForEventsEndsIt) {
    // PAUSE in the second pause of the chord walk: one note was struck, the rest of the
    // chord is not, so nothing sounds after the pause's note-offs.
    {
        Harness h;
        h.OpenSong(Song({"[1]", "1=60", "2=62", "3=64"}));
        h.Click(TransportLabel::Play);
        // Pauses are counted from the building of the harness, so this number holds only while
        // opening a song and clicking PLAY make none.
        h.Pump.At = 2;
        h.Pump.Handler = [&] { h.Click(TransportLabel::Pause); };
        h.Ticks(1);
        EXPECT_EQ(h.Since(0, "on"), (Events{"on 60 v120"}));
        const Events all = h.Since(0, "o");
        EXPECT_EQ(all.back(), "off 99");  // the pause's note-offs come last
        EXPECT_FALSE(h.T().Rythm.Enabled());
        EXPECT_EQ(h.State.CurrentStep, 1);
        // At tempo 100 this is time for ten ticks, so a timer still running would move the step
        // on.
        h.Clock.Advance(1000);
        EXPECT_EQ(h.State.CurrentStep, 1);
    }
    // RESET while the previous step's keys go dark: the step is not played at all, and the
    // song stays at its start.
    {
        Harness h;
        h.OpenSong(Song({"[1]", "1=60", "[2]", "1=62"}));
        h.Click(TransportLabel::Play);
        h.Ticks(1);
        const size_t mark = h.Mark();
        // Count is a running total, so a pause in a later tick has to be given relative to it.
        h.Pump.At = h.Pump.Count + 1;  // the first pause of the next tick
        h.Pump.Handler = [&] { h.Click(TransportLabel::Stopper); };
        h.Ticks(1);
        EXPECT_EQ(h.Since(mark, "on"), Events{});
        EXPECT_EQ(h.State.CurrentStep, 0);
    }
    // A click that leaves the timer running (the on-screen keyboard) lets the tick go on.
    {
        Harness h;
        h.OpenSong(Song({"[1]", "1=60", "2=62", "3=64"}));
        h.Click(TransportLabel::Play);
        h.Pump.At = 2;
        // Note 60 is already struck at the second pause. The other two become 63 and 65, which
        // shows that the transposition is read for each note and not once per tick.
        h.Pump.Handler = [&] { h.State.Transpose = 1; };
        h.Ticks(1);
        EXPECT_EQ(h.Since(0, "on"), (Events{"on 60 v120", "on 63 v120", "on 65 v120"}));
    }
}

// If the inner tick were played, the step would be 2 and note 64 would be struck. The handler
// cannot call itself again, because the count has passed At by the next pause.
TEST(Sequencer, ATickArrivingDuringATickIsDropped) {
    Harness h;
    h.OpenSong(Song({"[1]", "1=60", "2=62", "[2]", "1=64"}));
    h.Click(TransportLabel::Play);
    h.Pump.At = 1;
    h.Pump.Handler = [&] { h.T().Rythm.OnTick(); };  // a second tick delivered while waiting
    h.Ticks(1);
    EXPECT_EQ(h.State.CurrentStep, 1);
    EXPECT_EQ(h.Since(0, "on"), (Events{"on 60 v120", "on 62 v120"}));
}

}  // namespace
}  // namespace lyrabell::test
