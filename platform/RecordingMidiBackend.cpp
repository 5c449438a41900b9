/*
 * Plays the part of a MIDI system in memory: ports append what they are sent to one shared event
 * list, and the query methods filter that list by port index. Backend and ports hold the same
 * State through a shared_ptr, and its mutex guards each access. Injected failure codes live there
 * too and are looked up at every call, so a change also reaches ports that are already open.
 */
#include "platform/RecordingMidiBackend.h"

#include <map>
#include <mutex>

namespace lyrabell {

struct RecordingMidiBackend::State {
    mutable std::mutex lock;
    std::vector<std::string> portNames;
    std::vector<Event> events;
    // Successful opens per port index; closing a port does not lower it, unlike openNow, which the
    // port's destructor counts down.
    std::map<int, int> openCount;
    std::map<int, int> openNow;
    std::map<int, int32_t> openFailure;
    int32_t resetFailure = 0;
    int32_t shortFailure = 0;
    int32_t longFailure = 0;
    bool holdDrain = false;
};

namespace {

class RecordingPort : public MidiPort {
public:
    // Does not count itself as open: OpenPort creates it with the lock held, and a std::mutex must
    // not be locked again by the same thread. OpenPort raises openNow instead, and the destructor
    // takes it back.
    RecordingPort(std::shared_ptr<RecordingMidiBackend::State> state, int index)
        : m_state(std::move(state)), m_index(index) {}

    ~RecordingPort() override {
        std::lock_guard guard(m_state->lock);
        --m_state->openNow[m_index];
    }

    int32_t Send(const uint8_t* bytes, size_t count) override {
        std::lock_guard guard(m_state->lock);
        // The count is tested first so that an empty message never reads bytes[0]. Such a message
        // is treated as short and recorded with no bytes, which is why resets need their own flag.
        bool isLong = count > 0 && bytes[0] == 0xF0;
        int32_t failure = isLong ? m_state->longFailure : m_state->shortFailure;
        if (failure != 0) return failure;
        m_state->events.push_back({m_index, false, std::vector<uint8_t>(bytes, bytes + count)});
        return midi_result::Ok;
    }

    int32_t Reset() override {
        std::lock_guard guard(m_state->lock);
        if (m_state->resetFailure != 0) return m_state->resetFailure;
        m_state->events.push_back({m_index, true, {}});
        return midi_result::Ok;
    }

