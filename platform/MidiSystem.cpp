#include "platform/MidiSystem.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

namespace lyrabell {

namespace {

// A device is one port of one backend; the table maps ids to these at each call, so a
// port backend whose list changes (a device plugged in) is seen at the next open.
struct DeviceRef {
    MidiBackend* backend = nullptr;
    int port = -1;
    bool operator==(const DeviceRef&) const = default;
};

struct OpenDevice {
    DeviceRef device;
    std::unique_ptr<MidiPort> port;
    // Headers handed to the port and not yet marked Done. The caller keeps them alive
    // while InQueue is set.
    std::vector<MidiHeader*> queued;
};

constexpr auto kPollInterval = std::chrono::milliseconds(1);

}  // namespace

struct MidiSystem::Impl {
    MidiBackend* builtIn = nullptr;
    std::vector<MidiBackend*> portBackends;
    std::map<MidiHandle, OpenDevice> open;
    MidiHandle nextHandle = 1;
    std::chrono::milliseconds drainWait{2000};
    std::mutex lock;

    int32_t Resolve(int32_t deviceId, DeviceRef& out) {
        if (deviceId == kBuiltInSynthId) {
            if (builtIn == nullptr || builtIn->PortCount() <= 0) return midi_result::NoDriver;
            out = {builtIn, 0};
            return midi_result::Ok;
        }
        if (deviceId < 0) return midi_result::BadDeviceId;
        int index = deviceId;
        for (MidiBackend* backend : portBackends) {
            int count = std::max(0, backend->PortCount());
            if (index < count) {
                out = {backend, index};
                return midi_result::Ok;
            }
            index -= count;
        }
        return midi_result::BadDeviceId;
    }

    OpenDevice* Find(MidiHandle handle) {
        auto it = open.find(handle);
        return it == open.end() ? nullptr : &it->second;
    }

    // Marks every queued header Done once the port reports that it has sent everything.
    static void Complete(OpenDevice& device, bool force) {
        if (device.queued.empty()) return;
        if (!force && !device.port->Drained()) return;
        for (MidiHeader* header : device.queued) {
            header->Flags &= ~MidiHeader::InQueue;
            header->Flags |= MidiHeader::Done;
        }
        device.queued.clear();
    }

    // Whether a port still holds the header, after marking what has drained. A header
    // is looked for on every open device, so one handed to another handle is not lost.
    bool StillQueued(const MidiHeader& header) {
        for (auto& [handle, device] : open) {
            Complete(device, false);
            if (std::find(device.queued.begin(), device.queued.end(), &header) !=
                device.queued.end())
                return true;
        }
        return false;
    }
};

MidiSystem::MidiSystem(MidiBackend* builtIn, std::vector<MidiBackend*> portBackends)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->builtIn = builtIn;
    for (MidiBackend* backend : portBackends)
        if (backend != nullptr) m_impl->portBackends.push_back(backend);
}

MidiSystem::~MidiSystem() {
    // Ports close before the backends that made them go away (the owner destroys the
    // backends after this object).
    for (auto& [handle, device] : m_impl->open) {
        device.port.reset();
        Impl::Complete(device, true);
    }
}

void MidiSystem::SetDrainWait(std::chrono::milliseconds wait) {
    std::lock_guard guard(m_impl->lock);
    m_impl->drainWait = std::max(wait, std::chrono::milliseconds(0));
}

