/*
 * Lets a test call the real settings, output and reset logic and read the result as plain text. A
 * call goes through the real message and MIDI classes down to a fake port, which adds a line such
 * as "Synth: C0 28" to the rig's log; speaker, boxes and program starter write to the same log, so
 * the order across them can be compared. What the window is told goes to a separate list in the
 * view. The fakes keep references to the log, so it has to outlive them, and the order of the
 * rig's members takes care of that.
 */
#pragma once
// The settings logic wired to fakes at the platform seams: a MIDI backend that writes every
// message, reset and open into one ordered log, a recording speaker, scripted message and
// input boxes, a recording program starter, and the real song logic (on virtual time, its
// windows stubbed) whose sequencer timers the output switch moves.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/Speaker.h"
#include "platform/ProfileFile.h"
#include "platform/Timer.h"
#include "platform/VirtualClock.h"
#include "keyboard/KeyLights.h"
#include "song/KeySetView.h"
#include "song/SongPlayer.h"
#include "song/SongViews.h"
#include "sound/MidiMessages.h"
#include "sound/OutputSelection.h"
#include "sound/SoundSettings.h"
#include "sound/SysExResets.h"

namespace lyrabell::test {

// Two upper-case digits for each byte with single spaces between: the bytes C0 and 28 give "C0
// 28", and a count of 0 gives an empty string.
inline std::string Hex(const uint8_t* bytes, size_t count) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

using Log = std::vector<std::string>;

// Ports named by the test; every event goes to the shared log as "<port>: <what>".
class LoggingBackend : public MidiBackend {
public:
    LoggingBackend(std::string name, std::vector<std::string> ports, Log& log)
        : m_name(std::move(name)), m_ports(std::move(ports)), m_log(log) {}
    std::string Name() const override { return m_name; }
    int PortCount() override { return static_cast<int>(m_ports.size()); }
    std::string PortName(int index) override { return m_ports.at(static_cast<size_t>(index)); }
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override {
        // A forced failure returns its code before a port is made, so out stays as it was and the
        // log gets no line.
        if (FailOpen) return FailOpen;
        // If out still held a port, this assignment would destroy it, and its close line would
        // come before the open line below.
        out = std::make_unique<Port>(*this, m_ports.at(static_cast<size_t>(index)));
        m_log.push_back(m_ports.at(static_cast<size_t>(index)) + ": open");
        return 0;
    }
    // For these three, 0 means success and any other value is returned as the result code. They
    // are read at each call, so a test can change them while a port is open.
    int32_t FailOpen = 0;
    int32_t ResetResult = 0;
    int32_t SendResult = 0;

private:
    struct Port : MidiPort {
        Port(LoggingBackend& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}
        // Closing a port means destroying it. The line is written through the owner, so the
        // backend and its log must still exist at that moment.
        ~Port() override { m_owner.m_log.push_back(m_name + ": close"); }
        int32_t Send(const uint8_t* bytes, size_t count) override {
            // A refused message is not logged, so the log holds only what the port accepted.
            if (m_owner.SendResult) return m_owner.SendResult;
            m_owner.m_log.push_back(m_name + ": " + Hex(bytes, count));
            return 0;
        }
        int32_t Reset() override {
            if (m_owner.ResetResult) return m_owner.ResetResult;
            m_owner.m_log.push_back(m_name + ": reset");
            return 0;
        }
        LoggingBackend& m_owner;
        std::string m_name;
    };
    std::string m_name;
    std::vector<std::string> m_ports;
    Log& m_log;
};

class LoggingSpeaker : public Speaker {
public:
    explicit LoggingSpeaker(Log& log) : m_log(log) {}
    // The cast cuts the fraction off, so 329.6 is logged as 329; a frequency of -1 is logged as
    // -1.
    void On(float hz) override { m_log.push_back("spk: on " + std::to_string(static_cast<int>(hz))); }
    void Off() override { m_log.push_back("spk: off"); }
    void Beep(float hz, int32_t ms) override {
        m_log.push_back("spk: beep " + std::to_string(static_cast<int>(hz)) + " " + std::to_string(ms));
    }

private:
    Log& m_log;
};

class ScriptedBoxes : public MessageBoxes {
public:
    explicit ScriptedBoxes(Log& log) : m_log(log) {}
    void Ok(const std::string& text, const std::string& caption) override {
        m_log.push_back("box ok [" + caption + "] " + text);
    }
    bool YesNo(const std::string& text, const std::string& caption) override {
        m_log.push_back("box yesno [" + caption + "] " + text);
        return Answer;
    }
    // Given to every yes/no box until a test changes it; the default is No.
    bool Answer = false;

private:
    Log& m_log;
};

class ScriptedInput : public InputBox {
public:
    std::optional<std::string> Ask(const std::string& prompt, const std::string& title,
                                   const std::string& preset) override {
        // The arguments are kept even when no answer is set, so a test can check the preset of a
        // question that changed nothing.
        LastPrompt = prompt;
        LastTitle = title;
        LastPreset = preset;
        return Answer;
    }
    // An empty optional means that no text came back at all, which is not the same as an empty
    // string.
    std::optional<std::string> Answer;
    std::string LastPrompt, LastTitle, LastPreset;
};

class RecordingStarter : public ProgramStarter {
public:
    explicit RecordingStarter(Log& log) : m_log(log) {}
    bool Start(const std::vector<std::string>& argv) override {
        std::string line = "run:";
        // The arguments are joined with spaces, so one argument that contains a space looks like
        // two in the log.
        for (const auto& a : argv) line += " " + a;
        m_log.push_back(line);
        // Starting always succeeds here, so the rig never takes the path for a program that cannot
        // be started.
        return true;
    }

private:
    Log& m_log;
};

// The song logic with its windows stubbed: only its timers and its output switch matter here.
struct SongSide {
    struct Words : WordsView {
        void SetText(const std::string& text) override { m_text = text; }
        std::string Text() const override { return m_text; }
        void SetSelection(int, int) override {}
        void ScrollLines(int) override {}
        std::string m_text;
    };
    struct Labels : TransportView {
        // The label's enum value is the array index, so it must stay below kTransportLabelCount.
        void SetLabelEnabled(TransportLabel label, bool on) override { m_on[static_cast<size_t>(label)] = on; }
        bool LabelEnabled(TransportLabel label) const override { return m_on[static_cast<size_t>(label)]; }
        bool m_on[kTransportLabelCount] = {};
    };
    struct Keys : KeyLights {
        void HighlightKey(int16_t) override {}
        void UnhighlightKey(int16_t) override {}
        void ClearKeyHighlights() override {}
    };
    struct Files : FileDialog {
        // Always returns an empty path, so no song file is ever picked through this dialog.
        std::string OpenFile(const FileDialogRequest&) override { return {}; }
    };
    struct KeySet : KeySetView {
        bool Exists() const override { return m_exists; }
        void Create() override { m_exists = true; }
        void Destroy() override { m_exists = false; }
        void SetOldKeyCaption(const std::string&) override {}
        void SetBarValue(int value) override { m_bar = value; }
        int BarValue() const override { return m_bar; }
        void Show() override { m_shown = true; }
        void Hide() override { m_shown = false; }
        bool Shown() const override { return m_shown; }
        bool m_exists = false, m_shown = false;
        int m_bar = 0;
    };