    bool Drained() override {
        std::lock_guard guard(m_state->lock);
        return !m_state->holdDrain;
    }

private:
    std::shared_ptr<RecordingMidiBackend::State> m_state;
    int m_index;
};

}  // namespace

RecordingMidiBackend::RecordingMidiBackend(std::vector<std::string> portNames, std::string name)
    : m_name(std::move(name)), m_state(std::make_shared<State>()) {
    m_state->portNames = std::move(portNames);
}

RecordingMidiBackend::~RecordingMidiBackend() = default;

std::string RecordingMidiBackend::Name() const { return m_name; }

int RecordingMidiBackend::PortCount() {
    std::lock_guard guard(m_state->lock);
    return static_cast<int>(m_state->portNames.size());
}

// Checks the range itself, as SetPortNames may have shortened the list since the caller asked for
// PortCount.
std::string RecordingMidiBackend::PortName(int index) {
    std::lock_guard guard(m_state->lock);
    if (index < 0 || index >= static_cast<int>(m_state->portNames.size())) return {};
    return m_state->portNames[static_cast<size_t>(index)];
}

// The range is checked before the injected failure, so an index outside the list gives BadDeviceId
// whatever FailOpen has set. On either failure, out and both counters stay untouched.
int32_t RecordingMidiBackend::OpenPort(int index, std::unique_ptr<MidiPort>& out) {
    std::lock_guard guard(m_state->lock);
    if (index < 0 || index >= static_cast<int>(m_state->portNames.size()))
        return midi_result::BadDeviceId;
    auto failure = m_state->openFailure.find(index);
    // An entry holding 0 is what FailOpen(port, 0) leaves behind, and it counts as no failure.
    if (failure != m_state->openFailure.end() && failure->second != 0) return failure->second;
    out = std::make_unique<RecordingPort>(m_state, index);
    ++m_state->openCount[index];
    ++m_state->openNow[index];
    return midi_result::Ok;
}

// Returns a copy made under the lock, so the caller can walk it while ports go on recording.
std::vector<RecordingMidiBackend::Event> RecordingMidiBackend::Events() const {
    std::lock_guard guard(m_state->lock);
    return m_state->events;
}

std::vector<std::vector<uint8_t>> RecordingMidiBackend::Messages(int port) const {
    std::lock_guard guard(m_state->lock);
    std::vector<std::vector<uint8_t>> result;
    for (const Event& event : m_state->events)
        if (event.Port == port && !event.IsReset) result.push_back(event.Bytes);
    return result;
}

// Takes no lock of its own because Messages does; holding it here would lock the mutex twice.
std::vector<std::string> RecordingMidiBackend::HexMessages(int port) const {
    std::vector<std::string> result;
    for (const auto& message : Messages(port)) result.push_back(Hex(message));
    return result;
}

std::string RecordingMidiBackend::Transcript(int port) const {
    std::lock_guard guard(m_state->lock);
    std::string text;
    for (const Event& event : m_state->events) {
        if (event.Port != port) continue;
        if (!text.empty()) text += "; ";
        text += event.IsReset ? std::string("RESET") : Hex(event.Bytes);
    }
    return text;
}

int RecordingMidiBackend::ResetCount(int port) const {
    std::lock_guard guard(m_state->lock);
    int count = 0;
    for (const Event& event : m_state->events)
        if (event.Port == port && event.IsReset) ++count;
    return count;
}

int RecordingMidiBackend::OpenCount(int port) const {
    std::lock_guard guard(m_state->lock);
    // Looked up with find, as operator[] would add an entry for every port merely asked about.
    auto it = m_state->openCount.find(port);
    return it == m_state->openCount.end() ? 0 : it->second;
}

bool RecordingMidiBackend::IsOpen(int port) const {
    std::lock_guard guard(m_state->lock);
    auto it = m_state->openNow.find(port);
    // The entry remains with the value 0 after the last port on this index closes, so its presence
    // alone does not mean open.
    return it != m_state->openNow.end() && it->second > 0;
}

// openNow has to survive: with one port open, erasing it would let that port's destructor count
// down to -1, and the next open would reach only 0 and read as closed. Injected failures, the
// drain hold and the port names are kept as well.
void RecordingMidiBackend::Clear() {
    std::lock_guard guard(m_state->lock);
    m_state->events.clear();
    m_state->openCount.clear();
}

std::string RecordingMidiBackend::Hex(const uint8_t* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        // High half first: 0x3C gives index 3, then 12, hence "3C".
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

std::string RecordingMidiBackend::Hex(const std::vector<uint8_t>& bytes) {
    return Hex(bytes.data(), bytes.size());
}

void RecordingMidiBackend::FailOpen(int port, int32_t code) {
    std::lock_guard guard(m_state->lock);
    m_state->openFailure[port] = code;
}

void RecordingMidiBackend::FailReset(int32_t code) {
    std::lock_guard guard(m_state->lock);
    m_state->resetFailure = code;
}

void RecordingMidiBackend::FailShortSend(int32_t code) {
    std::lock_guard guard(m_state->lock);
    m_state->shortFailure = code;
}

void RecordingMidiBackend::FailLongSend(int32_t code) {
    std::lock_guard guard(m_state->lock);
    m_state->longFailure = code;
}

void RecordingMidiBackend::HoldDrain(bool hold) {
    std::lock_guard guard(m_state->lock);
    m_state->holdDrain = hold;
}

// Events, counters and open failures are keyed by index, not name, so after a change they apply to
// whichever name now has that index.
void RecordingMidiBackend::SetPortNames(std::vector<std::string> portNames) {
    std::lock_guard guard(m_state->lock);
    m_state->portNames = std::move(portNames);
}

}  // namespace lyrabell
