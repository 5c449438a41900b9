#pragma once
// The program as App wires it, with fakes only at the platform seams: recording MIDI ports,
// the fake speaker, scripted message boxes, file dialog and input box, a recording program
// starter, and an immediate end that only records itself.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/App.h"
#include "fakes/FakeSpeaker.h"
#include "platform/Dialogs.h"
#include "platform/RecordingMidiBackend.h"

namespace lyrabell::test {

// A recording port as the built-in synthesizer, a second one as the only system port.
class RecordingOutputs : public AppOutputs {
public:
    MidiBackend* BuiltIn() override { return &builtIn; }
    std::vector<MidiBackend*> Ports() override { return {&ports}; }
    Speaker& PcSpeaker() override { return speaker; }

    RecordingMidiBackend builtIn{{"Synth"}};
    RecordingMidiBackend ports{{"Port A"}};
    FakeSpeaker speaker;
};

// Every box and started program in one transcript: "yesno [caption] text", "ok [caption]
// text", "run argv...", "end".
struct SeamLog {
    std::vector<std::string> lines;
    bool answerYes = false;
};

class ScriptedBoxes : public MessageBoxes {
public:
    explicit ScriptedBoxes(SeamLog& log) : m_log(log) {}
    void Ok(const std::string& text, const std::string& caption) override {
        m_log.lines.push_back("ok [" + caption + "] " + text);
    }
    bool YesNo(const std::string& text, const std::string& caption) override {
        m_log.lines.push_back("yesno [" + caption + "] " + text);
        return m_log.answerYes;
    }

private:
    SeamLog& m_log;
};

class RecordingStarter : public ProgramStarter {
public:
    explicit RecordingStarter(SeamLog& log) : m_log(log) {}
    bool Start(const std::vector<std::string>& argv) override {
        std::string line = "run";
        for (const std::string& arg : argv) line += " " + arg;
        m_log.lines.push_back(line);
        return true;
    }

private:
    SeamLog& m_log;
};

class CancelledInput : public InputBox {
public:
    std::optional<std::string> Ask(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

// Answers each OPEN with the next path of its list ("" = cancelled).
class ScriptedFileDialog : public FileDialog {
public:
    std::string OpenFile(const FileDialogRequest&) override {
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<std::string> answers;
};

// The seams above handed to a new App; the test keeps pointers to the fakes.
struct ScriptedApp {
    explicit ScriptedApp(std::unique_ptr<AppOutputs> outputs = nullptr) {
        if (!outputs) {
            auto recording = std::make_unique<RecordingOutputs>();
            recorder = &recording->builtIn;
            speaker = &recording->speaker;
            outputs = std::move(recording);
        }
        AppSeams seams;
        auto dialog = std::make_unique<ScriptedFileDialog>();
        files = dialog.get();
        seams.Files = std::move(dialog);
        seams.Boxes = std::make_unique<ScriptedBoxes>(log);
        seams.Input = std::make_unique<CancelledInput>();
        seams.Starter = std::make_unique<RecordingStarter>(log);
        seams.EndAtOnce = [this] { log.lines.push_back("end"); };
        app = std::make_unique<App>(std::move(outputs), std::move(seams));
    }

    SeamLog log;
    RecordingMidiBackend* recorder = nullptr;  // null with the system's outputs
    FakeSpeaker* speaker = nullptr;
    ScriptedFileDialog* files = nullptr;
    std::unique_ptr<App> app;
};

// Sets LYRABELL_PLATFORM for one test and restores it afterwards.
class PlatformAnswer {
public:
    explicit PlatformAnswer(int answer) {
        if (const char* old = std::getenv("LYRABELL_PLATFORM")) m_saved = old;
        setenv("LYRABELL_PLATFORM", std::to_string(answer).c_str(), 1);
    }
    ~PlatformAnswer() {
        if (m_saved) setenv("LYRABELL_PLATFORM", m_saved->c_str(), 1);
        else unsetenv("LYRABELL_PLATFORM");
    }
    PlatformAnswer(const PlatformAnswer&) = delete;
    PlatformAnswer& operator=(const PlatformAnswer&) = delete;

private:
    std::optional<std::string> m_saved;
};

}  // namespace lyrabell::test
