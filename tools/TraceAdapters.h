#pragma once
// Recorders at every seam of the song logic for the trace: each call that the window would
// show or sound becomes one JSON line stamped with the virtual time.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyboard/KeyLights.h"
#include "platform/Dialogs.h"
#include "platform/MidiSystem.h"
#include "platform/Speaker.h"
#include "song/KeySetView.h"
#include "song/SongViews.h"
#include "tools/TraceJson.h"

namespace lyrabell {
class Timer;
}

namespace lyrabell::cli {

// The lines of one trace, in order; nothing reaches standard output before the run is over.
class TraceLog {
public:
    explicit TraceLog(std::function<int64_t()> now) : m_now(std::move(now)) {}
    // A new event object with "t" and "ev" filled in; Add() it when complete.
    JsonObject Event(std::string_view ev) const;
    void Add(const JsonObject& event) { m_lines.push_back(event.Line()); }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::function<int64_t()> m_now;
    std::vector<std::string> m_lines;
};

// Bytes from the lowest, two hex digits each: "90 3C 78".
std::string HexBytes(const uint8_t* bytes, size_t count);

class TraceWords : public WordsView {
public:
    explicit TraceWords(TraceLog& log) : m_log(log) {}
    void SetText(const std::string& text) override;
    std::string Text() const override { return m_text; }
    void SetSelection(int start, int length) override;
    void ScrollLines(int lines) override;

private:
    TraceLog& m_log;
    std::string m_text;
};

class TraceLabels : public TransportView {
public:
    explicit TraceLabels(TraceLog& log);
    void SetLabelEnabled(TransportLabel label, bool enabled) override;
    bool LabelEnabled(TransportLabel label) const override;

private:
    TraceLog& m_log;
    std::array<bool, kTransportLabelCount> m_enabled{};
};

// Only notes that have an on-screen key (29..88) reach a key, as on the window.
class TraceKeys : public KeyLights {
public:
    explicit TraceKeys(TraceLog& log) : m_log(log) {}
    void HighlightKey(int16_t note) override;
    void UnhighlightKey(int16_t note) override;
    void ClearKeyHighlights() override;

private:
    void Key(const char* op, int16_t note);
    TraceLog& m_log;
};

// Every call is recorded, then handed on to the speaker set with Forward (the render's).
class TraceSpeaker : public Speaker {
public:
    explicit TraceSpeaker(TraceLog& log) : m_log(log) {}
    void On(float hz) override;
    void Off() override;
    void Beep(float hz, int32_t ms) override;
    void Forward(Speaker* to) { m_forward = to; }

private:
    TraceLog& m_log;
    Speaker* m_forward = nullptr;
};

// A MIDI backend whose ports write every message they are handed (one port, "Trace",
// unless told otherwise). With Forward set (before a port is opened), a port also opens
// port 0 of that backend and hands every message on to it; a failing open there fails this
// open with its code.
class TraceMidiBackend : public MidiBackend {
public:
    explicit TraceMidiBackend(TraceLog& log, std::vector<std::string> ports = {"Trace"})
        : m_log(log), m_ports(std::move(ports)) {}
    std::string Name() const override { return "Trace"; }
    int PortCount() override { return static_cast<int>(m_ports.size()); }
    std::string PortName(int index) override;
    int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) override;
    void SetPorts(std::vector<std::string> ports) { m_ports = std::move(ports); }
    // Every open answers this code instead of opening (0: opens succeed).
    void SetFailOpen(int32_t code) { m_failOpen = code; }
    void Forward(MidiBackend* to) { m_forward = to; }

private:
    TraceLog& m_log;
    std::vector<std::string> m_ports;
    int32_t m_failOpen = 0;
    MidiBackend* m_forward = nullptr;
};

// The file dialog answers the trace's song, or cancels.
class TraceFileDialog : public FileDialog {
public:
    std::string OpenFile(const FileDialogRequest&) override { return m_answer; }
    void Answer(std::string path) { m_answer = std::move(path); }

private:
    std::string m_answer;
};

// The KeySet dialog without a window: its controls' values only.
class TraceKeySet : public KeySetView {
public:
    bool Exists() const override { return m_exists; }
    void Create() override { m_exists = true; m_shown = false; m_bar = 0; m_caption.clear(); }
    void Destroy() override { m_exists = false; m_shown = false; }
    void SetOldKeyCaption(const std::string& caption) override { m_caption = caption; }
    void SetBarValue(int value) override { m_bar = value; }
    int BarValue() const override { return m_bar; }
    void Show() override { m_shown = true; }
    void Hide() override { m_shown = false; }
    bool Shown() const override { return m_shown; }
    const std::string& Caption() const { return m_caption; }

private:
    bool m_exists = false;
    bool m_shown = false;
    int m_bar = 0;
    std::string m_caption;
};

}  // namespace lyrabell::cli
