// The device table and the result codes of the MIDI output calls.
#include <gtest/gtest.h>

#include <thread>

#include "platform/MidiSystem.h"
#include "platform/NullMidiBackend.h"
#include "platform/RecordingMidiBackend.h"

namespace lyrabell {
namespace {

using namespace midi_result;

// The synthesizer has the fixed id -1, and the other backends' ports are numbered on from one
// another: m_first holds ids 0 and 1, m_second holds id 2. The backends come before m_midi because
// it is given pointers to them.
class MidiSystemTest : public ::testing::Test {
protected:
    RecordingMidiBackend m_synth{{"Built-in synthesizer"}, "synth"};
    RecordingMidiBackend m_first{{"First A", "First B"}, "first"};
    RecordingMidiBackend m_second{{"Second A"}, "second"};
    MidiSystem m_midi{&m_synth, {&m_first, &m_second}};
};

TEST_F(MidiSystemTest, DeviceTableListsPortBackendsInOrder) {
    EXPECT_EQ(m_midi.DeviceCount(), 3);
    std::string name;
    const std::pair<int32_t, const char*> rows[] = {
        {-1, "Built-in synthesizer"}, {0, "First A"}, {1, "First B"}, {2, "Second A"}};
    for (const auto& [id, expected] : rows) {
        EXPECT_EQ(m_midi.DeviceName(id, name), Ok) << id;
        EXPECT_EQ(name, expected) << id;
    }
    // The old text is put there to show that a failed lookup empties the name instead of leaving
    // it as it was.
    name = "left over";
    EXPECT_EQ(m_midi.DeviceName(3, name), BadDeviceId);
    EXPECT_EQ(name, "");
    EXPECT_EQ(m_midi.DeviceName(-2, name), BadDeviceId);
}

TEST_F(MidiSystemTest, EachIdOpensItsOwnPort) {
    const std::pair<int32_t, std::pair<RecordingMidiBackend*, int>> rows[] = {
        {-1, {&m_synth, 0}}, {0, {&m_first, 0}}, {1, {&m_first, 1}}, {2, {&m_second, 0}}};
    // Each device gets a different note, so a message that reached the wrong port would not match
    // the bytes expected there.
    uint8_t note = 60;
    for (const auto& [id, where] : rows) {
        MidiHandle handle = 0;
        ASSERT_EQ(m_midi.Open(handle, id), Ok) << id;
        EXPECT_NE(handle, 0u);
        // The status is in the lowest byte and the data bytes follow upwards: for note 60 the word
        // is 0x403C90, which goes out as 90 3C 40.
        EXPECT_EQ(m_midi.ShortMessage(handle, 0x400090u | (uint32_t{note} << 8)), Ok);
        EXPECT_EQ(where.first->HexMessages(where.second),
                  std::vector<std::string>{RecordingMidiBackend::Hex({0x90, note, 0x40})})
            << id;
        EXPECT_EQ(m_midi.Close(handle), Ok);
        EXPECT_FALSE(where.first->IsOpen(where.second));
        ++note;
    }
}

TEST_F(MidiSystemTest, OpenFailures) {
    // The handle starts as a nonzero value so that the check below proves a failed open writes 0
    // to it.
    MidiHandle handle = 77;
    EXPECT_EQ(m_midi.Open(handle, 3), BadDeviceId);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(m_midi.Open(handle, -5), BadDeviceId);

    MidiHandle first = 0;
    ASSERT_EQ(m_midi.Open(first, 1), Ok);
    handle = 77;
    EXPECT_EQ(m_midi.Open(handle, 1), Allocated);
    EXPECT_EQ(handle, 0u);
    // The refused second open must not count as another open of the port.
    EXPECT_EQ(m_first.OpenCount(1), 1);
    MidiHandle other = 0;
    EXPECT_EQ(m_midi.Open(other, 0), Ok) << "another port of the same backend is free";
    ASSERT_EQ(m_midi.Close(first), Ok);
    EXPECT_EQ(m_midi.Open(handle, 1), Ok) << "free again once closed";

    m_second.FailOpen(0, Allocated);
    handle = 77;
    EXPECT_EQ(m_midi.Open(handle, 2), Allocated) << "the backend's own code comes through";
    EXPECT_EQ(handle, 0u);
}

// A missing synthesizer gives NoDriver, not the BadDeviceId of an unknown id. It does not change
// the numbering of the other ports, and a synthesizer backend with no ports, as in the second
// half, counts as missing too.
TEST_F(MidiSystemTest, WithoutBuiltInSynthDeviceMinusOneHasNoDriver) {
    MidiSystem midi{nullptr, {&m_first}};
    MidiHandle handle = 9;
    EXPECT_EQ(midi.Open(handle, kBuiltInSynthId), NoDriver);
    EXPECT_EQ(handle, 0u);
    std::string name;
    EXPECT_EQ(midi.DeviceName(kBuiltInSynthId, name), NoDriver);
    EXPECT_EQ(midi.DeviceCount(), 2);

    RecordingMidiBackend empty{{}};
    MidiSystem noPorts{&empty, {}};
    EXPECT_EQ(noPorts.Open(handle, kBuiltInSynthId), NoDriver);
    EXPECT_EQ(noPorts.DeviceCount(), 0);
}

// A number used twice would let the holder of an old handle send to a port that someone else has
// opened since. Here port 0 is open again under a new handle, and the message sent with the old
// one must not arrive there.
TEST_F(MidiSystemTest, HandlesAreNeverReusedSoStaleOnesStayInvalid) {
    MidiHandle first = 0;
    ASSERT_EQ(m_midi.Open(first, 0), Ok);
    ASSERT_EQ(m_midi.Close(first), Ok);
    EXPECT_EQ(m_midi.Close(first), InvalidHandle) << "closed twice";
    MidiHandle second = 0;
    ASSERT_EQ(m_midi.Open(second, 0), Ok);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_midi.ShortMessage(first, 0x403C90), InvalidHandle) << "stale handle";
    EXPECT_TRUE(m_first.Messages(0).empty());
    EXPECT_EQ(m_midi.Close(0), InvalidHandle);
    EXPECT_EQ(m_midi.Close(second + 100), InvalidHandle);
    EXPECT_EQ(m_midi.Close(second), Ok);
}

TEST_F(MidiSystemTest, EveryCallRejectsAnInvalidHandle) {
    MidiHeader header;
    const uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    header.Data = bytes;
    header.BufferLength = header.BytesRecorded = sizeof bytes;
    // No device is opened in this test, so even 1, a plausible first handle, has to be refused.
    for (MidiHandle handle : {0u, 1u, 12345u}) {
        EXPECT_EQ(m_midi.ShortMessage(handle, 0x403C90), InvalidHandle);
        EXPECT_EQ(m_midi.Reset(handle), InvalidHandle);
        EXPECT_EQ(m_midi.PrepareHeader(handle, header), InvalidHandle);
        EXPECT_EQ(m_midi.LongMessage(handle, header), InvalidHandle);
        EXPECT_EQ(m_midi.UnprepareHeader(handle, header), InvalidHandle);
        EXPECT_EQ(m_midi.Close(handle), InvalidHandle);
    }
    // A refused PrepareHeader must leave the header unmarked, or it would look ready to send.
    EXPECT_EQ(header.Flags, 0u);
}

// The status byte decides how many data bytes are used: 0x00403C80 gives three bytes, 0x000005C2
// two and 0x000000F8 one. Words whose low byte is under 0x80 are refused, as are F0, F4, F5 and
// F7. A data byte that is used must be below 0x80, and a refused word sends nothing at all.
TEST(MidiSystemUnpack, ShortMessagesAreUnpackedByTheirStatusByte) {
    RecordingMidiBackend ports;
    MidiSystem midi{nullptr, {&ports}};
    MidiHandle handle = 0;
    ASSERT_EQ(midi.Open(handle, 0), Ok);
    struct Row {
        uint32_t word;
        int32_t result;
        const char* sent;
    };
    const Row rows[] = {
        {0x00403C80, Ok, "80 3C 40"},   {0x00403C9F, Ok, "9F 3C 40"},
        {0x00403CA0, Ok, "A0 3C 40"},   {0x00407FBF, Ok, "BF 7F 40"},
        {0x00000005C2, Ok, "C2 05"},    {0x007F05C2, Ok, "C2 05"},  // unused byte ignored
        {0x00007FD0, Ok, "D0 7F"},      {0x00400000 | 0xE0, Ok, "E0 00 40"},
        {0x000012F1, Ok, "F1 12"},      {0x00017FF2, Ok, "F2 7F 01"},
        {0x000003F3, Ok, "F3 03"},      {0x000000F6, Ok, "F6"},
        {0x00000FF8, Ok, "F8"},         {0x000000FE, Ok, "FE"},
        {0x000000FF, Ok, "FF"},         {0xAB403C90, Ok, "90 3C 40"},  // top byte ignored
        {0x00403C7F, InvalidParam, ""}, {0x00403C00, InvalidParam, ""},
        {0x000000F0, InvalidParam, ""}, {0x000000F4, InvalidParam, ""},
        {0x000000F5, InvalidParam, ""}, {0x000000F7, InvalidParam, ""},
        {0x00803C90, InvalidParam, ""},  // second data byte with the high bit
        {0x0000BC90, InvalidParam, ""},  // first data byte with the high bit
        {0xFFFFFFC0, InvalidParam, ""},  // program -1 on channel 0
        {0x000080F3, InvalidParam, ""},
    };
    for (const Row& row : rows) {
        // The recorder is emptied for each row, so the transcript holds that row's message alone
        // and an empty one proves a refusal.
        ports.Clear();
        EXPECT_EQ(midi.ShortMessage(handle, row.word), row.result) << std::hex << row.word;
        EXPECT_EQ(ports.Transcript(0), row.sent) << std::hex << row.word;
    }
}

// The limit counts characters, not bytes. Thirty letters and "ä" make 31 characters in 32 bytes,
// so "ä" stays whole and "ö" is dropped; with the three-byte "€" the result is 33 bytes long. A
// zero byte ends the name early, which is why "Short\0hidden" is built with an explicit length of
// 12.
TEST(MidiSystemNames, NamesAreCutTo31CharactersNeverInsideACharacter) {
    const std::string thirtyOne(31, 'x');
    const std::string umlauts = std::string(30, 'a') + "\xC3\xA4\xC3\xB6";  // 30 + ä ö
    const std::string euro = std::string(30, 'a') + "\xE2\x82\xAC" + "b";     // 30 + € b
    RecordingMidiBackend ports{{thirtyOne + "yz", thirtyOne, umlauts, euro,
                                std::string("Short\0hidden", 12), ""}};
    MidiSystem midi{nullptr, {&ports}};
    const std::string expected[] = {thirtyOne, thirtyOne, std::string(30, 'a') + "\xC3\xA4",
                                    std::string(30, 'a') + "\xE2\x82\xAC", "Short", ""};
    for (int id = 0; id < 6; ++id) {
        std::string name;
        EXPECT_EQ(midi.DeviceName(id, name), Ok);
        EXPECT_EQ(name, expected[id]) << id;
    }
}

// Id 2 is port 0 of m_second. A reset that the port fails returns the port's own code and is not
// counted, so the count stays at 1.
TEST_F(MidiSystemTest, ResetGoesToThePortAndReportsItsResult) {
    MidiHandle handle = 0;
    ASSERT_EQ(m_midi.Open(handle, 2), Ok);
    EXPECT_EQ(m_midi.Reset(handle), Ok);
    EXPECT_EQ(m_second.ResetCount(0), 1);
    m_second.FailReset(NotReady);
    EXPECT_EQ(m_midi.Reset(handle), NotReady);
    EXPECT_EQ(m_second.ResetCount(0), 1);
}

// Follows one header through its flags: Prepared after PrepareHeader, InQueue while the port still
// has data to drain, Done once it has finished. The header points at m_gmReset and does not own
// it, so the array must live as long as the header is in use.
class LongMessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_midi.Open(m_handle, 0), Ok);
        m_header.Data = m_gmReset;
        m_header.BufferLength = m_header.BytesRecorded = sizeof m_gmReset;
    }

    uint8_t m_gmReset[6] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    RecordingMidiBackend m_ports;
    MidiSystem m_midi{nullptr, {&m_ports}};
    MidiHandle m_handle = 0;
    MidiHeader m_header;
};

