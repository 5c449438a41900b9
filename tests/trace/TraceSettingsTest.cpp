// lyrabell-cli trace with the settings window: its load as the start-up, its actions and
// options, and the events they write. Run as a process on a small song.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// One finished run of the program as text. lines and stamped run in parallel, index for index. The
// tests compare whole lines, so the order of the fields in an event counts here.
struct TraceRun {
    int status = -1;
    std::string err;
    Lines lines;  // as written, without the "t" field
    Lines stamped;  // as written

    // The lines of these kinds of event, in order.
    Lines Only(const std::set<std::string>& kinds) const {
        // The outer loop runs over the trace, so the result keeps the order of the events,
        // whatever the order of the set. The closing quote is part of the prefix, so a kind
        // matches only as a whole word, and a line can't be added twice.
        Lines out;
        for (const std::string& line : lines)
            for (const std::string& kind : kinds)
                if (line.rfind("{\"ev\":\"" + kind + "\"", 0) == 0) out.push_back(line);
        return out;
    }
    // Needs at least one line, as back() on an empty vector is undefined. Check the status of the
    // run first.
    const std::string& Last() const { return lines.back(); }
    // The value of a field of the last state event, as written.
    std::string FinalState(const std::string& field) const {
        // Searching from the end finds the state written last, which is the one after the whole
        // script.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (it->rfind("{\"ev\":\"state\"", 0) != 0) continue;
            const std::string key = "\"" + field + "\":";
            const size_t at = it->find(key);
            if (at == std::string::npos) return "";
            // The value runs from behind the colon to the next comma or closing brace: for the
            // field TempoAdjust, "TempoAdjust":15, gives 15. This suits the numbers in a state
            // event; a text with a comma in it would be cut short.
            const size_t from = at + key.size();
            return it->substr(from, it->find_first_of(",}", from) - from);
        }
        // A run that wrote no state gives an empty string, the same answer as for an unknown
        // field.
        return "";
    }
};

// Every test gets its own directory with its own copy of the song, and both go away with the
// fixture. The tests start the program through Trace, which can run several times in one test;
// each run is a new process with the default settings.
class TraceSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs the
        // program without its song.
        ASSERT_TRUE(m_dir.isValid());
        m_song = m_dir.filePath("song.ppr");
        QFile file(m_song);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[0]\r\nTitle=Two\r\nLines=1\r\nLength=2\r\nTempo=300\r\n[Words]\r\n1=One\r\n"
                   "[1]\r\n1=260\r\nM=60\r\n[2]\r\n1=64\r\nM=64\r\n");
    }

    // The trace of the song with these options and this script (platform 1 unless the
    // options name another, so the machine's setting does not matter).
    TraceRun Trace(const std::string& script, const QStringList& options = {}) {
        // The caller's options are put behind "--platform 1", so that a second --platform among
        // them takes the place of the first. An empty script is still handed over with --do and
        // gives the start-up alone.
        QProcess process;
        process.start(QStringLiteral(LYRABELL_BINARY_DIR "/lyrabell-cli"),
                      QStringList{"trace", m_song, "--do", QString::fromStdString(script), "--platform", "1"} + options);
        process.waitForFinished(60000);
        TraceRun run;
        run.status = process.exitCode();
        run.err = process.readAllStandardError().toStdString();
        // The time is the first field of every event. Replacing it with the brace alone turns
        // {"t":300,"ev":"tick",...} into {"ev":"tick",...}, the form that Only and FinalState look
        // for at the start of a line.
        static const QRegularExpression stamp(QStringLiteral("^\\{\"t\":\\d+,"));
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (line.isEmpty()) continue;
            run.stamped.push_back(line.toStdString());
            run.lines.push_back(QString::fromUtf8(line).replace(stamp, "{").toStdString());
        }
        return run;
    }

    QTemporaryDir m_dir;
    QString m_song;
};

// The text stops after "click NO to " because its end depends on the platform. The cases below
// append the rest, so the trailing space must stay.
const std::string kFailureText =
    "Couldn't open MIDI, Return Code 4, the devices may be in use, not working, or not present. "
    "Click YES to view Control Panel, Multimedia, MIDI settings, click NO to ";

