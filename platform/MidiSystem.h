#pragma once
// The MIDI output contract the program relies on: device count and names, open by id
// (-1 = the built-in synthesizer, listed to the user as "MIDI Mapper"), close, short
// message, reset, and long messages with prepare / send / unprepare. Every call answers
// a numeric result code, 0 for success.
//
// Result codes (the usual numbering of the classic multimedia MIDI API):
//   0 Ok, 1 Error (unspecified), 2 BadDeviceId, 3 NotEnabled, 4 Allocated (in use),
//   5 InvalidHandle, 6 NoDriver, 7 NoMemory, 11 InvalidParam,
//   64 Unprepared (header not prepared), 65 StillPlaying (header still in the queue),
//   67 NotReady.
//
// What each call answers:
//   DeviceCount   the number of port devices (the built-in synthesizer is not counted).
//   DeviceName    Ok; BadDeviceId for an id outside -1..DeviceCount()-1; NoDriver for -1
//                 when there is no built-in backend or it has no port.
//   Open          Ok and a new handle; BadDeviceId for an unknown id; NoDriver for -1 without
//                 a built-in port; Allocated when the device is already open through another
//                 handle; otherwise the backend's own code. On failure the handle is set to 0.
//   Close         Ok; InvalidHandle for 0, an unknown or an already closed handle. Headers
//                 still in the queue are marked Done (the port has finished with them when
//                 its close returns).
//   ShortMessage  Ok or the port's code; InvalidParam when the low byte is not a status byte,
//                 is a status that takes no short message (F0, F4, F5, F7), or a data byte
//                 the status takes is 0x80 or more: then nothing is sent.
//   Reset         Ok or the port's code.
//   PrepareHeader Ok and Prepared set; InvalidParam for null data or zero length.
//   LongMessage   Ok, the bytes handed to the port and InQueue set, then Done once the port
//                 has drained (waited for up to DrainWait); Unprepared when not prepared;
//                 StillPlaying when the header is already in the queue; InvalidParam unless
//                 the buffer is F0, data bytes below 0x80, F7; otherwise the port's code (the
//                 header is then not queued).
//   UnprepareHeader Ok and Prepared cleared; StillPlaying while the port has not drained;
//                 Ok without change for a header that was never prepared.
//   Every call with a handle: InvalidHandle for 0, unknown or closed handles.
//
// Handles are small integers counted from 1 and never reused within a run, so a stale
// handle stays invalid. Header flags are written only inside these calls, on the caller's
// thread; a port that sends on a thread of its own reports progress through Drained(),
// which must be safe to call from any thread. The calls themselves are serialised by a
// lock, so they may come from more than one thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ProgramState.h"

namespace lyrabell {

namespace midi_result {
constexpr int32_t Ok = 0;
constexpr int32_t Error = 1;
constexpr int32_t BadDeviceId = 2;
constexpr int32_t NotEnabled = 3;
constexpr int32_t Allocated = 4;
constexpr int32_t InvalidHandle = 5;
constexpr int32_t NoDriver = 6;
constexpr int32_t NoMemory = 7;
constexpr int32_t InvalidParam = 11;
constexpr int32_t Unprepared = 64;
constexpr int32_t StillPlaying = 65;
constexpr int32_t NotReady = 67;
}  // namespace midi_result

constexpr int32_t kBuiltInSynthId = -1;

// Header of a long (system-exclusive) message. Flags follow the classic bits.
struct MidiHeader {
    static constexpr uint32_t Done = 0x1;      // the bytes have been sent
    static constexpr uint32_t Prepared = 0x2;
    static constexpr uint32_t InQueue = 0x4;

    const uint8_t* Data = nullptr;
    uint32_t BufferLength = 0;
    uint32_t BytesRecorded = 0;
    uintptr_t User = 0;
    uint32_t Flags = 0;
};

// One opened device of a backend. Send takes one complete message (1 to 3 bytes of a
// channel message, or a whole F0 ... F7 system-exclusive message).
class MidiPort {
public:
    virtual ~MidiPort() = default;
    virtual int32_t Send(const uint8_t* bytes, size_t count) = 0;
    // Every note off on every channel, sustain released.
    virtual int32_t Reset() = 0;
    // True once every byte handed to Send has left for the device. Long messages are
    // marked done only then.
    virtual bool Drained() { return true; }
};

// A family of devices: the built-in synthesizer, the system's ports, a recorder.
class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    virtual std::string Name() const = 0;
    virtual int PortCount() = 0;
    virtual std::string PortName(int index) = 0;
    virtual int32_t OpenPort(int index, std::unique_ptr<MidiPort>& out) = 0;
};

// The device table the program sees. Device -1 is the first port of the built-in backend;
// devices 0..n-1 are the ports of the port backends, in backend order. The backends are
// owned by the caller and outlive this object; a null built-in backend leaves device -1
// without a driver (NoDriver). A device is one port of one backend object, so passing the
// same object as built-in and port backend makes -1 and 0 one device (the second open of
// it answers Allocated).
class MidiSystem {
public:
    MidiSystem(MidiBackend* builtIn, std::vector<MidiBackend*> portBackends);
    ~MidiSystem();
    MidiSystem(const MidiSystem&) = delete;
    MidiSystem& operator=(const MidiSystem&) = delete;

    int DeviceCount();
    // The product name, at most 31 characters. Unknown id: BadDeviceId, name left empty.
    int32_t DeviceName(int32_t deviceId, std::string& name);
    int32_t Open(MidiHandle& handle, int32_t deviceId);
    int32_t Close(MidiHandle handle);
    // The packed word: status in bits 0-7, first data byte in 8-15, second in 16-23.
    int32_t ShortMessage(MidiHandle handle, uint32_t word);
    int32_t Reset(MidiHandle handle);
    int32_t PrepareHeader(MidiHandle handle, MidiHeader& header);
    int32_t LongMessage(MidiHandle handle, MidiHeader& header);
    int32_t UnprepareHeader(MidiHandle handle, MidiHeader& header);

    // How long LongMessage waits for the port to drain before it returns with the header
    // still in the queue (UnprepareHeader then looks again). 2000 ms unless set.
    void SetDrainWait(std::chrono::milliseconds wait);

    // The product name as the table shows it: cut at the first NUL, then to at most 31
    // characters, never inside a UTF-8 sequence.
    static std::string CutName(const std::string& name);
    static constexpr size_t kNameChars = 31;

    // Number of bytes of the message that starts with this status byte (1 to 3), or 0 when
    // it is no status byte or no short message starts with it.
    static int ShortMessageLength(uint8_t status);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace lyrabell