// Prepared is the flag that permits sending, and Done only records that a send has finished.
// Unpreparing clears the first and keeps the second, so a header that is Done must still be
// prepared again before its next use.
TEST_F(LongMessageTest, PrepareSendUnprepareLifecycle) {
    EXPECT_EQ(m_midi.LongMessage(m_handle, m_header), Unprepared);
    EXPECT_TRUE(m_ports.Events().empty());

    ASSERT_EQ(m_midi.PrepareHeader(m_handle, m_header), Ok);
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared);
    ASSERT_EQ(m_midi.LongMessage(m_handle, m_header), Ok);
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared | MidiHeader::Done);
    EXPECT_EQ(m_ports.Transcript(0), "F0 7E 7F 09 01 F7");
    ASSERT_EQ(m_midi.UnprepareHeader(m_handle, m_header), Ok);
    EXPECT_EQ(m_header.Flags, MidiHeader::Done);
    EXPECT_EQ(m_midi.LongMessage(m_handle, m_header), Unprepared) << "unprepared again";
    EXPECT_EQ(m_midi.UnprepareHeader(m_handle, m_header), Ok) << "no effect when not prepared";
}

TEST_F(LongMessageTest, HeaderStaysInQueueUntilThePortHasDrained) {
    // The wait is kept short because the drain is held and LongMessage would use all of it. When
    // the wait runs out the call still returns Ok, since the bytes have gone to the port, and the
    // header stays InQueue.
    m_midi.SetDrainWait(std::chrono::milliseconds(20));
    m_ports.HoldDrain(true);
    ASSERT_EQ(m_midi.PrepareHeader(m_handle, m_header), Ok);
    ASSERT_EQ(m_midi.LongMessage(m_handle, m_header), Ok);
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared | MidiHeader::InQueue);
    EXPECT_EQ(m_midi.LongMessage(m_handle, m_header), StillPlaying);
    EXPECT_EQ(m_midi.UnprepareHeader(m_handle, m_header), StillPlaying);
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared | MidiHeader::InQueue);
    EXPECT_EQ(m_ports.Messages(0).size(), 1u) << "sent once";

    m_ports.HoldDrain(false);
    // Nothing is sent between the release and this call, so UnprepareHeader itself has to notice
    // that the drain is complete. It then clears both Prepared and InQueue and sets Done.
    EXPECT_EQ(m_midi.UnprepareHeader(m_handle, m_header), Ok);
    EXPECT_EQ(m_header.Flags, MidiHeader::Done);
}