std::string NoteOffs() {  // the 99 note-offs of switching to the speaker, one string
    std::string out;
    // One event takes 30 characters and the terminating zero, which fits into 40. The notes are
    // written as two hex digits, from 01 to 63.
    char buf[40];
    for (int note = 1; note <= 99; ++note) {
        std::snprintf(buf, sizeof buf, "{\"ev\":\"midi\",\"msg\":\"80 %02X 00\"}", note);
        out += buf;
    }
    return out;
}

// Joins the lines with nothing between them, so a sequence of events can be compared with raw
// strings that simply follow one another.
std::string Joined(const Lines& lines) {
    std::string out;
    for (const std::string& line : lines) out += line;
    return out;
}

TEST_F(TraceSettings, StartUpRunsTheSettingsLoadInOrder) {
    const TraceRun run = Trace("");
    ASSERT_EQ(run.status, 0) << run.err;
    const Lines expected = {
        R"j({"ev":"menu","name":"device(0)","caption":"MIDI Mapper"})j",
        R"j({"ev":"check","item":"device(0)","checked":true})j",
        R"j({"ev":"close","rc":5})j",  // nothing open yet: the invalid-handle code
        R"j({"ev":"open","device":-1,"rc":0})j",
        R"j({"ev":"check","item":"All","checked":true})j",
        R"j({"ev":"spk","op":"off"})j",
        R"j({"ev":"check","item":"chan(0)","checked":true})j",
        R"j({"ev":"list","selected":0})j",
        R"j({"ev":"midi","msg":"C0 00"})j",
        R"j({"ev":"words","text":"LYRABELL"})j",
    };
    // The range below would reach past the end of a shorter trace, so this check has to be a fatal
    // one.
    ASSERT_GE(run.lines.size(), expected.size());
    // Only the beginning is compared, since the state event comes after the start-up's own events.
    EXPECT_EQ(Lines(run.lines.begin(), run.lines.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(run.stamped.front().rfind("{\"t\":0,", 0), 0u);
    // The whole line is compared, so a new, renamed or moved field in the state event has to be
    // entered here too. The device is -1, the number under which the MIDI Mapper was opened above.
    EXPECT_EQ(run.Last(),
              R"j({"ev":"state","CurrentStep":0,"ChordStep":0,"Transpose":0,"NoteVelocity":120,)j"
              R"j("TempoAdjust":0,"UsePcSpeaker":0,"TestKeyBase":60,"MidiDeviceId":-1,"ResetKind":0})j");
}

TEST_F(TraceSettings, PortsAreListedAndTheSpeakerEntryHiddenOffTheSpeakerFamily) {
    // A menu entry is numbered one higher than the port it opens: entry 0 is the mapper, device
    // -1, and entry 2 opens device 1. With two ports, entry 3 stays hidden, so the second action
    // adds no event.
    const TraceRun run = Trace("device 2; device 3", {"--ports", "Port A,Port B", "--platform", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Only({"menu", "check", "open", "close", "box"}),
              (Lines{R"j({"ev":"menu","name":"device(0)","caption":"MIDI Mapper"})j",
                     R"j({"ev":"menu","name":"device(1)","caption":"Port A"})j",
                     R"j({"ev":"menu","name":"device(1)","visible":true})j",
                     R"j({"ev":"menu","name":"device(1)","enabled":true})j",
                     R"j({"ev":"menu","name":"device(2)","caption":"Port B"})j",
                     R"j({"ev":"menu","name":"device(2)","visible":true})j",
                     R"j({"ev":"menu","name":"device(2)","enabled":true})j",
                     R"j({"ev":"menu","name":"Internal","visible":false})j",
                     R"j({"ev":"check","item":"device(0)","checked":true})j",
                     R"j({"ev":"close","rc":5})j",
                     R"j({"ev":"open","device":-1,"rc":0})j",
                     // No speaker family: External Speakers does nothing, no mark on All.
                     R"j({"ev":"check","item":"chan(0)","checked":true})j",
                     // device 2: the second port; device 3 stands for no port and is hidden.
                     R"j({"ev":"check","item":"device(0)","checked":false})j",
                     R"j({"ev":"check","item":"device(2)","checked":true})j",
                     R"j({"ev":"close","rc":0})j",
                     R"j({"ev":"open","device":1,"rc":0})j"}));
    EXPECT_EQ(run.FinalState("MidiDeviceId"), "1");
    // The new device gets the selected instrument; the bars are at their defaults already.
    EXPECT_EQ(run.Only({"midi"}), (Lines{R"j({"ev":"midi","msg":"C0 00"})j", R"j({"ev":"midi","msg":"C0 00"})j"}));
    // Off the speaker family "speaker" finds no entry to click.
    const TraceRun speaker = Trace("speaker", {"--platform", "3"});
    // Both checks are needed: the flag stays 0, and the list gets no "enabled":false, which a
    // switch to the speaker would write.
    EXPECT_EQ(speaker.FinalState("UsePcSpeaker"), "0");
    EXPECT_TRUE(speaker.Only({"list"}) == Lines{R"j({"ev":"list","selected":0})j"});
}

// The platform decides the end of the box text and what the answer "no" does: platform 1 goes on
// with the speaker, platform 2 ends. The answer "yes" opens the control panel and ends the program
// on both.
TEST_F(TraceSettings, OpenFailureBoxOnBothPlatformsAndBothAnswers) {
    struct Case {
        const char* platform;
        const char* answer;
        std::string suffix;
        Lines after;  // the events that follow the box, of the kinds below
        bool goesOn;
    };
    const std::string speakerSuffix = "continue, using internal PC speaker for melody only.";
    // The close comes after the control panel has been started. No device was ever opened, so it
    // reports 5, the invalid-handle code.
    const Lines endsAfterControlPanel = {
        R"j({"ev":"run","argv":["rundll32.exe","shell32.dll,Control_RunDLL","mmsys.cpl,,2"]})j",
        R"j({"ev":"close","rc":5})j", R"j({"ev":"exit"})j"};
    const Case cases[] = {
        {"1", "no", speakerSuffix,
         {R"j({"ev":"check","item":"Internal","checked":true})j", R"j({"ev":"list","enabled":false})j",
          R"j({"ev":"menu","name":"midi_devices","visible":false})j",
          R"j({"ev":"menu","name":"SysExOption","visible":false})j",
          R"j({"ev":"check","item":"chan(0)","checked":true})j"},
         true},
        {"1", "yes", speakerSuffix, endsAfterControlPanel, false},
        {"2", "no", "end program.", {R"j({"ev":"exit"})j"}, false},
        {"2", "yes", "end program.", endsAfterControlPanel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("platform ") + c.platform + ", answer " + c.answer);
        // The script goes on after the box on purpose: in the cases that end the program, none of
        // its actions may leave a trace.
        const TraceRun run = Trace("open; play; wait 300",
                              {"--fail-open", "4", "--platform", c.platform, "--answer", c.answer});
        // Ending the program from the box is a regular end, so the status is 0 here too.
        ASSERT_EQ(run.status, 0) << run.err;
        const Lines seen = run.Only({"box", "run", "close", "exit", "check", "list", "menu"});
        const std::string box = std::string(R"j({"ev":"box","text":")j") + kFailureText + c.suffix +
                                R"j(","caption":"Lyrabell","answer":")j" + c.answer + "\"}";
        auto at = std::find(seen.begin(), seen.end(), box);
        // Without the box there is no position to compare from, and at + 1 would lie behind the
        // end, so the test stops with the events it has seen.
        ASSERT_NE(at, seen.end()) << Joined(seen);
        EXPECT_EQ(Lines(at + 1, std::min(seen.end(), at + 1 + static_cast<long>(c.after.size()))), c.after);
        if (c.goesOn) {
            // The song plays on the speaker's full sequencer; the state says so.
            EXPECT_NE(Joined(run.lines).find(R"j({"ev":"spk","op":"beep","hz":262,"ms":1080})j"), std::string::npos);
            // The flag is written as -1 for on and 0 for off.
            EXPECT_EQ(run.FinalState("UsePcSpeaker"), "-1");
            // No way back to MIDI in this run: External Speakers answers with a box.
            const TraceRun back = Trace("external; device 0", {"--fail-open", "4"});
            EXPECT_EQ(back.Only({"box"}).back(),
                      R"j({"ev":"box","text":"MIDI test failed, only the internal PC speaker is available if it exists.",)j"
                      R"j("caption":"Speaker Error","answer":"ok"})j");
            // The one opening is the failed attempt at the start; neither action may try again.
            EXPECT_EQ(back.Only({"open"}).size(), 1u);  // the Devices menu is hidden
        } else {
            // The program ended at once: nothing after it, not even a state.
            EXPECT_EQ(run.Last(), R"j({"ev":"exit"})j");
            EXPECT_TRUE(run.Only({"state", "words"}).empty());
        }
    }
}

// Each direction is checked as one exact sequence: the check marks, then the sequencer timers if
// one is running, then the list and the menus. The 99 note-offs close the switch to the speaker,
// and on the way back the speaker is turned off before the list and menus return.
TEST_F(TraceSettings, SwitchingOutputsGoesThroughTheSettingsHandlers) {
    const std::string toSpeaker = R"j({"ev":"check","item":"All","checked":false})j"
                                  R"j({"ev":"check","item":"Internal","checked":true})j";
    const std::string speakerMenus = R"j({"ev":"list","enabled":false})j"
                                     R"j({"ev":"menu","name":"midi_devices","visible":false})j"
                                     R"j({"ev":"menu","name":"SysExOption","visible":false})j";
    const std::string toMidi = R"j({"ev":"check","item":"All","checked":true})j"
                               R"j({"ev":"check","item":"Internal","checked":false})j";
    const std::string midiMenus = R"j({"ev":"spk","op":"off"})j"
                                  R"j({"ev":"list","enabled":true})j"
                                  R"j({"ev":"menu","name":"midi_devices","visible":true})j"
                                  R"j({"ev":"menu","name":"SysExOption","visible":true})j";
    // The old timer is stopped before its counterpart starts, so both outputs never step at once.
    // Both lines give the song's 300 ms, as the tempo is unchanged.
    auto swap = [](const char* from, const char* to) {
        return std::string(R"j({"ev":"timer","name":")j") + from + R"j(","enabled":false,"interval":300})j" +
               R"j({"ev":"timer","name":")j" + to + R"j(","enabled":true,"interval":300})j";
    };
    struct Case {
        const char* script;
        std::string speakerStep, externalStep;
    };
    // The rhythm and the melody sequencer each have their own pair of timers. In the last case
    // nothing is playing, so no timer may be started by the switch.
    const Case cases[] = {
        {"open; play; wait 300; speaker; external", toSpeaker + swap("Rythm", "SpkRythm") + speakerMenus + NoteOffs(),
         toMidi + swap("SpkRythm", "Rythm") + midiMenus},
        {"open; melody; wait 300; speaker; external", toSpeaker + swap("Melody", "PCSpk") + speakerMenus + NoteOffs(),
         toMidi + swap("PCSpk", "Melody") + midiMenus},
        {"open; wait 300; speaker; external", toSpeaker + speakerMenus + NoteOffs(), toMidi + midiMenus},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TraceRun run = Trace(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        // The events of each action lie between the states written after the actions.
        std::vector<Lines> perAction(1);
        for (const std::string& line : run.lines) {
            // A state closes the group of the action before it, and the start-up's events fall
            // into the group of the first action. As the trace ends with a state, the last group
            // stays empty.
            if (line.rfind("{\"ev\":\"state\"", 0) == 0)
                perAction.emplace_back();
            else
                perAction.back().push_back(line);
        }
        ASSERT_GE(perAction.size(), 5u);
        // The first script has five actions and so six states, which makes seven groups. 7 - 4 = 3
        // is the group of "speaker", the fourth action, and the next one is that of "external".
        // Counting from the end serves the shorter script as well. The check above keeps the
        // unsigned subtraction from wrapping.
        const size_t speakerAt = perAction.size() - 4;  // ... speaker, external, final state
        EXPECT_EQ(Joined(perAction[speakerAt]), c.speakerStep);
        EXPECT_EQ(Joined(perAction[speakerAt + 1]), c.externalStep);
    }
}

// The switch comes while the tempo change still holds the sequencer, when only the Change timer is
// due. The wait of 1300 ms covers the hold of 1000 ms and one step of 285 ms, so exactly one tick
// follows, and it must come from the speaker's timer and not from the one that was held.
TEST_F(TraceSettings, SequencerHeldByATempoChangeComesBackOnTheNewOutput) {
    const TraceRun run = Trace("open; play; wait 300; faster; speaker; wait 1300");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Only({"tick"}), (Lines{R"j({"ev":"tick","timer":"Rythm"})j", R"j({"ev":"tick","timer":"Change"})j",
                                         R"j({"ev":"tick","timer":"SpkRythm"})j"}));
}

TEST_F(TraceSettings, TempoMenuMovesItsOwnCheckMarksOnce) {
    const TraceRun run = Trace("faster; slower; slower");
    ASSERT_EQ(run.status, 0) << run.err;
    const Lines marks = run.Only({"check"});
    // The three actions write only three marks between them: Faster on, Faster off, Slower on. A
    // mark set again without a change would raise the count.
    EXPECT_EQ(marks.size(), 6u);  // device(0), All, chan(0) at start-up; Faster; Faster, Slower
    EXPECT_EQ(Lines(marks.end() - 2, marks.end()),
              (Lines{R"j({"ev":"check","item":"Faster","checked":false})j",
                     R"j({"ev":"check","item":"Slower","checked":true})j"}));
    EXPECT_NE(Joined(run.lines).find(R"j({"ev":"check","item":"Faster","checked":true})j"), std::string::npos);
    EXPECT_EQ(run.FinalState("TempoAdjust"), "15");
}

TEST_F(TraceSettings, ResetsAreSentByteForByteAfterTheDeviceReset) {
    const std::string gm = R"j({"ev":"sysex","msg":"F0 7E 7F 09 01 F7"})j";
    const std::string gs = R"j({"ev":"sysex","msg":"F0 41 10 42 12 40 00 7F 00 41 F7"})j";
    const std::string xg = R"j({"ev":"sysex","msg":"F0 43 10 4C 00 00 7E 00 F7"})j";
    const std::string reset = R"j({"ev":"reset","rc":0})j";
    const std::string program0 = R"j({"ev":"midi","msg":"C0 00"})j";
    // The order between different kinds matters here, such as the mark before the reset and the
    // message after it, so they are filtered together. Menu and speaker events are left out, which
    // is why the switch to the speaker in the last case shows only its marks, the list and the
    // note-offs.
    const std::set<std::string> kinds = {"check", "reset", "sysex", "midi", "bar", "list", "focus", "box"};
    struct Case {
        const char* script;
        std::string events;  // after the start-up
    };
    // List and bar events appear only where a value really changes. A reset from the defaults thus
    // sends C0 00 twice without a list event, while after "instrument 40" the list event stands
    // between C0 28 and C0 00. The vol bar has an event but no message, as it only sets the
    // velocity.
    const Case cases[] = {
        // Bars at their defaults send nothing: only the reset and the program changes.
        {"reset-entry 0", R"j({"ev":"check","item":"RstSysEx(0)","checked":true})j" + reset + gm + program0 + program0},
        {"reset-entry 0; reset-entry 1",
         R"j({"ev":"check","item":"RstSysEx(0)","checked":true})j" + reset + gm + program0 + program0 +
             R"j({"ev":"check","item":"RstSysEx(0)","checked":false})j"
             R"j({"ev":"check","item":"RstSysEx(1)","checked":true})j" + reset + gs + program0 + program0},
        // The same entry twice keeps the mark and sends again.
        {"reset-entry 2; reset-entry 2",
         R"j({"ev":"check","item":"RstSysEx(2)","checked":true})j" + reset + xg + program0 + program0 +
             R"j({"ev":"check","item":"RstSysEx(2)","checked":false})j"
             R"j({"ev":"check","item":"RstSysEx(2)","checked":true})j" + reset + xg + program0 + program0},
        // Moved controls come back: the instrument selected, then program 0, then each bar.
        {"instrument 40; bar Reverb 100; bar vol 90; reset-entry 1",
         R"j({"ev":"list","selected":40})j" R"j({"ev":"midi","msg":"C0 28"})j"
         R"j({"ev":"bar","name":"Reverb","value":100})j" R"j({"ev":"midi","msg":"B0 5B 64"})j"
         R"j({"ev":"bar","name":"vol","value":90})j"
         R"j({"ev":"check","item":"RstSysEx(1)","checked":true})j" + reset + gs +
             R"j({"ev":"midi","msg":"C0 28"})j" R"j({"ev":"list","selected":0})j" + program0 +
             R"j({"ev":"bar","name":"Reverb","value":0})j" R"j({"ev":"midi","msg":"B0 5B 00"})j"
             R"j({"ev":"bar","name":"vol","value":127})j"},
        // The button: always General MIDI, program 0 once more, the focus to Close.
        {"reset-entry 2; reset-button",
         R"j({"ev":"check","item":"RstSysEx(2)","checked":true})j" + reset + xg + program0 + program0 +
             R"j({"ev":"check","item":"RstSysEx(2)","checked":false})j"
             R"j({"ev":"check","item":"RstSysEx(0)","checked":true})j" + reset + gm + program0 + program0 + program0 +
             R"j({"ev":"focus","control":"Close"})j"},
        // The speaker hides the Reset MIDI menu, not the button.
        {"speaker; reset-entry 1; reset-button",
         R"j({"ev":"check","item":"All","checked":false})j" R"j({"ev":"check","item":"Internal","checked":true})j"
         R"j({"ev":"list","enabled":false})j" + NoteOffs() +
             R"j({"ev":"check","item":"RstSysEx(0)","checked":true})j" + reset + gm + program0 + program0 + program0 +
             R"j({"ev":"focus","control":"Close"})j"},
    };
    // The start-up writes events of these kinds too. They are counted once in a run without
    // actions, and each case then skips that many, so the expected texts need not repeat them.
    const TraceRun startUp = Trace("");
    const size_t startUpCount = startUp.Only(kinds).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TraceRun run = Trace(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        const Lines seen = run.Only(kinds);
        // The iterator below starts behind the start-up's events, so there must be at least that
        // many.
        ASSERT_GE(seen.size(), startUpCount);
        EXPECT_EQ(Joined(Lines(seen.begin() + static_cast<long>(startUpCount), seen.end())), c.events);
    }
    const TraceRun last = Trace("reset-entry 1");
    EXPECT_EQ(last.FinalState("ResetKind"), "1");
}

TEST_F(TraceSettings, ResetWithoutAnOpenDeviceShowsTheResetFailure) {
    // The failed opening leaves the program on the speaker with no device, yet the button stays
    // usable there.
    const TraceRun run = Trace("reset-button", {"--fail-open", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The box about the failed opening is the first one, so the last event is the button's. Its
    // code 5 is for the missing handle and is not the 2 given for the opening.
    EXPECT_EQ(run.Only({"reset", "box", "sysex"}).back(),
              R"j({"ev":"box","text":"Couldn't reset midi out, rc = 5","caption":"Lyrabell","answer":"ok"})j");
    EXPECT_TRUE(run.Only({"sysex"}).empty());
    // The button sets kind 0, which is also the initial value, so this shows that a failed reset
    // leaves no other number behind.
    EXPECT_EQ(run.FinalState("ResetKind"), "0");
}

TEST_F(TraceSettings, BarsAndInstrumentSendTheirMessages) {
    struct Case {
        const char* script;
        Lines midi;  // after the start-up's program change
    };
    // A value goes into the message as it stands, in hex: 100 becomes 64 and 127 becomes 7F. Bend
    // puts it into the second data byte, with the first at 00. A bar that is set to the position
    // it already has sends nothing.
    const Case cases[] = {
        {"instrument 40", {R"j({"ev":"midi","msg":"C0 28"})j"}},
        {"instrument 127", {R"j({"ev":"midi","msg":"C0 7F"})j"}},
        {"bar Modulation 5", {R"j({"ev":"midi","msg":"B0 01 05"})j"}},
        {"bar Bend 0", {R"j({"ev":"midi","msg":"E0 00 00"})j"}},
        {"bar Bend 127", {R"j({"ev":"midi","msg":"E0 00 7F"})j"}},
        {"bar Bend 127; bar Bend 64", {R"j({"ev":"midi","msg":"E0 00 7F"})j", R"j({"ev":"midi","msg":"E0 00 40"})j"}},
        {"bar Bend 64", {}},  // already there
        {"bar Reverb 100", {R"j({"ev":"midi","msg":"B0 5B 64"})j"}},
        {"bar Chorus 0", {}},
        {"bar Chorus 127", {R"j({"ev":"midi","msg":"B0 5D 7F"})j"}},
        {"bar vol 100", {}},  // velocity only
        {"speaker; instrument 40", {}},  // the list is disabled with the speaker (note-offs left out below)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TraceRun run = Trace(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        Lines midi;
        // Note-offs start with 80, and the switch to the speaker writes 99 of them. Dropping them
        // leaves just the program changes and the bar messages.
        for (const std::string& line : run.Only({"midi"}))
            if (line.find("\"80 ") == std::string::npos) midi.push_back(line);
        // The first message left is the start-up's program change. It must be there, as the
        // comparison starts one behind it.
        ASSERT_FALSE(midi.empty());
        EXPECT_EQ(Lines(midi.begin() + 1, midi.end()), c.midi);
    }
    EXPECT_EQ(Trace("bar vol 100").FinalState("NoteVelocity"), "100");
}

// A test key sounds the first note of the keyboard plus its own number: key 4 is 60 + 4 = 64 (hex
// 40), and with the range at 100 it is 104 (hex 68). The velocity comes from the vol bar, so 90
// gives 5A.
TEST_F(TraceSettings, TestKeyboardInMidiAndSpeakerMode) {
    struct Case {
        const char* script;
        Lines events;  // midi, spk and testkey events of the script's test keys
    };
    // A release stops the note that its press started, even if the range was changed in between:
    // key 2 is pressed at 62 (hex 3E), and after "test-range 72" its release still sends 80 3E 00.
    // Working the note out anew would stop 74 and leave 62 sounding.
    const Case cases[] = {
        {"test-down 4; test-up 4",
         {R"j({"ev":"midi","msg":"90 40 78"})j", R"j({"ev":"testkey","key":4,"pressed":true,"height":2175})j",
          R"j({"ev":"midi","msg":"80 40 00"})j", R"j({"ev":"testkey","key":4,"pressed":false,"height":2175})j"}},
        {"test-range 100; bar vol 90; test-down 4; test-up 4",
         {R"j({"ev":"midi","msg":"90 68 5A"})j", R"j({"ev":"testkey","key":4,"pressed":true,"height":2175})j",
          R"j({"ev":"midi","msg":"80 68 00"})j", R"j({"ev":"testkey","key":4,"pressed":false,"height":2175})j"}},
        // Unlike a song's notes, note 0 is sent.
        {"test-range 0; test-down 0",
         {R"j({"ev":"midi","msg":"90 00 78"})j", R"j({"ev":"testkey","key":0,"pressed":true,"height":2175})j"}},
        // A black key is 10 twips shorter while pressed.
        {"test-down 1; test-up 1",
         {R"j({"ev":"midi","msg":"90 3D 78"})j", R"j({"ev":"testkey","key":1,"pressed":true,"height":1175})j",
          R"j({"ev":"midi","msg":"80 3D 00"})j", R"j({"ev":"testkey","key":1,"pressed":false,"height":1185})j"}},
        // One mouse: a second press, or a release elsewhere, does nothing.
        {"test-up 3; test-down 2; test-down 5; test-up 5; test-range 72; test-up 2",
         {R"j({"ev":"midi","msg":"90 3E 78"})j", R"j({"ev":"testkey","key":2,"pressed":true,"height":2175})j",
          R"j({"ev":"midi","msg":"80 3E 00"})j", R"j({"ev":"testkey","key":2,"pressed":false,"height":2175})j"}},
        {"speaker; test-down 0; test-up 0",
         {R"j({"ev":"spk","op":"on","hz":262})j", R"j({"ev":"testkey","key":0,"pressed":true,"height":2175})j",
          R"j({"ev":"spk","op":"off"})j", R"j({"ev":"testkey","key":0,"pressed":false,"height":2175})j"}},
        // No table frequency above note 88: the speaker is handed -1 and stays silent.
        {"speaker; test-range 100; test-down 0",
         {R"j({"ev":"spk","op":"on","hz":-1})j", R"j({"ev":"testkey","key":0,"pressed":true,"height":2175})j"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TraceRun run = Trace(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        Lines seen;
        bool started = false;
        for (const std::string& line : run.Only({"midi", "spk", "testkey"})) {
            // The start-up and a switch to the speaker write midi and spk events before the first
            // key. Collecting therefore starts at the first key event, note-on or speaker tone,
            // and from then on keeps everything, including the "off" of a release.
            if (line.find("testkey") != std::string::npos || line.find("\"90 ") != std::string::npos ||
                line.find("\"on\"") != std::string::npos)
                started = true;
            if (started) seen.push_back(line);
        }
        EXPECT_EQ(seen, c.events);
    }
}

TEST_F(TraceSettings, TestRangeAnswers) {
    struct Case {
        const char* script;
        const char* base;
    };
    const Case cases[] = {
        {"test-range 72", "72"},  {"test-range 12.5", "12"}, {"test-range 13.5", "14"},
        {"test-range 112", "60"}, {"test-range -1", "60"},   {"test-range abc", "60"},
        {"test-range", "60"},     {"test-range-cancel", "60"}, {"test-range 111", "111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const TraceRun run = Trace(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.FinalState("TestKeyBase"), c.base);
    }
    // Both questions come from the same run: the second one offers 72, which shows that the first
    // answer became the current value. A cancelled question writes "cancelled" in place of an
    // answer.
    const TraceRun asked = Trace("test-range 72; test-range-cancel");
    EXPECT_EQ(asked.Only({"input"}),
              (Lines{R"j({"ev":"input","prompt":"Enter the new first note for the test keyboard (0 - 111)",)j"
                     R"j("title":"Test Keys First Note","preset":"60","answer":"72"})j",
                     R"j({"ev":"input","prompt":"Enter the new first note for the test keyboard (0 - 111)",)j"
                     R"j("title":"Test Keys First Note","preset":"72","cancelled":true})j"}));
}

TEST_F(TraceSettings, RefusalsExitTwoWithNothingOnStandardOutput) {
    struct Case {
        std::string script;
        QStringList options;
        std::string named;
    };
    // The message quotes the part that was refused. That is the value if it is wrong, the action
    // as typed if the value is missing ("bar vol"), and everything behind the bar's name if there
    // is too much ("6 4").
    const Case cases[] = {
        {"device 11", {}, "'11'"},
        {"device", {}, "'device'"},
        {"reset-entry 3", {}, "'3'"},
        {"reset-button now", {}, "'now'"},
        {"instrument 128", {}, "'128'"},
        {"instrument -1", {}, "'-1'"},
        {"bar Volume 3", {}, "'Volume'"},
        {"bar vol", {}, "'bar vol'"},
        {"bar", {}, "'bar'"},
        {"bar vol 128", {}, "'128'"},
        {"bar Bend 6 4", {}, "'6 4'"},
        {"test-down 12", {}, "'12'"},
        {"test-up x", {}, "'x'"},
        {"", {"--fail-open", "0"}, "'0'"},
        {"", {"--fail-open", "four"}, "'four'"},
        {"", {"--answer", "maybe"}, "'maybe'"},
        {"", {"--platform", "4"}, "'4'"},
        {"", {"--ports", "A,,B"}, "'A,,B'"},
        {"", {"--answer"}, "'--answer'"},
    };
    for (const Case& c : cases) {
        // Several cases have an empty script and differ only in their options, so both are needed
        // to tell which one failed.
        SCOPED_TRACE(c.script + " " + c.options.join(' ').toStdString());
        const TraceRun run = Trace(c.script, c.options);
        EXPECT_EQ(run.status, 2);
        // Not even the start-up's events may appear, so the script and the options are checked
        // before the settings window is loaded.
        EXPECT_TRUE(run.lines.empty());
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

}  // namespace