    SongSide(ProgramState& state, MidiMessages& messages, Speaker& spk, std::function<int16_t()> platform)
        : player(SongPorts{state, profiles, messages, spk, keys, words, labels, pump, files, keySet, {},
                           std::move(platform)},
                 clock) {}
    PlaybackTimers& Timers() { return player.Timers(); }

    ProfileFiles profiles;
    Words words;
    Labels labels;
    Keys keys;
    Files files;
    KeySet keySet;
    NoEventPump pump;
    VirtualClock clock;
    // Declared last so that the views, the pump and the clock handed to it are built before it and
    // destroyed after it.
    SongPlayer player;
};

// Records what the logic tells its window.
class RecordingView : public SettingsView {
public:
    void ShowBarPosition(SettingsBar bar, int16_t position) override {
        Events.push_back(std::string("bar ") + SettingsBarName(bar) + " " + std::to_string(position));
    }
    void ShowListSelection(int16_t index) override { Events.push_back("list " + std::to_string(index)); }
    void SetListEnabled(bool enabled) override { Events.push_back(enabled ? "list on" : "list off"); }
    void ShowTestKey(int key, bool pressed, float height) override {
        // Heights are cut to whole numbers, so 1185.0 is recorded as "key 1 up 1185".
        Events.push_back("key " + std::to_string(key) + (pressed ? " down " : " up ") +
                         std::to_string(static_cast<int>(height)));
    }
    void MenuItemChanged(const MenuItemState& item, MenuChange change) override {
        // Only changes of the check mark and of visibility are recorded; any other kind of change
        // passes without an entry.
        if (change == MenuChange::Checked) Events.push_back("check " + item.Name + (item.Checked ? " on" : " off"));
        if (change == MenuChange::Visible) Events.push_back("menu " + item.Name + (item.Visible ? " shown" : " hidden"));
    }
    void FocusCloseButton() override { Events.push_back("focus Close"); }
    void HideWindow() override { Events.push_back("hide"); }
    std::vector<std::string> Events;
};

// The hooks capture this and the parts refer to each other, so a rig must stay where it was built:
// a copy would still point into the first one. The hooks read platform and anotherCopy at the time
// of the call, so a change made later takes effect.
struct SettingsRig {
    explicit SettingsRig(std::vector<std::string> ports = {"Port A", "Port B", "Port C"}, int16_t platformAnswer = 1)
        : synthBackend("synth", {"Synth"}, log),
          portBackend("ports", std::move(ports), log),
          midi(&synthBackend, {&portBackend}),
          messages(state, midi),
          spk(log), boxes(log), starter(log),
          song(state, messages, spk, [this] { return this->platform; }),
          settings(state, messages, spk, boxes, input, starter),
          resets(state, midi, boxes, settings),
          output(state, midi, settings, boxes, starter, song.player.Output(),
                 OutputSelectionHooks{[this] { return anotherCopy; }, [this] { log.push_back("exit"); },
                                      [this] { log.push_back("start screen"); },
                                      [this] { return this->platform; }, {}}),
          platform(platformAnswer) {
        // The view is declared after the settings, so it is attached here, once all members exist.
        settings.SetView(&view);
    }
    // The log from now on.
    Log Take() {
        Log out;
        // Swapping empties the vector but keeps the object, so the references that the fakes hold
        // remain valid.
        out.swap(log);
        // The view's events are discarded, not returned; a test that needs them has to read them
        // before this call.
        view.Events.clear();
        return out;
    }

    // First member, so it is destroyed last: ports that are still open when midi goes away write
    // their close lines into it.
    Log log;
    ProgramState state;
    LoggingBackend synthBackend;
    LoggingBackend portBackend;
    // Declared after both backends, so it is gone before they are, along with the ports it holds.
    MidiSystem midi;
    MidiMessages messages;
    LoggingSpeaker spk;
    ScriptedBoxes boxes;
    ScriptedInput input;
    RecordingStarter starter;
    SongSide song;
    SoundSettings settings;
    SysExResets resets;
    OutputSelection output;
    RecordingView view;
    int16_t platform;
    // Asked during the load, so set it before Load().
    bool anotherCopy = false;
};

}  // namespace lyrabell::test
