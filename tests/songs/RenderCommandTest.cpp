// lyrabell-cli render on a small song: onsets on the frame of the trace's time, the speaker
// tone, the tail, the summary line, and its refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/AudioAnalysis.h"
#include "platform/AudioMixer.h"
#include "tests/songs/CliRun.h"

namespace lyrabell::testing {
namespace {

// Steps of 300 ms: C4 struck at step 1 (three steps long), E4 at step 2, both swept at 3.
const QByteArray kSong =
    "[0]\r\nTitle=Two Steps\r\nLines=1\r\nLength=3\r\nTempo=300\r\n"
    "[Words]\r\n1=One\r\n[1]\r\n1=160\r\nM=60\r\n[2]\r\n1=64\r\nM=64\r\n[3]\r\n1=0\r\n";

QString WriteSong(QTemporaryDir& dir) {
    const QString path = dir.filePath("small.ppr");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kSong);
    return path;
}

// First frame at or after from whose level passes threshold (mono.size() when none).
size_t FirstAbove(const std::vector<float>& mono, size_t from, float threshold) {
    for (size_t i = from; i < mono.size(); ++i)
        if (std::fabs(mono[i]) > threshold) return i;
    return mono.size();
}

double FirstOnsetMs(const CliRun& trace) {
    const NoteWalk notes(TraceEvents(trace));
    EXPECT_FALSE(notes.onsets.empty());
    return notes.onsets.empty() ? 0.0 : notes.onsets.front().ms;
}

TEST(RenderCommand, SynthesizerOnsetFallsOnTheTicksFrameAndTheTailDiesAway) {
    QTemporaryDir dir;
    const QString song = WriteSong(dir);
    const double onsetMs = FirstOnsetMs(RunCli({"trace", song}));
    ASSERT_EQ(onsetMs, 300.0);
    const Rendered r = Render({song, dir.filePath("out.wav")});
    ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
    EXPECT_TRUE(r.run.err.isEmpty());

    // The synthesizer applies events on its 64-frame blocks, nearest boundary.
    const size_t onset = r.FrameAt(onsetMs);
    const size_t first = FirstAbove(r.mono, 0, 1e-4f);
    EXPECT_GE(first + kSynthBlockFrames / 2, onset);
    EXPECT_LE(first, onset + 2 * kSynthBlockFrames);
    const size_t tenMs = size_t(kSampleRate / 100);
    EXPECT_GT(Rms(r.mono.data() + onset, tenMs * 5), 0.01);
    EXPECT_NEAR(StrongestFrequency(r.mono.data() + onset + tenMs, 20 * tenMs, r.rate, 200, 300),
                NoteHz(60), 1.5);

    // Rendered on past the last note-off (900 ms) until the release has died away.
    const double seconds = double(r.mono.size()) / r.rate;
    EXPECT_GT(seconds, 1.0);
    EXPECT_LT(seconds, 0.9 + 10.0);
    const size_t tail = 5 * tenMs;
    float tailPeak = 0.0f;
    for (size_t i = r.mono.size() - tail; i < r.mono.size(); ++i)
        tailPeak = std::max(tailPeak, std::fabs(r.mono[i]));
    EXPECT_LT(tailPeak, 2e-4f);

    // The summary line tells the file's length and level.
    const QList<QByteArray> fields = r.run.out.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 3) << r.run.out.toStdString();
    EXPECT_TRUE(fields[0].startsWith("seconds="));
    EXPECT_NEAR(fields[0].mid(8).toDouble(), seconds, 0.001);
    float filePeak = 0.0f;
    for (float s : r.mono) filePeak = std::max(filePeak, std::fabs(s));
    EXPECT_NEAR(r.summaryPeak, filePeak, 0.05);
    EXPECT_TRUE(fields[2].startsWith("rms="));
    EXPECT_GT(fields[2].mid(4).toDouble(), 0.001);
}

TEST(RenderCommand, SpeakerToneStartsOnItsExactFrameAtTheNotesPitch) {
    QTemporaryDir dir;
    const QString song = WriteSong(dir);
    const CliRun trace = RunCli({"trace", song, "--do", "speaker; open; melody; end"});
    ASSERT_EQ(trace.status, 0);
    double beepMs = -1.0;
    int beepHz = 0;
    for (const QJsonObject& e : TraceEvents(trace))
        if (beepMs < 0 && e["ev"] == "spk" && e["op"] == "beep")
            beepMs = e["t"].toDouble(), beepHz = e["hz"].toInt();
    ASSERT_GT(beepMs, 0.0);

    const QString flagged = dir.filePath("flag.wav"), scripted = dir.filePath("script.wav");
    const Rendered r = Render({song, flagged, "--speaker", "--do", "open; melody; end"});
    ASSERT_EQ(r.run.status, 0) << r.run.err.toStdString();
    // The square wave is written sample by sample: no block rounding.
    EXPECT_EQ(FirstAbove(r.mono, 0, kToneAmplitude / 2), r.FrameAt(beepMs));
    const size_t from = r.FrameAt(beepMs + 10), count = size_t(r.rate / 5);
    EXPECT_NEAR(StrongestFrequency(r.mono.data() + from, count, r.rate, 200, 400), beepHz, 1.0);

    // --speaker is a leading "speaker" action, nothing else.
    ASSERT_EQ(Render({song, scripted, "--do", "speaker; open; melody; end"}).run.status, 0);
    QFile a(flagged), b(scripted);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());
}

TEST(RenderCommand, RefusesWithStatusTwoOneLineAndNoFile) {
    QTemporaryDir dir;
    const QString song = WriteSong(dir);
    const QString out = dir.filePath("out.wav");
    struct Case {
        QStringList args;
        std::string named;
        QString soundFont = kSongSoundFont;
    };
    const Case cases[] = {
        {{song}, "OUT.wav"},
        {{}, "SONG"},
        {{song, out, "--do", "open; dance"}, "'dance'"},
        {{song, out, "--do", "wait soon"}, "'soon'"},
        {{song, out, "--loud"}, "'--loud'"},
        {{song, out, "--do"}, "'--do'"},
        {{song, out, "extra"}, "'extra'"},
        {{dir.filePath("missing.ppr"), out}, "missing.ppr"},
        {{song, dir.filePath("no/such/folder/out.wav")}, "out.wav"},
        {{song, song}, "small.ppr"},
        {{song, out}, "nothing.sf2", dir.filePath("nothing.sf2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = RunCli(QStringList{"render"} + c.args, c.soundFont);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        const std::string err = run.err.toStdString();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        EXPECT_FALSE(QFile::exists(out));
    }
    QFile kept(song);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), kSong);  // not written over by "render SONG SONG"
}

}  // namespace
}  // namespace lyrabell::testing
