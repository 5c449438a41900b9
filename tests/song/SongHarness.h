/*
 * Builds a real SongPlayer on recording or scripted views, devices and dialogs, so that tests can
 * drive it without a window, sound or real time. A test opens a song, clicks a transport label and
 * lets timer ticks happen; what the player then does to the lyric box, keys, speaker and MIDI port
 * lands as short texts in Harness::Ev. Mark before an action and Since after it cut out the events
 * it caused. The labels, the key-set window and the file dialog add no events; their state is read
 * directly.
 */
#pragma once
// The song logic wired to recorders at every platform seam and to the virtual clock. Every
// call a window or a device would see is appended to one event list, in order.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keyboard/KeyLights.h"
#include "keyboard/NoteTables.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Speaker.h"
#include "platform/VirtualClock.h"
#include "sound/MidiMessages.h"
#include "song/KeySetView.h"
#include "song/SongPlayer.h"
#include "song/SongViews.h"

namespace lyrabell::test {

using Events = std::vector<std::string>;

// A new text clears selection and scroll, so the values a test reads count from the last SetText,
// for instance from the last OPEN.
class RecWords : public WordsView {
public:
    explicit RecWords(Events& ev) : m_ev(ev) {}
    void SetText(const std::string& text) override {
        m_text = text;
        SelStart = 0;
        SelLength = 0;
        Scrolled = 0;
        m_ev.push_back("text");
    }
    std::string Text() const override { return m_text; }
    void SetSelection(int start, int length) override {
        SelStart = start;
        SelLength = length;
        m_ev.push_back("select " + std::to_string(start) + " " + std::to_string(length));
    }
    void ScrollLines(int lines) override {
        // The field sums all scrolling since the last text, while the event holds just this call's
        // amount.
        Scrolled += lines;
        m_ev.push_back("scroll " + std::to_string(lines));
    }
    int SelStart = 0, SelLength = 0, Scrolled = 0;

private:
    Events& m_ev;
    std::string m_text;
};

// Holds only the current state. The enum's value is the index, so label values must run from 0 to
// kTransportLabelCount - 1.
class RecLabels : public TransportView {
public:
    void SetLabelEnabled(TransportLabel label, bool enabled) override {
        m_on[static_cast<size_t>(label)] = enabled;
    }
    bool LabelEnabled(TransportLabel label) const override {
        return m_on[static_cast<size_t>(label)];
    }

private:
    bool m_on[kTransportLabelCount] = {};
};

// Notes without a key on the keyboard are dropped before recording, so a "light" event also proves
// that the key exists. Lit is a set: a key lit twice gives two events but goes dark with one call.
class RecKeys : public KeyLights {
public:
    explicit RecKeys(Events& ev) : m_ev(ev) {}
    void HighlightKey(int16_t note) override {
        if (NoteToKeyIndex(note) < 0) return;
        Lit.insert(note);
        m_ev.push_back("light " + std::to_string(note));
    }
    void UnhighlightKey(int16_t note) override {
        if (NoteToKeyIndex(note) < 0) return;
        Lit.erase(note);
        m_ev.push_back("unlight " + std::to_string(note));
    }
    void ClearKeyHighlights() override {
        Lit.clear();
        m_ev.push_back("clear keys");
    }
    std::set<int> Lit;

private:
    Events& m_ev;
};

class RecSpeaker : public Speaker {
public:
    explicit RecSpeaker(Events& ev) : m_ev(ev) {}
    // The cast cuts the fraction off and does not round, so expected texts need the same whole
    // number.
    void On(float hz) override { m_ev.push_back("spk on " + std::to_string(int(hz))); }
    void Off() override { m_ev.push_back("spk off"); }
    void Beep(float hz, int32_t ms) override {
        m_ev.push_back("beep " + std::to_string(int(hz)) + " " + std::to_string(ms));
    }

private:
    Events& m_ev;
};

// Short messages as "on N vV" / "off N" (channel 0 only in these tests).
class RecBackend : public MidiBackend {
public:
    explicit RecBackend(Events& ev) : m_ev(ev) {}
    std::string Name() const override { return "Recorder"; }
    int PortCount() override { return 1; }
    std::string PortName(int) override { return "Recorder"; }
    // The caller owns the new port, which writes to the same list through a reference and so must
    // not outlive it.
    int32_t OpenPort(int, std::unique_ptr<MidiPort>& out) override {
        out = std::make_unique<Port>(m_ev);
        return 0;
    }

private:
    struct Port : MidiPort {
        explicit Port(Events& ev) : m_ev(ev) {}
        int32_t Send(const uint8_t* b, size_t n) override {
            // The whole status byte is compared, so a note on another channel, such as 0x91, is
            // recorded as "midi other". A note-on with velocity 0 stays an "on" with v0.
            if (n == 3 && b[0] == 0x90)
                m_ev.push_back("on " + std::to_string(b[1]) + " v" + std::to_string(b[2]));
            else if (n == 3 && b[0] == 0x80)
                m_ev.push_back("off " + std::to_string(b[1]));
            else
                m_ev.push_back("midi other");
            return 0;
        }
        int32_t Reset() override { return 0; }
        Events& m_ev;
    };
    Events& m_ev;
};

class ScriptedDialog : public FileDialog {
public:
    std::string OpenFile(const FileDialogRequest& request) override {
        // The request is stored before the hook runs, so the hook can inspect it. Answer is read
        // afterwards, so the hook can still change it.
        Last = request;
        if (WhileOpen) WhileOpen();
        return Answer;
    }
    std::string Answer;
    std::function<void()> WhileOpen;  // runs while the modal dialog is up
    FileDialogRequest Last;
};

class FakeKeySet : public KeySetView {
public:
    bool Exists() const override { return m_exists; }
    // Each creation starts hidden, with bar 0 and no caption, so nothing carries over from an
    // earlier window. Creations is never reset and shows whether a window was reused or built
    // again.
    void Create() override {
        m_exists = true;
        Shown_ = false;
        Bar = 0;
        Caption.clear();
        ++Creations;
    }
    void Destroy() override { m_exists = false; Shown_ = false; }
    void SetOldKeyCaption(const std::string& caption) override { Caption = caption; }
    void SetBarValue(int value) override { Bar = value; }
    int BarValue() const override { return Bar; }
    void Show() override { Shown_ = true; }
    void Hide() override { Shown_ = false; }
    bool Shown() const override { return Shown_; }
    bool Shown_ = false;
    int Bar = 0;
    int Creations = 0;
    std::string Caption;

private:
    bool m_exists = false;
};

// Runs a test's handler at the n-th pause for events (1-based), as a click would arrive.
class HookPump : public EventPump {
public:
    // Count rises before the comparison, so the default At of 0 never matches and a set At fires
    // once. A pause made inside the handler already has a higher count.
    void LetEventsRun() override {
        ++Count;
        if (At == Count && Handler) Handler();
    }
    int Count = 0;
    int At = 0;
    std::function<void()> Handler;
};

// Order of declaration matters: the list comes before the recorders that refer to it, and the
// backend before the MIDI system. Player comes last, so it is destroyed first, while everything it
// was given still exists.
struct Harness {
    QTemporaryDir Dir;
    Events Ev;
    ProgramState State;
    ProfileFiles Profiles;
    VirtualClock Clock;
    RecWords Words{Ev};
    RecLabels Labels;
    RecKeys Keys{Ev};
    RecSpeaker Spk{Ev};
    RecBackend Backend{Ev};
    MidiSystem Midi{&Backend, {}};
    MidiMessages Messages{State, Midi};
    ScriptedDialog Dialog;
    FakeKeySet KeySetWindow;
    HookPump Pump;
    int16_t Platform = 1;
    std::unique_ptr<SongPlayer> Player;

