// lyrabell-cli trace run as a process: its JSON Lines for a small song, and its refusals.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// One finished run of the program. The status stays at -1 until the exit code is read, and events
// holds one object for each non-empty line of out.
struct TraceRun {
    int status = -1;
    QByteArray out, err;
    std::vector<QJsonObject> events;
};

TraceRun Trace(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(LYRABELL_BINARY_DIR "/lyrabell-cli"),
                  QStringList{"trace"} + args);
    // QProcess buffers both streams while it waits, so they can be read in full once the process
    // has ended.
    process.waitForFinished(60000);
    TraceRun run;
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    for (const QByteArray& line : run.out.split('\n')) {
        // The output ends with a line break, so the split leaves an empty last piece that is not
        // an event.
        if (line.isEmpty()) continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        // This must be an EXPECT, because the fatal assertions only work in functions that return
        // void. A line that does not parse is still added, as an empty object.
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        run.events.push_back(doc.object());
    }
    return run;
}

// The file is closed when the function returns, so its text is on disk before the program is
// started. The path is good only as long as the caller keeps the directory object alive.
QString WriteSong(QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("song.ppr");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Two steps of 300 ms each. The value 260 sounds as note 60 (hex 3C) with a hold, 64 as a plain
// note 64 (hex 40). The quotes and the backslash in the title are there to exercise the JSON
// escaping.
const QByteArray kSong =
    "[0]\r\nTitle=Two \"Quoted\"\\Steps\r\nLines=1\r\nLength=2\r\nTempo=300\r\n"
    "[Words]\r\n1=One\r\n[1]\r\n1=260\r\nM=60\r\n[2]\r\n1=64\r\nM=64\r\n";

// Returns the events of one kind without their "ev" field. QJsonObject keeps its keys sorted, so
// the expected strings list them alphabetically ("msg" before "t") in whatever order the program
// wrote them.
std::vector<std::string> Compact(const TraceRun& run, const QString& ev) {
    std::vector<std::string> out;
    for (const QJsonObject& e : run.events) {
        if (e["ev"].toString() != ev) continue;
        QJsonObject rest = e;
        rest.remove("ev");
        out.push_back(QJsonDocument(rest).toJson(QJsonDocument::Compact).toStdString());
    }
    return out;
}

TEST(TraceCommand, DefaultScriptOpensPlaysAndEnds) {
    QTemporaryDir dir;
    // No --do is given, so the program's built-in script runs.
    const TraceRun run = Trace({WriteSong(dir, kSong)});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(Compact(run, "tick"),
              (std::vector<std::string>{R"({"t":300,"timer":"Rythm"})",
                                        R"({"t":600,"timer":"Rythm"})"}));
    EXPECT_EQ(Compact(run, "midi"),
              (std::vector<std::string>{R"({"msg":"90 3C 78","t":300})",
                                        R"({"msg":"90 40 78","t":600})"}));  // 60 holds 3 steps
    // The title's quotes and backslash survive the JSON escaping.
    bool sheetSeen = false;
    for (const QJsonObject& e : run.events)
        if (e["ev"] == "words" && e["text"] == "Two \"Quoted\"\\Steps\r\n\r\nOne\r\n")
            sheetSeen = true;
    EXPECT_TRUE(sheetSeen);
    const QJsonObject last = run.events.back();
    EXPECT_EQ(last["ev"], "state");
    EXPECT_EQ(last["t"].toInt(), 600);
    EXPECT_EQ(last["CurrentStep"].toInt(), 0);
    EXPECT_EQ(last["ChordStep"].toInt(), 2);
    // 120 is the hex 78 that ends both note-on messages above.
    EXPECT_EQ(last["NoteVelocity"].toInt(), 120);
    EXPECT_EQ(Compact(run, "state").size(), 4u);  // after each of three actions, and at the end
}

TEST(TraceCommand, ScriptDrivesTempoTranspositionAndSpeaker) {
    QTemporaryDir dir;
    // The first tick comes at 300 ms. The tempo change then holds the sequencer for 1000 ms, until
    // 1300, and the steps go on at 300 - 15 = 285 ms, which gives 1585 and 1870.
    const TraceRun run = Trace({WriteSong(dir, kSong), "--do",
                           "open; transpose -2; speaker; melody; wait 300; faster; end"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // No Intro: steps 0, 1 and 2; the hold after the first tick, then 285 ms.
    EXPECT_EQ(Compact(run, "tick"),
              (std::vector<std::string>{R"({"t":300,"timer":"PCSpk"})",
                                        R"({"t":1300,"timer":"Change"})",
                                        R"({"t":1585,"timer":"PCSpk"})",
                                        R"({"t":1870,"timer":"PCSpk"})"}));
    std::vector<std::string> beeps;
    for (const QJsonObject& e : run.events)
        if (e["ev"] == "spk" && e["op"] == "beep") beeps.push_back(std::to_string(e["ms"].toInt()));
    EXPECT_EQ(beeps, (std::vector<std::string>{"2000", "2000"}));
    EXPECT_EQ(run.events.back()["TempoAdjust"].toInt(), -15);
    EXPECT_EQ(run.events.back()["Transpose"].toInt(), -2);
}

TEST(TraceCommand, RefusesWithStatusTwoAndNothingOnStandardOutput) {
    QTemporaryDir dir;
    const QString song = WriteSong(dir, kSong);
    // The named text must appear in the error message, so that the user learns which argument was
    // refused.
    struct Case { QStringList args; std::string named; };
    const Case cases[] = {
        {{song, "--do", "open; dance"}, "'dance'"},
        {{song, "--do", "open; wait soon"}, "'soon'"},
        {{song, "--do", "transpose 9"}, "'9'"},
        {{song, "--do", "wait"}, "'wait'"},
        {{dir.filePath("missing.ppr")}, "missing.ppr"},
        {{dir.path()}, dir.path().toStdString()},
        {{song, "--loud"}, "'--loud'"},
        {{}, "SONG"},
    };
    for (const Case& c : cases) {
        const TraceRun run = Trace(c.args);
        EXPECT_EQ(run.status, 2) << c.named;
        // Some scripts start with a valid "open". That nothing is written even then shows that the
        // whole script is checked before its first action runs.
        EXPECT_TRUE(run.out.isEmpty()) << c.named;
        const std::string err = run.err.toStdString();
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
        // The message is exactly one line, with its line break at the end.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

}  // namespace
