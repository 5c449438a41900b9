// Every song in data/ (new ones are picked up from the folder): played to its end in the
// trace with nothing left behind, and sounded through the built-in synthesizer offline.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/AudioAnalysis.h"
#include "tests/songs/CliRun.h"

namespace lyrabell::testing {
namespace {

// TimGM6mb's piano through our mixer: the quietest shipped song (a slow hymn) averages
// about 0.027; a tenth of that over a whole song is silence with a fault somewhere.
constexpr double kSongRms = 0.01;
// While any note is held, no 2-second stretch may fall below about -50 dBFS.
constexpr double kGapWindowMs = 2000.0;
constexpr double kGapRms = 0.003;
constexpr size_t kMelodyNotesChecked = 8;

struct Script {
    const char* text;
    const char* sequencer;  // the playback timer it runs on
};
const Script kScripts[] = {{"open; play; end", "Rythm"}, {"open; melody; end", "Melody"}};

TEST(ShippedSongs, FolderHoldsSongs) { EXPECT_GE(ShippedSongs().size(), 6); }

TEST(ShippedSongs, PlayAndMelodyRunToTheEndAndLeaveNothingBehind) {
    for (const QString& song : ShippedSongs()) {
        for (const Script& script : kScripts) {
            SCOPED_TRACE(QFileInfo(song).fileName().toStdString() + ": " + script.text);
            const CliRun run = RunCli({"trace", song, "--do", script.text});
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            const std::vector<QJsonObject> events = TraceEvents(run);
            ASSERT_FALSE(events.empty());

            const QJsonObject last = events.back();
            EXPECT_EQ(last["ev"].toString(), "state");
            EXPECT_EQ(last["CurrentStep"].toInt(), 0);
            EXPECT_LT(last["t"].toDouble(), 3600.0 * 1000);  // ended, not cut off at the hour

            QString words;
            std::map<QString, bool> timerEnabled;
            bool sequencerRan = false;
            for (const QJsonObject& e : events) {
                const QString ev = e["ev"].toString();
                if (ev == "words") words = e["text"].toString();
                if (ev == "timer") timerEnabled[e["name"].toString()] = e["enabled"].toBool();
                if (ev == "tick" && e["timer"].toString() == script.sequencer) sequencerRan = true;
            }
            EXPECT_TRUE(sequencerRan);
            EXPECT_EQ(words, "LYRABELL");
            for (const auto& [name, enabled] : timerEnabled)
                EXPECT_FALSE(enabled) << name.toStdString() << " still enabled";

            // PLAY sends no closing note-offs: a song is written to end on a step that
            // sweeps every held note, and one that forgets it leaves notes ringing.
            const NoteWalk notes(events);
            EXPECT_GT(notes.onsets.size(), 10u);
            std::string left;
            for (int n : notes.sounding) left += std::to_string(n) + " ";
            EXPECT_TRUE(notes.sounding.empty()) << "notes still sounding: " << left;
        }
    }
}

TEST(ShippedSongs, PlaySoundsThroughTheSynthesizerWithoutGapsOrClipping) {
    QTemporaryDir dir;
    for (const QString& song : ShippedSongs()) {
        SCOPED_TRACE(QFileInfo(song).fileName().toStdString());
        const CliRun trace = RunCli({"trace", song});
        ASSERT_EQ(trace.status, 0) << trace.err.toStdString();
        const NoteWalk notes(TraceEvents(trace));
        ASSERT_FALSE(notes.held.empty());

        const Rendered r = Render({song, dir.filePath("play.wav")});
        ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
        ASSERT_EQ(r.rate, 48000);
        // The whole song is there, and its release after the last note-off.
        EXPECT_GE(double(r.mono.size()) * 1000.0 / r.rate, notes.held.back().second);

        const size_t from = r.FrameAt(notes.held.front().first);
        const size_t to = r.FrameAt(notes.held.back().second);
        EXPECT_GT(Rms(r.mono.data() + from, to - from), kSongRms);
        float peak = 0.0f;
        for (float s : r.mono) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, 0.99f);
        EXPECT_GE(r.summaryPeak, 0.0) << r.run.out.toStdString();
        EXPECT_LT(r.summaryPeak, 1.0);

        double quietest = 1.0, quietestAt = 0.0;
        for (const auto& [start, end] : notes.held) {
            for (double at = start; at + kGapWindowMs <= end; at += kGapWindowMs / 4) {
                const size_t a = r.FrameAt(at), b = r.FrameAt(at + kGapWindowMs);
                const double level = Rms(r.mono.data() + a, b - a);
                if (level < quietest) quietest = level, quietestAt = at;
            }
        }
        EXPECT_GT(quietest, kGapRms) << "silent stretch from " << quietestAt << " ms";
    }
}

TEST(ShippedSongs, MelodyNotesSoundTheirOwnPitchRightAfterTheirOnset) {
    QTemporaryDir dir;
    for (const QString& song : ShippedSongs()) {
        SCOPED_TRACE(QFileInfo(song).fileName().toStdString());
        const CliRun trace = RunCli({"trace", song, "--do", "open; melody; end"});
        ASSERT_EQ(trace.status, 0) << trace.err.toStdString();
        const NoteWalk notes(TraceEvents(trace));
        ASSERT_GE(notes.onsets.size(), kMelodyNotesChecked + 1);

        const Rendered r = Render({song, dir.filePath("melody.wav"), "--do", "open; melody; end"});
        ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
        for (size_t i = 0; i < kMelodyNotesChecked; ++i) {
            const Onset& onset = notes.onsets[i];
            SCOPED_TRACE("note " + std::to_string(onset.note) + " at " +
                         std::to_string(onset.ms) + " ms");
            // From just after the attack to the next onset, at most 400 ms: long enough that
            // a semitone (12 Hz near G3) lies outside the window's main lobe.
            const double end = std::min(notes.onsets[i + 1].ms, onset.ms + 400.0);
            ASSERT_GE(end - onset.ms, 150.0) << "melody note too short to measure";
            const size_t a = r.FrameAt(onset.ms + 15.0), b = r.FrameAt(end);
            const float* span = r.mono.data() + a;
            const double own = PitchPower(span, b - a, r.rate, onset.note);
            for (int neighbour : {-2, -1, 1, 2})
                EXPECT_GT(own, 4.0 * PitchPower(span, b - a, r.rate, onset.note + neighbour))
                    << "neighbour " << neighbour;
        }
    }
}

}  // namespace
}  // namespace lyrabell::testing
