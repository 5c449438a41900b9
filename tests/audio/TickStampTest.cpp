// Live events stamped by the tick clock: a mixer on a manual clock, rendered by hand the
// way the device callback renders it (one period per 5 ms of the manual clock), so the
// stream clock maps time t to frame (t - 1 s) * 48 kHz exactly.
#include <cmath>
#include <optional>

#include "AudioTestSupport.h"
#include "platform/EmulatedSpeaker.h"
#include "platform/SynthBackend.h"
#include "platform/TickClock.h"

namespace lyrabell {
namespace {

using namespace std::chrono_literals;
using namespace lyrabell::testing;
using TimePoint = TickClock::TimePoint;

constexpr int kPeriodFrames = 240;  // 5 ms
constexpr int64_t kLatencyFrames = int64_t(kLiveLatencyMs) * kSampleRate / 1000;

class LiveStream : private SynthHost {
public:
    LiveStream() : m_mixer(&m_ticks), m_speaker(m_mixer.LiveInput()) {}

    TickClock& Ticks() { return m_ticks; }
    AudioMixer& Mixer() { return m_mixer; }
    Speaker& PcSpeaker() { return m_speaker; }
    MidiPort& Synth() {
        if (!m_port) {
            std::string error;
            EXPECT_TRUE(m_mixer.LoadSoundFont(kTestSoundFont, error)) << error;
            SynthBackend backend(*this);
            EXPECT_EQ(backend.OpenPort(0, m_port), midi_result::Ok);
        }
        return *m_port;
    }

    // Frame of the stream that time t maps to.
    static int64_t FrameOf(std::chrono::microseconds sinceStart) {
        return sinceStart.count() * kSampleRate / 1000000;
    }
    static TimePoint Time(std::chrono::microseconds sinceStart) {
        return TimePoint(1s) + sinceStart;
    }
    void SetNow(std::chrono::microseconds sinceStart) { m_now = Time(sinceStart); }

    // Renders whole periods until frame, the manual clock keeping pace.
    void RenderTo(int64_t frame) {
        std::vector<float> period(kPeriodFrames * kStreamChannels);
        while (m_mixer.Position() < frame) {
            m_now = Time(std::chrono::microseconds(m_mixer.Position() * 1000000 / kSampleRate));
            m_mixer.RenderLive(period.data(), kPeriodFrames);
            for (int i = 0; i < kPeriodFrames; ++i)
                m_mono.push_back(0.5f * (period[size_t(i) * 2] + period[size_t(i) * 2 + 1]));
        }
    }
    const std::vector<float>& Mono() const { return m_mono; }

private:
    int32_t AcquireSynth(std::string&) override { return midi_result::Ok; }
    void ReleaseSynth() override {}
    MixerInput& SynthInput() override { return m_mixer.LiveInput(); }