TEST_F(LongMessageTest, LongMessageWaitsForADrainThatCompletesOnAnotherThread) {
    m_ports.HoldDrain(true);
    ASSERT_EQ(m_midi.PrepareHeader(m_handle, m_header), Ok);
    // The drain is released about 30 ms after the thread starts, while LongMessage is expected to
    // be waiting. The drain wait is left at its default here, which must be longer than that delay
    // for the header to come back Done.
    std::thread sender([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        m_ports.HoldDrain(false);
    });
    EXPECT_EQ(m_midi.LongMessage(m_handle, m_header), Ok);
    // The thread uses this fixture, so it has to finish before the test ends.
    sender.join();
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared | MidiHeader::Done);
}

TEST_F(LongMessageTest, ClosingMarksQueuedHeadersDone) {
    // With no wait at all, LongMessage returns with the header still queued, which is the state
    // Close has to deal with.
    m_midi.SetDrainWait(std::chrono::milliseconds(0));
    m_ports.HoldDrain(true);
    ASSERT_EQ(m_midi.PrepareHeader(m_handle, m_header), Ok);
    ASSERT_EQ(m_midi.LongMessage(m_handle, m_header), Ok);
    ASSERT_EQ(m_midi.Close(m_handle), Ok);
    // Close takes the header out of the queue and marks it Done but leaves Prepared set. It writes
    // to the caller's header, so a queued header must stay alive until its device is closed.
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared | MidiHeader::Done);
}

