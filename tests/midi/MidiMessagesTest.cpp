// The six channel-message operations, checked byte for byte at a recording device.
#include <gtest/gtest.h>

#include <functional>

#include "core/ProgramState.h"
#include "platform/MidiSystem.h"
#include "platform/RecordingMidiBackend.h"
#include "sound/MidiMessages.h"

namespace lyrabell {
namespace {

// The members are declared in the order they depend on each other: m_midi takes a pointer to
// m_ports, and m_messages is built from m_state and m_midi. Opening the device stores its handle
// in m_state.MidiOut, which is where the message calls get it from.
class MidiMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_midi.Open(m_state.MidiOut, 0), midi_result::Ok);
        m_state.MidiChannel = 0;
        m_state.NoteVelocity = 120;
    }

    std::string Sent() { return m_ports.Transcript(0); }

    RecordingMidiBackend m_ports{{"Port A"}};
    MidiSystem m_midi{nullptr, {&m_ports}};
    ProgramState m_state;
    MidiMessages m_messages{m_state, m_midi};
};

TEST_F(MidiMessagesTest, EachOperationSendsItsExactBytes) {
    struct Row {
        const char* what;
        // The state is passed along with the messages so that a row can change channel or velocity
        // before it sends.
        std::function<void(ProgramState&, MidiMessages&)> call;
        const char* bytes;
    };
    const Row rows[] = {
        {"note on 60, channel 0, velocity 120", [](auto&, auto& m) { m.NoteOn(60); }, "90 3C 78"},
        {"note off 60", [](auto&, auto& m) { m.NoteOff(60); }, "80 3C 00"},
        {"note on 60, channel 9, velocity 127",
         [](auto& s, auto& m) {
             s.MidiChannel = 9;
             s.NoteVelocity = 127;
             m.NoteOn(60);
         },
         "99 3C 7F"},
        {"program 5 on channel 2", [](auto&, auto& m) { m.SendProgramChange(5, 2); }, "C2 05"},
        {"reverb 40 on channel 0", [](auto&, auto& m) { m.SendControlChange(91, 40, 0); },
         "B0 5B 28"},
        {"chorus 127 on channel 15", [](auto&, auto& m) { m.SendControlChange(93, 127, 15); },
         "BF 5D 7F"},
        {"pitch bend centre", [](auto&, auto& m) { m.SendPitchBend(0, 64, 0); }, "E0 00 40"},
        {"note on 0", [](auto&, auto& m) { m.NoteOn(0); }, ""},
        {"note on -1", [](auto&, auto& m) { m.NoteOn(-1); }, ""},
        {"note off 0", [](auto&, auto& m) { m.NoteOff(0); }, ""},
        {"note off -1", [](auto&, auto& m) { m.NoteOff(-1); }, ""},
        // The program change sent before the instrument list has a selection.
        {"program -1 is refused whole", [](auto&, auto& m) { m.SendProgramChange(-1, 0); }, ""},
    };
    for (const Row& row : rows) {
        // The rows share one state and one recorder. The channel 9 row leaves its channel and
        // velocity behind, so both are set again, and the recorder is emptied, before each call.
        m_ports.Clear();
        m_state.MidiChannel = 0;
        m_state.NoteVelocity = 120;
        row.call(m_state, m_messages);
        EXPECT_EQ(Sent(), row.bytes) << row.what;
    }
}

// The second pair of calls must see the new values: velocity 33 is 0x21, and channel 3 turns
// status 90 into 93 and 80 into 83. The note off carries velocity 0 whatever NoteVelocity holds.
TEST_F(MidiMessagesTest, VelocityAndChannelAreReadAtEachCall) {
    m_messages.NoteOn(64);
    m_state.NoteVelocity = 33;
    m_state.MidiChannel = 3;
    m_messages.NoteOn(64);
    m_messages.NoteOff(64);
    EXPECT_EQ(Sent(), "90 40 78; 93 40 21; 83 40 00");
}

// The note offs run from note 1 to note 99 (0x63), so the message at position i carries note i +
// 1. The reset count shows that the port's own reset is not used for this.
TEST_F(MidiMessagesTest, AllNotesOffSendsNinetyNineNoteOffsAndNothingElse) {
    m_messages.AllNotesOff();
    auto sent = m_ports.HexMessages(0);
    ASSERT_EQ(sent.size(), 99u);
    EXPECT_EQ(sent.front(), "80 01 00");
    EXPECT_EQ(sent.back(), "80 63 00");
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], RecordingMidiBackend::Hex({0x80, static_cast<uint8_t>(i + 1), 0x00}));
    EXPECT_EQ(m_ports.ResetCount(0), 0);
}

TEST_F(MidiMessagesTest, AllNotesOffStaysOnTheCurrentChannel) {
    m_state.MidiChannel = 5;
    m_messages.AllNotesOff();
    // 0x85 is the note-off status 0x80 with channel 5 in its low four bits.
    for (const auto& message : m_ports.Messages(0)) EXPECT_EQ(message[0], 0x85);
}

// The operations return nothing to check, so the proof is the recorder's event list, which must
// still be empty after the open, the close and both rounds of calls.
TEST_F(MidiMessagesTest, WithNoDeviceOpenEveryOperationReturnsAndSendsNothing) {
    ASSERT_EQ(m_midi.Close(m_state.MidiOut), midi_result::Ok);
    // The handle of the closed device, and the 0 of a failed open.
    for (MidiHandle handle : {m_state.MidiOut, MidiHandle{0}}) {
        m_state.MidiOut = handle;
        m_messages.NoteOn(60);
        m_messages.NoteOff(60);
        m_messages.SendProgramChange(5, 2);
        m_messages.SendControlChange(91, 40, 0);
        m_messages.SendPitchBend(0, 64, 0);
        m_messages.AllNotesOff();
        m_messages.SendWord(0x403C90);
    }
    EXPECT_TRUE(m_ports.Events().empty());
}

}  // namespace
}  // namespace lyrabell