    // Platform is read through a lambda at each call, so a test may change it after construction.
    // The lambda holds this, so a Harness must stay where it was built. Events caused by the calls
    // below stay in the list, and Since(0) covers them.
    Harness() {
        SongPorts ports{State, Profiles, Messages, Spk, Keys, Words, Labels, Pump, Dialog,
                        KeySetWindow, Dir.path().toStdString(), [this] { return Platform; }};
        Player = std::make_unique<SongPlayer>(std::move(ports), Clock);
        State.MidiDeviceId = kBuiltInSynthId;
        Midi.Open(State.MidiOut, State.MidiDeviceId);
        Player->ShowIdle();
        Player->PianoActivated();
    }

    // Writes an ini text (lines joined with CR LF) into the temporary folder.
    std::string Write(const std::string& name, const std::vector<std::string>& lines) {
        const QString path = Dir.filePath(QString::fromStdString(name));
        QFile file(path);
        // Opening this way empties an existing file, so a second song may use the same name. The
        // file is closed when the function returns, before the player reads it.
        file.open(QIODevice::WriteOnly);
        for (const auto& line : lines) file.write((line + "\r\n").c_str());
        return path.toStdString();
    }
    // The answer has to be set first, since the dialog is asked during the click.
    void Open(const std::string& path) {
        Dialog.Answer = path;
        Click(TransportLabel::Opener);
    }
    std::string OpenSong(const std::vector<std::string>& lines) {
        const std::string path = Write("song.ppr", lines);
        Open(path);
        return path;
    }
    void Click(TransportLabel label) { Player->TransportControls().Click(label); }
    bool On(TransportLabel label) const { return Labels.LabelEnabled(label); }
    PlaybackTimers& T() { return Player->Timers(); }
    // Lets exactly n timer ticks happen (any timer), however far apart.
    void Ticks(int n) {
        // Ticks of all timers are counted together. The time limit ends the wait when no timer
        // runs, so fewer than n ticks may happen without a failure here; tests check the step or
        // the events.
        int fired = 0;
        auto previous = Clock.OnTickStarting;
        Clock.OnTickStarting = [&](const Timer&) { ++fired; };
        Clock.RunUntil([&] { return fired >= n; }, Clock.Now() + 3600000);
        // RunUntil asks before each tick: the n-th tick has run once fired reaches n.
        Clock.OnTickStarting = previous;
    }
    // Events since the mark, optionally only those starting with a prefix.
    Events Since(size_t mark, const std::string& prefix = "") const {
        Events out;
        // A search from the back that starts at position 0 can match only at the front. The empty
        // prefix therefore takes every event.
        for (size_t i = mark; i < Ev.size(); ++i)
            if (Ev[i].rfind(prefix, 0) == 0) out.push_back(Ev[i]);
        return out;
    }
    // The list only grows, so a mark stays valid for the life of the harness.
    size_t Mark() const { return Ev.size(); }
};

}  // namespace lyrabell::test