// The two calls check different things: PrepareHeader refuses missing data or a zero length, while
// the framing is looked at only by LongMessage. That is why each bad frame prepares without error
// and is refused when sent.
TEST_F(LongMessageTest, BadHeadersAndFramingAreRefused) {
    MidiHeader empty;
    EXPECT_EQ(m_midi.PrepareHeader(m_handle, empty), InvalidParam);
    empty.Data = m_gmReset;
    EXPECT_EQ(m_midi.PrepareHeader(m_handle, empty), InvalidParam) << "zero length";
    EXPECT_EQ(empty.Flags, 0u);

    const std::vector<std::vector<uint8_t>> badFrames = {
        {0x7E, 0x7F, 0x09, 0x01, 0xF7},        // no F0
        {0xF0, 0x7E, 0x7F, 0x09, 0x01},        // no F7
        {0xF0, 0x7E, 0x90, 0x09, 0x01, 0xF7},  // a status byte inside
        {0xF0},
        {0x90, 0x3C, 0x40},
    };
    for (const auto& frame : badFrames) {
        MidiHeader header;
        header.Data = frame.data();
        header.BufferLength = header.BytesRecorded = static_cast<uint32_t>(frame.size());
        ASSERT_EQ(m_midi.PrepareHeader(m_handle, header), Ok);
        EXPECT_EQ(m_midi.LongMessage(m_handle, header), InvalidParam)
            << RecordingMidiBackend::Hex(frame);
        // A refused frame is neither queued nor done, so its header stays as it was prepared.
        EXPECT_EQ(header.Flags, MidiHeader::Prepared);
    }
    EXPECT_TRUE(m_ports.Events().empty());
    // The shortest frame is fine.
    const uint8_t shortest[] = {0xF0, 0xF7};
    MidiHeader header;
    header.Data = shortest;
    // Only BufferLength is set here and both bytes still go out, so the length to send comes from
    // that field.
    header.BufferLength = 2;
    ASSERT_EQ(m_midi.PrepareHeader(m_handle, header), Ok);
    EXPECT_EQ(m_midi.LongMessage(m_handle, header), Ok);
    EXPECT_EQ(m_ports.Transcript(0), "F0 F7");
}

