#include "platform/RtMidiBackend.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <rtmidi/RtMidi.h>

#include <array>
#include <bitset>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace lyrabell {

namespace {

// Name of our own port, as other programs see it ("Lyrabell:output" on JACK).
constexpr const char* kOwnPortName = "output";
constexpr int kOpenAttempts = 10;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(50);

// With an error callback installed RtMidi reports instead of throwing or printing; the
// flag tells the caller that the last call failed. Warnings (a JACK server that is not
// running) are kept as the reason without failing the call.
struct ErrorTrap {
    bool failed = false;
    std::string message;
    static void Callback(RtMidiError::Type type, const std::string& text, void* self) {
        auto* trap = static_cast<ErrorTrap*>(self);
        if (type == RtMidiError::DEBUG_WARNING) return;
        trap->message = text;
        if (type != RtMidiError::WARNING) trap->failed = true;
    }
};

// The libraries under RtMidi print their own diagnostics on stderr when a system is
// absent: libasound for a missing sequencer device, libjack for every client that finds no
// server (several lines each time). Every such failure also comes back through RtMidi's
// results, so the program learns of it there; the printed lines only reach the user's
// terminal at each start. Both handlers are process-wide and stay silent for the
// program's life (libjack prints from its own threads too, so they cannot be scoped to a
// call); only this backend uses libjack, and the audio output reports libasound's
// failures through SDL's results.
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilentJack(const char*) {}
void QuietSystemLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        snd_lib_error_set_handler(&SilentAlsa);
        jack_set_error_function(&SilentJack);
        jack_set_info_function(&SilentJack);
    });
}