    TimePoint m_now = Time(0us);
    TickClock m_ticks{[this] { return m_now; }};
    AudioMixer m_mixer;
    EmulatedSpeaker m_speaker;
    std::unique_ptr<MidiPort> m_port;
    std::vector<float> m_mono;
};

std::optional<size_t> FirstAbove(const std::vector<float>& mono, float level, size_t from = 0) {
    for (size_t i = from; i < mono.size(); ++i)
        if (std::fabs(mono[i]) >= level) return i;
    return std::nullopt;
}
std::optional<size_t> FirstBelowAfter(const std::vector<float>& mono, float level, size_t from) {
    for (size_t i = from; i < mono.size(); ++i)
        if (std::fabs(mono[i]) < level) return i;
    return std::nullopt;
}

// The speaker tone is sample-exact: its edges show where each call was stamped.
TEST(TickStamp, SpeakerCallsOfATickSoundAtItsDueTimeAndOthersAtTheirSendingTime) {
    LiveStream stream;
    stream.RenderTo(4 * kPeriodFrames);  // the stream clock has been measured
    // Sent at 23 ms by a tick due at 12 ms (late by 11 ms, longer than two periods);
    // the Off is a key press at 31 ms.
    stream.SetNow(23ms);
    {
        TickClock::Scope tick(&stream.Ticks(), LiveStream::Time(12ms));
        stream.PcSpeaker().On(436.0f);
    }
    stream.SetNow(31ms);
    stream.PcSpeaker().Off();
    stream.RenderTo(LiveStream::FrameOf(100ms));

    auto on = FirstAbove(stream.Mono(), 1e-3f);
    ASSERT_TRUE(on);
    EXPECT_EQ(int64_t(*on), LiveStream::FrameOf(12ms) + kLatencyFrames);
    auto off = FirstBelowAfter(stream.Mono(), 1e-3f, *on);
    ASSERT_TRUE(off);
    EXPECT_EQ(int64_t(*off), LiveStream::FrameOf(31ms) + kLatencyFrames);
}

TEST(TickStamp, SynthNoteOfATickStartsAtItsDueTimeOnTheNearestBlock) {
    LiveStream stream;
    MidiPort& synth = stream.Synth();
    stream.RenderTo(4 * kPeriodFrames);
    stream.SetNow(38ms);
    {
        TickClock::Scope tick(&stream.Ticks(), LiveStream::Time(21ms));
        const uint8_t noteOn[3] = {0x90, 60, 127};
        ASSERT_EQ(synth.Send(noteOn, 3), midi_result::Ok);
    }
    stream.RenderTo(LiveStream::FrameOf(150ms));
    auto onset = FirstAbove(stream.Mono(), 1e-4f);
    ASSERT_TRUE(onset);
    // On the nearest 64-frame boundary to its stamp; the attack needs a few frames to pass
    // the threshold. Stamped at its sending time it would sound 816 frames later.
    const auto expected = double(LiveStream::FrameOf(21ms) + kLatencyFrames);
    EXPECT_GE(double(*onset), expected - kSynthBlockFrames / 2);
    EXPECT_LE(double(*onset), expected + kSynthBlockFrames / 2 + 48);
}

// Late stamps: one that would go before an event already queued takes that event's frame;
// one already behind the rendered stream sounds at the start of the next period.
TEST(TickStamp, LateStampsKeepTheOrderOfSendingAndPastOnesSoundAtOnce) {
    {
        LiveStream stream;
        stream.RenderTo(4 * kPeriodFrames);
        stream.SetNow(10ms);
        stream.PcSpeaker().On(436.0f);  // key presses, stamped with their sending time
        stream.SetNow(20ms);
        stream.PcSpeaker().Off();
        {
            // Due before the key press's Off: sounds after it, on the same frame, so the
            // tone goes on without a gap; sorted by stamp it would start early and be cut.
            TickClock::Scope tick(&stream.Ticks(), LiveStream::Time(5ms));
            stream.PcSpeaker().On(436.0f);
        }
        stream.SetNow(30ms);
        stream.PcSpeaker().Off();
        stream.RenderTo(LiveStream::FrameOf(100ms));
        auto on = FirstAbove(stream.Mono(), 1e-3f);
        ASSERT_TRUE(on);
        EXPECT_EQ(int64_t(*on), LiveStream::FrameOf(10ms) + kLatencyFrames);
        auto off = FirstBelowAfter(stream.Mono(), 1e-3f, *on);
        ASSERT_TRUE(off);
        EXPECT_EQ(int64_t(*off), LiveStream::FrameOf(30ms) + kLatencyFrames);
    }
    {
        LiveStream stream;
        stream.RenderTo(LiveStream::FrameOf(60ms));
        // Due at 10 ms: stamped 35 ms, which is already rendered.
        {
            TickClock::Scope tick(&stream.Ticks(), LiveStream::Time(10ms));
            stream.PcSpeaker().On(436.0f);
        }
        stream.RenderTo(LiveStream::FrameOf(100ms));
        auto on = FirstAbove(stream.Mono(), 1e-3f);
        ASSERT_TRUE(on);
        EXPECT_EQ(int64_t(*on), LiveStream::FrameOf(60ms));
    }
}

}  // namespace
}  // namespace lyrabell
