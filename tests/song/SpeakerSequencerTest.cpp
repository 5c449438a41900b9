// The speaker sequencers (PCSpk, SpkRythm), their durations and the switch of output.
#include <gtest/gtest.h>

#include "song/SpeakerSequencer.h"
#include "tests/song/SongHarness.h"

namespace lyrabell::test {
namespace {

// A beep of a note's table frequency.
std::string Beep(int16_t note, int ms) {
    // RecSpeaker prints the frequency as a whole number, so this text matches only while the
    // table's value prints as one too.
    return "beep " + std::to_string(NoteToFrequency(note)) + " " + std::to_string(ms);
}

// The tempo comes first because each expected duration depends on it. Intro=0 lets TUNE begin at
// step 1.
std::vector<std::string> Song(int tempo, const std::vector<std::string>& steps,
                              int length = 20) {
    std::vector<std::string> lines = {"[0]", "Title=T", "Lines=0", "Intro=0",
                                      "Tempo=" + std::to_string(tempo),
                                      "Length=" + std::to_string(length)};
    lines.insert(lines.end(), steps.begin(), steps.end());
    return lines;
}

// The note digits count as a fraction of a step: 260 / 100 + 1 = 3.6 intervals, and 3.6 x 300 =
// 1080 ms. The longest case would be 100.6 x 500 = 50300 ms.
TEST(SpeakerDuration, ValueOverHundredTimesInterval) {
    struct Case { int16_t value; int32_t interval; int16_t ms; };
    const Case cases[] = {
        {260, 300, 1080},    // 3.6 intervals, not three whole steps
        {1260, 500, 6800},   // 13.6 x 500
        {258, 300, 1074},    // transposed -2: 3.58 intervals
        {364, 300, 1392},
        {150, 1, 2},         // 2.5 rounds to even
        {9960, 500, 32767},  // 50300 ms does not fit 16 bits: held at 32767
        {60, 0, 0},          // a timer that never had an interval
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeakerDuration(c.value, c.interval), c.ms) << c.value << " @" << c.interval;
}

// Step 1 has three entries and only the last, 264, is heard: 3.64 x 500 = 1820 ms. Step 2 has no
// key 1, so its entry 3 is not played and lights no key, which leaves three beeps for four ticks.
TEST(SpkRythm, PlaysTheLastNumberedNoteOfEachStep) {
    Harness h;
    h.State.UsePcSpeaker = kTrue;
    h.OpenSong(Song(500, {"[1]", "1=48", "2=55", "3=264", "[2]", "3=70", "[3]", "1=1260",
                          "[4]", "1=9960"}));
    h.Click(TransportLabel::Play);
    EXPECT_TRUE(h.T().SpkRythm.Enabled());
    EXPECT_FALSE(h.T().Rythm.Enabled());
    h.Ticks(4);
    EXPECT_EQ(h.Since(0, "beep"),
              (Events{Beep(64, 1820), Beep(60, 6800), Beep(60, 32767)}));
    EXPECT_EQ(h.Since(0, "light"), (Events{"light 64", "light 60", "light 60"}));
    EXPECT_TRUE(h.Since(0, "on ").empty());  // nothing through MIDI
}

// The duration is taken from the shifted value, 258. The unshifted 260 would give 1080 ms.
TEST(SpkRythm, TransposedValueKeepsItsNoteInTheDuration) {
    Harness h;
    h.State.UsePcSpeaker = kTrue;
    h.OpenSong(Song(300, {"[1]", "1=260"}));
    h.State.Transpose = -2;
    h.Click(TransportLabel::Play);
    h.Ticks(1);
    EXPECT_EQ(h.Since(0, "beep"), Events{Beep(58, 1074)});  // note 58, 3.58 x 300
}

// Tick i plays step i + 1, so ticks[2] is step 3. Every beep asks for 2000 ms however near the
// next note is: 64 is followed one step of 300 ms later by M=0, which silences it.
TEST(PCSpk, MelodyNoteLastsAtMost2000MsAndTheNextOneStopsIt) {
    Harness h;
    h.State.UsePcSpeaker = kTrue;
    h.OpenSong(Song(300, {"[3]", "M=60", "[12]", "M=64", "[13]", "M=0", "[14]", "M=10"}, 14));
    h.Click(TransportLabel::Tune);
    EXPECT_TRUE(h.T().PCSpk.Enabled());
    std::vector<Events> ticks;
    for (int i = 0; i < 14; ++i) {
        const size_t mark = h.Mark();
        h.Ticks(1);
        // Beeps are collected before the speaker's on and off events, so the list shows what
        // happened in a tick but not in which order.
        Events spk = h.Since(mark, "beep");
        for (auto& e : h.Since(mark, "spk")) spk.push_back(e);
        ticks.push_back(spk);
    }
    EXPECT_EQ(ticks[2], (Events{Beep(60, 2000), "spk off"}));  // Off: the step has an M
    for (int i = 3; i < 11; ++i) EXPECT_TRUE(ticks[static_cast<size_t>(i)].empty()) << i;
    EXPECT_EQ(ticks[11], (Events{Beep(64, 2000), "spk off"}));
    EXPECT_EQ(ticks[12], Events{"spk off"});  // M=0 only silences
    // Note 10 has no frequency; the end of the song silences the speaker.
    EXPECT_EQ(ticks[13], (Events{"spk off", "spk off"}));
    EXPECT_FALSE(h.T().PCSpk.Enabled());
    EXPECT_EQ(h.Words.Text(), "LYRABELL");
}

// Length=1 would end a driven sequencer after one tick. Here five ticks pass, the step stays at 0
// and the timer keeps running until PAUSE stops it.
TEST(SpeakerSequencers, DoNothingWhereTheSpeakerIsNotDriven) {
    Harness h;
    h.Platform = 2;
    h.State.UsePcSpeaker = kTrue;
    h.OpenSong(Song(100, {"[1]", "1=60", "M=60"}, 1));
    h.Click(TransportLabel::Play);
    const size_t mark = h.Mark();
    h.Ticks(5);
    EXPECT_EQ(h.State.CurrentStep, 0);
    EXPECT_TRUE(h.T().SpkRythm.Enabled());  // never ends by itself
    EXPECT_TRUE(h.Since(mark, "beep").empty());
    h.Click(TransportLabel::Pause);
    EXPECT_TRUE(h.Since(mark, "spk").empty());  // PAUSE silences only where it is driven
    EXPECT_FALSE(h.T().SpkRythm.Enabled());
}

// Both outputs share the step counter: two ticks through MIDI, then the speaker goes on with step
// 3 and MIDI again with step 4. No step is repeated or left out.
TEST(OutputSwitch, MovesTheRunningSequencerToItsTwinAndCarriesTheStep) {
    Harness h;
    h.OpenSong(Song(100, {"[1]", "1=60", "[2]", "1=62", "[3]", "1=64", "[4]", "1=65"}));
    h.Click(TransportLabel::Play);
    h.Ticks(2);
    size_t mark = h.Mark();
    h.Player->Output().UseInternalSpeaker();
    EXPECT_FALSE(h.T().Rythm.Enabled());
    EXPECT_TRUE(h.T().SpkRythm.Enabled());
    EXPECT_EQ(h.State.UsePcSpeaker, kTrue);
    // One note-off for each note from 1 to 99, so no chord goes on sounding once the speaker has
    // taken over.
    EXPECT_EQ(h.Since(mark, "off").size(), 99u);  // AllNotesOff
    h.Ticks(1);
    EXPECT_EQ(h.State.CurrentStep, 3);
    EXPECT_EQ(h.Since(mark, "beep"), Events{Beep(64, 164)});  // 1.64 x 100

    // A new mark keeps the first switch's events out of the checks on the way back.
    mark = h.Mark();
    h.Player->Output().UseExternalSpeakers();
    EXPECT_TRUE(h.T().Rythm.Enabled());
    EXPECT_FALSE(h.T().SpkRythm.Enabled());
    EXPECT_EQ(h.State.UsePcSpeaker, kFalse);
    EXPECT_EQ(h.Since(mark, "spk"), Events{"spk off"});
    h.Ticks(1);
    EXPECT_EQ(h.Since(mark, "on"), Events{"on 65 v120"});

    // Melody <-> PCSpk
    Harness m;
    // No tick is played here: the switch alone has to stop one melody timer and start the other,
    // in both directions.
    m.OpenSong(Song(100, {"[1]", "M=60"}));
    m.Click(TransportLabel::Tune);
    m.Player->Output().UseInternalSpeaker();
    EXPECT_TRUE(m.T().PCSpk.Enabled());
    EXPECT_FALSE(m.T().Melody.Enabled());
    m.Player->Output().UseExternalSpeakers();
    EXPECT_TRUE(m.T().Melody.Enabled());
    EXPECT_FALSE(m.T().PCSpk.Enabled());
}

}  // namespace
}  // namespace lyrabell::test
