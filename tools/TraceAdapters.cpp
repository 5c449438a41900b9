/*
 * Stands in for the window's views, the speaker and the MIDI system, turning calls made on them
 * into JSON lines. A recorder asks the shared TraceLog for an event stamped with the current time,
 * adds its fields and stores the finished line. The speaker and the opened ports then hand the
 * call on if a forward target is set. Recorders and ports keep only a reference to the log, so it
 * must outlive them.
 */
#include "tools/TraceAdapters.h"

#include <cstdio>

#include "keyboard/NoteTables.h"

namespace lyrabell::cli {

JsonObject TraceLog::Event(std::string_view ev) const {
    JsonObject event;
    // The clock is read here and not in Add, so an event keeps the time at which it was begun.
    event.Int("t", m_now()).Str("ev", ev);
    return event;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        // The blank goes before each byte but the first, so none trails; a count of 0 gives an
        // empty string.
        if (i) out += ' ';
        out += buf;
    }
    return out;
}

void TraceWords::SetText(const std::string& text) {
    m_text = text;
    m_log.Add(m_log.Event("words").Str("text", text));
}

void TraceWords::SetSelection(int start, int length) {
    m_log.Add(m_log.Event("select").Int("start", start).Int("len", length));
}

void TraceWords::ScrollLines(int lines) { m_log.Add(m_log.Event("scroll").Int("lines", lines)); }

TraceLabels::TraceLabels(TraceLog& log) : m_log(log) {
    // As the window creates them: OPEN, MIDI and EXIT enabled.
    m_enabled[static_cast<size_t>(TransportLabel::Opener)] = true;
    m_enabled[static_cast<size_t>(TransportLabel::Key)] = true;
    m_enabled[static_cast<size_t>(TransportLabel::Exiter)] = true;
}

void TraceLabels::SetLabelEnabled(TransportLabel label, bool enabled) {
    bool& slot = m_enabled[static_cast<size_t>(label)];
    // Setting the state a label already has leaves no line, so the trace shows changes only.
    if (slot == enabled) return;
    slot = enabled;
    m_log.Add(m_log.Event("label").Str("name", TransportLabelName(label)).Bool("enabled", enabled));
}

bool TraceLabels::LabelEnabled(TransportLabel label) const {
    return m_enabled[static_cast<size_t>(label)];
}

void TraceKeys::Key(const char* op, int16_t note) {
    // A note with a negative key index is dropped without a line.
    if (NoteToKeyIndex(note) < 0) return;
    m_log.Add(m_log.Event("key").Str("op", op).Int("note", note));
}

void TraceKeys::HighlightKey(int16_t note) { Key("light", note); }
void TraceKeys::UnhighlightKey(int16_t note) { Key("unlight", note); }
void TraceKeys::ClearKeyHighlights() { m_log.Add(m_log.Event("keys").Str("op", "clear")); }

void TraceSpeaker::On(float hz) {
    m_log.Add(m_log.Event("spk").Str("op", "on").Num("hz", hz));
    if (m_forward) m_forward->On(hz);
}
void TraceSpeaker::Off() {
    m_log.Add(m_log.Event("spk").Str("op", "off"));
    if (m_forward) m_forward->Off();
}
void TraceSpeaker::Beep(float hz, int32_t ms) {
    m_log.Add(m_log.Event("spk").Str("op", "beep").Num("hz", hz).Int("ms", ms));
    if (m_forward) m_forward->Beep(hz, ms);
}

namespace {

class TracePort : public MidiPort {
public:
    TracePort(TraceLog& log, std::unique_ptr<MidiPort> forward)
        : m_log(log), m_forward(std::move(forward)) {}
    int32_t Send(const uint8_t* bytes, size_t count) override {
        // The count is tested first, so an empty message never reads bytes[0]; it is logged as
        // "midi" with an empty "msg".
        const bool sysex = count > 0 && bytes[0] == 0xF0;
        m_log.Add(m_log.Event(sysex ? "sysex" : "midi").Str("msg", HexBytes(bytes, count)));
        return m_forward ? m_forward->Send(bytes, count) : midi_result::Ok;
    }
    // The device reset itself is recorded where the logic asks for it, with its result.
    int32_t Reset() override { return m_forward ? m_forward->Reset() : midi_result::Ok; }
    bool Drained() override { return !m_forward || m_forward->Drained(); }

private:
    TraceLog& m_log;
    std::unique_ptr<MidiPort> m_forward;
};

}  // namespace

std::string TraceMidiBackend::PortName(int index) {
    return index >= 0 && index < PortCount() ? m_ports[static_cast<size_t>(index)] : "";
}

int32_t TraceMidiBackend::OpenPort(int index, std::unique_ptr<MidiPort>& out) {
    // The range is tested before the forced code, so a bad index answers BadDeviceId even while
    // opens are set to fail.
    if (index < 0 || index >= PortCount()) return midi_result::BadDeviceId;
    if (m_failOpen != midi_result::Ok) return m_failOpen;
    std::unique_ptr<MidiPort> forward;
    if (m_forward) {
        // A failure here returns before out is touched, so the caller's port stays as it was.
        if (int32_t rc = m_forward->OpenPort(0, forward); rc != midi_result::Ok) return rc;
    }
    out = std::make_unique<TracePort>(m_log, std::move(forward));
    return midi_result::Ok;
}

}  // namespace lyrabell::cli