// RtMidi reports the errors of its constructor on std::cerr before any callback can be
// set; they are taken into the trap's message instead. Only the window thread makes
// RtMidi objects and nothing else of the program writes to std::cerr meanwhile.
class CerrCapture {
public:
    CerrCapture() : m_saved(std::cerr.rdbuf(m_text.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(m_saved); }
    CerrCapture(const CerrCapture&) = delete;
    CerrCapture& operator=(const CerrCapture&) = delete;
    std::string Text() const {
        std::string text = m_text.str();
        const size_t first = text.find_first_not_of(" \n");
        const size_t last = text.find_last_not_of(" \n");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

private:
    std::ostringstream m_text;
    std::streambuf* m_saved;
};

// RtMidiOut without exceptions or printing: nullptr when the API's system is absent, with
// the reason in trap.message. RtMidi opens its JACK clients with JackNoStartServer, so no
// server is started by asking. An RtMidiOut whose construction warned (the JACK client
// could not be made) is made again by RtMidi's next call, so it is kept, and the warning
// kept as trap.message.
std::unique_ptr<RtMidiOut> MakeOut(RtMidi::Api api, const std::string& clientName,
                                   ErrorTrap& trap) {
    QuietSystemLibraries();
    trap.message.clear();
    CerrCapture capture;
    try {
        auto out = std::make_unique<RtMidiOut>(api, clientName);
        out->setErrorCallback(&ErrorTrap::Callback, &trap);
        trap.message = capture.Text();
        return out;
    } catch (const std::exception& e) {
        trap.message = e.what();
        return nullptr;
    }
}

class RtMidiPort : public MidiPort {
public:
    RtMidiPort(std::unique_ptr<ErrorTrap> trap, std::unique_ptr<RtMidiOut> out, bool jack)
        : m_trap(std::move(trap)), m_out(std::move(out)), m_jack(jack) {}

    // A port closed with notes still held (a song ended in full accompaniment, the device
    // changed, the program ends) ends them first, so the synthesizer behind it falls
    // silent; JACK sends from its process cycle, so those note-offs are let out first.
    ~RtMidiPort() override {
        bool sent = false;
        for (uint8_t channel = 0; channel < 16; ++channel)
            for (uint8_t note = 0; note < 128; ++note)
                if (m_sounding[channel].test(note)) {
                    const uint8_t off[3] = {static_cast<uint8_t>(0x80 | channel), note, 0};
                    sent = Send(off, 3) == midi_result::Ok || sent;
                }
        if (sent && m_jack) std::this_thread::sleep_for(RtMidiBackend::kJackSettle);
        try {
            m_out->closePort();
        } catch (...) {
        }
    }

    int32_t Send(const uint8_t* bytes, size_t count) override {
        m_trap->failed = false;
        try {
            m_out->sendMessage(bytes, count);
        } catch (const std::exception&) {
            return midi_result::Error;
        }
        if (m_trap->failed) return midi_result::Error;
        m_lastSend = std::chrono::steady_clock::now();
        Track(bytes, count);
        return midi_result::Ok;
    }

    int32_t Reset() override {
        int32_t result = midi_result::Ok;
        auto send = [&](uint8_t a, uint8_t b, uint8_t c) {
            const uint8_t message[3] = {a, b, c};
            int32_t rc = Send(message, 3);
            if (rc != midi_result::Ok) result = rc;
        };
        for (uint8_t channel = 0; channel < 16; ++channel) {
            for (uint8_t note = 0; note < 128; ++note)
                if (m_sounding[channel].test(note)) send(static_cast<uint8_t>(0x80 | channel), note, 0);
            send(static_cast<uint8_t>(0xB0 | channel), 64, 0);
            send(static_cast<uint8_t>(0xB0 | channel), 123, 0);
            m_sounding[channel].reset();
        }
        return result;
    }

    bool Drained() override {
        return !m_jack || std::chrono::steady_clock::now() - m_lastSend >= RtMidiBackend::kJackSettle;
    }

private:
    void Track(const uint8_t* bytes, size_t count) {
        if (count != 3) return;
        const uint8_t kind = bytes[0] & 0xF0;
        const size_t channel = bytes[0] & 0x0F;
        if (kind == 0x90 && bytes[2] != 0) m_sounding[channel].set(bytes[1] & 0x7F);
        if (kind == 0x80 || (kind == 0x90 && bytes[2] == 0)) m_sounding[channel].reset(bytes[1] & 0x7F);
    }

    std::unique_ptr<ErrorTrap> m_trap;  // the callback holds its address
    std::unique_ptr<RtMidiOut> m_out;
    bool m_jack;
    std::chrono::steady_clock::time_point m_lastSend{};
    std::array<std::bitset<128>, 16> m_sounding{};
};

}  // namespace

RtMidiBackend::RtMidiBackend(std::vector<std::string> apiNames, std::string clientName)
    : m_clientName(std::move(clientName)) {
    std::vector<RtMidi::Api> compiled;
    RtMidi::getCompiledApi(compiled);
    for (RtMidi::Api api : compiled) {
        if (api == RtMidi::RTMIDI_DUMMY || api == RtMidi::UNSPECIFIED) continue;
        bool wanted = apiNames.empty();
        for (const std::string& name : apiNames)
            if (name == RtMidi::getApiName(api)) wanted = true;
        if (wanted) m_apis.push_back(static_cast<int>(api));
    }
    Refresh();
}

RtMidiBackend::~RtMidiBackend() = default;

std::string RtMidiBackend::Name() const { return "system ports"; }

void RtMidiBackend::Refresh() {
    m_ports.clear();
    m_available.clear();
    m_problems.clear();
    for (int apiValue : m_apis) {
        const auto api = static_cast<RtMidi::Api>(apiValue);
        const std::string apiName = RtMidi::getApiName(api);
        ErrorTrap trap;
        // A listing client of its own, gone again before any port is opened, so the
        // opened port's client gets the plain name.
        std::unique_ptr<RtMidiOut> lister = MakeOut(api, m_clientName, trap);
        if (!lister || !trap.message.empty()) {
            m_problems.push_back(apiName + ": " +
                                 (trap.message.empty() ? "not available" : trap.message));
            continue;
        }
        m_available.push_back(apiName);
        try {
            const unsigned count = lister->getPortCount();
            for (unsigned i = 0; i < count; ++i) {
                std::string full = lister->getPortName(i);
                if (full.empty()) continue;
                m_ports.push_back({apiValue, full, MidiSystem::CutName(full)});
            }
        } catch (const std::exception& e) {
            m_problems.push_back(apiName + ": " + e.what());
        }
        if (trap.failed) m_problems.push_back(apiName + ": " + trap.message);
    }
}

std::vector<std::string> RtMidiBackend::AvailableApis() const { return m_available; }
std::vector<std::string> RtMidiBackend::ApiProblems() const { return m_problems; }

int RtMidiBackend::PortCount() { return static_cast<int>(m_ports.size()); }

std::string RtMidiBackend::PortName(int index) {
    if (index < 0 || index >= PortCount()) return {};
    return m_ports[static_cast<size_t>(index)].name;
}

int32_t RtMidiBackend::OpenPort(int index, std::unique_ptr<MidiPort>& out) {
    if (index < 0 || index >= PortCount()) return midi_result::BadDeviceId;
    const PortEntry& entry = m_ports[static_cast<size_t>(index)];
    const auto api = static_cast<RtMidi::Api>(entry.api);
    auto trap = std::make_unique<ErrorTrap>();
    std::unique_ptr<RtMidiOut> midiOut;
    unsigned found = 0;
    bool listed = false;
    // A JACK server under load can refuse a client for a moment (the listing client of a
    // moment ago may still be leaving), so the port is looked for a few times.
    for (int attempt = 0; attempt < kOpenAttempts && !listed; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(kOpenRetryPause);
        midiOut = MakeOut(api, m_clientName, *trap);
        if (!midiOut) return midi_result::NoDriver;
        try {
            const unsigned count = midiOut->getPortCount();
            for (unsigned i = 0; i < count && !listed; ++i) {
                if (midiOut->getPortName(i) == entry.fullName) {
                    found = i;
                    listed = true;
                }
            }
        } catch (const std::exception&) {
        }
    }
    if (!listed) return midi_result::BadDeviceId;
    try {
        trap->failed = false;
        midiOut->openPort(found, kOwnPortName);
        if (trap->failed || !midiOut->isPortOpen()) return midi_result::Error;
    } catch (const std::exception&) {
        return midi_result::Error;
    }
    // JACK makes the new connection part of its graph in a later cycle; messages sent
    // before that would leave through an unconnected port and be lost.
    if (api == RtMidi::UNIX_JACK) std::this_thread::sleep_for(kJackSettle);
    out = std::make_unique<RtMidiPort>(std::move(trap), std::move(midiOut),
                                       api == RtMidi::UNIX_JACK);
    return midi_result::Ok;
}

}  // namespace lyrabell