std::string MidiSystem::CutName(const std::string& name) {
    std::string text = name.substr(0, name.find('\0'));
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character starts at every byte that is not a UTF-8 continuation byte.
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
            if (chars == kNameChars) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

int MidiSystem::ShortMessageLength(uint8_t status) {
    if (status < 0x80) return 0;
    if (status < 0xC0) return 3;  // note off/on, key pressure, controller
    if (status < 0xE0) return 2;  // program change, channel pressure
    if (status < 0xF0) return 3;  // pitch bend
    switch (status) {
        case 0xF1:  // time code quarter frame
        case 0xF3:  // song select
            return 2;
        case 0xF2:  // song position
            return 3;
        case 0xF6:  // tune request
            return 1;
        default:
            return status >= 0xF8 ? 1 : 0;  // real-time bytes; F0, F4, F5, F7 are no short message
    }
}

int MidiSystem::DeviceCount() {
    std::lock_guard guard(m_impl->lock);
    int count = 0;
    for (MidiBackend* backend : m_impl->portBackends) count += std::max(0, backend->PortCount());
    return count;
}

int32_t MidiSystem::DeviceName(int32_t deviceId, std::string& name) {
    std::lock_guard guard(m_impl->lock);
    name.clear();
    DeviceRef device;
    int32_t rc = m_impl->Resolve(deviceId, device);
    if (rc != midi_result::Ok) return rc;
    name = CutName(device.backend->PortName(device.port));
    return midi_result::Ok;
}

int32_t MidiSystem::Open(MidiHandle& handle, int32_t deviceId) {
    std::lock_guard guard(m_impl->lock);
    handle = 0;
    DeviceRef device;
    int32_t rc = m_impl->Resolve(deviceId, device);
    if (rc != midi_result::Ok) return rc;
    for (const auto& [other, open] : m_impl->open)
        if (open.device == device) return midi_result::Allocated;
    std::unique_ptr<MidiPort> port;
    rc = device.backend->OpenPort(device.port, port);
    if (rc != midi_result::Ok) return rc;
    if (!port) return midi_result::Error;  // a backend that claims success without a port
    handle = m_impl->nextHandle++;
    m_impl->open.emplace(handle, OpenDevice{device, std::move(port), {}});
    return midi_result::Ok;
}

int32_t MidiSystem::Close(MidiHandle handle) {
    std::lock_guard guard(m_impl->lock);
    auto it = m_impl->open.find(handle);
    if (it == m_impl->open.end()) return midi_result::InvalidHandle;
    OpenDevice device = std::move(it->second);
    m_impl->open.erase(it);
    device.port.reset();  // a port's close sends what it still holds
    Impl::Complete(device, true);
    return midi_result::Ok;
}

int32_t MidiSystem::ShortMessage(MidiHandle handle, uint32_t word) {
    std::lock_guard guard(m_impl->lock);
    OpenDevice* device = m_impl->Find(handle);
    if (device == nullptr) return midi_result::InvalidHandle;
    uint8_t bytes[3] = {static_cast<uint8_t>(word & 0xFF), static_cast<uint8_t>((word >> 8) & 0xFF),
                        static_cast<uint8_t>((word >> 16) & 0xFF)};
    int length = ShortMessageLength(bytes[0]);
    if (length == 0) return midi_result::InvalidParam;
    // A data byte of 0x80 or more would be read by the device as a new status: the word
    // came from a value out of range (a program of -1, say), so it is refused whole.
    for (int i = 1; i < length; ++i)
        if (bytes[i] >= 0x80) return midi_result::InvalidParam;
    return device->port->Send(bytes, static_cast<size_t>(length));
}

int32_t MidiSystem::Reset(MidiHandle handle) {
    std::lock_guard guard(m_impl->lock);
    OpenDevice* device = m_impl->Find(handle);
    if (device == nullptr) return midi_result::InvalidHandle;
    return device->port->Reset();
}

int32_t MidiSystem::PrepareHeader(MidiHandle handle, MidiHeader& header) {
    std::lock_guard guard(m_impl->lock);
    if (m_impl->Find(handle) == nullptr) return midi_result::InvalidHandle;
    if (header.Data == nullptr || header.BufferLength == 0) return midi_result::InvalidParam;
    header.Flags |= MidiHeader::Prepared;
    return midi_result::Ok;
}

int32_t MidiSystem::LongMessage(MidiHandle handle, MidiHeader& header) {
    std::lock_guard guard(m_impl->lock);
    OpenDevice* device = m_impl->Find(handle);
    if (device == nullptr) return midi_result::InvalidHandle;
    if ((header.Flags & MidiHeader::Prepared) == 0) return midi_result::Unprepared;
    if (m_impl->StillQueued(header)) return midi_result::StillPlaying;
    const uint8_t* data = header.Data;
    const uint32_t length = header.BufferLength;
    if (data == nullptr || length < 2 || data[0] != 0xF0 || data[length - 1] != 0xF7)
        return midi_result::InvalidParam;
    for (uint32_t i = 1; i + 1 < length; ++i)
        if (data[i] >= 0x80) return midi_result::InvalidParam;

    header.Flags &= ~MidiHeader::Done;
    int32_t rc = device->port->Send(data, length);
    if (rc != midi_result::Ok) return rc;
    header.Flags |= MidiHeader::InQueue;
    device->queued.push_back(&header);

    const auto deadline = std::chrono::steady_clock::now() + m_impl->drainWait;
    while (!device->port->Drained() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    Impl::Complete(*device, false);
    return midi_result::Ok;
}

int32_t MidiSystem::UnprepareHeader(MidiHandle handle, MidiHeader& header) {
    std::lock_guard guard(m_impl->lock);
    if (m_impl->Find(handle) == nullptr) return midi_result::InvalidHandle;
    if (m_impl->StillQueued(header)) return midi_result::StillPlaying;
    header.Flags &= ~(MidiHeader::Prepared | MidiHeader::InQueue);
    return midi_result::Ok;
}

}  // namespace lyrabell