// When the port fails, its code is returned and InQueue is not left set. Otherwise UnprepareHeader
// would answer StillPlaying for a message that was never sent.
TEST_F(LongMessageTest, APortThatFailsToSendLeavesTheHeaderOutOfTheQueue) {
    m_ports.FailLongSend(NotReady);
    ASSERT_EQ(m_midi.PrepareHeader(m_handle, m_header), Ok);
    EXPECT_EQ(m_midi.LongMessage(m_handle, m_header), NotReady);
    EXPECT_EQ(m_header.Flags, MidiHeader::Prepared);
    EXPECT_EQ(m_midi.UnprepareHeader(m_handle, m_header), Ok);
    m_ports.FailLongSend(Ok);
    EXPECT_EQ(m_midi.ShortMessage(m_handle, 0x403C90), Ok) << "short messages unaffected";
}

TEST(NullMidiBackend, AcceptsEveryCallAndKeepsNothing) {
    NullMidiBackend null;
    // One backend serves as both synthesizer and port list, and the count is 1 because the
    // synthesizer is not included in it.
    MidiSystem midi{&null, {&null}};
    EXPECT_EQ(midi.DeviceCount(), 1);
    std::string name;
    EXPECT_EQ(midi.DeviceName(0, name), Ok);
    EXPECT_EQ(name, "Null output");
    MidiHandle handle = 0;
    ASSERT_EQ(midi.Open(handle, kBuiltInSynthId), Ok);
    EXPECT_EQ(midi.ShortMessage(handle, 0x403C90), Ok);
    EXPECT_EQ(midi.Reset(handle), Ok);
    const uint8_t bytes[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    MidiHeader header;
    header.Data = bytes;
    header.BufferLength = sizeof bytes;
    EXPECT_EQ(midi.PrepareHeader(handle, header), Ok);
    EXPECT_EQ(midi.LongMessage(handle, header), Ok);
    // Only the Done bit is compared, because Prepared is still set at this point.
    EXPECT_EQ(header.Flags & MidiHeader::Done, MidiHeader::Done);
    EXPECT_EQ(midi.UnprepareHeader(handle, header), Ok);
    EXPECT_EQ(midi.Close(handle), Ok);
    std::unique_ptr<MidiPort> port;
    // The backend has a single port, 0, so even one that accepts everything refuses index 1.
    EXPECT_EQ(null.OpenPort(1, port), BadDeviceId);
}

}  // namespace
}  // namespace lyrabell
